/*
 * Nine radio groups in two columns are loaded from the Gerber import fields, and OnOK writes them
 * back. Five two-way choices share the bits of gerber_interpretation_flags, while the other four
 * each have a field of their own. For the flag bits the constructor and OnOK must agree on which
 * button stands for a set bit, since that differs from group to group.
 */
#include "gerber_nc_import/ui/ImportGerberInterpret.h"

#include "gerber_nc_import/import_settings.h"
#include "gerber_nc_import/ui/option_controls.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QVBoxLayout>

namespace {
// Masks within gerber_interpretation_flags. The bits not named here have no control on this page
// and are carried through unchanged by OnOK.
constexpr uint8_t k_d03_modal = 0x01, k_d04_allowed = 0x02, k_isolated_d01 = 0x04,
                  k_keep_all_flashes = 0x20, k_move_centre = 0x40;
} // namespace

ImportGerberInterpret::ImportGerberInterpret() : CPropertyPage("File Interpretation", 1111) {
    using namespace settings_field;
    const uint8_t in = g_app_settings.get(gerber_interpretation_flags);
    auto* columns = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    columns->addLayout(left);
    columns->addLayout(right);
    // Here a set bit selects the first button, as it does for isolated D01. For flashes, D04 and
    // arcs a set bit selects the second.
    d03_ = add_radio_group(this, left, "d03", "D03 Commands", {"&Modal", "&Non-modal"},
                           (in & k_d03_modal) ? 0 : 1);
    flashes_ = add_radio_group(this, left, "flashes", "Consecutive flashes at same position",
                               {"&Keep only one", "Keep a&ll"}, (in & k_keep_all_flashes) ? 1 : 0);
    d04_ = add_radio_group(this, left, "d04", "D04 - D09 Apertures", {"&Illegal", "&Allowed"},
                           (in & k_d04_allowed) ? 1 : 0);
    isolated_ =
        add_radio_group(this, left, "isolated", "Isolated D01 (no X,Y,I or J in block)",
                        {"Treat as &Zero-Length", "Ignor&e"}, (in & k_isolated_d01) ? 0 : 1);
    zero_length_ = add_radio_group(this, left, "zeroLength", "Zero-Length Draws",
                                   {"Make &pads", "A&sk", "Ignor&e"},
                                   g_app_settings.get(gerber_zero_length_draws));
    end_of_block_ =
        add_radio_group(this, right, "endOfBlock", "End of Block Characters",
                        {"* &or $", "&CR or LF", "A&uto"}, g_app_settings.get(gerber_end_of_block));
    arcs_ = add_radio_group(this, right, "arcs", "Inexact arcs (different radii at endpoints)",
                            {"Add connec&tor", "Mo&ve center"}, (in & k_move_centre) ? 1 : 0);
    // This field is stored as 32 bits, unlike the byte fields beside it, hence the int cast here
    // and the uint32_t cast in OnOK.
    after_m02_ = add_radio_group(this, right, "afterM02", "If data follows M02",
                                 {"Make new la&yer", "Same layer", "Discard data that follows"},
                                 int(g_app_settings.get(gerber_data_after_m02)));
    // Only a stored 1 selects the first button. Any other value shows as the second and is saved
    // as 0.
    missing_d_ = add_radio_group(this, right, "missingD", "Missing D field after a D Code change",
                                 {"Assume D2 (move)", "Keep last encountered D command"},
                                 g_app_settings.get(gerber_assume_d2) == 1 ? 0 : 1);
    left->addStretch();
    right->addStretch();
}

void ImportGerberInterpret::OnOK() {
    using namespace settings_field;
    // The five bits are replaced in the current byte. With a stored 0x09 and the choices
    // non-modal, keep all, illegal, zero-length and move center, bit 0x01 is cleared and 0x20,
    // 0x04 and 0x40 are set, giving 0x6C; 0x08 is kept.
    uint8_t in = g_app_settings.get(gerber_interpretation_flags);
    in = with_bits(in, k_d03_modal, checked_index(d03_) == 0);
    in = with_bits(in, k_keep_all_flashes, checked_index(flashes_) == 1);
    in = with_bits(in, k_d04_allowed, checked_index(d04_) == 1);
    in = with_bits(in, k_isolated_d01, checked_index(isolated_) == 0);
    in = with_bits(in, k_move_centre, checked_index(arcs_) == 1);
    g_app_settings.set(gerber_interpretation_flags, in);
    // The three-way groups show the stored number directly, so an unknown number checks no button.
    // The index is then -1 and the field keeps its value.
    if (checked_index(zero_length_) >= 0)
        g_app_settings.set(gerber_zero_length_draws, uint8_t(checked_index(zero_length_)));
    if (checked_index(end_of_block_) >= 0)
        g_app_settings.set(gerber_end_of_block, uint8_t(checked_index(end_of_block_)));
    if (checked_index(after_m02_) >= 0)
        g_app_settings.set(gerber_data_after_m02, uint32_t(checked_index(after_m02_)));
    g_app_settings.set(gerber_assume_d2, uint8_t(checked_index(missing_d_) == 0 ? 1 : 0));
}
