/*
 * Finds pads that nothing uses, in two independent ways. select_unused_pads works on the
 * selection: it builds outlines, groups those that touch on a board layer, and selects the pads of
 * groups made of pads alone. remove_pads works on chosen layers: it marks pads by the tests
 * enabled in g_delete_pads, and after scanning all layers it deletes or moves the marked ones in
 * an engine walk. The helpers before them supply the outline geometry and the grouping.
 */
#include "editing/unused_pads.h"

#include "database/APERTURE.h"
#include "database/DBP.h"
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/ELEMENT_VALUE.h"
#include "database/EL_PLACE.h"
#include "database/LYDESC.h"
#include "database/REGION.h"
#include "database/db_services.h"
#include "database/element_counts.h"
#include "database/element_engine.h"
#include "database/element_items.h"
#include "database/element_walks.h"
#include "database/kind_actions.h"
#include "database/selection_frame.h"
#include "database/selection_moves.h"
#include "database/undo_recording.h"
#include "editing/edit_scaffolding.h"
#include "editing/trace_repair.h"
#include "foundation/BUSY_GUARD.h"
#include "foundation/messages.h"
#include "foundation/progress.h"
#include "geometry/BOX_TREE.h"
#include "geometry/distance.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "polyops/DBP_outlines.h"
#include "polysets/GRP_QT.h"
#include "polysets/edge_contacts.h"
#include "polysets/proximity.h"
#include "view/selection_state.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <numeric>
#include <set>
#include <vector>

// Input of remove_pads besides its arguments: the flags, the pad gap and the centre offset must be
// set before the call. select_unused_pads does not read it.
DELETE_PADS_SETTINGS g_delete_pads;

namespace {

// A piece of paint and the element it came from. After cut_by_scratch several areas can name the
// same element. remove_pads uses only the element, outline and box and leaves the two flags at
// their defaults.
struct AREA {
    DBP element;
    std::unique_ptr<lPOLYGROUP_CHAIN> outline;
    lRECT box;
    bool pad_only = false; // a flash of a positive layer
    bool reported = true;  // the piece of a pad that holds the pad's position
};

// A scratch element of the selection: it clears what the paint below it drew.
struct CUTTER {
    std::unique_ptr<lPOLYGROUP_CHAIN> outline;
    lRECT box;
    int layer = 0;
    int sublayer = 0;
};

// Disjoint sets over the indexes 0 to n-1, each index starting as its own set. Two indexes are in
// one set exactly when find returns the same root for both.
struct UNION_FIND {
    std::vector<size_t> parent;
    explicit UNION_FIND(size_t n) : parent(n) { std::iota(parent.begin(), parent.end(), 0); }
    size_t find(size_t x) {
        // Each step also points x at its grandparent, which shortens the path for later calls.
        // With parents 0->1->2->3, find(0) links 0 to 2, continues from 2 and returns 3.
        while (parent[x] != x)
            x = parent[x] = parent[parent[x]];
        return x;
    }
    void join(size_t a, size_t b) { parent[find(a)] = find(b); }
};

bool chains_touch(const lPOLYGROUP_CHAIN& a, const lPOLYGROUP_CHAIN& b) {
    for (const lPOLYGROUP* g = a.head; g; g = g->next)
        for (const lPOLYGROUP* h = b.head; h; h = h->next)
            if (!groups_apart(*g, *h))
                return true;
    return false;
}

// Joins the areas whose outlines touch or overlap.
void join_touching(std::vector<AREA>& areas, UNION_FIND& sets) {
    // The tree needs the extent of all the areas before the first insert, hence the separate pass
    // over the boxes.
    lRECT world;
    for (const AREA& a : areas)
        world = world.union_with(a.box);
    BOX_TREE tree;
    tree.init(world, uint32_t(areas.size()));
    // The entry's item pointer carries the index of the area, not an address; the query below
    // casts it back.
    for (size_t k = 0; k < areas.size(); ++k)
        tree.insert(BOX_TREE_ENTRY{nullptr, reinterpret_cast<void*>(k), areas[k].box});
    for (size_t k = 0; k < areas.size(); ++k)
        tree.query(areas[k].box, [&](BOX_TREE_ENTRY& e) {
            const size_t j = reinterpret_cast<size_t>(e.item);
            // Each pair turns up from both sides and each area finds itself, so only j > k is
            // handled. Pairs already in one set skip the costly outline test, as joining them
            // would change nothing.
            if (j <= k || sets.find(j) == sets.find(k))
                return;
            if (chains_touch(*areas[k].outline, *areas[j].outline))
                sets.join(j, k);
        });
}

bool in_paint_sublayer(const REGION* r) {
    return r->is_top_level() && !r->is_scratch();
}

// Every vertex of a lies in b and their boundaries do not cross.
bool chain_inside(const lPOLYGROUP_CHAIN& a, const lPOLYGROUP_CHAIN& b) {
    for (const lPOLYGROUP* g = a.head; g; g = g->next)
        for (const lPOLY* p = g->polygons; p; p = p->next) {
            for (int32_t i = 0, n = 0; n < p->count; i = p->next_vertex_index(i), ++n) {
                const lPOINT v = p->vertex_point(i);
                // A vertex may lie in any group of b, so different vertices of one polygon can be
                // covered by different groups.
                bool inside = false;
                for (const lPOLYGROUP* h = b.head; h && !inside; h = h->next)
                    inside = h->contains_point(v.x, v.y);
                if (!inside)
                    return false;
            }
            // The vertex test alone is not enough: an edge can leave b and come back between two
            // vertices that both lie inside.
            for (const lPOLYGROUP* h = b.head; h; h = h->next)
                for (const lPOLY* q = h->polygons; q; q = q->next)
                    if (polygons_cross(*p, *q))
                        return false;
        }
    return true;
}

// The selection's scratch elements clear the paint of lower sublayers of their layer: each paint
// area loses what they cover, and an area cut apart becomes one area per piece (of a pad, only
// the piece holding its position stands for it; a pad whose position is cleared is not reported).
void cut_by_scratch(std::vector<AREA>& paint, const std::vector<CUTTER>& cutters) {
    if (cutters.empty())
        return;
    std::vector<AREA> pieces;
    for (AREA& a : paint) {
        lPOLYGROUP_CHAIN cut;
        const int sublayer = a.element.region->sublayer_number();
        // Only cutters on a strictly higher sublayer count: one on sublayer 2 clears paint of
        // sublayer 1, but not of 2 or 3. The box test leaves out cutters that cannot reach the
        // area.
        for (const CUTTER& c : cutters)
            if (c.sublayer > sublayer && !c.box.is_disjoint(a.box))
                cut.append_copy(*c.outline);
        // Nothing reaches this area, so it moves over whole and keeps reported at true.
        if (cut.is_empty()) {
            pieces.push_back(std::move(a));
            continue;
        }
        subtract_chain(*a.outline, cut);
        a.outline->remove_empty();
        const lPOINT at = a.element.kind() == KIND_PAD ? static_cast<PAD_ITEM*>(a.element.item)->pos
                                                        : lPOINT();
        // An area that was cleared completely has no groups left and so yields no piece.
        for (const lPOLYGROUP* g = a.outline->head; g; g = g->next) {
            AREA piece;
            piece.element = a.element;
            piece.pad_only = a.pad_only;
            piece.outline = std::make_unique<lPOLYGROUP_CHAIN>();
            piece.outline->assign_group(*g);
            piece.box = piece.outline->get_bbox();
            // Pieces of a pad away from its position are kept although they are not reported,
            // since they still take part in the touching test and can link other areas.
            piece.reported = a.element.kind() != KIND_PAD || g->contains_point(at.x, at.y);
            pieces.push_back(std::move(piece));
        }
    }
    paint = std::move(pieces);
}

// The larger of the aperture's x and y, or 0 when the element has no aperture, so such a pad loses
// to one with a real size.
int32_t aperture_extent(const DBP& d) {
    const APERTURE* a = d.aperture();
    return a ? std::max(a->x, a->y) : 0;
}

} // namespace

// Returns -1 when the confirmation is refused, otherwise the number of unused pads selected. Apart
// from a refusal the previous selection is dropped, even when the result is 0.
int select_unused_pads() {
    if (!confirm_selection_without_sr())
        return -1;
    // The selected elements of the active layers by board layer.
    std::map<int, std::vector<AREA>> boards;
    bool any_pad = false;
    const ELEMENT_TABLE& table = ELEMENT_TABLES[1];
    for (int l = 1; l <= table.highest_layer && l < 256; ++l) {
        if (!is_layer_active_with_data(l))
            continue;
        std::vector<AREA> paint;
        std::vector<CUTTER> cutters;
        for (SUBLAYER* s = table.layers[l].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next) {
                if (!r->is_leaf() || !r->is_visible() || !r->is_top_level())
                    continue;
                const bool scratch = r->is_scratch();
                for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                    const DBP element{r, i};
                    std::unique_ptr<lPOLYGROUP_CHAIN> o = outline(element);
                    if (!o || !o->head)
                        continue;
                    if (scratch) {
                        cutters.push_back({std::move(o), lRECT(), l, s->number});
                        // The outline was moved into the cutter on the line above, so the box is
                        // taken from the stored outline and not from o.
                        cutters.back().box = cutters.back().outline->get_bbox();
                        continue;
                    }
                    AREA a;
                    a.element = element;
                    // On a negative layer a flash is not counted as a pad alone, so it makes
                    // everything it touches count as used. any_pad below still counts it as a pad.
                    a.pad_only = r->kind == KIND_PAD && !is_layer_negative(l);
                    any_pad = any_pad || r->kind == KIND_PAD;
                    a.outline = std::move(o);
                    a.box = a.outline->get_bbox();
                    paint.push_back(std::move(a));
                }
            }
        // Cutting is done layer by layer before the areas are merged, because sublayers clear only
        // paint of their own layer.
        cut_by_scratch(paint, cutters);
        // Layers with the same board layer number share one list, so a pad on one of them counts
        // as used when it touches a trace on another.
        auto& board = boards[LAYER_DESCRIPTORS[l].bnum];
        for (AREA& a : paint)
            board.push_back(std::move(a));
    }
    if (!any_pad) {
        show_status("There are no pads in the selection!");
        deselect_all();
        return 0;
    }
    const BUSY_GUARD busy(1);
    DBP_COLLECTION unused;
    for (auto& [board, areas] : boards) {
        show_progress("Searching for unused pads in board layer %d", board);
        UNION_FIND sets(areas.size());
        join_touching(areas, sets);
        // Holds the roots of the sets that contain something other than a pad. It is filled after
        // all joins, when the roots no longer change. Two pads that touch only each other form a
        // set without such a member, so both are reported.
        std::set<size_t> used;
        for (size_t k = 0; k < areas.size(); ++k)
            if (!areas[k].pad_only)
                used.insert(sets.find(k));
        for (size_t k = 0; k < areas.size(); ++k)
            if (areas[k].pad_only && areas[k].reported && !used.count(sets.find(k)))
                unused.items.push_back(areas[k].element);
    }
    deselect_all();
    if (unused.items.empty()) {
        show_status("There are no unused pads in selection");
        return 0;
    }
    const int n = int(unused.items.size());
    select_collection(unused, false);
    report_operation_count(n, "unused pad", "selected");
    return n;
}

// Deletes the elements of one layer in both element tables. The first callback lets the walk enter
// leaf groups only, the second deletes each item visited there. It opens no undo step itself;
// remove_pads calls it inside its own.
void clear_destination_layer(int layer) {
    for (int t = 0; t < 2; ++t) {
        g_target_table = uint8_t(t + 2);
        OPERATION_SCOPE scope;
        process_table(
            ELEMENT_TABLES[t], LAYER_CHOOSER_BASE::range_of(layer, layer),
            [] { return g_current_block && g_current_block->is_leaf() ? ACT_KEEP : ACT_SKIP; },
            [] { return ACT_DELETE; });
    }
    reset_engine_cursors();
}

// Returns the number of pads found, 0 included, and shows that number in both cases. The layers
// are only read while pads are being collected; the changes follow in one walk at the end.
int remove_pads(const LAYER_CHOOSER_BASE& layers, int destination) {
    const DELETE_PADS_SETTINGS& s = g_delete_pads;
    // "Inside the job frame only" goes to the layer walks of the run.
    set_layer_job_hidden((s.flags & DELETE_PADS_IN_FRAME) != 0);
    const bool transfer = (s.flags & DELETE_PADS_TRANSFER) != 0;
    // Output is 0 both for plain deletion and for a transfer with destination 0, so later code
    // tests transfer as well to tell them apart.
    const int output = transfer ? destination : 0;
    if (output == 0 && (s.flags & DELETE_PADS_CLEAR_DESTINATION))
        deselect_all();
    const BUSY_GUARD busy(1);
    // Opened before the destination is cleared, so that the clearing and the pad changes fall
    // within the same scope.
    UndoStepScope undo;
    if (transfer && output != 0 && (s.flags & DELETE_PADS_CLEAR_DESTINATION)) {
        clear_destination_layer(output);
    }
    const int current_dcode = g_selection_state.dcode();
    std::vector<DBP> found;
    for (int l = 0; layers.next(l);) {
        // The destination is not searched, so pads already there are neither found nor moved onto
        // their own layer.
        if (l == output && transfer)
            continue;
        // The layer's pads (both tables, paint sublayers, visible groups) and trace ends.
        std::vector<AREA> pads;
        std::vector<lPOINT> ends;
        for (int t = 0; t < 2; ++t) {
            if (l > ELEMENT_TABLES[t].highest_layer)
                continue;
            for (SUBLAYER* sub = ELEMENT_TABLES[t].layers[l].head; sub; sub = sub->next)
                for (REGION* r = sub->first; r; r = r->next) {
                    if (!r->is_leaf() || !r->is_visible() || !in_paint_sublayer(r))
                        continue;
                    for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                        const DBP d{r, i};
                        // Ends are collected before the D code and frame tests below, so a trace
                        // outside the frame can still keep a pad in use.
                        if (r->kind == KIND_TRACE || r->kind == KIND_ARC) {
                            const END_PTS e = d.segment();
                            ends.push_back(e.p1);
                            ends.push_back(e.p2);
                            continue;
                        }
                        if (r->kind != KIND_PAD)
                            continue;
                        // A pad without a D code slot cannot match the current D code. Testing the
                        // slot first also keeps it from being used as an index into the table.
                        if ((s.flags & DELETE_PADS_CURRENT_DCODE) &&
                            (r->slot >= k_no_dcode_slot ||
                             g_dcode_table.entries[r->slot].number != current_dcode))
                            continue;
                        // Only the pad's position counts: a pad that crosses the frame's edge is
                        // taken when its position is inside. Without a frame no pad is left out.
                        if (layer_job_hidden() && g_selection_frame &&
                            !lRECT(*g_selection_frame).contains(static_cast<PAD_ITEM*>(i)->pos))
                            continue;
                        AREA a;
                        a.element = d;
                        a.outline = outline(d);
                        if (!a.outline || !a.outline->head)
                            continue;
                        a.box = a.outline->get_bbox();
                        pads.push_back(std::move(a));
                    }
                }
        }
        // The three tests below share these marks, and a pad marked by any enabled test is
        // collected once.
        std::vector<char> is_found(pads.size(), 0);
        const auto position = [&](size_t k) {
            return static_cast<PAD_ITEM*>(pads[k].element.item)->pos;
        };
        if (s.flags & DELETE_PADS_STACKED) {
            // Of identical pads at one place the last stays; a pad inside another is stacked.
            for (size_t k = 0; k < pads.size(); ++k)
                for (size_t j = 0; j < pads.size() && !is_found[k]; ++j) {
                    // A marked pad no longer serves as the outer one. With three identical pads 0,
                    // 1 and 2, pad 0 is marked because of 1 and pad 1 because of 2, while pad 2
                    // finds only marked partners and stays unmarked by this test.
                    if (j == k || is_found[j] || !pads[j].box.contains_rect(pads[k].box))
                        continue;
                    const bool same =
                        pads[j].element.region->slot == pads[k].element.region->slot &&
                        position(j) == position(k);
                    if (same ? j > k : chain_inside(*pads[k].outline, *pads[j].outline))
                        is_found[k] = 1;
                }
        }
        // Unlike select_unused_pads, this test looks at trace and arc ends, not at their outlines:
        // a trace that merely passes over a pad does not make it used.
        if (s.flags & DELETE_PADS_UNUSED) {
            for (size_t k = 0; k < pads.size(); ++k) {
                if (is_found[k])
                    continue;
                const lRECT& b = pads[k].box;
                // 64 bits keep the sums with the box edges from overflowing. With a gap of 100 and
                // a box from 0 to 1000 in x, an end at x = 1100 goes on to the exact distance and
                // one at 1101 is skipped.
                const int64_t gap = s.pad_gap;
                bool touched = false;
                for (const lPOINT& p : ends) {
                    if (p.x < b.xmin - gap || p.x > b.xmax + gap || p.y < b.ymin - gap ||
                        p.y > b.ymax + gap)
                        continue;
                    if (area_distance(*pads[k].outline, p) <= uint64_t(gap)) {
                        touched = true;
                        break;
                    }
                }
                if (!touched)
                    is_found[k] = 1;
            }
        }
        if (s.flags & DELETE_PADS_CENTRE_OFFSET) {
            // Clusters are transitive: with an offset of 10, pads at x = 0, 8 and 16 on one line
            // form one cluster, although the outer two are 16 apart.
            UNION_FIND sets(pads.size());
            std::vector<size_t> order(pads.size());
            std::iota(order.begin(), order.end(), 0);
            // Sorting by x lets the inner loop stop at the first pad whose x distance alone
            // exceeds the offset, since later ones lie at least as far away.
            std::sort(order.begin(), order.end(),
                      [&](size_t a, size_t b) { return position(a).x < position(b).x; });
            for (size_t a = 0; a < order.size(); ++a)
                for (size_t b = a + 1; b < order.size(); ++b) {
                    const lPOINT p = position(order[a]), q = position(order[b]);
                    if (int64_t(q.x) - p.x > s.centre_offset)
                        break;
                    if (std::hypot(double(q.x) - p.x, double(q.y) - p.y) <= s.centre_offset)
                        sets.join(order[a], order[b]);
                }
            std::map<size_t, size_t> keeper; // cluster -> the pad with the largest aperture
            for (size_t k = 0; k < pads.size(); ++k) {
                const size_t c = sets.find(k);
                auto it = keeper.find(c);
                if (it == keeper.end() ||
                    aperture_extent(pads[k].element) > aperture_extent(pads[it->second].element))
                    keeper[c] = k;
            }
            // Marks each pad that is not the keeper of its cluster. A pad with no neighbour within
            // the offset is its own keeper and gets no mark here.
            for (size_t k = 0; k < pads.size(); ++k)
                if (keeper[sets.find(k)] != k)
                    is_found[k] = 1;
        }
        for (size_t k = 0; k < pads.size(); ++k)
            if (is_found[k])
                found.push_back(pads[k].element);
    }
    const int n = int(found.size());
    if (n > 0) {
        DBP_COLLECTION collection;
        collection.items = found;
        // Sorted before the walk starts, as visit looks up each item with contains.
        collection.sort();
        // Called for the item under g_walk_cursor. Items not in the collection are kept; the
        // others are deleted, or moved when a transfer is set.
        const auto visit = [&]() -> ACT_V {
            if (!collection.contains(g_walk_cursor))
                return ACT_KEEP;
            if (!transfer)
                return ACT_DELETE;
            // The item is recorded for undo before its layer is changed. With output 0 the layer
            // value stays as it is.
            undo_record_current_item(1);
            if (output != 0)
                g_element_value.layer = output;
            return ACT_MOVE;
        };
        // Keeps the walk out of groups that hold no pads.
        const auto groups = [] {
            return g_current_block && g_current_block->kind == KIND_PAD ? ACT_KEEP : ACT_SKIP;
        };
        LAYER_CHOOSER_BASE set = layers;
        for (int t = 0; t < 2; ++t) {
            // A transfer with destination 0 sends the pads of both tables to target 3, the one
            // table 1 uses otherwise. In the other cases each table has its own target, 2 for
            // table 0 and 3 for table 1.
            g_target_table = uint8_t(output == 0 && transfer ? 3 : t + 2);
            OPERATION_SCOPE scope;
            process_table(ELEMENT_TABLES[t], set, groups, visit);
        }
        reset_engine_cursors();
        commit_pending_redraw(false, true, false);
        if (n > 0)
            g_db_services.mark_data_changed();
    }
    show_info("%d found", n);
    return n;
}
