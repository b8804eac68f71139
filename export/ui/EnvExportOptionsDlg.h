#pragma once
// ".env Export Options": the environment file version (2, 3 or 4) and whether its Gerber format
// is the one of the import or of the export settings. OK stores both.

#include "app/dialogs/CExchangeDialog.h"

class QRadioButton;

class EnvExportOptionsDlg : public CExchangeDialog {
    Q_OBJECT
public:
    explicit EnvExportOptionsDlg(QWidget* parent);

protected:
    bool DoDataExchange(DATA_EXCHANGE& dx) override;

private:
    QRadioButton* versions_[3];
    QRadioButton* from_import_;
    QRadioButton* from_export_;
};

// The action of the Options button of the environment-file export dialog; true on OK.
bool show_env_export_options(QWidget* parent);
