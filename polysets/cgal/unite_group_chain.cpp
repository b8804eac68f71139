// Built apart from the rest of the core (see polysets/sources.cmake): the exact Boolean
// operations come from CGAL, whose compile options stay with this file.
#include "polysets/unite_group_chain.h"

#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLYGROUP_CHAIN.h"

#include <CGAL/Boolean_set_operations_2.h>
#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/Polygon_set_2.h>

#include <cmath>
#include <iterator>
#include <list>
#include <memory>
#include <vector>

namespace {

using Kernel = CGAL::Exact_predicates_exact_constructions_kernel;
using Point = Kernel::Point_2;
using Polygon = CGAL::Polygon_2<Kernel>;
using PolygonWithHoles = CGAL::Polygon_with_holes_2<Kernel>;
using PolygonSet = CGAL::Polygon_set_2<Kernel>;

// The vertex points of a ring, without repeated neighbours or a closing repeat.
Polygon ring_of(const lPOLY& poly) {
    std::vector<Point> points;
    int32_t i = 0;
    for (int32_t k = 0; k < poly.count && i < poly.used; ++k) {
        const int32_t* v = poly.vertex_ptr(i);
        const Point p(v[0], v[1]);
        if (points.empty() || points.back() != p)
            points.push_back(p);
        i = poly.next_vertex_index(i);
        if (i == 0)
            break;
    }
    while (points.size() > 1 && points.front() == points.back())
        points.pop_back();
    return Polygon(points.begin(), points.end());
}

// The area a ring encloses by the even-odd rule. A simple ring is taken as it is; any other is
// the symmetric difference of the triangles of its fan from the first vertex (the parity of a
// point's winding is the parity of the number of fan triangles that cover it).
PolygonSet even_odd_area(Polygon ring) {
    PolygonSet area;
    if (ring.size() < 3)
        return area;
    if (ring.is_simple()) {
        if (ring.is_collinear_oriented() || ring.area() == 0)
            return area;
        if (ring.is_clockwise_oriented())
            ring.reverse_orientation();
        area.insert(ring);
        return area;
    }
    const Point& apex = ring[0];
    for (size_t k = 1; k + 1 < ring.size(); ++k) {
        Point corners[3] = {apex, ring[k], ring[k + 1]};
        const CGAL::Orientation turn = CGAL::orientation(corners[0], corners[1], corners[2]);
        if (turn == CGAL::COLLINEAR)
            continue;
        if (turn == CGAL::CLOCKWISE)
            std::swap(corners[1], corners[2]);
        area.symmetric_difference(Polygon(corners, corners + 3));
    }
    return area;
}

std::unique_ptr<lPOLY> poly_of(const Polygon& ring) {
    std::vector<lPOINT> points;
    points.reserve(ring.size());
    for (auto v = ring.vertices_begin(); v != ring.vertices_end(); ++v)
        points.emplace_back(static_cast<int32_t>(std::round(CGAL::to_double(v->x()))),
                            static_cast<int32_t>(std::round(CGAL::to_double(v->y()))));
    auto poly = std::make_unique<lPOLY>(points.data(), static_cast<int>(points.size()));
    poly->normalize(4, 1);
    if (poly->is_degenerate())
        return nullptr;
    return poly;
}

} // namespace

void unite_group_chain(lPOLYGROUP_CHAIN& chain, uint8_t, uint8_t, uint8_t, int32_t) {
    PolygonSet united;
    for (const lPOLYGROUP* group = chain.head; group; group = group->next) {
        const lPOLY* outline = group->outline();
        if (!outline)
            continue;
        PolygonSet area = even_odd_area(ring_of(*outline));
        for (const lPOLY* hole = outline->next; hole; hole = hole->next)
            area.difference(even_odd_area(ring_of(*hole)));
        united.join(area);
    }
    std::list<PolygonWithHoles> pieces;
    united.polygons_with_holes(std::back_inserter(pieces));

    lPOLYGROUP_CHAIN result;
    lPOLYGROUP* last = nullptr;
    for (const PolygonWithHoles& piece : pieces) {
        std::unique_ptr<lPOLY> outline = poly_of(piece.outer_boundary());
        if (!outline)
            continue;
        auto group = std::make_unique<lPOLYGROUP>();
        group->add_hole(outline.release());
        for (auto h = piece.holes_begin(); h != piece.holes_end(); ++h)
            if (std::unique_ptr<lPOLY> hole = poly_of(*h))
                group->add_hole(hole.release());
        // Keep the set's order: each group goes after the previous one.
        lPOLYGROUP* node = group.release();
        if (last)
            last->next = node;
        else
            result.head = node;
        last = node;
    }
    chain = std::move(result);
}
