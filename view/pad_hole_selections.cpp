/*
 * Works out pad selections from geometry, not from the stored links between elements. Pad outlines
 * become polygon groups, set_of indexes them in a GRP_QT, and the holes or the pads of the other
 * layer are looked up there. The outlines that qualify go into a second set, and select_pads_where
 * then selects the pads whose position falls inside one of them. The old selection is dropped only
 * in that last step, so an earlier return of -1 leaves it as it was.
 */
#include "view/pad_hole_selections.h"

#include "database/APERTURE.h"
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/LAYER_CHOOSER_BASE.h"
#include "database/LAYER_DATA.h"
#include "database/LYDESC.h"
#include "database/REGION.h"
#include "database/TOOL_TABLE.h"
#include "database/element_walks.h"
#include "database/db_services.h"
#include "database/kind_actions.h"
#include "database/layer_types.h"
#include "database/selection_moves.h"
#include "database/via_span.h"
#include "foundation/messages.h"
#include "geometry/POLY_OP_SCOPE.h"
#include "geometry/lPOLYGROUP.h"
#include "polyops/element_outlines.h"
#include "polysets/GRP_QT.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

bool is_paint_pad_group(const REGION& r) {
    return r.kind == KIND_PAD && !r.is_scratch();
}

// Visits both element tables, so pads that are selected when the command starts count as much as
// the others.
template <class FN> void for_each_pad(int layer, FN fn) {
    for (int t = 0; t < 2; ++t)
        for (SUBLAYER* s = ELEMENT_TABLES[t].layers[layer].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                if (is_paint_pad_group(*r))
                    for (ITEM_LINK* item = r->first_item(); item; item = item->next)
                        fn(*r, item);
}

// The cast holds only for items of KIND_PAD groups; callers test the group's kind first.
lPOINT pad_position(const ITEM_LINK* item) {
    return static_cast<const PAD_ITEM*>(item)->pos;
}

// Empties the chain into the set, so a caller that still needs the groups must copy them
// beforehand.
std::unique_ptr<GRP_QT> set_of(lPOLYGROUP_CHAIN& chain) {
    auto set = std::make_unique<GRP_QT>();
    while (lPOLYGROUP* g = chain.pop_front())
        set->push_group(g);
    // The tree is built once, after the last push, and the lookups below run on the finished set.
    set->build_tree();
    return set;
}

// Deselects everything and selects the pads of the layers whose position the predicate takes.
template <class PRED> int select_pads_where(std::initializer_list<int> layers, PRED pred) {
    // With everything deselected first, the walk below needs table 0 alone; table 1 is the
    // selected one.
    select_all(false);
    DBP_COLLECTION found;
    for (int layer : layers)
        for (SUBLAYER* s = ELEMENT_TABLES[0].layers[layer].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                if (is_paint_pad_group(*r))
                    for (ITEM_LINK* item = r->first_item(); item; item = item->next)
                        if (pred(layer, pad_position(item)))
                            found.items.push_back(DBP{r, item});
    // The matches are gathered first and the selection is changed after the walk, so the lists are
    // not altered while the loops step through them.
    const int n = change_selection_of_collection(found, 0, true);
    if (g_db_services.redraw_view)
        g_db_services.redraw_view();
    return n;
}

} // namespace

bool is_plain_drill_layer(int layer) {
    const int type = layer_desc(layer).type;
    return type == k_lt_dri || type == k_lt_pth;
}

bool collect_drill_hits(const REGION* group, std::vector<lPOINT>& points) {
    if (!group || group->kind != KIND_PAD)
        return true;
    const APERTURE* a = aperture_of_slot(group->slot);
    // A slot without an aperture and apertures of other shapes still pass; only a drill shape
    // whose effective tool type is not plated drops out.
    if (a && a->shape == k_shape_drill && a->effective_tool_type() != k_tool_plated)
        return true;
    const std::vector<lPOINT> hits = point_list_of_region(group);
    points.insert(points.end(), hits.begin(), hits.end());
    return true;
}

lPOLYGROUP_CHAIN pad_outlines_of_layer(int layer) {
    lPOLYGROUP_CHAIN out;
    ELEMENT_OUTLINER outliner;
    for_each_pad(layer, [&](const REGION& r, ITEM_LINK* item) {
        const APERTURE* a = aperture_of_slot(r.slot);
        if (!a)
            return;
        const lPOINT size = a->get_size(true);
        if (size.x == 0 || size.y == 0)
            return;
        lPOLYGROUP_CHAIN one;
        if (outliner.add_item(r, item, lPOINT{0, 0}, one) != 1 || !one.head)
            return;
        lPOLYGROUP* g = one.pop_front();
        // Without its holes the outline is solid, so a point over the pad's own opening, where a
        // drill hit usually lies, is still found inside it.
        if (g->holes())
            g->free_holes();
        g->tag = -64;
        out.push_back(g);
    });
    return out;
}

int select_pads_with_plated_holes(int layer) {
    if (layer < 1 || layer > 255)
        return -1;
    POLY_OP_SCOPE scope;
    const int board_layer = layer_desc(layer).bnum;
    std::vector<lPOINT> holes;
    for (int l = 1; l <= 255; ++l) {
        const LYDESC& desc = layer_desc(l);
        bool drill = is_plain_drill_layer(l);
        // A via layer counts only when its span takes in the board layer: a span of 2 to 5 serves
        // board layer 4 but not 6. Plain drill layers count for every board layer.
        if (!drill && is_via_type(desc.type)) {
            const LAYER_RANGE span = layer_via_span(desc);
            drill = !span.empty() && board_layer >= span.first && board_layer <= span.last;
        }
        if (!drill)
            continue;
        for (int t = 0; t < 2; ++t)
            for (SUBLAYER* s = ELEMENT_TABLES[t].layers[l].head; s; s = s->next)
                for (REGION* r = s->first; r; r = r->next) {
                    if (r->kind != KIND_PAD)
                        continue;
                    const APERTURE* a = aperture_of_slot(r->slot);
                    if (!a || !a->is_plated_drill())
                        continue;
                    for (ITEM_LINK* item = r->first_item(); item; item = item->next)
                        holes.push_back(pad_position(item));
                }
    }
    if (holes.empty()) {
        show_error("There are no plated holes");
        return -1;
    }
    lPOLYGROUP_CHAIN pads = pad_outlines_of_layer(layer);
    auto pad_set = set_of(pads);
    lPOLYGROUP_CHAIN with_hole;
    // The pad is copied because pad_set keeps its own group. A pad hit by two holes is copied
    // twice, which does not matter to the yes-or-no test below.
    for (const lPOINT& h : holes)
        if (GRP_QT_ENTRY* e = pad_set->find_at_point(h.x, h.y))
            with_hole.push_back(new lPOLYGROUP(*e->group()));
    auto hole_set = set_of(with_hole);
    // The test is on position alone, so a pad without a hole is selected too when its position
    // lies within the outline of a pad that has one.
    return select_pads_where({layer}, [&](int, const lPOINT& p) {
        return hole_set->find_at_point(p.x, p.y) != nullptr;
    });
}

int select_off_centre_pads(int layer_a, int layer_b) {
    if (layer_a < 1 || layer_a > 255 || layer_b < 1 || layer_b > 255)
        return -1;
    POLY_OP_SCOPE scope;
    lPOLYGROUP_CHAIN chain_a = pad_outlines_of_layer(layer_a);
    lPOLYGROUP_CHAIN chain_b = pad_outlines_of_layer(layer_b);
    auto set_a = set_of(chain_a);
    lPOLYGROUP_CHAIN result_a, result_b;
    // The comparison starts from the B pads: each is paired with at most one A pad, while one A
    // pad may be paired with several B pads.
    for (lPOLYGROUP* gb = chain_b.head; gb; gb = gb->next) {
        // The query gets a copy, so gb itself stays linked in chain_b for the loop.
        lPOLYGROUP probe(*gb);
        GRP_QT_ENTRY* smallest = nullptr;
        double smallest_area = 0.0;
        // The callback returns false on every path, even after a match, because a later candidate
        // may be smaller still.
        set_a->find_interacting(&probe, [&](GRP_QT_ENTRY& entry) {
            if (!entry.group() || !g_current_pkpoly)
                return false;
            if (g_current_pkpoly->interaction(entry.poly) == INTERACTION_APART)
                return false;
            // The absolute value keeps the sign of an area out of the comparison; of equal areas
            // the first one met stays.
            const double area = std::abs(entry.group()->area());
            if (!smallest || area < smallest_area) {
                smallest = &entry;
                smallest_area = area;
            }
            return false;
        });
        if (!smallest)
            continue;
        lRECT box_a, box_b;
        poly_chain_bbox(box_a, smallest->group()->polygons);
        poly_chain_bbox(box_b, gb->polygons);
        const lPOINT ca = mid_point(lPOINT{box_a.xmin, box_a.ymin}, lPOINT{box_a.xmax, box_a.ymax});
        const lPOINT cb = mid_point(lPOINT{box_b.xmin, box_b.ymin}, lPOINT{box_b.xmax, box_b.ymax});
        // Widening to 64 bits keeps the difference of two far-apart 32-bit coordinates from
        // overflowing. Each axis is judged alone: centres at x 100 and 102 count as aligned, 100
        // and 103 do not.
        if (std::abs(int64_t{ca.x} - cb.x) > 2 || std::abs(int64_t{ca.y} - cb.y) > 2) {
            result_a.push_back(new lPOLYGROUP(*smallest->group()));
            result_b.push_back(new lPOLYGROUP(*gb));
        }
    }
    auto set_ra = set_of(result_a);
    auto set_rb = set_of(result_b);
    // Each layer is tested against its own set; otherwise a centred pad of A could be selected
    // through an outline of B that covers it.
    return select_pads_where({layer_a, layer_b}, [&](int layer, const lPOINT& p) {
        if (layer == layer_a && set_ra->find_at_point(p.x, p.y))
            return true;
        return layer == layer_b && set_rb->find_at_point(p.x, p.y) != nullptr;
    });
}
