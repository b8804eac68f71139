/*
 * Computes the area of selected elements and stores it as polygons, element by element or merged
 * per layer or board layer; it also turns obround pads into draws. The merge runs in strict
 * stages: selection_outlines collects chains by layer and sublayer and notes which elements gave
 * area, merge_jobs groups the layers, merge_job computes each result, and only then are the noted
 * elements deleted and the results stored. Deletion goes through run_element_operation, whose
 * callback returns ACT_DELETE or ACT_KEEP for the element under the walk cursor.
 */
#include "editing/outline_polygons.h"

#include "database/APERTURE.h"
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/ELEMENT_VALUE.h"
#include "database/LAYER_DATA.h"
#include "database/LYDESC.h"
#include "database/element_engine.h"
#include "database/element_insert.h"
#include "database/element_items.h"
#include "editing/polygon_edit.h"
#include "foundation/exceptions.h"
#include "foundation/progress.h"
#include "geometry/POLY_OP_SCOPE.h"
#include "layers_dcodes/layer_booleans.h"
#include "polyops/element_outlines.h"
#include "polyops/layer_outline_stacks.h"
#include "polysets/GRP_QT.h"
#include "polysets/POLARITY_STACK.h"
#include "polysets/regroup_chain.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <unordered_set>

namespace {

// The groups of the selected table that element operations visit: shown layers, visible leaf
// groups at the top of their sublayers (blocks are not entered).
template <typename FN> void for_each_visited_group(FN&& fn) {
    // The walk here has to match that of run_element_operation: an element outlined here but not
    // met there would stay in place beside the merged polygons.
    ELEMENT_TABLE& table = ELEMENT_TABLES[1];
    if (!table.is_shown())
        return;
    for (int l = 1; l <= table.highest_layer && l < 256; ++l) {
        LAYER_DATA& layer = table.layers[l];
        if (!layer.is_shown())
            continue;
        for (SUBLAYER* s = layer.head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                if (r->is_leaf() && r->is_visible())
                    fn(l, *s, *r);
    }
}

// The outlines of one layer's selected elements, per sublayer number (ascending).
struct LAYER_OUTLINES {
    // The map's ascending order is what lets merge_layer_outlines stack the sublayers from bottom
    // to top.
    std::map<int32_t, lPOLYGROUP_CHAIN> sublayers;
};

struct SELECTION_OUTLINES {
    std::map<int, LAYER_OUTLINES> layers;       // ascending layer numbers
    // Used only to recognise the same elements by address in the deleting walk, so nothing may
    // move or free them in between.
    std::unordered_set<const ITEM_LINK*> items; // the elements that gave area
};

// Reads the outlines of every selected element with area; changes nothing.
SELECTION_OUTLINES selection_outlines() {
    SELECTION_OUTLINES out;
    ELEMENT_OUTLINER outliner;
    for_each_visited_group([&](int layer, SUBLAYER& s, REGION& r) {
        lPOLYGROUP_CHAIN& chain = out.layers[layer].sublayers[s.number];
        for (ITEM_LINK* item = r.first_item(); item; item = item->next) {
            throw_if_user_abort();
            if (outliner.add_item(r, item, lPOINT{0, 0}, chain) > 0)
                out.items.insert(item);
        }
    });
    return out;
}

// Paint added and scratch cut out, bottom to top. A sublayer's polarity is its number's parity
// (odd paint): the layer's own Scratch state is the caller's business.
lPOLYGROUP_CHAIN merge_layer_outlines(LAYER_OUTLINES& layer) {
    // With sublayers 1, 2 and 3, the area of 1 is painted, 2 is cut out of it, and 3 is painted on
    // top, even where 2 had cut.
    POLARITY_STACK stack;
    for (auto& [number, chain] : layer.sublayers)
        stack.add_groups(chain, (number & 1) != 0);
    if (stack.empty())
        return {};
    return merge_polarity_stack(stack);
}

// The sublayer that receives a layer's merged polygons: the first odd number at or above its
// lowest selected sublayer, so that the polygons show with the polarity their elements had.
int32_t target_sublayer(const LAYER_OUTLINES& layer) {
    // Merged polygons are paint, so they need an odd number: a lowest sublayer of 2 gives 3, while
    // 3 stays 3. A layer without sublayers gives 1.
    const int32_t lowest = layer.sublayers.empty() ? 1 : layer.sublayers.begin()->first;
    return (lowest & 1) != 0 ? lowest : lowest + 1;
}

// Pending selected polygons at a place; the chain is taken. Returns the number stored.
int store_selected_polygons(lPOLYGROUP_CHAIN& chain, int layer, int32_t sublayer) {
    chain.remove_empty();
    if (chain.is_empty())
        return 0;
    CURRENT_ELEMENT_SAVER saver;
    EL_PLACE{3, layer, sublayer}.add_region(KIND_POLYGON, NO_SLOT);
    lPOLYGROUP* head = chain.head;
    chain.head = nullptr;
    const int n = add_polygon_chain_items(head);
    // The region was added before it was known whether any polygon would be stored, so an empty
    // one is removed again.
    if (n == 0)
        delete_current_region();
    return n;
}

struct MERGE_JOB {
    std::vector<int> layers; // in layer order
};

// Without per_board_layer each layer is its own job. With it, layers 1, 2 and 3 on board layers 1,
// 2 and 1 give the jobs {1, 3} and {2}. by_board holds indexes rather than pointers because jobs
// may reallocate as it grows.
std::vector<MERGE_JOB> merge_jobs(const SELECTION_OUTLINES& outlines, bool per_board_layer) {
    std::vector<MERGE_JOB> jobs;
    std::map<int, size_t> by_board;
    for (const auto& [layer, unused] : outlines.layers) {
        (void)unused;
        if (!per_board_layer) {
            jobs.push_back({{layer}});
            continue;
        }
        const int board = layer_desc(layer).bnum;
        const auto found = by_board.find(board);
        if (found == by_board.end()) {
            by_board[board] = jobs.size();
            jobs.push_back({{layer}});
        } else {
            jobs[found->second].layers.push_back(layer);
        }
    }
    return jobs;
}

struct MERGED {
    int layer = 0;
    int32_t sublayer = 1;
    lPOLYGROUP_CHAIN chain;
};

// A single layer returns early with its merged area, and neither its Negative nor its Scratch
// state is applied. Several layers are combined into one chain, for which both states matter. The
// job must hold at least one layer.
MERGED merge_job(const MERGE_JOB& job, SELECTION_OUTLINES& outlines) {
    MERGED out;
    const int first = job.layers.front();
    out.layer = first;
    out.sublayer = target_sublayer(outlines.layers[first]);
    if (job.layers.size() == 1) {
        out.chain = merge_layer_outlines(outlines.layers[first]);
        return out;
    }
    progress_printf("Board layer %d: ", int(layer_desc(first).bnum));
    bool mixed = false;
    for (int l : job.layers)
        mixed |= layer_desc(l).is_negative() != layer_desc(first).is_negative();
    // All areas are merged before any is inverted, because the inversion needs the box around
    // every one of them.
    std::vector<lPOLYGROUP_CHAIN> areas;
    lRECT box = lRECT::empty();
    for (int l : job.layers) {
        areas.push_back(merge_layer_outlines(outlines.layers[l]));
        box.include(areas.back().get_bbox());
    }
    box.inflate(1000);
    if (mixed) {
        // The result is positive: it goes to the first positive layer.
        for (int l : job.layers)
            if (!layer_desc(l).is_negative()) {
                out.layer = l;
                out.sublayer = target_sublayer(outlines.layers[l]);
                break;
            }
    }
    // Layers combine in job order, so a scratch layer cuts only what earlier layers have built:
    // paint A, scratch B and paint C give A minus B, united with C. A scratch layer that comes
    // first has nothing to cut.
    for (size_t k = 0; k < job.layers.size(); ++k) {
        const int l = job.layers[k];
        lPOLYGROUP_CHAIN& area = areas[k];
        if (mixed && layer_desc(l).is_negative())
            area = invert_within_frame(area, box);
        if ((layer_desc(l).state & LAYER_SCRATCH) != 0) {
            if (!out.chain.is_empty() && !area.is_empty())
                subtract_chains(out.chain, area, false);
        } else {
            unite_chains(out.chain, area);
        }
    }
    return out;
}

} // namespace

bool selection_has_blocks() {
    ELEMENT_TABLE& table = ELEMENT_TABLES[1];
    for (int l = 1; l <= table.highest_layer && l < 256; ++l)
        for (SUBLAYER* s = table.layers[l].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                if (!r->is_leaf())
                    return true;
    return false;
}

// made is added to, not reset. An element is deleted only once at least one polygon was stored for
// it, so one without area survives.
int convert_selection_to_polygons(int& made) {
    ELEMENT_OUTLINER outliner;
    int converted = 0;
    const bool ok = run_element_operation(ELEMENT_VISITOR{}, [&] {
        REGION* r = g_current_block;
        ITEM_LINK* item = g_walk_cursor.item;
        throw_if_user_abort();
        lPOLYGROUP_CHAIN chain;
        if (outliner.add_item(*r, item, lPOINT{0, 0}, chain) == 0)
            return ACT_KEEP;
        chain.remove_empty();
        if (chain.is_empty())
            return ACT_KEEP;
        // Read while the cursor is still on the source element, whose properties the new polygons
        // receive.
        const PROP_LIST* props = item_props(r->kind, item);
        CURRENT_ELEMENT_SAVER saver;
        lPOLYGROUP* head = chain.head;
        chain.head = nullptr;
        const int n = add_polygons_with_props(head, props);
        if (n == 0)
            return ACT_KEEP;
        made += n;
        ++converted;
        return ACT_DELETE;
    });
    if (!ok)
        throw_error("Convert To Polygons stopped");
    return converted;
}

void merge_selection_into_polygons(bool per_board_layer, MERGE_COUNTS& counts) {
    counts = {};
    SELECTION_OUTLINES outlines = selection_outlines();
    if (outlines.items.empty())
        return;
    // Every merge is complete before anything changes.
    std::vector<MERGED> results;
    for (const MERGE_JOB& job : merge_jobs(outlines, per_board_layer)) {
        progress_printf("Layer %s: ", layer_desc(job.layers.front()).name.IsEmpty()
                                          ? std::to_string(job.layers.front()).c_str()
                                          : layer_desc(job.layers.front()).name.GetString());
        results.push_back(merge_job(job, outlines));
    }
    // Elements that gave no area are not in the set and stay selected. A failure throws before any
    // merged polygon is stored.
    const bool ok = run_element_operation(ELEMENT_VISITOR{}, [&] {
        if (outlines.items.count(g_walk_cursor.item) == 0)
            return ACT_KEEP;
        ++counts.merged;
        return ACT_DELETE;
    });
    if (!ok)
        throw_error("Replace With Merged Polygons stopped");
    for (MERGED& m : results)
        counts.polygons += store_selected_polygons(m.chain, m.layer, m.sublayer);
}

int convert_o_pads_to_traces() {
    struct FLASH {
        lPOINT at;
        int32_t x, y;
        int layer;
        int32_t sublayer;
    };
    // The walk only collects and deletes; the draws are made after it ends. Sizes are copied as
    // values, so nothing depends on the deleted flash or its aperture any more.
    std::vector<FLASH> flashes;
    const bool ok = run_element_operation(
        [] {
            REGION* r = g_current_block;
            if (r->kind != KIND_PAD || !r->first_item())
                return ACT_SKIP;
            // The first flash's aperture decides for the whole region, which is skipped unless it
            // is an obround with two different sizes.
            const APERTURE* a = DBP{r, r->first_item()}.aperture();
            if (!a || a->shape != k_shape_obround || a->x == a->y)
                return ACT_SKIP;
            return ACT_KEEP;
        },
        [&] {
            const APERTURE* a = g_walk_cursor.aperture();
            const lPOINT at = static_cast<PAD_ITEM*>(g_walk_cursor.item)->pos;
            flashes.push_back({at, a->x, a->y, g_element_value.layer, g_element_value.sublayer});
            return ACT_DELETE;
        });
    if (!ok)
        throw_error("Convert O-type Pads to Traces stopped");
    int converted = 0;
    CURRENT_ELEMENT_SAVER saver;
    for (const FLASH& f : flashes) {
        // An obround of 100 by 60 at the origin gives d = 60 and length = 40, so the draw runs
        // from x = -20 to 20 and its round ends reach -50 and 50, the full 100.
        const int32_t d = std::min(f.x, f.y);
        const int32_t length = std::abs(f.x - f.y);
        const int slot = round_dcode_slot(d, 6);
        END_PTS s;
        if (f.x > f.y) {
            s.p1 = lPOINT{f.at.x - length / 2, f.at.y};
            // Taken from p1 rather than from the centre, so an odd length stays exact: 41 runs
            // from -20 to 21.
            s.p2 = lPOINT{s.p1.x + length, f.at.y};
        } else {
            s.p1 = lPOINT{f.at.x, f.at.y - length / 2};
            s.p2 = lPOINT{f.at.x, s.p1.y + length};
        }
        EL_PLACE{2, f.layer, f.sublayer}.add_region(KIND_TRACE, slot);
        if (add_trace_item(s))
            ++converted;
    }
    return converted;
}

// The frame becomes one polygon and the chain is cut out of it, so an empty chain gives the whole
// frame. The input chain is not changed.
lPOLYGROUP_CHAIN invert_within_frame(const lPOLYGROUP_CHAIN& chain, const lRECT& frame) {
    if (frame.is_inverted() || frame.width() <= 0 || frame.height() <= 0)
        throw_error("Frame has 0 dimensions");
    lPOLYGROUP_CHAIN out;
    out.push_front(new lPOLYGROUP(lPOLY(frame)));
    out.orient(true);
    if (!chain.is_empty())
        subtract_chain(out, chain);
    return out;
}
