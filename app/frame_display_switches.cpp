#include "app/frame_display_switches.h"

#include "app/ShellHooks.h"
#include "app/document_services.h"
#include "database/ELEMENT_TABLE.h"
#include "database/EL_PLACE.h"
#include "database/LAYER_DATA.h"
#include "database/LYDESC.h"
#include "database/db_services.h"
#include "database/element_walks.h"
#include "database/selection_frame.h"
#include "foundation/APP_SETTINGS.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "view/LayerPipeline.h"
#include "view/RenderState.h"

namespace {

// Option byte 101, bit 2: pads drawn in contrast to traces.
constexpr uint8_t k_opt2_pad_contrast = 0x04;
constexpr uint8_t k_all_kinds = 0x1F;

bool holds_scratch(SUBLAYER* sublayer, void*) {
    return sublayer->is_scratch() && sublayer->first != nullptr;
}

// Where the idle scan stands: one sublayer of tables 0 and 1.
EL_PLACE g_pad_contrast_scan;

// The picture changes with the flag: the view is drawn anew.
void flip_display_flag(uint8_t bit) {
    g_view_display_flags ^= bit;
    g_view_dirty = 1;
    redraw_view();
}

} // namespace

bool set_pads_contrast(bool on) {
    if (on && !g_pad_contrast_setting &&
        g_app_settings.get(settings_field::pads_contrast_bypass) == 0) {
        if (SUBLAYER* scratch = find_sublayer_in_table(ELEMENT_TABLES[0], holds_scratch, nullptr)) {
            ask_warning(38, 0, scratch->layer());
            return false;
        }
    }
    g_pad_contrast_setting = on;
    uint8_t options = g_app_settings.get(settings_field::view_flags2);
    options = on ? uint8_t(options | k_opt2_pad_contrast) : uint8_t(options & ~k_opt2_pad_contrast);
    g_app_settings.set(settings_field::view_flags2, options);
    redraw_view();
    return true;
}

bool pad_contrast_idle_step() {
    if (!g_pad_contrast_setting || g_app_settings.get(settings_field::pads_contrast_bypass) != 0)
        return false;
    g_pad_contrast_scan.advance();
    if (g_pad_contrast_scan.table != 0)
        return true;
    SUBLAYER* sublayer = find_sublayer_at(g_pad_contrast_scan);
    // A scratch part on a hidden layer draws nothing to contrast with; it counts once shown.
    if (!sublayer || !holds_scratch(sublayer, nullptr) || !sublayer->is_shown())
        return true;
    set_pads_contrast(false);
    show_status("Switched off pads contrasts, because of layer %d", g_pad_contrast_scan.layer);
    return true;
}

bool everything_visible() {
    if ((ELEMENT_DISPLAY_MASK & k_all_kinds) != k_all_kinds ||
        (g_view_display_flags & (k_display_sr_boxes | k_display_outlines)) != 0)
        return false;
    for (int layer = 1; layer <= 255; ++layer)
        if (!layer_desc(layer).is_visible())
            return false;
    return true;
}

void make_everything_visible() {
    ELEMENT_DISPLAY_MASK |= k_all_kinds;
    g_view_display_flags &= uint8_t(~(k_display_sr_boxes | k_display_outlines));
    for (int layer = 1; layer <= 255; ++layer)
        layer_desc(layer).state |= LAYER_VISIBLE;
    if (shell_hooks().refresh_layers_ui)
        shell_hooks().refresh_layers_ui();
    g_view_dirty = 1;
    redraw_view();
}

void register_frame_display_switches(CommandRouter& router) {
    router.add(
        CommandRouter::Frame, 32878, [] { flip_display_flag(k_display_outlines); },
        [](CCmdUI& ui) { ui.SetCheck((g_view_display_flags & k_display_outlines) ? 1 : 0); });
    // Ctrl+H in the view: scratch drawn in contrast.
    router.add(
        CommandRouter::Frame, 33604, [] { flip_display_flag(k_display_scratch_contrast); },
        [](CCmdUI& ui) {
            ui.SetCheck((g_view_display_flags & k_display_scratch_contrast) ? 1 : 0);
        });
    router.add(
        CommandRouter::Frame, 34126,
        [] {
            g_drill_as_scratch = !g_drill_as_scratch;
            g_view_dirty = 1;
            redraw_view();
        },
        [](CCmdUI& ui) { ui.SetCheck(g_drill_as_scratch ? 1 : 0); });
    router.add(
        CommandRouter::Frame, 32879,
        [] {
            g_pad_outlines_follow_traces = !g_pad_outlines_follow_traces;
            redraw_view();
        },
        [](CCmdUI& ui) {
            // Only meaningful while drawing at zero width.
            ui.Enable((g_view_display_flags & k_display_outlines) != 0);
            ui.SetCheck(g_pad_outlines_follow_traces ? 1 : 0);
        });
    router.add(
        CommandRouter::Frame, 1335, [] { set_pads_contrast(!g_pad_contrast_setting); },
        [](CCmdUI& ui) { ui.SetCheck(g_pad_contrast_setting ? 1 : 0); });
    router.add(CommandRouter::Frame, 33259, make_everything_visible,
               [](CCmdUI& ui) { ui.Enable(!everything_visible()); });
    router.add(
        CommandRouter::Frame, 1110, [] { g_select_inside = g_select_inside ? 0 : 1; },
        [](CCmdUI& ui) { ui.SetCheck(g_select_inside ? 1 : 0); });
}
