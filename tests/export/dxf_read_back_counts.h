#pragma once
// The elements a layer written as DXF comes back as through the DXF import, for the round-trip
// tests: written with no pads at trace ends, round pads as two-bulge polylines, no chaining and
// polygons as hatches, a round pad without a hole is a pad again (a polyline as wide as its
// radius), a ring pad two wide arcs, an axis-parallel rectangle's SOLID and every hatch (other
// pad shapes, one per outline group; traces of square and rectangular apertures; polygons) a
// polygon, a trace a trace, an arc an arc and a full circle two halves.
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/REGION.h"
#include "database/element_items.h"
#include "polysets/aperture_outlines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace dxf_read_back {

struct KIND_COUNTS {
    int pads = 0, traces = 0, arcs = 0, polygons = 0, texts = 0;
    bool operator==(const KIND_COUNTS&) const = default;
};

inline std::string text_of(const KIND_COUNTS& c) {
    return "pads " + std::to_string(c.pads) + ", traces " + std::to_string(c.traces) + ", arcs " +
           std::to_string(c.arcs) + ", polygons " + std::to_string(c.polygons) + ", texts " +
           std::to_string(c.texts);
}

inline const APERTURE* aperture_of(const REGION* r) {
    if (r->slot < 0 || r->slot >= k_dcode_slots || g_dcode_table.entries[r->slot].number == 0)
        return nullptr;
    return &g_dcode_table.entries[r->slot].aperture;
}

inline bool quarter_turns(double degrees) {
    const double q = degrees / 90.0;
    return std::fabs(q - std::round(q)) < 1e-9;
}

// What the import makes of the entities written for one element group.
inline void add_expected(const REGION* r, KIND_COUNTS& c) {
    const APERTURE* a = aperture_of(r);
    const int n = r->item_count();
    switch (r->kind) {
    case KIND_PAD: {
        if (!a)
            return;
        const lPOINT size = a->get_size(true);
        const bool hole = a->y != 0;
        if (size.x == 0 && size.y == 0)
            c.pads += n; // a POINT
        else if (a->shape == k_shape_circle)
            (hole ? c.arcs : c.pads) += hole ? 2 * n : n;
        else if ((a->shape == k_shape_rectangle || (a->shape == k_shape_square && !hole)) &&
                 quarter_turns(a->rotation))
            c.polygons += n; // a SOLID
        else {
            lPOLYGROUP_CHAIN chain;
            group_chain_from_aperture(chain, *a, true);
            c.polygons += chain.count() * n; // one HATCH per group
        }
        return;
    }
    case KIND_TRACE:
        if (a && (a->shape == k_shape_square || a->shape == k_shape_rectangle) &&
            a->get_size(false).x > 0)
            c.polygons += n; // the hatch of the swept box
        else
            c.traces += n;
        return;
    case KIND_ARC:
        for (const ITEM_LINK* i = r->first_item(); i; i = i->next)
            c.arcs += static_cast<const ARC_ITEM*>(i)->arc.is_full_circle() ? 2 : 1;
        return;
    case KIND_POLYGON:
        c.polygons += n;
        return;
    case KIND_TEXT:
        ++c.texts;
        return;
    default:
        ADD_FAILURE() << "element kind " << int(r->kind) << " is not expected on these boards";
    }
}

// A layer's elements by kind: as they are, or (expected) as they come back.
inline KIND_COUNTS counts_of(int layer, bool expected) {
    KIND_COUNTS c;
    for (int t = 0; t < 2; ++t)
        for (const SUBLAYER* s = ELEMENT_TABLES[t].layers[layer].head; s; s = s->next)
            for (const REGION* r = s->first; r; r = r->next) {
                if (expected) {
                    add_expected(r, c);
                    continue;
                }
                const int n = r->item_count();
                switch (r->kind) {
                case KIND_PAD:
                    c.pads += n;
                    break;
                case KIND_TRACE:
                    c.traces += n;
                    break;
                case KIND_ARC:
                    c.arcs += n;
                    break;
                case KIND_POLYGON:
                    c.polygons += n;
                    break;
                case KIND_TEXT:
                    ++c.texts;
                    break;
                default:
                    ADD_FAILURE() << "the import made element kind " << int(r->kind);
                }
            }
    return c;
}

} // namespace dxf_read_back
