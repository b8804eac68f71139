#pragma once
// The "Auto Features" page of "Gerber Options For Import": autoloading the aperture files of
// each Gerber file (with its three refinements, enabled only while autoloading is ticked),
// auto-transcoding D codes, correcting self-intersecting polygons and mapping C shapes to N on
// drill layers. Unlike the other pages it stores nothing on the page's OK: store() runs after
// the sheet returned OK, so a cancelled sheet leaves these settings as they were.

#include "app/dialogs/CPropertyPage.h"

class QCheckBox;

class CImportGerberOptions : public CPropertyPage {
    Q_OBJECT
public:
    CImportGerberOptions();
    // Writes the ticks into the import fields of the option record.
    void store() const;

private:
    void follow_autoload();

    QCheckBox* autoload_;
    QCheckBox* same_units_;
    QCheckBox* gerber_units_;
    QCheckBox* info_inside_;
    QCheckBox* transcode_;
    QCheckBox* correct_polygons_;
    QCheckBox* c_to_n_;
};
