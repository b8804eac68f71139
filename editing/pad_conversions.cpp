#include "editing/pad_conversions.h"

#include "database/APERTURE.h"
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/ELEMENT_VALUE.h"
#include "database/EL_PLACE.h"
#include "database/LAYER_DATA.h"
#include "database/PATH_ITEM.h"
#include "database/REGION.h"
#include "database/SET_OF_INTS.h"
#include "database/TOOL_TABLE.h"
#include "database/db_services.h"
#include "database/element_counts.h"
#include "database/element_engine.h"
#include "database/element_insert.h"
#include "database/element_items.h"
#include "database/element_walks.h"
#include "database/layer_sets.h"
#include "database/selection_moves.h"
#include "database/undo_execution.h"
#include "database/undo_recording.h"
#include "foundation/messages.h"
#include "geometry/EDGE_CHAIN.h"
#include "geometry/lPOLY.h"
#include "layers_dcodes/dcode_transcoding.h"

#include <map>
#include <memory>
#include <set>
#include <vector>

namespace {

struct CIRCLE_RECORD {
    lPOINT centre;
    int32_t diameter = 0;
    int32_t table = 0, layer = 0, sublayer = 0;
};

// The final diameter of the full circle under the walk cursor.
int32_t circle_diameter(bool include_width) {
    const auto* arc = static_cast<const ARC_ITEM*>(g_walk_cursor.item);
    int32_t d = 2 * arc->arc.radius;
    if (include_width)
        if (const APERTURE* a = aperture_of_slot(g_walk_cursor.region->slot))
            d += a->x;
    return d;
}

bool cursor_is_full_circle() {
    return static_cast<const ARC_ITEM*>(g_walk_cursor.item)->arc.is_full_circle();
}

ACT_V only_arc_groups() {
    return g_current_block->kind == KIND_ARC ? ACT_KEEP : ACT_SKIP;
}

// Removes the D codes of these numbers again when they are unused (made for nothing).
void drop_unused(const std::set<int>& numbers) {
    for (int n : numbers)
        if (DIX_DESC* e = find_dcode(n); e && !e->is_used())
            remove_dcode(e);
}

} // namespace

int convert_circles_to_pads(bool include_width) {
    if (!confirm_selection_without_sr())
        return -1;
    // First the diameters, with nothing changed, so that every D code is made before any
    // circle goes.
    std::set<int32_t> diameters;
    run_element_operation(only_arc_groups, [&] {
        if (cursor_is_full_circle())
            diameters.insert(circle_diameter(include_width));
        return ACT_KEEP;
    });
    // One undo step from the first D code made: Undo takes the D codes out with the pads.
    UndoStepScope undo;
    std::map<int32_t, int> slots;
    std::set<int> made;
    for (int32_t d : diameters) {
        APERTURE round;
        round.reset(k_shape_circle);
        round.x = d;
        round.y = 0;
        // A round D code of that diameter anywhere in the table serves; else a new number from
        // D1000 (never an unused D code: one made for an earlier diameter is still unused).
        const bool existed = find_identical_dcode(round, 0, 0) != nullptr;
        int slot = k_no_dcode_slot;
        if (!get_dcode_slot_for(&slot, round, 3, 1000, false)) {
            drop_unused(made);
            return -1;
        }
        slots[d] = slot;
        g_active_dcode = {g_dcode_table.entries[slot].number, slot};
        if (!existed)
            made.insert(g_active_dcode.number);
    }

    std::vector<CIRCLE_RECORD> circles;
    int n = 0;
    {
        run_element_operation(only_arc_groups, [&] {
            if (!cursor_is_full_circle())
                return ACT_KEEP;
            const int32_t d = circle_diameter(include_width);
            if (!slots.count(d))
                return ACT_KEEP;
            const auto* arc = static_cast<const ARC_ITEM*>(g_walk_cursor.item);
            circles.push_back({arc->arc.centre, d, g_element_value.table, g_element_value.layer,
                               g_element_value.sublayer});
            return ACT_DELETE;
        });
        n = g_op_count;
        if (!circles.empty()) {
            select_all(false);
            g_target_table = 2;
            for (const CIRCLE_RECORD& c : circles) {
                g_element_value.slot = slots[c.diameter];
                g_element_value.layer = c.layer;
                g_element_value.sublayer = c.sublayer;
                g_element_value.kind = KIND_PAD;
                add_pad(c.centre);
            }
            commit_pending_redraw(true, true, false);
        }
    }
    if (circles.empty())
        drop_unused(made);
    report_operation_count(n, "circle", "converted");
    return n;
}

namespace {

// The twin of a source aperture (pads to holes: the drill tool of its diameter, a free tool
// given that diameter when none has it; holes to pads: a round aperture of the drill's
// diameter), found among the D codes or made from D2000. False after the lookup's error.
bool find_or_make_twin(const APERTURE& source, uint8_t direction, int* slot) {
    APERTURE twin;
    if (direction == 1) {
        const int32_t d = source.x;
        int tool = find_tool_by_diameter(d);
        if (!tool) {
            tool = find_tool_for_diameter(d);
            if (!tool) {
                report_error(55);
                return false;
            }
            TOOL_DESC desc = TOOL_DESC::from_table(tool);
            desc.diameter = d;
            desc.type = k_tool_plated;
            if (!g_tool_table.set_tool(desc))
                return false;
        }
        twin = TOOL_DESC::from_table(tool).to_aperture();
        if (!twin.has_own_tool_type()) {
            twin.detach_tool();
            twin.attach_tool_default();
        }
    } else {
        twin.reset(k_shape_circle);
        twin.x = source.x;
        twin.y = 0;
    }
    return get_dcode_slot_for(slot, twin, 3, 2000, false);
}

bool in_paint_sublayer(const REGION* r) {
    return r->holder && r->holder->holder_kind == HOLDER_SUBLAYER &&
           !static_cast<const SUBLAYER*>(r->holder)->is_scratch();
}

bool transcoded_kind(int kind) {
    return kind <= KIND_ARC || kind == KIND_TEXT;
}

// A partial arc as an open routing path of a tool.
ROUTING_PATH arc_rout_path(const lARC& arc, int32_t tool) {
    lPOLY_EDGE edge;
    static_cast<lARC&>(edge) = arc;
    edge.flags = EDGE_ARC | EDGE_CW_FORM;
    edge.from_clockwise_form();
    EDGE_CHAIN chain;
    chain.open = true;
    chain.push_back(edge);
    std::unique_ptr<lPOLY> poly(lPOLY::from_edge_chain(chain));
    return ROUTING_PATH(*poly, tool, 0, 0);
}

} // namespace

int transcode_pads_and_holes(uint8_t direction, const LAYER_CHOOSER_BASE& layers) {
    if (!confirm_selection_without_sr())
        return -1;
    const int source_shape = direction == 1 ? k_shape_circle : k_shape_drill;
    const char* source_text = direction == 1 ? "\"C\"" : "\"N\"";
    const char* target_text = direction == 1 ? "\"N\"" : "\"C\"";

    // One undo step from the first twin made: Undo takes the twins and their tools out again, and
    // a walk that fails half-way takes it back whole.
    ROLLBACK_STEP step;
    // Every twin first: a D code or tool that cannot be made leaves every element as it was.
    std::map<int, int> twins; // source slot -> twin slot
    std::set<int> made;
    SET_OF_INTS ignored;
    // Only the selection is transcoded: the chosen layers narrow it, they do not widen it.
    {
        ELEMENT_TABLE& table = ELEMENT_TABLES[1];
        for (int l = 0; layers.next(l) && l <= table.highest_layer;)
            for (SUBLAYER* s = table.layers[l].head; s; s = s->next)
                for (REGION* r = s->first; r; r = r->next) {
                    if (!transcoded_kind(r->kind) || !in_paint_sublayer(r) || twins.count(r->slot))
                        continue;
                    const APERTURE* a = aperture_of_slot(r->slot);
                    if (!a)
                        continue;
                    // A round aperture with a hole is no plain pad: its drill would lose the hole.
                    if (a->shape != source_shape || has_hole(*a)) {
                        ignored.add(g_dcode_table.entries[r->slot].number);
                        continue;
                    }
                    const int count_before = g_dcode_table.count;
                    int twin = k_no_dcode_slot;
                    if (!find_or_make_twin(*a, direction, &twin)) {
                        drop_unused(made);
                        return -1;
                    }
                    if (g_dcode_table.count > count_before)
                        made.insert(g_dcode_table.entries[twin].number);
                    twins[r->slot] = twin;
                }
    }

    struct NEW_PATH {
        int layer;
        ROUTING_PATH path;
    };
    std::vector<NEW_PATH> paths;
    LAYER_CHOOSER_BASE touched;
    int current = k_no_dcode_slot;
    bool ok = false;
    int n = 0;
    {
        ok = process_selected_for_rollback(
            layers,
            [&] {
                REGION* r = g_current_block;
                if (!transcoded_kind(r->kind) || !in_paint_sublayer(r))
                    return ACT_SKIP;
                const auto it = twins.find(r->slot);
                if (it == twins.end())
                    return ACT_SKIP;
                current = it->second;
                touched.set(EL_PLACE::of_region(r).layer, true);
                if (r->kind == KIND_TEXT) {
                    move_group_to_slot(r, current);
                    ++g_op_count;
                    return ACT_SKIP;
                }
                return ACT_KEEP;
            },
            [&] {
                if (direction == 1 && g_current_block->kind == KIND_ARC) {
                    const auto* arc = static_cast<const ARC_ITEM*>(g_walk_cursor.item);
                    if (!arc->arc.is_full_circle()) {
                        paths.push_back({g_element_value.layer,
                                         arc_rout_path(arc->arc, aperture_of_slot(current)->y)});
                        return ACT_DELETE;
                    }
                }
                undo_record_current_item(1);
                g_element_value.slot = current;
                return ACT_MOVE;
            });
        n = g_op_count;
        if (ok) {
            for (NEW_PATH& p : paths)
                store_routing_path(EL_PLACE{2, p.layer, -1}, std::move(p.path));
            commit_pending_redraw(false, true, false);
        }
        // Every element back on its own D code, the arcs made paths back as arcs.
        step.finish(ok);
    }
    // Twins made for groups the walk did not take (hidden ones) go again.
    drop_unused(made);
    if (!ok)
        return -1;
    CString verb = "transcoded";
    if (n != 0)
        verb.Format("transcoded from %s to %s in %s", source_text, target_text,
                    describe(touched, false).GetString());
    CString message = count_found_text(n, "element", verb.GetString());
    if (!ignored.empty()) {
        CString note;
        note.Format("\nD Codes of shape different than %s have been ignored: %s", source_text,
                    ignored.to_text().GetString());
        message += note;
    }
    show_info("%s", message.GetString());
    return n;
}

int automation_convert_pads_to_holes(const char* layers) {
    LAYER_RANGE range;
    if (!layers || !parse_layer_range(range, layers))
        return -1;
    LAYER_CHOOSER_BASE set;
    set.init_from_range(range, 0);
    return transcode_pads_and_holes(1, set);
}
