#pragma once
// The area of a Boolean operation through CGAL's exact arrangement (libcgal-dev, tests only; a
// folder that includes this links CGAL in its deps.cmake): the third oracle that decides where
// Clipper and GEOS disagree. Every ring of both operands, arcs densified as for Clipper, goes
// into one arrangement of segments with exact coordinates; each segment carries which operand's
// boundary it is, and overlapping segments of one operand cancel (even-odd). The faces are
// then walked from the unbounded one, each crossing of an edge turning the operand it carries,
// and the faces the mode's rule takes are summed. Slow: for the cases that need it only.

#include "geometry/lPOLYGROUP.h"
#include "polyops/SET_OPERATION.h"
#include "support/clipper_paths.h"

#include <CGAL/Arr_curve_data_traits_2.h>
#include <CGAL/Arr_segment_traits_2.h>
#include <CGAL/Arrangement_2.h>
#include <CGAL/Exact_predicates_exact_constructions_kernel.h>

#include <cstdint>
#include <map>
#include <vector>

namespace cgal_set_operation {

using KERNEL = CGAL::Exact_predicates_exact_constructions_kernel;
// Bit 0: a boundary of the first operand, bit 1: of the second, each counted even-odd.
struct TURN_BITS {
    unsigned operator()(unsigned l, unsigned r) const { return l ^ r; }
};
using TRAITS =
    CGAL::Arr_curve_data_traits_2<CGAL::Arr_segment_traits_2<KERNEL>, unsigned, TURN_BITS>;
using ARRANGEMENT = CGAL::Arrangement_2<TRAITS>;

inline void add_rings(const lPOLYGROUP* chain, unsigned bit, std::vector<TRAITS::Curve_2>& out) {
    for (const lPOLYGROUP* g = chain; g; g = g->next)
        for (const lPOLY* p = g->polygons; p; p = p->next) {
            if (p->count < 2)
                continue;
            const std::vector<dPOINT> pts = densified_ring(*p);
            for (size_t k = 0; k < pts.size(); ++k) {
                const dPOINT& u = pts[k];
                const dPOINT& v = pts[(k + 1) % pts.size()];
                if (u.x == v.x && u.y == v.y)
                    continue;
                out.emplace_back(
                    KERNEL::Segment_2(KERNEL::Point_2(u.x, u.y), KERNEL::Point_2(v.x, v.y)), bit);
            }
        }
}

// The signed area a boundary cycle encloses (counter-clockwise positive), from a point of its
// own so that coordinates near 1e8 keep their digits.
inline double ccb_area(ARRANGEMENT::Ccb_halfedge_const_circulator first) {
    const double x0 = CGAL::to_double(first->source()->point().x());
    const double y0 = CGAL::to_double(first->source()->point().y());
    double twice = 0;
    auto h = first;
    do {
        const double ux = CGAL::to_double(h->source()->point().x()) - x0;
        const double uy = CGAL::to_double(h->source()->point().y()) - y0;
        const double vx = CGAL::to_double(h->target()->point().x()) - x0;
        const double vy = CGAL::to_double(h->target()->point().y()) - y0;
        twice += ux * vy - uy * vx;
    } while (++h != first);
    return twice / 2;
}

inline bool mode_takes(SET_MODE mode, unsigned inside) {
    const bool in_a = inside & 1, in_b = inside & 2;
    switch (mode) {
    case SET_INTERSECTION:
        return in_a && in_b;
    case SET_DIFFERENCE:
        return in_a && !in_b;
    default:
        return in_a || in_b;
    }
}

} // namespace cgal_set_operation

// The exact area of a op b (union, intersection or difference; operands even-odd), in square
// units, of the densified operands.
inline double cgal_area(const lPOLYGROUP* a, const lPOLYGROUP* b, SET_MODE mode) {
    using namespace cgal_set_operation;
    std::vector<TRAITS::Curve_2> curves;
    add_rings(a, 1, curves);
    add_rings(b, 2, curves);
    ARRANGEMENT arr;
    CGAL::insert(arr, curves.begin(), curves.end());
    // Faces by address: the operands' sides each lies inside.
    std::map<const ARRANGEMENT::Face*, unsigned> inside;
    std::vector<ARRANGEMENT::Face_const_handle> todo{arr.unbounded_face()};
    inside[&*arr.unbounded_face()] = 0;
    double area = 0;
    while (!todo.empty()) {
        const ARRANGEMENT::Face_const_handle f = todo.back();
        todo.pop_back();
        const unsigned here = inside[&*f];
        auto visit = [&](ARRANGEMENT::Ccb_halfedge_const_circulator first) {
            auto h = first;
            do {
                const ARRANGEMENT::Face_const_handle g = h->twin()->face();
                if (inside.emplace(&*g, here ^ h->curve().data()).second)
                    todo.push_back(g);
            } while (++h != first);
        };
        double face_area = 0;
        if (!f->is_unbounded()) {
            visit(f->outer_ccb());
            face_area += ccb_area(f->outer_ccb());
        }
        for (auto hole = f->inner_ccbs_begin(); hole != f->inner_ccbs_end(); ++hole) {
            visit(*hole);
            face_area += ccb_area(*hole);
        }
        if (!f->is_unbounded() && mode_takes(mode, here))
            area += face_area;
    }
    return area;
}
