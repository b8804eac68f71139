/*
 * Answers an automation client's questions about layers, D codes, tools and the selection, and
 * lets some layer properties be set. install_query_automation_members registers the handlers by
 * name; a handler reads its arguments from the AutomationCall, checks them, then reads the shared
 * element tables and layer descriptions. Table 0 holds unselected elements and table 1 selected
 * ones, so whole-layer answers must look at both. Counting and searching members hand walk_regions
 * a leaf function and a context struct that gathers the result; the leaf's return value says
 * whether to go on, and CURRENT_SR_OFFSET places the current step-and-repeat copy.
 */
#include "automation/query_members.h"

#include "automation/automation_members.h"
#include "automation/script_args.h"
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/ELEMENT_VALUE.h"
#include "database/LAYER_CHOOSER_BASE.h"
#include "database/LYDESC.h"
#include "database/TOOL_TABLE.h"
#include "database/aperture_text.h"
#include "database/db_lengths.h"
#include "database/db_services.h"
#include "database/element_counts.h"
#include "database/element_walks.h"
#include "database/layer_names.h"
#include "database/layer_operations.h"
#include "database/layer_sets.h"
#include "database/layer_types.h"
#include "foundation/DC_RANGE.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/number_text.h"
#include "foundation/units.h"
#include "layers_dcodes/layer_data_ops.h"
#include "polyops/DBP_outlines.h"
#include "polyops/layer_outline_stacks.h"
#include "polysets/POLARITY_STACK.h"
#include "view/overlap_list.h"
#include "view/row_covering_rectangle.h"
#include "view/selection_engine.h"
#include "view/selection_reports.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <strings.h>

using json = nlohmann::json;

// The counters are not stored in answer order: n[1] and n[2] are traces and arcs, n[0] is pads and
// n[3] polygons. With n = {5, 3, 2, 1, 0, 0} the short answer is "5, 2, 5, 1".
std::string element_counts_text(const ELEMENT_COUNTS& c, bool extended) {
    bool any = false;
    // All six counters are tested even for the short form, so a layer that holds only routing
    // paths or components answers "0, 0, 0, 0" there and not the empty text.
    for (int k = 0; k < 6; ++k)
        any = any || c.n[k] != 0;
    if (!any)
        return std::string();
    // One operand is widened first, so the sum of traces and arcs is taken in 64 bits.
    std::string text = std::to_string(int64_t(c.n[1]) + c.n[2]) + ", " + std::to_string(c.n[2]) +
                       ", " + std::to_string(c.n[0]) + ", " + std::to_string(c.n[3]);
    if (extended)
        text += ", " + std::to_string(c.n[4]) + ", " + std::to_string(c.n[5]);
    return text;
}

namespace {

std::string box_text(const lRECT& r) {
    int32_t box[4] = {r.xmin, r.ymin, r.xmax, r.ymax};
    return std::string(rect_text(box).GetString());
}

// Shared by GetLayerElementCounts and GetLayerElementCountsEx, which differ only in `extended`.
// Selected and unselected elements are counted together.
json layer_counts(AutomationCall& call, bool extended) {
    const long layer = call.arg_long(0);
    if (!check_layer_number(int(layer)))
        return "?";
    return element_counts_text(layer_kind_counts_both(int(layer), false), extended);
}

// The walk of PointIsInsideSelection: the first covering element ends it by returning false,
// so the walk unwinds normally (no jump past the destructors of its frames).
struct InsideWalk {
    lPOINT point;
    bool inside = false;
};

bool inside_leaf(REGION* region, void* context) {
    auto* walk = static_cast<InsideWalk*>(context);
    // Regions of later kinds are passed over; returning true lets the walk go on to the next
    // region.
    if (region->kind > KIND_POLYGON)
        return true;
    for (ITEM_LINK* item = region->items.next; item; item = item->next) {
        ELEMENT_VALUE v;
        v.load(DBP{region, item});
        // The walk runs over the selected table, so the value must name table 1. The offset puts
        // the element where the current copy lies; without it only the unshifted position would be
        // tested.
        v.table = 1;
        v.offset = lPOINT(CURRENT_SR_OFFSET.x, CURRENT_SR_OFFSET.y);
        if (element_covers_point(v, walk->point, 0) == COVERAGE::yes) {
            walk->inside = true;
            return false;
        }
    }
    return true;
}

// Context of ListDCodes. `layer` is read by the loop in list_dcodes, not by the leaf, and 0 there
// means all layers. The set drops repeats, so a D code used in many regions is listed once.
struct DcodeWalk {
    int layer = 0;
    int shape = -1; // -1 any
    std::set<int> numbers;
};

bool dcode_leaf(REGION* region, void* context) {
    auto* walk = static_cast<DcodeWalk*>(context);
    // The slot must be tested before it indexes g_dcode_table: regions beyond KIND_ARC are
    // skipped, and so are slots below 0 or from k_no_dcode_slot up.
    if (region->kind > KIND_ARC || region->slot < 0 || region->slot >= k_no_dcode_slot)
        return true;
    const DIX_DESC& d = g_dcode_table.entries[region->slot];
    // An entry numbered 0 is not reported. A shape of -1 skips the aperture comparison, so any
    // shape passes.
    if (d.number == 0 || (walk->shape >= 0 && d.aperture.shape != walk->shape))
        return true;
    walk->numbers.insert(d.number);
    return true;
}

// The first argument is "Selected", a beginning of "Any", or a text whose first letter names an
// aperture shape. The second is a layer, with 0 for all. The answer is the gathered numbers
// written as ranges.
json list_dcodes(AutomationCall& call) {
    const std::string which = call.arg_text(0);
    const long layer = call.arg_long(1);
    // The cast turns a negative number into a very large one, so one comparison refuses both -1
    // and 256 while 0 stays allowed.
    if (static_cast<unsigned long>(layer) > 255) {
        report_error(158, int(layer));
        return "?";
    }
    auto is_prefix = [&which](const char* word) {
        return !which.empty() && which.size() <= std::strlen(word) &&
               strncasecmp(which.c_str(), word, which.size()) == 0;
    };
    // "Selected" must begin with the text; "Sel" is not enough to mean it.
    const bool selected_only =
        which.size() >= std::strlen("Selected") && strncasecmp(which.c_str(), "Selected", 8) == 0;
    DcodeWalk walk;
    walk.layer = int(layer);
    // The "Any" test comes before the shape letter, so "A" or "an" means any shape. "Sel" is
    // neither word and is therefore read as the shape letter S.
    if (!selected_only && !is_prefix("Any")) {
        // 19 is the first value that is not a shape, so an empty text is given it to end in the
        // same error as an unknown letter.
        const int shape = which.empty() ? 19 : shape_from_letter(which[0]);
        if (shape >= 19) {
            report_error(136, which.c_str());
            return "?";
        }
        walk.shape = shape;
    }
    // Starting at table 1 leaves out the unselected elements; otherwise both tables are walked
    // into the same set.
    for (int t = selected_only ? 1 : 0; t < 2; ++t) {
        ELEMENT_TABLE& table = ELEMENT_TABLES[t];
        for (int l = 1; l <= table.highest_layer; ++l) {
            if (walk.layer != 0 && l != walk.layer)
                continue;
            for (SUBLAYER* s = table.layers[l].head; s; s = s->next)
                walk_regions(s, false, true, SR_EXPAND, dcode_leaf, &walk);
        }
    }
    return std::string(ranges_text_from_set(walk.numbers).GetString());
}

// GetDCodesElementCountsForLayer: traces, arcs and pads per D code, each step-and-repeat copy
// counted (the walk calls back once per copy).
struct DcodeCountWalk {
    std::map<int, std::array<int64_t, 3>> counts; // number -> traces, arcs, pads
};

bool dcode_count_leaf(REGION* region, void* context) {
    auto* walk = static_cast<DcodeCountWalk*>(context);
    if (region->kind > KIND_ARC || region->slot < 0 || region->slot >= k_no_dcode_slot)
        return true;
    const int number = g_dcode_table.entries[region->slot].number;
    if (number == 0)
        return true;
    // Traces and arcs have their own counters; the other kinds let through by the test above count
    // as pads.
    const int index = region->kind == KIND_TRACE ? 0 : region->kind == KIND_ARC ? 1 : 2;
    // A number met for the first time gets a zeroed array from the map. The key is the D code
    // number and not the slot, so slots that share a number are added together.
    walk->counts[number][size_t(index)] += region->item_count();
    return true;
}

json dcode_counts_for_layer(AutomationCall& call) {
    const long layer = call.arg_long(0);
    // The range is tested here without check_layer_number, and it must come before the layer
    // indexes the tables.
    if (layer < 1 || layer > 255)
        return "?";
    DcodeCountWalk walk;
    for (int t = 0; t < 2; ++t)
        for (SUBLAYER* s = ELEMENT_TABLES[t].layers[layer].head; s; s = s->next)
            walk_regions(s, false, true, SR_EXPAND, dcode_count_leaf, &walk);
    std::string text;
    // The map runs in rising D code order. Each D code adds four fields: 4 traces, 1 arc and 2
    // pads of D code 10 give "10, 5, 1, 2", with arcs included in the second field.
    for (const auto& [number, c] : walk.counts) {
        if (!text.empty())
            text += ", ";
        text += std::to_string(number) + ", " + std::to_string(c[0] + c[1]) + ", " +
                std::to_string(c[1]) + ", " + std::to_string(c[2]);
    }
    return text;
}

// Reads an option text, then measures either the elements or, for CopperArea on a layer where
// polarity or paint matters, the merged outline.
json layer_dimensions_ex(AutomationCall& call) {
    const long layer = call.arg_long(0);
    if (!check_layer_number(int(layer)))
        return "?";
    bool copper = false, scratch = true, visible = false, zero_width = false;
    // The order must match the option names below, since the option's index picks the flag to
    // write. Scratch data is included unless ScratchAlso is given a value that is not true.
    bool* flags[] = {&copper, &scratch, &visible, &zero_width};
    const bool read = script_text_arg(
        call.arg_text(1), {"CopperArea", "ScratchAlso", "VisibleOnly", "AtZeroWidth"},
        [&](const OptionItem& item, int index) {
            *flags[index] = !item.has_value || option_value_true(item.value);
            return true;
        },
        false);
    if (!read)
        return "?";
    const LAYER_DATA& unselected = ELEMENT_TABLES[0].layers[layer];
    const LAYER_DATA& selected = ELEMENT_TABLES[1].layers[layer];
    // Negative data or paint can take copper away, so the element extents may be larger than what
    // remains. Only then is the polarity stack merged; the other three options play no part in
    // that branch.
    if (copper && (unselected.is_negative() || unselected.has_paint() || selected.has_paint())) {
        POLARITY_STACK stack;
        if (!layer_polarity_stack(stack, int(layer)))
            return "?";
        const lPOLYGROUP_CHAIN merged = merge_polarity_stack(stack);
        return box_text(merged.get_bbox());
    }
    // The extent function takes "with widths" as its first argument, hence the inverted
    // AtZeroWidth.
    return box_text(extent_all_tables(!zero_width, visible, scratch, int(layer)));
}

// SmallestCoveringRectangle: the polygons of the selected elements of the layer, each
// step-and-repeat copy at its place.
struct RowWalk {
    // Owns copies, because the outlines made for an element are gone once row_leaf moves to the
    // next one.
    std::vector<std::unique_ptr<lPOLY>> polygons;
};

bool row_leaf(REGION* region, void* context) {
    auto* walk = static_cast<RowWalk*>(context);
    for (ITEM_LINK* item = region->first_item(); item; item = item->next) {
        lPOLYGROUP_CHAIN groups = outline_polygons(DBP{region, item});
        // Outlines are moved to the current copy's place before being copied, so a selected row
        // made by step and repeat is measured at its full length.
        groups.translate(lPOINT(CURRENT_SR_OFFSET.x, CURRENT_SR_OFFSET.y));
        for (const lPOLYGROUP* g = groups.head; g; g = g->next)
            for (const lPOLY* p = g->polygons; p; p = p->next)
                walk->polygons.push_back(std::make_unique<lPOLY>(*p));
    }
    return true;
}

// Answers two lines: the corners as x, y pairs, then centre, width, height and angle in degrees.
// An empty answer means that the rectangle found has no width or no height.
json smallest_covering_rectangle(AutomationCall& call) {
    const long layer = call.arg_long(0);
    if (!check_layer_number(int(layer)))
        return "?";
    RowWalk walk;
    for (SUBLAYER* s = ELEMENT_TABLES[1].layers[layer].head; s; s = s->next)
        walk_regions(s, false, true, SR_EXPAND, row_leaf, &walk);
    // These pointers borrow from walk.polygons, which must stay alive and unchanged until the
    // rectangle has been computed.
    std::vector<const lPOLY*> row;
    for (const auto& p : walk.polygons)
        row.push_back(p.get());
    const ROTATED_RECT r = row_covering_rectangle(row);
    if (r.w == 0 || r.h == 0)
        return "";
    std::string corners;
    for (const lPOINT& c : r.corners()) {
        if (!corners.empty())
            corners += ", ";
        corners += CString(format_db_length_d(c.x) + ", " + format_db_length_d(c.y)).GetString();
    }
    char angle[32];
    // The angle is held in radians: pi/2 is written as "90.00".
    std::snprintf(angle, sizeof angle, "%.2f", r.angle * 180.0 / M_PI);
    const CString centre = format_db_length_d(r.cx) + ", " + format_db_length_d(r.cy) + ", " +
                           format_db_length_d(r.w) + ", " + format_db_length_d(r.h) + ", " + angle;
    return corners + "\n" + centre.GetString();
}

} // namespace

int wrapped_colour_index(long value) {
    // 0 stores 15 and 16 stores 1: the index runs round 1 to 15.
    return int(((value - 1) % 15 + 15) % 15) + 1;
}

// Registers the handlers. For members that can be put, the same handler serves reading and
// writing: it stores first and then answers from the stored state, so the client sees the value
// now in force.
void install_query_automation_members() {
    const struct {
        const char* name;
        unsigned mask;
    } state_members[] = {{"LayerVisible", LAYER_VISIBLE},
                         {"LayerNegative", LAYER_NEGATIVE},
                         {"LayerScratch", LAYER_SCRATCH},
                         {"LayerFill", LAYER_FILL}};
    for (const auto& m : state_members) {
        // The handler runs after this function has returned, so it captures the mask by value and
        // not the table row.
        const unsigned mask = m.mask;
        set_member_handler(m.name, [mask](AutomationCall& call) -> json {
            const long layer = call.arg_long(0);
            if (!check_layer_number(int(layer)))
                return 0;
            const bool on = (layer_state_bits(int(layer)) & mask) != 0;
            // The bits are touched only when the wanted state differs from the present one; any
            // nonzero value counts as on.
            if (call.is_put() && (call.value().get<long>() != 0) != on) {
                LAYER_CHOOSER_BASE set;
                set.set(int(layer), true);
                set_layer_state_bits(set, !on, mask, true);
            }
            return (layer_state_bits(int(layer)) & mask) != 0 ? 1 : 0;
        });
    }
    set_member_handler("LayerBoardNum", [](AutomationCall& call) -> json {
        const long layer = call.arg_long(0);
        if (!check_layer_number(int(layer)))
            return -1;
        // The description keeps 255 for "no board layer" while the client uses 0, so the value is
        // translated both ways. A bad layer answers -1, which cannot be mistaken for that 0.
        if (call.is_put()) {
            const long board = call.value().get<long>();
            // 0 names no board layer; anything else must be a layer number.
            if (board == 0 || check_layer_number(int(board))) {
                layer_desc(int(layer)).bnum = uint8_t(board == 0 ? 255 : board);
                g_view_dirty = 1;
            }
        }
        const int bnum = layer_desc(int(layer)).bnum;
        return bnum == 255 ? 0L : long(bnum);
    });
    set_member_handler("LayerType", [](AutomationCall& call) -> json {
        const long layer = call.arg_long(0);
        if (layer < 1 || layer > 255)
            return "";
        if (call.is_put()) {
            const int type = layer_type_from_abbrev(call.value().get<std::string>().c_str());
            // An unknown abbreviation leaves the type as it was, and the answer below shows the
            // old one.
            if (type >= 0)
                set_layer_type(int(layer), type);
        }
        return std::string(layer_type_abbrev(layer_desc(int(layer)).type).GetString());
    });
    // Finds the smallest board number above the argument among visible layers with data, or -1.
    // Feeding each answer back in steps through the boards: with 1, 3, 3 and 4, starting after 1
    // gives 3, then 4, then -1.
    set_member_handler("NextBoardNum", [](AutomationCall& call) -> json {
        const long after = call.arg_long(0);
        long best = -1;
        for (int l = 1; l <= 255; ++l) {
            const int bnum = layer_desc(l).bnum;
            if (bnum == 255 || bnum <= after || !layer_is_visible(l) || !layer_has_data(l))
                continue;
            if (best < 0 || bnum < best)
                best = bnum;
        }
        return best;
    });
    set_member_handler("GetLayersWithData", [](AutomationCall& call) -> json {
        const bool visible_only = call.arg_bool(0);
        LAYER_CHOOSER_BASE set;
        for (int l = 1; l <= 255; ++l)
            set.set(l, layer_has_data(l) && (!visible_only || layer_is_visible(l)));
        return std::string(set.to_text().GetString());
    });
    set_member_handler("FirstNewDCodeStartingAt", [](AutomationCall& call) -> json {
        // Numbers below 10 are never offered. 0 means that no free number was found up to
        // k_max_dcode_number.
        for (long n = std::max(call.arg_long(0), 10L); n <= k_max_dcode_number; ++n)
            if (!find_dcode(int(n)))
                return n;
        return 0;
    });
    set_member_handler("AllLayersVis", [](AutomationCall& call) -> json {
        int action = 0;
        if (script_keyword_arg(action, call.arg_text(0), {"On", "Off", "Toggle"})) {
            // The keyword index 0, 1 or 2 becomes 1 for on, 0 for off and -1 for toggle. A text
            // that matches no keyword changes nothing.
            set_all_layers_visible(action == 0 ? 1 : action == 1 ? 0 : -1);
            g_view_dirty = 1;
        }
        return nullptr;
    });
    set_member_handler("LayerColor", [](AutomationCall& call) -> json {
        const long layer = call.arg_long(0);
        if (!check_layer_number(int(layer)))
            return 0;
        if (call.is_put()) {
            layer_desc(int(layer)).set_color_index(wrapped_colour_index(call.value().get<long>()));
            g_view_dirty = 1;
        }
        return long(layer_desc(int(layer)).colour);
    });
    set_member_handler("ListDCodes", list_dcodes);
    set_member_handler("PointIsInsideSelection", [](AutomationCall& call) -> json {
        const double x = call.arg_double(0), y = call.arg_double(1);
        int32_t px = 0, py = 0;
        if (!script_coordinate_arg(x, px) || !script_coordinate_arg(y, py))
            return 0;
        InsideWalk walk;
        walk.point = lPOINT(px, py);
        ELEMENT_TABLE& table = ELEMENT_TABLES[1];
        // Both loops test the flag as well, because a leaf that returns false ends only its own
        // walk_regions call and not the walks of later sublayers and layers.
        for (int l = 1; l <= table.highest_layer && !walk.inside; ++l)
            for (SUBLAYER* s = table.layers[l].head; s && !walk.inside; s = s->next)
                walk_regions(s, false, true, SR_EXPAND, inside_leaf, &walk);
        return walk.inside ? 1 : 0;
    });
    set_member_handler("GetDCodeElementCounts", [](AutomationCall& call) -> json {
        const DIX_DESC* d = find_dcode(int(call.arg_long(0)));
        // "?" means that there is no such D code, the empty text that it is defined but has no
        // use.
        if (!d)
            return "?";
        if (!d->is_used())
            return "";
        return std::to_string(uint64_t(d->traces) + d->arcs) + ", " + std::to_string(d->arcs) +
               ", " + std::to_string(d->flashes);
    });
    set_member_handler("GetLayerElementCounts",
                       [](AutomationCall& call) { return layer_counts(call, false); });
    set_member_handler("GetLayerElementCountsEx",
                       [](AutomationCall& call) { return layer_counts(call, true); });
    // Adds up the selected table layer by layer, then formats the total in the short form, so
    // routing paths and components are not shown.
    set_member_handler("GetSelectionElementCounts", [](AutomationCall&) -> json {
        ELEMENT_COUNTS total;
        for (int layer = 1; layer <= ELEMENT_TABLES[1].highest_layer && layer <= 255; ++layer)
            total.add(layer_kind_counts(ELEMENT_TABLES[1].layers[layer], false));
        return element_counts_text(total, false);
    });
    set_member_handler("GetLayerDimensions", [](AutomationCall& call) -> json {
        const long layer = call.arg_long(0);
        if (!check_layer_number(int(layer)))
            return "?";
        // A second argument of 0 measures with widths, anything else at zero width. Unlike the
        // default of GetLayerDimensionsEx, the visible-only flag is set here.
        return box_text(extent_all_tables(call.arg_long(1) == 0, true, true, int(layer)));
    });
    set_member_handler("GetVisibleDataDimensions", [](AutomationCall& call) -> json {
        // Layer 0 asks for the extent over all layers together.
        return box_text(extent_all_tables(call.arg_long(0) == 0, true, true, 0));
    });
    set_member_handler("LayerName", [](AutomationCall& call) -> json {
        const long layer = call.arg_long(0);
        if (!check_layer_number(int(layer)))
            return "";
        if (call.is_put())
            layer_desc(int(layer)).name = call.value().get<std::string>().c_str();
        return std::string(layer_desc(int(layer)).name.GetString());
    });
    set_member_handler("CountActive", [](AutomationCall&) -> json {
        return long(for_each_filtered_element([] { return true; }, 3, true));
    });
    set_member_handler("FirstUnusedDcode", [](AutomationCall& call) -> json {
        const long start = std::max(call.arg_long(0), 10L);
        if (start >= k_max_dcode_number)
            return long(k_max_dcode_number);
        return long(first_unused_dcode_number_from(int(start)));
    });
    set_member_handler("FirstUnusedToolNumber", [](AutomationCall& call) -> json {
        // The search starts no lower than tool 1 and ends at 255; 0 means that no unused tool was
        // found.
        for (long t = std::max(call.arg_long(0), 1L); t <= 255; ++t)
            if (tool_use_count(int(t)) == 0)
                return t;
        return 0;
    });
    set_member_handler("GetBoardLayerDimensions", [](AutomationCall& call) -> json {
        const long board = call.arg_long(0);
        if (static_cast<unsigned long>(board) > 255)
            return "?";
        // A layer without a board layer number keeps 255 there; the client calls that 0.
        const int stored = board == 0 ? 255 : int(board);
        LAYER_CHOOSER_BASE set;
        // Several layers may share one board number, so they are gathered in a set and measured
        // together.
        for (int l = 1; l <= 255; ++l)
            set.set(l, layer_desc(l).bnum == stored);
        // The box starts empty and grows by the extent of the tables that are shown; a hidden
        // table adds nothing.
        lRECT box = lRECT::empty();
        for (int t = 0; t < 4; ++t)
            if (is_table_shown(t))
                box.include(ELEMENT_TABLES[t].extent(call.arg_long(1) == 0, true, true, &set));
        return box_text(box);
    });
    set_member_handler("GetDCodesElementCountsForLayer", dcode_counts_for_layer);
    set_member_handler("GetLayerDimensionsEx", layer_dimensions_ex);
    set_member_handler("GetLayerPolarityChanges", [](AutomationCall& call) -> json {
        const long layer = call.arg_long(0);
        if (!check_layer_number(int(layer)))
            return -1;
        // Selected elements sit in their own table with their own sublayers; the layer's
        // switches are those of both, as the layer bar counts them.
        return long(ELEMENT_TABLES[0].layers[layer].polarity_changes(INT_MAX)) +
               long(ELEMENT_TABLES[1].layers[layer].polarity_changes(INT_MAX));
    });
    set_member_handler("GetSelectionDimensions", [](AutomationCall& call) -> json {
        // The first argument chooses widths (0) or zero width; a nonzero second one limits the
        // extent to visible layers.
        return box_text(
            ELEMENT_TABLES[1].extent(call.arg_long(0) == 0, call.arg_long(1) != 0, true));
    });
    set_member_handler("SmallestCoveringRectangle", smallest_covering_rectangle);
    set_member_handler("GetSelectedElementsCenters", [](AutomationCall&) -> json {
        return std::string(GetSelectedElementsCenters().GetString());
    });
    set_member_handler("GetSelectionDCodes", [](AutomationCall& call) -> json {
        return std::string(GetSelectionDCodes(call.arg_text(0).c_str()).GetString());
    });
    set_member_handler("GetSelectionTools", [](AutomationCall& call) -> json {
        return std::string(GetSelectionTools(call.arg_text(0).c_str()).GetString());
    });
    set_member_handler("GetSelectionToolNumbers", [](AutomationCall& call) -> json {
        return std::string(GetSelectionToolNumbers(call.arg_text(0).c_str()).GetString());
    });
    set_member_handler("LayerExtension", [](AutomationCall& call) -> json {
        const long layer = call.arg_long(0);
        if (!check_layer_number(int(layer)))
            return "?";
        const std::string name = layer_desc(int(layer)).name.GetString();
        // The last dot counts: "top.art.gbr" gives "gbr". A name without a dot, or ending in one,
        // gives the empty text.
        const size_t dot = name.rfind('.');
        return dot == std::string::npos ? std::string() : name.substr(dot + 1);
    });
}
