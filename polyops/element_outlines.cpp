/*
 * Turns one stored element into outline groups. add_item and add_value both lead to add_kind,
 * which takes the geometry from the value when there is one and from the item otherwise, and hands
 * each group it builds to push. push orients the group, moves it and puts it at the head of the
 * caller's chain, so later groups stand before earlier ones. An element with nothing to outline
 * counts 0 and is no error.
 */
#include "polyops/element_outlines.h"

#include "database/APERTURE.h"
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_VALUE.h"
#include "database/PATH_ITEM.h"
#include "database/REGION.h"
#include "polysets/aperture_outlines.h"
#include "polysets/stroke_outlines.h"

#include <memory>

namespace {

// Ownership passes to the chain only at the release; an empty group is freed on the early return.
int push(lPOLYGROUP_CHAIN& out, std::unique_ptr<lPOLYGROUP> g, lPOINT offset) {
    if (!g || g->is_empty())
        return 0;
    // Outlines counter-clockwise, holes clockwise: the bands of draws come clockwise.
    g->orient(true);
    if (offset.x != 0 || offset.y != 0)
        g->translate(offset);
    out.push_front(g.release());
    return 1;
}

// A stroke's width is the aperture's x size alone; its y size is not read.
int32_t stroke_width(const APERTURE& a) {
    return a.get_size(true).x;
}

} // namespace

const lPOLYGROUP_CHAIN* ELEMENT_OUTLINER::pad_outline(int32_t slot) {
    if (slot != cached_slot_) {
        // The slot is noted before the lookup, so a slot without an outline is remembered too and
        // gives null again without another build. A change to the aperture goes unnoticed while
        // the slot stays the same.
        cached_slot_ = slot;
        cached_.clear();
        const APERTURE* a = aperture_of_slot(slot);
        cached_ok_ = a && build_aperture_outline(*a);
        if (cached_ok_) {
            cached_.head = aperture_groups.head;
            // The groups now belong to cached_; with the global head left in place, two chains
            // would hold them.
            aperture_groups.head = nullptr;
        }
    }
    return cached_ok_ ? &cached_ : nullptr;
}

int ELEMENT_OUTLINER::add_kind(int kind, int32_t slot, ITEM_LINK* item, const ELEMENT_VALUE* v,
                               lPOINT offset, lPOLYGROUP_CHAIN& out) {
    switch (kind) {
    case KIND_PAD: {
        const lPOINT at = v ? v->point : static_cast<PAD_ITEM*>(item)->pos;
        const lPOLYGROUP_CHAIN* outline = pad_outline(slot);
        if (!outline)
            return 0;
        int n = 0;
        // Each group is copied, since the cached outline has to stay about the origin for the next
        // pad.
        for (const lPOLYGROUP* g = outline->head; g; g = g->next)
            n += push(out, std::make_unique<lPOLYGROUP>(*g), at + offset);
        return n;
    }
    case KIND_TRACE: {
        const APERTURE* a = aperture_of_slot(slot);
        if (!a)
            return 0;
        const END_PTS seg = v ? v->seg : static_cast<TRACE_ITEM*>(item)->seg;
        return push(out, make_draw_group(seg, *a), offset);
    }
    case KIND_ARC: {
        const APERTURE* a = aperture_of_slot(slot);
        if (!a)
            return 0;
        const lARC& arc = v ? v->arc : static_cast<ARC_ITEM*>(item)->arc;
        auto g = std::make_unique<lPOLYGROUP>();
        arc_stroke_group(*g, arc, stroke_width(*a), 1);
        return push(out, std::move(g), offset);
    }
    case KIND_POLYGON: {
        const lPOLYGROUP* src = v ? v->polygon : &static_cast<POLY_ITEM*>(item)->group;
        if (!src)
            return 0;
        auto g = std::make_unique<lPOLYGROUP>(*src);
        g->next = nullptr;
        g->tag = -64;
        g->orient(true);
        return push(out, std::move(g), offset);
    }
    case KIND_PATH: {
        PATH_ITEM* p = static_cast<PATH_ITEM*>(v ? v->record : item);
        if (!p)
            return 0;
        return push(out, rout_path_swept_group(p->path), offset);
    }
    default:
        return 0;
    }
}

bool element_has_extent(const REGION& region) {
    if (region.kind > KIND_ARC)
        return region.kind == KIND_POLYGON || region.kind == KIND_PATH;
    const APERTURE* a = aperture_of_slot(region.slot);
    if (!a)
        return false;
    const lPOINT size = a->get_size(true);
    return size.x != 0 && size.y != 0;
}

int ELEMENT_OUTLINER::add_item(const REGION& region, ITEM_LINK* item, lPOINT offset,
                               lPOLYGROUP_CHAIN& out) {
    if (!item)
        return 0;
    return add_kind(region.kind, region.slot, item, nullptr, offset, out);
}

int ELEMENT_OUTLINER::add_value(const ELEMENT_VALUE& value, lPOLYGROUP_CHAIN& out) {
    // add_kind casts the record to PATH_ITEM on the strength of the kind, so a record of another
    // kind must stop here.
    if (value.kind == KIND_PATH && value.record_kind != KIND_PATH)
        return 0;
    return add_kind(value.kind, value.slot, nullptr, &value, value.offset, out);
}

void element_value_outline_groups(const ELEMENT_VALUE& value, lPOLYGROUP_CHAIN& out) {
    out.clear();
    ELEMENT_OUTLINER outliner;
    outliner.add_value(value, out);
}
