/*
 * Binds property and method names of the automation interface to handlers that check positional
 * arguments, act on shared selection, tracker, grid and settings state, and answer with a value
 * read back from it. Selecting handlers turn their first word into a mode (1 adds, -1 removes, 0
 * starts a new selection) and pass it to the selection engine, which works on element tables:
 * index 0 holds unselected elements, index 1 selected ones. A property shares one handler between
 * put and get: a put is applied first, then the current state is read. The view is reached through
 * hooks that may be unset.
 */
#include "automation/selection_members.h"

#include "automation/automation_members.h"
#include "automation/display_member_text.h"
#include "automation/geometry_aoi_members.h"
#include "automation/script_args.h"
#include "database/DBP.h"
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/LYDESC.h"
#include "database/aperture_text.h"
#include "database/db_services.h"
#include "database/element_items.h"
#include "database/element_visits.h"
#include "database/element_walks.h"
#include "database/kind_actions.h"
#include "database/layer_sets.h"
#include "database/selection_moves.h"
#include "database/sr_blocks.h"
#include "editing/edge_to_edge.h"
#include "editing/step_repeat.h"
#include "foundation/APP_SETTINGS.h"
#include "foundation/messages.h"
#include "foundation/progress.h"
#include "foundation/units.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "layers_dcodes/layer_data_ops.h"
#include "view/EDIT_TRACKER.h"
#include "view/RenderState.h"
#include "view/SCREEN_GRID.h"
#include "view/area_selections.h"
#include "view/element_insertion.h"
#include "view/selection_engine.h"
#include "view/selection_mode.h"
#include "view/selection_state.h"
#include "view/tool_clicks.h"
#include "view/tool_state.h"
#include "view/view_window_ops.h"
#include "view/view_window_seam.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>
#include <strings.h>

namespace {

using json = nlohmann::json;
// Upper bound for the rounds in CancelUserOperation; the loop ends sooner when cancel_current_tool
// answers false.
constexpr int k_cancel_rounds = 64;
// The same number the shared argument checks report, so a bad Mode reaches the client as the same
// error as a value out of range.
constexpr int k_bad_argument_error = 136;

void on(const char* name, MemberHandler handler) {
    set_member_handler(name, std::move(handler));
}

void redraw() {
    if (g_db_services.redraw_view)
        g_db_services.redraw_view();
}

// The two hooks are tested separately, so an unset change hook does not keep the view from being
// redrawn.
void data_changed() {
    if (g_db_services.mark_data_changed)
        g_db_services.mark_data_changed();
    redraw();
}

// A Boolean property over an "only current" limit kept as its "all" flag.
void only_current_property(const char* name, bool (*all)(), void (*set_all)(bool)) {
    // The client's value is the inverse of the stored flag in both directions. Putting True calls
    // set_all(false), all() then answers false, and the property reads back as True.
    on(name, [all, set_all](AutomationCall& call) -> json {
        if (call.is_put())
            set_all(!call.arg_bool(0));
        return !all();
    });
}

void install_selection_state_members() {
    on("CurrentLayer", [](AutomationCall& call) -> json {
        // Another value than 1..255 is ignored without a word.
        const long layer = call.is_put() ? call.arg_long(0) : 0;
        // A read leaves `layer` at 0, which fails this same test, so reading never changes the
        // state. A put of 300 also falls through and answers the layer that was current before.
        if (layer >= 1 && layer <= 255)
            g_selection_state.set_current_layer(int(layer), true);
        return long(g_selection_state.layer);
    });
    on("CurrentDCode", [](AutomationCall& call) -> json {
        // The D code is found or made (a bad number reports error 18 and changes nothing).
        int slot = 0;
        // The conditions run in order: the slot must exist before the number becomes current, and
        // the cursor overlay is refreshed only when set_current_dcode reports true. Whatever
        // happens, the answer is the D code now in force.
        if (call.is_put() && get_or_create_dcode(&slot, int(call.arg_long(0))) &&
            g_selection_state.set_current_dcode(int(call.arg_long(0))))
            g_edit_tracker.refresh_cursor_overlay();
        return long(g_selection_state.dcode());
    });
    only_current_property(
        "OnlyCurrentLayer", [] { return g_selection_state.all_layers(); },
        [](bool all) { g_selection_state.set_layer_scope(all); });
    only_current_property(
        "OnlyCurrentDCode", [] { return g_selection_state.all_dcodes(); },
        [](bool all) { g_selection_state.set_all_dcodes(all); });
    // The net and property limits are plain integer fields, not accessor pairs, so the flag is
    // converted here: nonzero means all, and 1 or 0 is written.
    only_current_property(
        "OnlyCurrentNet", [] { return g_selection_state.all_nets != 0; },
        [](bool all) { g_selection_state.all_nets = all ? 1 : 0; });
    only_current_property(
        "OnlyCurrentCustomProperty", [] { return g_selection_state.all_properties != 0; },
        [](bool all) { g_selection_state.all_properties = all ? 1 : 0; });
    on("SelectionCriterion", [](AutomationCall& call) -> json {
        // A text that is a prefix of no row changes nothing.
        if (call.is_put())
            g_selection_state.set_type_filter_by_name(call.arg_text(0).c_str(), true);
        return std::string(g_selection_state.type_filter_name());
    });
    on("CurrentCustomProperty", [](AutomationCall& call) -> json {
        if (call.is_put())
            g_selection_state.set_current_property(call.arg_text(0).c_str(), true);
        return std::string(g_selection_state.property_text(true).GetString());
    });
    on("LayersForInsert", [](AutomationCall& call) -> json {
        if (call.is_put()) {
            CString text(call.arg_text(0).c_str());
            text.Trim();
            // After trimming, a text whose first letter is a or A selects the active layer, so
            // "Active", the text this property answers, can be put back. The stored layer set is
            // left as it was and is just switched off. An empty text takes the other branch,
            // because text[0] is looked at only after the IsEmpty test.
            if (!text.IsEmpty() && std::toupper(static_cast<unsigned char>(text[0])) == 'A') {
                g_insert_layers.enabled = false;
            } else {
                g_insert_layers.enabled = true;
                init_from_text(g_insert_layers.layers, text.GetString());
            }
        }
        return g_insert_layers.enabled ? std::string(g_insert_layers.layers.to_text().GetString())
                                       : std::string("Active");
    });
    on("ChosenLayers", [](AutomationCall& call) -> json {
        if (call.is_put()) {
            // The put works on a temporary set: the text is parsed into it, mark_picked hands it
            // to the layer picks, and the layer display is refreshed afterwards so that it shows
            // the new picks.
            LAYER_CHOOSER_BASE set;
            init_from_text(set, call.arg_text(0).c_str());
            mark_picked(set);
            RefreshLayersUi();
        }
        // The answer is rebuilt from the picks themselves, layer by layer from 1 to 255, and not
        // from the text that was put.
        LAYER_CHOOSER_BASE picked;
        for (int l = 1; l <= 255; ++l)
            picked.set(l, is_layer_picked(l));
        return std::string(picked.to_text().GetString());
    });
}

// ---- the dragged outline ----

// The view's drag-outline mode of the edit tracker.
constexpr int k_drag_outline_mode = 38;

void repaint_tracker() {
    if (g_view_window_seam.repaint_overlays)
        g_view_window_seam.repaint_overlays();
}

// ShowDraggedOutline: Mode 0 takes the outline away while that mode is on; 1 carries a round,
// 2 a square outline of the width at the cursor.
void show_dragged_outline(long mode, double width) {
    // The mode is refused before the tracker is touched, so an outline already being dragged stays
    // as it is.
    if (mode < 0 || mode > 2) {
        report_error(k_bad_argument_error, format_string("Mode=%d", int(mode)).GetString());
        return;
    }
    if (mode == 0) {
        // The tracker is shared with other editing modes. Without this test, Mode 0 would also
        // stop an operation that has nothing to do with the outline.
        if (g_edit_tracker.mode == k_drag_outline_mode) {
            g_edit_tracker.stop(true);
            repaint_tracker();
        }
        return;
    }
    int32_t size = 0;
    if (!script_size_arg(width, size))
        return;
    auto chain = std::make_shared<lPOLYGROUP_CHAIN>();
    // Half the width, cut to a whole unit and never below 1, so that a tiny width still gives a
    // shape with an extent. A width of 5 units gives 2, and a width of 1 gives 0, which is raised
    // to 1.
    const int32_t h = std::max(size / 2, int32_t(1));
    if (mode == 1) {
        chain->assign_polygon(lPOLY::from_circle(0, 0, h));
    } else {
        // The corners go round the origin and the first is repeated as the fifth to close the
        // ring. With h = 2 the text is (-2 -2) (2 -2) (2 2) (-2 2) (-2 -2).
        CString square;
        square.Format("(%d %d) (%d %d) (%d %d) (%d %d) (%d %d)", -h, -h, h, -h, h, h, -h, h, -h,
                      -h);
        chain->assign_polygon(lPOLY::from_text(square.GetString()));
    }
    g_edit_tracker.dragged_outline = std::move(chain);
    // Both shapes are built around (0, 0), so this reference point puts the middle of the outline
    // at the cursor. Outline, reference, flag and mode are all set before the repaint that draws
    // them.
    g_edit_tracker.drag_reference = lPOINT(0, 0);
    g_edit_tracker.flags |= tracker_flag::dragged_outline;
    g_edit_tracker.mode = k_drag_outline_mode;
    repaint_tracker();
}

// ---- selecting ----

int select_global_with(int mode) {
    const int n = select_global(mode);
    redraw();
    return n;
}

// Two client points in database units; false (error 136 with the value) when one is not a
// coordinate.
bool two_points(AutomationCall& call, size_t first, lPOINT& a, lPOINT& b) {
    // Reads four arguments from `first` on: x and y of a, then x and y of b. The chain stops at
    // the first refused value, so one error is reported, and points read before it are already
    // written; callers must not use them after false.
    return script_coordinate_arg(call.arg_double(first), a.x) &&
           script_coordinate_arg(call.arg_double(first + 1), a.y) &&
           script_coordinate_arg(call.arg_double(first + 2), b.x) &&
           script_coordinate_arg(call.arg_double(first + 3), b.y);
}

// Gives the frame kind that select_in_frame takes; the Select member passes 1 and 0 from the same
// numbering. A guide that is neither "framecrossing" nor "line", in any case, counts as 0, so a
// misspelt guide is not refused.
int frame_kind_of(const std::string& guide) {
    if (strcasecmp(guide.c_str(), "framecrossing") == 0)
        return 1;
    if (strcasecmp(guide.c_str(), "line") == 0)
        return 2;
    return 0;
}

// Travels through walk_regions as its untyped context. `wanted` holds its ends relative to the
// centre, as stored arcs do, and `found` stays empty until a match.
struct ArcSearch {
    lARC wanted;
    DBP found;
};

// Called for each region walked. True lets the walk go on, false ends it, so the first match wins.
// The cast to ARC_ITEM relies on the kind test before it.
bool arc_leaf(REGION* region, void* context) {
    auto* search = static_cast<ArcSearch*>(context);
    if (region->kind != KIND_ARC)
        return true;
    for (ITEM_LINK* item = region->items.next; item; item = item->next) {
        const lARC& arc = static_cast<ARC_ITEM*>(item)->arc;
        // The comparison is exact, with no tolerance, and the ends are not interchangeable: an arc
        // given with start and end swapped does not match.
        if (arc.centre == search->wanted.centre && arc.start == search->wanted.start &&
            arc.end == search->wanted.end) {
            search->found = DBP{region, item};
            return false;
        }
    }
    return true;
}

// SelectArc: the arc with that centre and those ends (absolute) on the shown layers of the
// table the mode searches; 1 when it changed hands, else 0.
long select_arc(AutomationCall& call) {
    lPOINT a, b, centre;
    if (!two_points(call, 1, a, b) || !script_coordinate_arg(call.arg_double(5), centre.x) ||
        !script_coordinate_arg(call.arg_double(6), centre.y))
        return 0;
    const int mode = parse_abs_rel(call.arg_text(0));
    // A new selection starts empty, whether or not the element is found.
    const int source = selection_mode_prepare(mode);
    ArcSearch search;
    search.wanted.centre = centre;
    // The client gives absolute points while the arcs store offsets from their centre. With centre
    // (100, 100) and start (150, 100), the wanted start is (50, 0).
    search.wanted.start = a - centre;
    search.wanted.end = b - centre;
    ELEMENT_TABLE& table = ELEMENT_TABLES[source];
    // The found test is repeated in both loop conditions because a false from arc_leaf ends just
    // the walk of one sublayer.
    if (table.is_shown())
        for (int l = 1; l <= table.highest_layer && search.found.empty(); ++l) {
            if (!table.layers[l].is_shown())
                continue;
            for (SUBLAYER* s = table.layers[l].head; s && search.found.empty(); s = s->next)
                walk_regions(s, true, true, 0, arc_leaf, &search);
        }
    // With add or remove, a missing arc leaves the selection alone. With a new selection the code
    // goes on with an empty collection, so the change is still carried through, and the answer is
    // 0.
    if (search.found.empty() && mode != 0)
        return 0;
    DBP_COLLECTION collection;
    if (!search.found.empty())
        collection.items.push_back(search.found);
    change_selection_of_collection(collection, mode, true);
    return search.found.empty() ? 0 : 1;
}

void install_selecting_members() {
    on("SelectGlobal", [](AutomationCall&) -> json {
        select_global_with(0);
        return nullptr;
    });
    on("SelectGlobalEx", [](AutomationCall& call) -> json {
        select_global_with(parse_abs_rel(call.arg_text(0)));
        return nullptr;
    });
    // The points start at argument 1 here and at argument 2 in SelectEx, where the guide word
    // comes between the mode and the coordinates.
    on("Select", [](AutomationCall& call) -> json {
        // The selection tool's frame: crossing elements count when that preference is on.
        lPOINT a, b;
        if (two_points(call, 1, a, b))
            select_in_frame(parse_abs_rel(call.arg_text(0)), a, b, select_crossing_on() ? 1 : 0,
                            true);
        return nullptr;
    });
    on("SelectEx", [](AutomationCall& call) -> json {
        lPOINT a, b;
        // Refused coordinates answer 0, the same as a frame that selects nothing; the reported
        // error tells the two apart.
        if (!two_points(call, 2, a, b))
            return 0;
        return long(select_in_frame(parse_abs_rel(call.arg_text(0)), a, b,
                                    frame_kind_of(call.arg_text(1)), true));
    });
    on("SelectLayer", [](AutomationCall& call) -> json {
        const long layer = call.arg_long(1);
        // The layer is checked before the selection is touched, so a refused number leaves a mode
        // 0 call without effect too.
        if (!script_int_range_arg(layer, 1, 255))
            return nullptr;
        const int mode = parse_abs_rel(call.arg_text(0));
        const int n = select_layer(mode, int(layer));
        show_status_text(selection_change_text(mode, n, false, false).GetString());
        redraw();
        return nullptr;
    });
    on("SelectElementsOfToolNumber", [](AutomationCall& call) -> json {
        // For one global selection the D-code limit becomes the tool's.
        const long tool = call.arg_long(0);
        if (!script_int_range_arg(tool, 1, 255))
            return nullptr;
        const int mode = parse_abs_rel(call.arg_text(1));
        // The tool limit is shared state that select_global reads, so it must be back at 0 on
        // every way out. The catch block resets it before passing the exception on; otherwise
        // later global selections would stay limited to this tool.
        g_selection_state.tool = int32_t(tool);
        try {
            select_global_with(mode);
        } catch (...) {
            g_selection_state.tool = 0;
            throw;
        }
        g_selection_state.tool = 0;
        return nullptr;
    });
    on("SelectElementsWithAreaSmallerThan", [](AutomationCall& call) -> json {
        const double area = call.arg_double(0);
        if (!script_real_range_arg(area, 0.0, 1e18))
            return -1;
        // An area scales with the square of the length factor. With a factor of 1000, an area of 2
        // square user units becomes 2,000,000 square database units. A refused area answers -1,
        // which cannot be mistaken for a count.
        const int n = select_small_area(area * g_user_unit_factor * g_user_unit_factor);
        redraw();
        return long(n);
    });
    on("SelectArc", [](AutomationCall& call) -> json { return select_arc(call); });
    on("SelectClosest", [](AutomationCall& call) -> json {
        // Pending drawing is waited for before the cursor position is read and the closest element
        // is searched.
        wait_for_drawing();
        select_element_at_point(parse_abs_rel(call.arg_text(0)), view_cursor(), pick_ends_only());
        redraw();
        return nullptr;
    });
    on("SelectClosestAndInfo", [](AutomationCall& call) -> json {
        wait_for_drawing();
        const CString text =
            select_closest_record(parse_abs_rel(call.arg_text(0)), view_cursor(), pick_ends_only());
        redraw();
        return std::string(text.GetString());
    });
    on("SelectStepAndRepeat", [](AutomationCall& call) -> json {
        const long id = call.arg_long(0);
        // -1 is let through because it asks for the first block found; lower numbers are refused.
        // The upper bound keeps the conversion to int from losing digits.
        if (!script_int_range_arg(id, -1, INT32_MAX))
            return "?";
        return std::string(select_step_and_repeat(int(id)).GetString());
    });
    on("GetStepAndRepeatIDs", [](AutomationCall&) -> json {
        // The ids are those of the current layer; when that layer is not active the answer is an
        // empty text, without an error.
        const int layer = g_selection_state.layer;
        return is_current_active_layer(layer) ? std::string(step_and_repeat_ids(layer).GetString())
                                              : std::string();
    });
    on("ShowDraggedOutline", [](AutomationCall& call) -> json {
        int32_t width = 0;
        // The width is checked for every mode, Mode 0 included, before the mode is looked at. The
        // converted value is not passed on, since show_dragged_outline converts the user value
        // again for itself.
        if (!script_size_arg(call.arg_double(1), width))
            return nullptr;
        show_dragged_outline(call.arg_long(0), call.arg_double(1));
        return nullptr;
    });
    on("EdgeToEdgeDistance", [](AutomationCall&) -> json { return edge_to_edge_distance(); });
    on("AlignToActiveElement", [](AutomationCall&) -> json {
        if (!snap_to_closest_element(-1))
            sound_warning_beep();
        return nullptr;
    });
    on("CancelUserOperation", [](AutomationCall&) -> json {
        // Esc until no tool is active and nothing else is left to cancel (bounded: an entry
        // that keeps answering true cannot hold the call).
        for (int i = 0; i < k_cancel_rounds && cancel_current_tool(g_active_tool, false, 0); ++i) {
        }
        clear_user_abort();
        redraw();
        return nullptr;
    });
}

// ---- D codes ----

json dcode_shape(AutomationCall& call, bool with_angle) {
    const int dcode = int(call.arg_long(0));
    // The property is indexed: argument 0 is the D code and a put brings its text as argument 1.
    // The data is marked changed only when the number is valid and the text could be defined.
    // `with_angle` affects the read text alone.
    if (call.is_put()) {
        if (check_dcode_number(dcode) && define_dcode_from_text(call.arg_text(1).c_str(), dcode))
            data_changed();
        return nullptr;
    }
    return std::string(aperture_text(dcode, with_angle).GetString());
}

void install_dcode_shape_members() {
    on("DCodeShape", [](AutomationCall& call) { return dcode_shape(call, false); });
    on("DCodeShapeAndAngle", [](AutomationCall& call) { return dcode_shape(call, true); });
    on("DCodeOfShape", [](AutomationCall& call) -> json {
        // The start number is clamped and not refused: 3 becomes 10 and 200000 becomes 99999.
        const long start = std::clamp(call.arg_long(1), 10L, 99999L);
        const int dcode = dcode_for_aperture_text(call.arg_text(0).c_str(), int(start));
        // Calls the hook directly and not data_changed(), so the view is not redrawn.
        if (dcode > 0 && g_db_services.mark_data_changed)
            g_db_services.mark_data_changed();
        return long(dcode);
    });
}

// ---- workspace and grid ----

lRECT workspace_rect() {
    const StoredRect r = g_app_settings.get(settings_field::stored_frame);
    return lRECT(r.x1, r.y1, r.x2, r.y2);
}

void install_view_state_members() {
    on("Workspace", [](AutomationCall& call) -> json {
        // A put is stored only when the text parses, with the present workspace passed in as its
        // base, and the rectangle is not inverted. Otherwise nothing is stored and the answer
        // shows the unchanged workspace.
        lRECT r;
        if (call.is_put() && frame_from_text(call.arg_text(0), workspace_rect(), r) &&
            !r.is_inverted())
            g_app_settings.set(settings_field::stored_frame,
                               StoredRect{r.xmin, r.ymin, r.xmax, r.ymax});
        const lRECT w = workspace_rect();
        int32_t box[4] = {w.xmin, w.ymin, w.xmax, w.ymax};
        return std::string(rect_text(box).GetString());
    });
    on("Grid", [](AutomationCall& call) -> json {
        // The result of the put is not needed here: a refused item has already been reported, and
        // the answer below shows the grid as it now stands.
        if (call.is_put())
            apply_grid_text(call.arg_text(0));
        return grid_text();
    });
}

// A grid spacing of the option list: 1 to 1,000,000,000 database units.
bool grid_spacing_value(const std::string& text, int32_t& out) {
    // Exactly one number is wanted, so an empty text or a pair is refused.
    const std::vector<double> v = parse_number_list(text);
    if (v.size() != 1)
        return false;
    // Rounding comes before the range test, so 0.5 database units become 1 and pass while 0.4
    // becomes 0 and fails. The finite test and the limit of 1e9 come before the cast, which keeps
    // the value within int32_t.
    const double db = std::round(v[0] * g_user_unit_factor);
    if (!std::isfinite(db) || db < 1 || db > 1e9)
        return false;
    out = int32_t(db);
    return true;
}

} // namespace

std::string grid_text() {
    // The options are read once, so all three state words describe the same moment. They are
    // spelled like the keys apply_grid_text accepts.
    const uint8_t options = view_options();
    std::string text = options & k_view_opt_grid_shown ? "On" : "Off";
    text += options & k_view_opt_grid_variable ? ", Variable" : ", Fixed";
    text += options & k_view_opt_grid_dragged ? ", Dragged" : ", Anchored";
    text += std::string(", X=") + format_db_length(g_screen_grid.spacing_setting.x).GetString();
    text += std::string(", Y=") + format_db_length(g_screen_grid.spacing_setting.y).GetString();
    return text;
}

bool apply_grid_text(const std::string& text) {
    // Each state word names the state it wants: (option mode, bit, bit wanted set).
    struct StateWord {
        int mode;
        uint8_t bit;
        bool set;
    };
    // The rows must stay in the order of the first six keys below, because the key index picks the
    // row. "Variable" is key 3, hence mode 1 with its bit wanted set.
    static const StateWord states[] = {
        {0, k_view_opt_grid_shown, false},    {0, k_view_opt_grid_shown, true},
        {1, k_view_opt_grid_variable, false}, {1, k_view_opt_grid_variable, true},
        {2, k_view_opt_grid_dragged, false},  {2, k_view_opt_grid_dragged, true}};
    // Starts from the present spacing, so a list with just X keeps Y as it was.
    lPOINT spacing = g_screen_grid.spacing_setting;
    bool spacing_given = false;
    const bool ok = script_text_arg(
        text, {"Off", "On", "Fixed", "Variable", "Anchored", "Dragged", "X", "Y"},
        [&](const OptionItem& item, int key) {
            // Keys 0 to 5 are state words, 6 is X and 7 is Y. Adding a state word means moving
            // this limit and the X test along with the table.
            if (key < 6) {
                const StateWord& s = states[key];
                // set_option is told the mode but not the wanted state, so it is called only when
                // the bit differs. "On" with the grid already shown therefore does nothing.
                if (bool(view_options() & s.bit) != s.set)
                    g_screen_grid.set_option(s.mode);
                return true;
            }
            int32_t v = 0;
            if (!grid_spacing_value(item.value, v))
                return false;
            (key == 6 ? spacing.x : spacing.y) = v;
            spacing_given = true;
            return true;
        },
        true);
    // X and Y are collected and set together after the list. This also runs after a refusal: in
    // "X=1,Y=0" with a comma as separator, Y is refused and the result is false, but the new X is
    // set with the old Y.
    if (spacing_given)
        g_screen_grid.set_spacing(spacing.x, spacing.y);
    redraw();
    return ok;
}

CString select_step_and_repeat(int id) {
    // Emptying the selection first makes the search of the selected table further down see just
    // the blocks moved by this call. It also happens when the answer turns out to be "?".
    deselect_all();
    if (id < 0) {
        // The first block in the unselected table on the operation's layers.
        const LAYER_CHOOSER_BASE layers = operation_layer_set();
        ELEMENT_TABLE& table = ELEMENT_TABLES[0];
        // A negative id doubles as "not found yet", and all three loops stop once a block has
        // supplied its own.
        for (int l = 1; l <= table.highest_layer && id < 0; ++l) {
            if (!layers.contains(l))
                continue;
            for (SUBLAYER* s = table.layers[l].head; s && id < 0; s = s->next)
                for (REGION* r = s->first; r && id < 0; r = r->next)
                    if (const SR_BLOCK* sr = r->sr_block())
                        id = sr->block_id;
        }
        if (id < 0)
            return "?";
    }
    // Committing and the status text are skipped when no block moved; the selected table then
    // holds no block and the answer is "?".
    if (move_sr_block_to_table(0, id, 2) > 0) {
        const int n = commit_selection_change(true);
        show_status_text(selection_change_text(0, n, false, false).GetString());
        redraw();
    }
    // The block text, its layers and the box of all its images.
    const SR_BLOCK* found = nullptr;
    LAYER_CHOOSER_BASE layers;
    lRECT box;
    ELEMENT_TABLE& selected = ELEMENT_TABLES[1];
    for (int l = 1; l <= selected.highest_layer; ++l)
        for (SUBLAYER* s = selected.layers[l].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next) {
                const SR_BLOCK* sr = r->sr_block();
                if (!sr)
                    continue;
                // With several blocks selected, the text comes from the last one met, while the
                // layers and the box cover them all.
                found = sr;
                layers.set(l, true);
                // A fresh box for each block: its elements are joined first, then grown by that
                // block's own repeat parameters, and only then added to the total. Growing the
                // total would apply one block's repeats to the others.
                lRECT image;
                for (const REGION* e = sr->first; e; e = e->next)
                    image.include(e->extent(true, false));
                grow_rect_by_sr(sr_params_of(*sr), image);
                box.include(image);
            }
    if (!found)
        return "?";
    int32_t corners[4] = {box.xmin, box.ymin, box.xmax, box.ymax};
    CString text;
    text.Format("%s, Layers=%s Bbox=%s", sr_block_display_text(*found).GetString(),
                layers.ranges_text().GetString(), rect_text(corners).GetString());
    return text;
}

// Only registers handlers by name; no selection, grid or setting is touched until a client calls a
// member.
void install_selection_automation_members() {
    install_selection_state_members();
    install_selecting_members();
    install_dcode_shape_members();
    install_view_state_members();
}
