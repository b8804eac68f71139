/*
 * Collects stored elements into flat lists, turns each into outline groups and appends tagged
 * copies to a polygon set. build_layer_set and build_frame_set first let outline_elements_of_list
 * expand blocks, then pass each entry to SET_BUILDER, which filters it, builds its outline and
 * calls add_chain_to_set. Database polygons are copied before they are moved or swelled, so the
 * stored geometry stays unchanged. The offset recorded with each entry carries the placement of
 * block copies, because the element itself is stored only once.
 */
#include "view/element_outline_sets.h"

#include "database/APERTURE.h"
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/LAYER_DATA.h"
#include "database/REGION.h"
#include "database/element_items.h"
#include "database/element_walks.h"
#include "foundation/units.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "polyops/element_outlines.h"
#include "polyops/polygon_offset.h"
#include "polysets/GRP_QT.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// The filters and the running count for one build. It holds references to the set and the tagger,
// so both must outlive it, and it uses one outliner for all its elements.
struct SET_BUILDER {
    GRP_QT& set;
    const lRECT* frame;
    int32_t slot;
    const OUTLINE_TAGGER& tagger;
    bool exact_polygons;
    ELEMENT_OUTLINER outliner;
    int added = 0;

    void add(const OUTLINE_ELEMENT& e) {
        const REGION& region = *e.element.region;
        if (slot >= 0 && region.slot != slot)
            return;
        if (!element_has_extent(region))
            return;
        // The stored extent knows nothing of the block copy, so it is shifted by the offset before
        // the test. An element that merely overlaps the frame is left out.
        if (frame) {
            lRECT box = e.element.extent(true);
            box = lRECT(box.xmin + e.offset.x, box.ymin + e.offset.y, box.xmax + e.offset.x,
                        box.ymax + e.offset.y);
            if (box.is_inverted() || !box.is_inside(*frame))
                return;
        }
        // The tagger runs only for elements that passed the filters above.
        const int32_t tag = tagger ? tagger(e) : -1;
        if (tagger && tag < 0)
            return;
        lPOLYGROUP_CHAIN chain;
        if (region.kind == KIND_POLYGON) {
            // Works on a copy with its link cleared, so that moving it changes neither the stored
            // polygon nor a chain it belongs to.
            lPOLYGROUP moved(static_cast<const POLY_ITEM*>(e.element.item)->group);
            moved.next = nullptr;
            if (e.offset.x != 0 || e.offset.y != 0)
                moved.translate(e.offset);
            chain = swell_group(moved, exact_polygons);
        } else {
            outliner.add_item(region, e.element.item, e.offset, chain);
        }
        added += add_chain_to_set(set, chain, true, tagger ? tag : -1);
    }
};

} // namespace

// Appends to out without clearing it. Blocks are entered by recursion: an outer copy at x = 100
// holding an inner copy at x = 10 yields elements with offset 110. Visibility is tested on leaf
// regions only, so a block is entered whatever its own state.
void outline_elements_of_list(const REGION* first, int sublayer, bool selected, lPOINT offset,
                              bool in_block, std::vector<OUTLINE_ELEMENT>& out) {
    for (const REGION* r = first; r; r = r->next) {
        if (r->kind == KIND_SR) {
            if (const SR_BLOCK* block = r->sr_block())
                for (const lPOINT& copy : copy_offsets(*block))
                    outline_elements_of_list(r->block_first(), sublayer, selected,
                                             lPOINT(offset.x + copy.x, offset.y + copy.y), true,
                                             out);
            continue;
        }
        if (r->kind == KIND_TEXT) {
            // A text block has no copies, so its strokes keep the offset received from the
            // enclosing level.
            outline_elements_of_list(r->block_first(), sublayer, selected, offset, true, out);
            continue;
        }
        if (!r->is_leaf() || !r->is_visible())
            continue;
        for (ITEM_LINK* item = r->first_item(); item; item = item->next)
            out.push_back(
                OUTLINE_ELEMENT{DBP{const_cast<REGION*>(r), item}, sublayer, selected, offset, in_block});
    }
}

lPOLYGROUP_CHAIN element_outline_groups(ELEMENT_OUTLINER& outliner, const DBP& element,
                                        lPOINT offset, bool exact_polygons) {
    lPOLYGROUP_CHAIN chain;
    if (element.region->kind == KIND_POLYGON) {
        lPOLYGROUP moved(static_cast<const POLY_ITEM*>(element.item)->group);
        moved.next = nullptr;
        if (offset.x != 0 || offset.y != 0)
            moved.translate(offset);
        chain = swell_group(moved, exact_polygons);
    } else {
        outliner.add_item(*element.region, element.item, offset, chain);
    }
    return chain;
}

lPOLYGROUP_CHAIN swell_group(const lPOLYGROUP& group, bool exact) {
    lPOLYGROUP_CHAIN out;
    auto* copy = new lPOLYGROUP(group);
    copy->next = nullptr;
    out.push_back(copy);
    // Exact polygons return before the offset and the clean, so their outlines stay comparable
    // with the originals.
    if (exact) {
        copy->orient(true);
        return out;
    }
    const double d = 0.01 * g_db_units_per_mil;
    // Rounds half away from zero and keeps at least one unit. At 2540 units per mil, d = 25.4
    // gives 25; at 20 units per mil, d = 0.2 rounds to 0 and is raised to 1.
    const int32_t swell = std::max<int32_t>(1, int32_t(d < 0 ? -std::floor(-d + 0.5) : std::floor(d + 0.5)));
    // The amount passed is twice the swell: 50 for a swell of 25.
    offset_group_chain(out, 2 * swell, false);
    bool changed = false;
    // The |= form does not short-circuit, so each group is cleaned even after an earlier one has
    // reported a change.
    for (lPOLYGROUP* g = out.head; g; g = g->next)
        changed |= g->clean(1, 10);
    if (changed)
        out.remove_empty();
    return out;
}

// The chain is left untouched; the set receives copies.
int add_chain_to_set(GRP_QT& set, const lPOLYGROUP_CHAIN& chain, bool keep_orientation,
                     int32_t tag) {
    int added = 0;
    for (const lPOLYGROUP* g = chain.head; g; g = g->next) {
        if (!g->polygons || g->polygons->is_degenerate())
            continue;
        auto* copy = new lPOLYGROUP(*g);
        copy->next = nullptr;
        copy->orient(true);
        if (!keep_orientation)
            copy->clean(1, 10);
        // Cleaning can remove the last polygon of a group, so emptiness is checked again. The copy
        // is not yet in the set and must be deleted here.
        if (!copy->polygons) {
            delete copy;
            continue;
        }
        // The caller's tag sits above six zero bits: tag 3 becomes 192. A negative tag gives -64,
        // which is -1 in the same position. The unsigned cast keeps the shift defined for large
        // tags.
        copy->tag = tag >= 0 ? int32_t(uint32_t(tag) << 6) : -64;
        set.push_group(copy);
        ++added;
    }
    return added;
}

int build_layer_set(GRP_QT& set, int layer, uint32_t table_mask, const lRECT* frame, int32_t slot,
                    const OUTLINE_TAGGER& tagger, bool exact_polygons) {
    if (layer < 1 || layer > 255)
        return 0;
    SET_BUILDER builder{set, frame, slot, tagger, exact_polygons, {}, 0};
    std::vector<OUTLINE_ELEMENT> elements;
    for (int t = 0; t < 2; ++t) {
        // The shift binds before the &: mask 2 skips table 0 and takes table 1, the selected
        // elements.
        if (!(table_mask >> t & 1u))
            continue;
        for (const SUBLAYER* s = ELEMENT_TABLES[t].layers[layer].head; s; s = s->next) {
            elements.clear();
            outline_elements_of_list(s->first, s->number, t == 1, lPOINT{0, 0}, false, elements);
            for (const OUTLINE_ELEMENT& e : elements)
                builder.add(e);
        }
    }
    return builder.added;
}

int build_frame_set(GRP_QT& set, const SUBLAYER& sublayer, const lRECT* frame, int32_t slot,
                    const OUTLINE_TAGGER& tagger, bool exact_polygons) {
    SET_BUILDER builder{set, frame, slot, tagger, exact_polygons, {}, 0};
    std::vector<OUTLINE_ELEMENT> elements;
    // The selected flag comes from the table that owns the sublayer, matching t == 1 in
    // build_layer_set.
    outline_elements_of_list(sublayer.first, sublayer.number, sublayer.table_id() == 1,
                             lPOINT{0, 0}, false, elements);
    for (const OUTLINE_ELEMENT& e : elements)
        builder.add(e);
    return builder.added;
}
