/*
 * Turns a group's rings into triangles by way of a constrained triangulation that covers the whole
 * convex hull, so faces outside the outline and inside holes have to be sorted out afterwards. The
 * rings are inserted as closed constraint loops, the faces are then labelled by how many
 * constraints lie between them and the infinite face, and those of odd level are copied to the
 * caller's list. Labelling must wait until the last ring is in, because insertion changes the
 * faces.
 */
#include "polyops/triangulate_polygon.h"

#include "database/db_lengths.h"
#include "geometry/CHORD_PARAMS.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"

#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Triangulation_face_base_with_info_2.h>

#include <algorithm>
#include <list>

namespace {

struct FACE_INFO {
    // -1 marks a face not reached yet; it is also outside the domain, since -1 % 2 is -1 in C++,
    // not 1.
    int nesting_level = -1;
    bool in_domain() const { return nesting_level % 2 == 1; }
};

using K = CGAL::Exact_predicates_inexact_constructions_kernel;
using Vb = CGAL::Triangulation_vertex_base_2<K>;
using Fbb = CGAL::Triangulation_face_base_with_info_2<FACE_INFO, K>;
using Fb = CGAL::Constrained_triangulation_face_base_2<K, Fbb>;
using TDS = CGAL::Triangulation_data_structure_2<Vb, Fb>;
using CDT = CGAL::Constrained_Delaunay_triangulation_2<K, TDS, CGAL::Exact_predicates_tag>;

// Flood fill from the infinite face: each crossing of a constraint goes one level deeper, so
// faces of odd level lie inside the outline and outside the holes.
void mark_domains(CDT& cdt, CDT::Face_handle start, int level,
                  std::list<CDT::Edge>& border) {
    if (start->info().nesting_level != -1)
        return;
    std::list<CDT::Face_handle> queue;
    queue.push_back(start);
    while (!queue.empty()) {
        CDT::Face_handle fh = queue.front();
        queue.pop_front();
        // A face can be queued by two neighbours before it is labelled, so it is checked again
        // when taken out.
        if (fh->info().nesting_level != -1)
            continue;
        fh->info().nesting_level = level;
        for (int i = 0; i < 3; ++i) {
            CDT::Edge e(fh, i);
            CDT::Face_handle n = fh->neighbor(i);
            if (n->info().nesting_level == -1) {
                if (cdt.is_constrained(e))
                    border.push_back(e);
                else
                    queue.push_back(n);
            }
        }
    }
}

void mark_domains(CDT& cdt) {
    for (auto f = cdt.all_faces_begin(); f != cdt.all_faces_end(); ++f)
        f->info().nesting_level = -1;
    std::list<CDT::Edge> border;
    mark_domains(cdt, cdt.infinite_face(), 0, border);
    // Borders are taken first in, first out, so lower levels are finished before deeper ones:
    // outside 0, material 1, hole 2.
    while (!border.empty()) {
        CDT::Edge e = border.front();
        border.pop_front();
        CDT::Face_handle n = e.first->neighbor(e.second);
        if (n->info().nesting_level == -1)
            mark_domains(cdt, n, e.first->info().nesting_level + 1, border);
    }
}

// The vertex points of a chord-only polygon, repeated closing point dropped.
std::vector<K::Point_2> contour_points(const lPOLY& polygon) {
    std::vector<K::Point_2> points;
    if (!polygon.coords || polygon.count <= 0)
        return points;
    for (int32_t i = 0; i < polygon.used; i += polygon.vertex_size(i)) {
        const lPOINT p = polygon.vertex_point(i);
        const K::Point_2 q(p.x, p.y);
        if (points.empty() || points.back() != q)
            points.push_back(q);
    }
    while (points.size() > 1 && points.front() == points.back())
        points.pop_back();
    return points;
}

} // namespace

int TriangulatePolygon(const lPOLYGROUP& group, TRIANGLE_LIST& triangles) {
    if (!group.polygons)
        return 0;
    lPOLYGROUP copy(group);
    CHORD_PARAMS chords;
    chords.mode = 3;
    // The floor of 1 keeps the tolerance from rounding down to zero database units.
    chords.sagitta = std::max<int32_t>(1, to_db_units(0.01));
    copy.arcs_to_chords(chords);
    CDT cdt;
    bool first = true;
    try {
        for (const lPOLY* p = copy.polygons; p; p = p->next) {
            const std::vector<K::Point_2> points = contour_points(*p);
            if (points.size() < 3) {
                // Without a usable outline there is nothing to fill, while a degenerate hole is
                // merely skipped.
                if (first)
                    return 0;
                continue;
            }
            first = false;
            // The last argument closes the ring from its last point to its first, which is why
            // contour_points drops the repeated closing point.
            cdt.insert_constraint(points.begin(), points.end(), true);
        }
        // Points all on one line give no faces to label.
        if (cdt.number_of_faces() == 0)
            return 0;
        mark_domains(cdt);
    } catch (const std::exception&) {
        // The caller's list has not been touched yet, so a failure leaves it as it was.
        return 0;
    }
    int added = 0;
    for (auto f = cdt.finite_faces_begin(); f != cdt.finite_faces_end(); ++f) {
        if (!f->info().in_domain())
            continue;
        TRIANGLE t;
        for (int i = 0; i < 3; ++i) {
            const K::Point_2& q = f->vertex(i)->point();
            t[size_t(i)] = dPOINT(q.x(), q.y());
        }
        triangles.push_back(t);
        ++added;
    }
    return added;
}

int TriangulateSinglePolygon(const lPOLY& polygon, TRIANGLE_LIST& triangles) {
    const lPOLYGROUP group(polygon);
    return TriangulatePolygon(group, triangles);
}
