/*
 * Commands of the main frame move the crosshair and view to elements, show their properties and
 * select elements by size. The size commands share one path: a dialog yields a low and a high
 * limit, the accepted values go into the settings, and select_special makes the selection. Cancel
 * leaves both settings and selection as they were. Commands that are given focus_view call it
 * last, after their work on the view.
 */
#include "app/selection_commands.h"

#include "view/SCREEN_GRID.h"

#include "app/CTarnDoc.h"
#include "app/CWaitCursor.h"
#include "app/dialogs/numeric_dialogs.h"
#include "app/dialogs/text_dialogs.h"
#include "app/document_services.h"
#include "app/modal_dialogs.h"
#include "database/ELEMENT_VALUE.h"
#include "database/LAYER_CHOOSER_BASE.h"
#include "database/database_units.h"
#include "database/db_services.h"
#include "database/layer_operations.h"
#include "foundation/messages.h"
#include "foundation/values_with_units.h"
#include "view/closest_search.h"
#include "view/element_descriptions.h"
#include "view/selection_properties.h"
#include "view/selections_by_size.h"
#include "view/view_window_ops.h"

#include <functional>
#include <tuple>

// Gathers the visible layers among 1 to 255, takes the extent of what is selected on them, and
// puts both the view's centre and the crosshair on the middle of that box.
void center_of_selection() {
    LAYER_CHOOSER_BASE visible;
    for (int l = 1; l <= 255; ++l)
        if (layer_is_visible(l))
            visible.set(l, true);
    const lRECT box = layer_set_extent(visible, false, true, false);
    // An inverted box is the sign that nothing was found; it has no middle, so the view stays
    // where it is.
    if (box.is_inverted()) {
        sound_warning_beep();
        return;
    }
    // The sum is taken in 64 bits because two valid coordinates can exceed 32: 2000000000 and
    // 2100000000 add up to 4100000000, yet their middle, 2050000000, fits again. An odd sum is cut
    // toward zero, so -3 and 0 give -1.
    const int32_t x = static_cast<int32_t>((int64_t(box.xmin) + box.xmax) / 2);
    const int32_t y = static_cast<int32_t>((int64_t(box.ymin) + box.ymax) / 2);
    set_center(x, y);
    set_cursor(x, y);
    g_db_services.redraw_view();
}

namespace {

// The Select > Special commands that take their limits from a dialog: the dialog runs and gives
// the limits (false on any answer but OK: nothing changes); on OK the elements of the kind within
// them replace the selection and are counted.
void select_by_dialog(const std::function<bool(int32_t& low, int32_t& high)>& dialog,
                      SPECIAL_SELECTION which) {
    int32_t low = 0, high = 0;
    if (!dialog(low, high))
        return;
    // Made after the dialog has closed, so the wait cursor covers the selection and not the time
    // the user spends typing.
    const CWaitCursor wait;
    select_special(which, low, high);
}

// A size prompt over a kept threshold, then the selection; Cancel changes nothing.
void select_by_size(const char* caption, Setting<int32_t> threshold, SPECIAL_SELECTION which) {
    // Just the low limit is filled in; the high one stays 0 for these one-threshold selections,
    // larger than and smaller than alike.
    select_by_dialog(
        [&](int32_t& low, int32_t&) {
            int32_t value = g_app_settings.get(threshold);
            if (!prompt_dimension(caption, &value))
                return false;
            // Stored after OK and before the selection runs, so the next prompt starts from this
            // value whatever the selection finds.
            g_app_settings.set(threshold, value);
            low = value;
            return true;
        },
        which);
}

// Both limits come from one dialog, which edits low and high through the pointers it is given;
// they are read back in database units once it is accepted.
void select_pads_in_range() {
    select_by_dialog(
        [](int32_t& low_db, int32_t& high_db) {
            VALUE_WITH_UNITS low, high;
            low.set_db(g_app_settings.get(settings_field::select_range_low));
            high.set_db(g_app_settings.get(settings_field::select_range_high));
            CDialogTwoDims dialog(
                "Range of Sizes", "Low:", "High:", &low, &high,
                [](const VALUE_WITH_UNITS& a, const VALUE_WITH_UNITS& b) -> const char* {
                    // Compared in database units, whatever units the values were typed in. A
                    // second value below the first is refused: 500 then 400 gives the message,
                    // while 500 then 500 passes and selects a single size.
                    return b.to_db() < a.to_db() ? "Second value must be larger" : nullptr;
                });
            if (run_modal(dialog) != QDialog::Accepted)
                return false;
            g_app_settings.set(settings_field::select_range_low, int32_t(low.to_db()));
            g_app_settings.set(settings_field::select_range_high, int32_t(high.to_db()));
            low_db = int32_t(low.to_db());
            high_db = int32_t(high.to_db());
            return true;
        },
        SPECIAL_SELECTION::pads_in_range);
}

} // namespace

// The handlers outlive this call, so they hold focus_view and the loop values as copies; a
// reference would dangle once the function returns.
void register_selection_commands(CommandRouter& router, std::function<void()> focus_view) {
    using T = CommandRouter;
    // Go > Active Element: First, Next, Previous.
    for (const auto& [id, direction] :
         {std::pair<unsigned, int>{33016, 0}, {33017, 1}, {33018, -1}})
        router.add(T::Frame, id, [focus_view, direction] {
            const CWaitCursor wait;
            step_active_element(direction);
            focus_view();
        });
    // Go > Closest Active Element: Properties aligns the crosshair onto it; Center Of Closest
    // centres the view on its middle.
    // Align: the crosshair onto the closest active element, at any distance.
    router.add(T::Frame, 32938, [] {
        const CWaitCursor wait;
        if (!snap_to_closest_element(-1))
            sound_warning_beep();
    });
    router.add(T::Frame, 32939, [] {
        const CWaitCursor wait;
        describe_closest(true);
    });
    router.add(T::Frame, 33309, [] {
        const CWaitCursor wait;
        // g_picked_element is read only after describe_closest reports success; otherwise the view
        // does not move.
        if (describe_closest(false)) {
            const lPOINT c = g_picked_element.center();
            center_on(c.x, c.y, true);
        }
    });
    router.add(T::Frame, 33102, [] {
        const CString text = selection_properties_text();
        // The text goes in as an argument of "%s", so a percent sign inside it is shown and not
        // taken for a format.
        message_box_main("Selection Properties", "%s", text.GetString());
    });
    // View > Info > Components Text: the component information kept with the document.
    router.add(
        T::Frame, 33722,
        [] {
            // The document is tested here as well as in the enabling handler, since it is
            // dereferenced on the next line.
            if (g_current_doc)
                show_text_modal("Components", g_current_doc->components_text, nullptr);
        },
        [](CCmdUI& ui) { ui.Enable(g_current_doc && !g_current_doc->components_text.IsEmpty()); });
    router.add(T::Frame, 33307, [focus_view] {
        center_of_selection();
        focus_view();
    });
    // The static initialiser runs once per process, so registering the commands again does not
    // enter the same settings twice. Each length is registered by its offset in the settings, for
    // conversion when the database units change.
    static const bool registered = [] {
        for (const Setting<int32_t>& f :
             {settings_field::select_larger_than, settings_field::select_smaller_than,
              settings_field::select_range_low, settings_field::select_range_high,
              settings_field::select_diameter_larger_than,
              settings_field::select_diameter_smaller_than, settings_field::select_shorter_than})
            register_unit_setting(UnitSetting::rounded_length, f.offset);
        return true;
    }();
    (void)registered;
    // One row per one-threshold command: its id, the prompt's caption, the setting that keeps the
    // threshold and the kind of selection. A new command of this sort also needs its setting in
    // the list above, or its value would not follow a change of units.
    for (const auto& [id, caption, field, which] :
         {std::tuple{33620u, "One Dimension Larger Than", settings_field::select_larger_than,
                     SPECIAL_SELECTION::large_pads},
          std::tuple{33812u, "One Dimension Smaller Than", settings_field::select_smaller_than,
                     SPECIAL_SELECTION::small_pads},
          std::tuple{33814u, "Aperture Diam Larger Than",
                     settings_field::select_diameter_larger_than, SPECIAL_SELECTION::wide_traces},
          std::tuple{33813u, "Aperture Diam Smaller Than",
                     settings_field::select_diameter_smaller_than,
                     SPECIAL_SELECTION::narrow_traces},
          std::tuple{34121u, "Shorter Than", settings_field::select_shorter_than,
                     SPECIAL_SELECTION::short_traces}})
        router.add(T::Frame, id, [caption = caption, field = field, which = which] {
            select_by_size(caption, field, which);
        });
    router.add(T::Frame, 34111, [] { select_pads_in_range(); });
    router.add(T::Frame, 33885, [focus_view] {
        const CWaitCursor wait;
        // This selection takes no size, so both limits are passed as 0 and no dialog is shown.
        select_special(SPECIAL_SELECTION::scratch, 0, 0);
        focus_view();
    });
}
