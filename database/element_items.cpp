#include "database/element_items.h"

#include "database/COMP_ITEM_BASE.h"
#include "database/EL_PROP.h"

const char* const g_region_kind_names[9] = {"Pad",       "Trace", "Arc",  "Polygon", "Path",
                                            "Component", "S&R",   "Text", "?"};

ITEM_KIND_OPS g_item_kind_ops[3] = {};

namespace {

const ITEM_KIND_OPS* kind_ops(int kind) {
    return kind >= KIND_POLYGON && kind <= KIND_COMPONENT ? &g_item_kind_ops[kind - KIND_POLYGON]
                                                          : nullptr;
}

template <class T> T* copy_plain(const ITEM_LINK* item) {
    auto* copy = new T(*static_cast<const T*>(item));
    copy->next = nullptr;
    copy->props = PROP_LIST();
    prop_list_copy(copy->props, static_cast<const T*>(item)->props);
    return copy;
}

template <class T> void free_plain(ITEM_LINK* item) {
    auto* record = static_cast<T*>(item);
    prop_list_free(record->props);
    delete record;
}

POLY_ITEM* copy_polygon(const ITEM_LINK* item) {
    const auto* from = static_cast<const POLY_ITEM*>(item);
    auto* copy = new POLY_ITEM;
    copy->group.assign_copy(from->group);
    copy->group.next = nullptr;
    prop_list_copy(copy->props, from->props);
    return copy;
}

lPOINT greater_point(lPOINT a, lPOINT b) {
    return compare_points(a, b) >= 0 ? a : b;
}

} // namespace

ITEM_LINK* free_item(int kind, ITEM_LINK* item) {
    if (!item)
        return nullptr;
    ITEM_LINK* next = item->next;
    switch (kind) {
    case KIND_PAD:
        free_plain<PAD_ITEM>(item);
        break;
    case KIND_TRACE:
        free_plain<TRACE_ITEM>(item);
        break;
    case KIND_ARC:
        free_plain<ARC_ITEM>(item);
        break;
    case KIND_POLYGON:
        free_plain<POLY_ITEM>(item);
        break;
    case KIND_PATH:
    case KIND_COMPONENT:
        if (const ITEM_KIND_OPS* ops = kind_ops(kind); ops->free_item)
            ops->free_item(item);
        else
            delete item;
        break;
    default:
        // Blocks and kind 8 own no items.
        break;
    }
    return next;
}

ITEM_LINK* copy_item(int kind, const ITEM_LINK* item) {
    switch (kind) {
    case KIND_PAD:
        return copy_plain<PAD_ITEM>(item);
    case KIND_TRACE:
        return copy_plain<TRACE_ITEM>(item);
    case KIND_ARC:
        return copy_plain<ARC_ITEM>(item);
    case KIND_POLYGON:
        return copy_polygon(item);
    default:
        if (const ITEM_KIND_OPS* ops = kind_ops(kind); ops && ops->copy_item)
            return ops->copy_item(item);
        return nullptr;
    }
}

lRECT item_extent(int kind, const ITEM_LINK* item) {
    switch (kind) {
    case KIND_PAD: {
        const lPOINT& p = static_cast<const PAD_ITEM*>(item)->pos;
        return lRECT(p.x, p.y, p.x, p.y);
    }
    case KIND_TRACE:
        return lRECT(static_cast<const TRACE_ITEM*>(item)->seg);
    case KIND_ARC:
        return static_cast<const ARC_ITEM*>(item)->arc.bounding_box();
    case KIND_POLYGON: {
        const lPOLY* outline = static_cast<const POLY_ITEM*>(item)->group.outline();
        return outline ? outline->box : lRECT();
    }
    default:
        if (const ITEM_KIND_OPS* ops = kind_ops(kind); ops && ops->extent)
            return ops->extent(item);
        return lRECT();
    }
}

lPOINT item_reference_point(int kind, const ITEM_LINK* item) {
    if (!item)
        return lPOINT();
    switch (kind) {
    case KIND_PAD:
        return static_cast<const PAD_ITEM*>(item)->pos;
    case KIND_TRACE: {
        const END_PTS& s = static_cast<const TRACE_ITEM*>(item)->seg;
        return greater_point(s.p1, s.p2);
    }
    case KIND_ARC: {
        const lARC& a = static_cast<const ARC_ITEM*>(item)->arc;
        return greater_point(a.start_abs(), a.end_abs());
    }
    case KIND_POLYGON: {
        const lPOLY* outline = static_cast<const POLY_ITEM*>(item)->group.outline();
        if (!outline || outline->count == 0)
            return lPOINT();
        const int32_t* v = outline->vertex_ptr(0);
        return lPOINT(v[0], v[1]);
    }
    default:
        if (const ITEM_KIND_OPS* ops = kind_ops(kind); ops && ops->reference_point)
            return ops->reference_point(item);
        return lPOINT();
    }
}

void translate_item(int kind, ITEM_LINK* item, lPOINT offset) {
    switch (kind) {
    case KIND_PAD:
        static_cast<PAD_ITEM*>(item)->pos += offset;
        break;
    case KIND_TRACE: {
        END_PTS& s = static_cast<TRACE_ITEM*>(item)->seg;
        s.p1 += offset;
        s.p2 += offset;
        break;
    }
    case KIND_ARC:
        // The ends are stored relative to the centre, so only the centre moves.
        static_cast<ARC_ITEM*>(item)->arc.centre += offset;
        break;
    case KIND_POLYGON:
        static_cast<POLY_ITEM*>(item)->group.translate(offset);
        break;
    default:
        if (const ITEM_KIND_OPS* ops = kind_ops(kind); ops && ops->translate)
            ops->translate(item, offset);
        break;
    }
}

bool items_equal(int kind, const ITEM_LINK* a, const ITEM_LINK* b) {
    switch (kind) {
    case KIND_PAD:
        return static_cast<const PAD_ITEM*>(a)->pos == static_cast<const PAD_ITEM*>(b)->pos;
    case KIND_TRACE:
        return static_cast<const TRACE_ITEM*>(a)->seg == static_cast<const TRACE_ITEM*>(b)->seg;
    case KIND_ARC:
        return static_cast<const ARC_ITEM*>(a)->arc.same_as(static_cast<const ARC_ITEM*>(b)->arc);
    case KIND_POLYGON:
        return static_cast<const POLY_ITEM*>(a)->group.equals(
            static_cast<const POLY_ITEM*>(b)->group);
    default:
        if (const ITEM_KIND_OPS* ops = kind_ops(kind); ops && ops->equals)
            return ops->equals(a, b);
        return a == b;
    }
}

int32_t* item_net_word(int kind, ITEM_LINK* item) {
    switch (kind) {
    case KIND_PAD:
        return &static_cast<PAD_ITEM*>(item)->net;
    case KIND_TRACE:
        return &static_cast<TRACE_ITEM*>(item)->net;
    case KIND_ARC:
        return &static_cast<ARC_ITEM*>(item)->net;
    case KIND_POLYGON:
        return &static_cast<POLY_ITEM*>(item)->group.tag;
    default:
        if (const ITEM_KIND_OPS* ops = kind_ops(kind); ops && ops->net_word)
            return ops->net_word(item);
        return nullptr;
    }
}

PROP_LIST* item_props(int kind, ITEM_LINK* item) {
    switch (kind) {
    case KIND_PAD:
        return &static_cast<PAD_ITEM*>(item)->props;
    case KIND_TRACE:
        return &static_cast<TRACE_ITEM*>(item)->props;
    case KIND_ARC:
        return &static_cast<ARC_ITEM*>(item)->props;
    case KIND_POLYGON:
        return &static_cast<POLY_ITEM*>(item)->props;
    default:
        if (const ITEM_KIND_OPS* ops = kind_ops(kind); ops && ops->props)
            return ops->props(item);
        return nullptr;
    }
}

bool transform_mirrors() {
    lPOINT o(0, 0), x(1 << 20, 0), y(0, 1 << 20);
    o.transform();
    x.transform();
    y.transform();
    int64_t cross = int64_t(x.x - o.x) * (y.y - o.y) - int64_t(x.y - o.y) * (y.x - o.x);
    return cross < 0;
}

bool transform_item(int kind, ITEM_LINK* item) {
    return transform_item(kind, item, transform_mirrors());
}

bool transform_item(int kind, ITEM_LINK* item, bool mirrored) {
    switch (kind) {
    case KIND_PAD:
        static_cast<PAD_ITEM*>(item)->pos.transform();
        return true;
    case KIND_TRACE: {
        END_PTS& s = static_cast<TRACE_ITEM*>(item)->seg;
        s.p1.transform();
        s.p2.transform();
        return true;
    }
    case KIND_ARC: {
        lARC& a = static_cast<ARC_ITEM*>(item)->arc;
        // A mirroring transform turns the arc round; complete() restores the clockwise form.
        a.transform();
        a.complete(mirrored);
        return true;
    }
    case KIND_POLYGON: {
        lPOLYGROUP& g = static_cast<POLY_ITEM*>(item)->group;
        g.transform(false);
        return !g.is_empty();
    }
    case KIND_PATH:
        if (const ITEM_KIND_OPS* ops = kind_ops(kind); ops && ops->transform)
            return ops->transform(item);
        return true;
    case KIND_COMPONENT:
        static_cast<COMP_ITEM_BASE*>(item)->record().transform();
        return true;
    default:
        return true;
    }
}
