/*
 * Copies the selection options between a plain record and the three places that hold them: a
 * global flag, bits in the settings and the selection state. Reading gathers them into the record;
 * storing validates the D-code text first, because a failure after that point would leave the
 * options half changed.
 */
#include "view/selection_options.h"

#include "database/net_names.h"
#include "database/selection_frame.h"
#include "foundation/APP_SETTINGS.h"
#include "view/selection_state.h"

#include <cstdlib>

namespace {

constexpr uint8_t k_crossing_bit = 0x80;  // of the select flags
constexpr uint8_t k_endpoints_bit = 0x02; // of the pick flags

void set_bit(Setting<uint8_t> field, uint8_t bit, bool on) {
    // Reads, changes and writes back the whole byte, so the other flags in it survive: 0x83 with
    // bit 0x02 turned off becomes 0x81.
    const uint8_t v = g_app_settings.get(field);
    g_app_settings.set(field, uint8_t(on ? v | bit : v & ~bit));
}

// "D12", "d12" or "12": the number; 0 for anything else.
int dcode_number(const CString& text) {
    CString t = text;
    t.Trim();
    const char* s = t.GetString();
    if (*s == 'D' || *s == 'd')
        ++s;
    // strtol would accept blanks or a sign here; requiring a digit rejects "D -5" and a lone "D".
    if (*s < '0' || *s > '9')
        return 0;
    char* end = nullptr;
    const long n = std::strtol(s, &end, 10);
    // Trailing text fails the end test, so "12x" gives 0, as do "0" and "100000".
    return *end == '\0' && n > 0 && n <= 99999 ? int(n) : 0;
}

} // namespace

void SetSelectInside(bool inside) {
    g_select_inside = inside ? 1 : 0;
}

void SetSelectCrossing(bool crossing) {
    set_bit(settings_field::select_flags, k_crossing_bit, crossing);
}

SELECTION_OPTIONS current_selection_options() {
    SELECTION_OPTIONS o;
    o.inside = g_select_inside != 0;
    o.crossing = g_app_settings.get(settings_field::select_flags) & k_crossing_bit;
    o.endpoints = g_app_settings.get(settings_field::pick_flags) & k_endpoints_bit;
    o.layer_only = !g_selection_state.all_layers();
    o.dcode_only = !g_selection_state.all_dcodes();
    o.net_only = g_selection_state.all_nets == 0;
    o.dcode_text.Format("%d", g_selection_state.dcode());
    // A filter of -64 leaves the text empty, and storing an empty text keeps the filter, so the
    // value survives the round trip.
    if (g_selection_state.net != -64)
        o.net_text = net_word_text(g_selection_state.net, false);
    o.special = g_selection_state.type_filter;
    return o;
}

bool store_selection_options(DATA_EXCHANGE& dx, const SELECTION_OPTIONS& o) {
    const int number = dcode_number(o.dcode_text);
    if (number == 0 || !g_selection_state.set_current_dcode(number)) {
        CString message;
        message.Format("'%s' is not a defined D code", o.dcode_text.GetString());
        return dx.fail(select_dlg::dcode, message);
    }
    g_selection_state.set_select_mode(o.special, true);
    g_selection_state.set_layer_scope(!o.layer_only);
    g_selection_state.set_all_dcodes(!o.dcode_only);
    SetSelectInside(o.inside);
    SetSelectCrossing(o.crossing);
    set_bit(settings_field::pick_flags, k_endpoints_bit, o.endpoints);
    CString net = o.net_text;
    net.Trim();
    // The filter is held in steps of 64: a parsed 5 is stored as 320.
    if (!net.IsEmpty())
        g_selection_state.set_attribute_filter(parse_net_text(net) * 64);
    g_selection_state.all_nets = o.net_only ? 0 : 1;
    return true;
}
