#include "export/ui/CExportFields.h"

#include "export/export_settings.h"
#include "export/ui/CGerberFileFormat.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QVBoxLayout>

namespace {

struct FieldBox {
    int id;
    const char* text;
    uint8_t bit;
};
const FieldBox k_boxes[6] = {
    {1090, "&Both X and Y in each block", FIELD_BOTH_XY},
    {1736, "G&54 before tool select (e.g. G54D10)", FIELD_G54},
    {1663, "&2-digit D and G fields", FIELD_TWO_DIGIT},
    {1664, "&D field in each block", FIELD_D_EVERY_BLOCK},
    {1665, "Each block in new &line", FIELD_NEW_LINES},
    {1737, "Omit G&74/G75 (only relevant for Basic Gerber)", FIELD_NO_ARC_MODE},
};

} // namespace

CExportFields::CExportFields() : CPropertyPage("Fields", 446) {
    auto* layout = new QVBoxLayout(this);
    const uint8_t flags = g_app_settings.get(settings_field::export_field_flags);
    for (int i = 0; i < 6; ++i)
        bits_[i] = add_check(k_boxes[i].id, k_boxes[i].text, layout, flags & k_boxes[i].bit);
    auto* form = new QFormLayout;
    flash_ = add(1666, new QComboBox(this));
    flash_->addItems({"D3*", "D2*D3*", "D2*G55D3*", "D3*D3*"});
    flash_->setCurrentIndex(
        g_export_flash_sequence >= 0 && g_export_flash_sequence <= 3 ? g_export_flash_sequence : 0);
    form->addRow("&Flash:", flash_);
    layout->addLayout(form);
    final_move_ = add_check(2016, "&X0Y0D02 before end of plot (M02)", layout,
                            !(flags & FIELD_NO_FINAL_MOVE));
    layout->addStretch();
}

void CExportFields::load() {
    enable_controls(!x2_selected_in_sheet(*this));
}

void CExportFields::OnOK() {
    uint8_t flags = g_app_settings.get(settings_field::export_field_flags);
    for (int i = 0; i < 6; ++i)
        flags = with_bits(flags, k_boxes[i].bit, bits_[i]->isChecked());
    flags = with_bits(flags, FIELD_NO_FINAL_MOVE, !final_move_->isChecked());
    g_app_settings.set(settings_field::export_field_flags, flags);
    g_export_flash_sequence = flash_->currentIndex();
}
