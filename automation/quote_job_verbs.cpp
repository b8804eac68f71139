// The quote form's job and file verbs: load, save, export and clear job data, render the job to
// a bitmap, switch units and set the job frame.

#include "automation/quote_data.h"
#include "automation/quote_verbs.h"

#include "database/ELEMENT_TABLE.h"
#include "database/JOB_STREAM.h"
#include "database/LYDESC.h"
#include "database/database_units.h"
#include "database/element_counts.h"
#include "database/job_file.h"
#include "database/layer_operations.h"
#include "database/layer_types.h"
#include "database/selection_moves.h"
#include "export/BmpOutput.h"
#include "export/geometry_file.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/units.h"
#include "layers_dcodes/layer_data_ops.h"
#include "view/VIEW_OVERLAYS.h"

namespace {

[[noreturn]] void bad_arguments() {
    throw_error("Bad or missing arguments");
}

// The verbs that call this do so as their first step, before they read an argument, so a command
// that throws halfway still leaves the layer polygons marked stale.
void mark_stale() {
    g_layer_polygons_stale = 1;
}

bool open_job_quietly(const char* path) {
    // An installed hook replaces both steps below. Without one the database is cleared before the
    // file is opened, so the clear has already run when the open answers false.
    if (g_quote_hooks.open_job_quietly)
        return g_quote_hooks.open_job_quietly(path);
    clear_database(true, false);
    return open_job_file(path, false);
}

} // namespace

void verb_LoadBinFile() {
    mark_stale();
    const CString path = next_input_path();
    // A path alone opens the file as the whole job. With at least one layer argument the file is
    // imported into the present job instead, and the further arguments nest: target layer, then
    // name, then type.
    if (!has_more_arguments()) {
        if (!open_job_quietly(path))
            throw DEBUG_EXCEPTION(2, nullptr, nullptr);
        return;
    }
    const int first = next_layer_or_all();
    // A single layer argument serves twice: 3 alone imports at layer 3 with bnum 3, while 3
    // followed by 7 imports at layer 7 with bnum 3.
    int target = first;
    CString name;
    int type = -1;
    bool named = false;
    if (has_more_arguments()) {
        target = next_layer_or_all();
        if (has_more_arguments()) {
            name = next_item();
            named = true;
            if (has_more_arguments()) {
                type = layer_type_from_abbrev(next_item());
                // The description keeps the type in one byte and 255 is written when no type is
                // given, so 254 is the largest type accepted.
                if (type < 0 || type > 254)
                    bad_arguments();
            }
        }
    }
    if (!import_job_file(path, target > 0 ? target : 1, 0, 0, true, false, true))
        throw QUOTE_EXCEPTION{2};
    // A target that is not positive has imported from layer 1 and skips this block, so neither a
    // name nor a type argument is applied.
    if (target > 0) {
        LYDESC& desc = layer_desc(target);
        // bnum is one byte and takes 255 when the first layer argument is not positive.
        // verb_NetCompare leaves layers with 255 out of its set of boards.
        desc.bnum = uint8_t(first > 0 ? first : 255);
        if (named)
            desc.name = name;
        desc.type = uint8_t(type >= 0 ? type : 255);
    }
    if (g_quote_hooks.refresh_layers)
        g_quote_hooks.refresh_layers();
}

void save_job_for_quote(const CString& path, int which, bool one_layer,
                        const LAYER_CHOOSER_BASE& layers) {
    // A job file being read or written meanwhile (a command arriving during a pump) is left
    // alone.
    if (g_job_stream.is_open()) {
        show_error("Attempting to write %s while processing another", path.GetString());
        throw QUOTE_EXCEPTION{1};
    }
    // Indexed by which, so it must be 0 to 2. Bit 4 is clear in all three values and can be added
    // freely: which 1 with one_layer gives 16 | 4 = 20, and which 0 gives 3 | 4 = 7.
    static const uint8_t k_options[] = {3, 16, 8};
    const uint8_t options = uint8_t(k_options[which] | (one_layer ? 4 : 0));
    if (!save_job_file(path, 14, options, layers, 1))
        throw QUOTE_EXCEPTION{1};
}

void verb_SaveBinFile() {
    const CString path = next_output_path();
    // The keyword's index goes to save_job_for_quote as which, so this order must match k_options
    // there.
    static const char* const k_which[] = {"All", "Visible", "Selected", nullptr};
    const int which = next_keyword(k_which);
    const bool one_layer = next_bool();
    const LAYER_CHOOSER_BASE layers = next_layer_list(false, false);
    save_job_for_quote(path, which, one_layer, layers);
}

void verb_ExportGeometryFile() {
    const CString path = next_output_path();
    const LAYER_CHOOSER_BASE layers = next_layer_list(true, false);
    // An empty layer list fails first, before write_geometry_file is called.
    if (!layers.any() || !write_geometry_file(layers, path, true))
        throw_error("Export failed");
}

void verb_CreateBitmapFile() {
    const bool frame = next_bool();
    static const char* const k_colours[] = {"White on Black", "Black on White", "Screen colors",
                                            nullptr};
    const int colours = next_keyword(k_colours);
    const double resolution = next_real();
    // The range test is negated as a whole so that a NaN is refused too: both comparisons are
    // false for it.
    if (!(resolution >= k_bmp_min_resolution && resolution <= k_bmp_max_resolution))
        throw_error("Bad argument: %s", "Resolution");
    const CString path = next_output_path();
    BMP_OUTPUT_STATE state;
    state.board_layers = LAYER_CHOOSER_BASE();
    state.resolution = resolution;
    state.per_centimetre = METRIC_UNITS ? 1 : 0;
    // The mode and the box handed to render_to_bmp both follow the frame argument: mode 2 goes
    // with the job frame, mode 0 with a null box.
    state.set_bmp_mode(frame ? 2 : 0);
    state.set_colour_choice(colours);
    const lRECT box = job_frame();
    if (!render_to_bmp(state, path, frame ? &box : nullptr))
        throw KRV_EXCEPTION("");
}

void verb_DeleteData() {
    mark_stale();
    const LAYER_CHOOSER_BASE layers = next_layer_list(false, false);
    // A list of all layers takes its own route, through the hook if there is one. A shorter list
    // goes to DeleteLayerData and does not involve that hook.
    if (layers.is_all()) {
        if (g_quote_hooks.delete_contents)
            g_quote_hooks.delete_contents();
        else
            clear_database(true, false);
    } else {
        DeleteLayerData(layers, k_delete_everything, false, false);
    }
    if (g_quote_hooks.refresh_layers)
        g_quote_hooks.refresh_layers();
}

void verb_DeleteSelected() {
    mark_stale();
    // The hook takes over the whole verb, including the progress text and the report of the count.
    if (g_quote_hooks.delete_selected) {
        g_quote_hooks.delete_selected();
        return;
    }
    show_progress("Deleting");
    report_operation_count(delete_selected_on_visible_layers(), nullptr, "deleted");
}

void verb_NewQuote() {
    mark_stale();
    clear_layer_polygon_cache();
}

void verb_SetUnits() {
    // GetUnits answers the singular names: both forms are taken.
    static const char* const k_plural[] = {"inches", "mils", "cm", "mm", "micron", nullptr};
    const CString word = next_item();
    int unit = -1;
    // The test on unit ends the loop at the first match. One index serves k_plural, g_unit_names
    // and set_units_convert, so their order must agree: "INCHES" matches at 0 because case is
    // ignored.
    for (int i = 0; i < 5 && unit < 0; ++i)
        if (word.CompareNoCase(k_plural[i]) == 0 || word.CompareNoCase(g_unit_names[i]) == 0)
            unit = i;
    if (unit < 0)
        throw DEBUG_EXCEPTION(3, nullptr, nullptr);
    if (!set_units_convert(unit, false))
        throw_error("The units could not be changed to %s", k_plural[unit]);
}

void verb_GetUnits() {
    append_answer("%s\n", unit_name(current_user_unit()));
}

void verb_SetFrame() {
    const lPOINT a = next_point();
    const lPOINT b = next_point();
    lRECT box;
    // The two points may be opposite corners in either order: (5, 9) and (2, 12) give x from 2 to
    // 5 and y from 9 to 12.
    box.xmin = std::min(a.x, b.x);
    box.ymin = std::min(a.y, b.y);
    box.xmax = std::max(a.x, b.x);
    box.ymax = std::max(a.y, b.y);
    if (!set_frame_rect(box))
        bad_arguments();
    if (g_quote_hooks.redraw_view)
        g_quote_hooks.redraw_view();
}

void verb_SetFrameFromData() {
    const int32_t margin = next_length();
    LAYER_CHOOSER_BASE active;
    // Only layers whose visible bit is set take part in the frame.
    for (int layer = 1; layer <= 255; ++layer)
        active.set(layer, (layer_desc(layer).state & LAYER_VISIBLE) != 0);
    if (selection_frame(active, margin, margin, true, true) && g_quote_hooks.redraw_view)
        g_quote_hooks.redraw_view();
}
