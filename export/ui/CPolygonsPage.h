#pragma once
// The Polygons page of the Gerber export sheet: polygons filled with traces of the fill D code,
// or written as regions (G36/G37) with their holes in a scratch layer or decomposed into strips.
// Greyed while X2 is chosen.

#include "app/dialogs/CPropertyPage.h"

class QLineEdit;
class QRadioButton;

class CPolygonsPage : public CPropertyPage {
    Q_OBJECT
public:
    CPolygonsPage();
    // 0 fill with traces, 1 holes in a scratch layer, 2 decompose into strips.
    int choice() const;
    void set_choice(int choice);
    QLineEdit* fill_dcode_edit() const { return dcode_; }

    void load() override;
    bool DoDataExchange(DATA_EXCHANGE& dx) override;
    void OnOK() override;

private:
    void browse();

    QRadioButton* buttons_[3];
    QLineEdit* dcode_;
    int32_t fill_dcode_ = 10;
};
