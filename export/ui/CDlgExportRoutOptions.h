#pragma once
// The "Rout Options" page of the NC export sheet: compensation with G41/G42 or the displaced
// path with G40, plunge relocation, arcs to chords with their sagitta (optionally only arcs
// smaller than the tool), quadrant arcs only, table feed and a G code in every block. Edits the
// sheet's copy of the options.

#include "app/dialogs/CPropertyPage.h"
#include "export/NC_EXPORT_OPTIONS.h"

class QButtonGroup;
class QCheckBox;
class QLineEdit;

class CDlgExportRoutOptions : public CPropertyPage {
    Q_OBJECT
public:
    explicit CDlgExportRoutOptions(NC_EXPORT_OPTIONS* options);
    bool DoDataExchange(DATA_EXCHANGE& dx) override;
    void OnOK() override;

private:
    NC_EXPORT_OPTIONS* options_;
    QButtonGroup* compensation_;
    QCheckBox* relocate_;
    QCheckBox* chords_;
    QLineEdit* sagitta_;
    QCheckBox* small_arcs_;
    QCheckBox* quadrants_;
    QCheckBox* table_feed_;
    QCheckBox* all_g_;
};
