/*
 * Offers three output formats as radio buttons and maps them to two stored flags, gerber_x2 and
 * gerber_rs274d; RS-274X is the state in which both are zero. The constructor reads the flags and
 * OnOK writes them back. In between, choice() reads the buttons themselves, so
 * x2_selected_in_sheet sees a choice that is not stored yet.
 */
#include "export/ui/CGerberFileFormat.h"

#include "app/dialogs/CPropertySheet.h"
#include "export/export_settings.h"

#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

CGerberFileFormat::CGerberFileFormat() : CPropertyPage("File Format", 1853) {
    auto* layout = new QVBoxLayout(this);
    const char* texts[3] = {"X&2 (Gerber Extended V2) (Recommended)",
                            "RS-274X (Gerber E&xtended V1)",
                            "RS-274-D (&Basic Gerber - no shape info)"};
    const int ids[3] = {2038, 2039, 2040};
    for (int i = 0; i < 3; ++i) {
        buttons_[i] = add(ids[i], new QRadioButton(texts[i], this));
        layout->addWidget(buttons_[i]);
        connect(buttons_[i], &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                emit choice_changed();
        });
    }
    layout->addWidget(new QLabel("(This format has been revoked by the Gerber standard)", this));
    layout->addStretch();
    const APP_SETTINGS& a = g_app_settings;
    // X2 wins when both flags are set: gerber_x2 = 1 with gerber_rs274d = 1 gives choice 0.
    set_choice(a.get(settings_field::gerber_x2) ? 0 : a.get(settings_field::gerber_rs274d) ? 2 : 1);
}

int CGerberFileFormat::choice() const {
    for (int i = 0; i < 3; ++i)
        if (buttons_[i]->isChecked())
            return i;
    return 1;
}

void CGerberFileFormat::set_choice(int choice) {
    buttons_[choice >= 0 && choice <= 2 ? choice : 1]->setChecked(true);
}

void CGerberFileFormat::OnOK() {
    const int c = choice();
    g_app_settings.set(settings_field::gerber_x2, c == 0 ? 1 : 0);
    g_app_settings.set(settings_field::gerber_rs274d, c == 2 ? 1 : 0);
}

bool x2_selected_in_sheet(const CPropertyPage& page) {
    const CPropertySheet* sheet = page.sheet();
    // A page without a sheet, or a sheet whose page 0 has another type, ends in nullptr and so in
    // false.
    const auto* first = sheet ? dynamic_cast<const CGerberFileFormat*>(sheet->page(0)) : nullptr;
    return first && first->choice() == 0;
}
