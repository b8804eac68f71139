/*
 * Turns apertures, draws and rout paths into polygon groups. A standard shape is traced into a
 * collector or built as a circle, while a primitive list goes through prim_to_group and, unless it
 * is a single dark record, through a polarity stack whose merged result is handed on as a chain.
 * build_aperture_outline leaves its answer in two globals that the next call overwrites, so
 * callers must read or move it before then. Draws and rout paths use stroke outlines instead, with
 * the bands of a rout path united at the end.
 */
#include "polysets/aperture_outlines.h"

#include "database/APERTURE.h"
#include "database/aperture_primitives.h"
#include "database/primitive_arc.h"
#include "geometry/POLY_OP_SCOPE.h"
#include "polysets/POLARITY_STACK.h"
#include "polysets/regroup_chain.h"
#include "polysets/stroke_outlines.h"

#include <vector>

lPOLYGROUP_CHAIN aperture_groups;
lPOINT aperture_inner_point;
lPOLY_COLLECTOR* g_aperture_collector = nullptr;

namespace {

// A polygon as the group's outline, or as a hole after it; a degenerate one is dropped.
void add_polygon(lPOLYGROUP& group, lPOLY&& poly) {
    if (poly.is_degenerate())
        return;
    group.add_hole(new lPOLY(std::move(poly)));
}

// The box of w x h about the centre, as the collector builds it.
void collect_box(lPOLY_COLLECTOR& c, int32_t cx, int32_t cy, int32_t w, int32_t h) {
    // The far sides are measured from x1 and y1, so an odd size stays exact: cx 0 and w 5 give x
    // from -2 to 3.
    const int32_t x1 = cx - w / 2, y1 = cy - h / 2;
    c.start();
    c.add_point(x1, y1);
    c.add_point(x1 + w, y1);
    c.add_point(x1 + w, y1 + h);
    c.add_point(x1, y1 + h);
}

void collected_into(lPOLYGROUP& group, lPOLY_COLLECTOR& c) {
    lPOLY poly;
    if (c.make_polygon(poly))
        add_polygon(group, std::move(poly));
}

// Makes g_aperture_collector point at a collector for the scope's life.
class COLLECTOR_SCOPE {
public:
    COLLECTOR_SCOPE() : saved_(g_aperture_collector) { g_aperture_collector = &collector_; }
    ~COLLECTOR_SCOPE() { g_aperture_collector = saved_; }
    COLLECTOR_SCOPE(const COLLECTOR_SCOPE&) = delete;
    COLLECTOR_SCOPE& operator=(const COLLECTOR_SCOPE&) = delete;

private:
    lPOLY_COLLECTOR collector_;
    lPOLY_COLLECTOR* saved_;
};

std::vector<const PRIM_TYPE*> primitives_of(const PRIM_LIST_HEADER* list) {
    std::vector<const PRIM_TYPE*> out;
    if (list)
        for_each_primitive_fn(list, [&](const PRIM_TYPE* rec) {
            out.push_back(rec);
            return true;
        });
    return out;
}

// The primitives from `first` to `end` as groups pushed into the chain.
void convert_run(const std::vector<const PRIM_TYPE*>& prims, size_t first, size_t end,
                 lPOLYGROUP_CHAIN& chain) {
    // Each group goes to the front, so the chain ends up in reverse order of the records; within
    // one run of equal polarity the order does not affect the covered area.
    for (size_t k = first; k < end; ++k)
        if (auto g = prim_to_group(*prims[k]))
            chain.push_front(g.release());
}

} // namespace

void collect_point(lPOINT p) {
    if (g_aperture_collector)
        g_aperture_collector->add_point(p);
}

void collect_point_offset(lPOINT p, lPOINT offset) {
    collect_point(p + offset);
}

void collect_point_into(lPOINT p, lPOLY_COLLECTOR& collector) {
    collector.add_point(p);
}

void collector_to_group(lPOLYGROUP& group) {
    if (g_aperture_collector)
        collected_into(group, *g_aperture_collector);
}

std::unique_ptr<lPOLYGROUP> prim_to_group(const PRIM_TYPE& rec) {
    const int32_t* b = rec.body();
    auto group = std::make_unique<lPOLYGROUP>();
    lPOLY_COLLECTOR c;
    // Body words are laid out per type: the centre is at b[1], b[2] for a circle but at b[2], b[3]
    // for a rectangle or ring. A type without a case leaves the group empty and so yields null.
    switch (rec.type) {
    case k_prim_circle:
        add_polygon(*group, lPOLY(b[1], b[2], b[0]));
        break;
    case k_prim_rect:
        collect_box(c, b[2], b[3], b[0], b[1]);
        collected_into(*group, c);
        break;
    case k_prim_line_square: {
        const END_PTS seg{{b[1], b[2]}, {b[3], b[4]}};
        // A zero-length line has no direction to sweep along, so it becomes the pen itself: a
        // square of side b[0] here, a circle in the round case.
        if (seg.p1 == seg.p2) {
            collect_box(c, b[1], b[2], b[0], b[0]);
            collected_into(*group, c);
        } else {
            add_polygon(*group, lPOLY(seg, b[0], 0));
        }
        break;
    }
    case k_prim_line_round: {
        const END_PTS seg{{b[1], b[2]}, {b[3], b[4]}};
        if (seg.p1 == seg.p2)
            add_polygon(*group, lPOLY(b[1], b[2], b[0]));
        else
            add_polygon(*group, lPOLY(seg, b[0], 1));
        break;
    }
    case k_prim_ring:
        add_polygon(*group, lPOLY(b[2], b[3], b[0]));
        // The inner circle becomes a hole just because it is added second; if the outer one was
        // dropped as degenerate, the inner would turn into the outline, hence the test of
        // polygons.
        if (b[1] > 0 && b[1] < b[0] && group->polygons)
            add_polygon(*group, lPOLY(b[2], b[3], b[1]));
        break;
    case k_prim_outline:
    case k_prim_outline2:
    case k_prim_polyset:
        if (auto g = rec.to_poly_group())
            group = std::move(g);
        break;
    case k_prim_arc:
    case k_prim_arc2:
        arc_stroke_group(*group, primitive_arc(rec), b[0], 1);
        break;
    default:
        break;
    }
    if (group->is_empty())
        return nullptr;
    group->clean(1, 10);
    if (group->is_empty())
        return nullptr;
    return group;
}

void group_chain_from_aperture(lPOLYGROUP_CHAIN& chain, const APERTURE& aperture, bool rotate) {
    chain.clear();
    const std::vector<const PRIM_TYPE*> prims = primitives_of(aperture.primitive_list());
    if (prims.empty())
        return;
    // A lone dark record has nothing to cut or unite, so the stack is skipped; a lone clear one
    // goes through it and ends up as nothing, since add_groups frees a clear run on an empty
    // stack.
    if (prims.size() == 1 && prims[0]->polarity != 0) {
        if (auto g = prim_to_group(*prims[0]))
            chain.push_front(g.release());
    } else {
        POLY_OP_SCOPE scope;
        POLARITY_STACK stack;
        size_t run = 0;
        // The loop runs one step past the last record to flush the final run: polarities 1, 1, 0,
        // 1 give the runs [0, 2) dark, [2, 3) clear and [3, 4) dark.
        for (size_t k = 1; k <= prims.size(); ++k) {
            if (k < prims.size() && (prims[k]->polarity == 1) == (prims[run]->polarity == 1))
                continue;
            lPOLYGROUP_CHAIN groups;
            convert_run(prims, run, k, groups);
            stack.add_groups(groups, prims[run]->polarity == 1);
            run = k;
        }
        stack.prepare();
        GRP_QT_SCOPE keep(g_current_grp_qt);
        GRP_QT result(0, 1);
        stack.merge_into(result);
        lPOLYGROUP_CHAIN merged = result.take_chain();
        chain.splice_front(merged.head);
        // The groups now belong to the caller's chain; without this, merged would still point at
        // them when it is destroyed.
        merged.head = nullptr;
    }
    if (rotate && aperture.rotation != 0)
        chain.rotate(aperture.rotation, true);
}

bool build_aperture_outline(const APERTURE& a) {
    // Emptied before the first possible return, so a false result leaves no outline of an earlier
    // aperture behind.
    aperture_groups.clear();
    const lPOINT size = a.get_size(false);
    if (std::min(size.x, size.y) <= 0)
        return false;
    const int shape = a.shape;
    const int32_t hole = has_hole(a) ? a.hole_size() : 0;
    COLLECTOR_SCOPE collector;
    lPOLY_COLLECTOR& c = *g_aperture_collector;
    bool collected = true;
    lPOLYGROUP group;
    switch (shape) {
    case k_shape_circle:
        if (hole >= size.x)
            return false;
        add_polygon(group, lPOLY(0, 0, size.x));
        break;
    case k_shape_drill:
        add_polygon(group, lPOLY(0, 0, size.x));
        break;
    case k_shape_square:
    case k_shape_rectangle:
        collect_box(c, 0, 0, size.x, size.y);
        collector_to_group(group);
        break;
    case k_shape_obround:
    case k_shape_obround_x:
        // The length passed is the difference of the sides: 100 x 40 gives 60 with ends 40 across,
        // and equal sides would give 0, hence the plain circle.
        if (size.x > size.y) {
            c.start();
            c.add_obround_x(size.x - size.y, size.y);
            collector_to_group(group);
        } else if (size.x < size.y) {
            c.start();
            c.add_obround_y(size.y - size.x, size.x);
            collector_to_group(group);
        } else {
            add_polygon(group, lPOLY(0, 0, size.x));
        }
        break;
    case k_shape_diamond:
    case k_shape_octagon: {
        std::vector<lPOINT> points;
        add_outline_vertices(shape, size.x, points);
        c.start();
        for (lPOINT p : points)
            collect_point(p);
        collector_to_group(group);
        break;
    }
    default:
        collected = false;
        // Passing false leaves the turn to the common rotate below; with true the angle would be
        // applied twice.
        group_chain_from_aperture(aperture_groups, a, false);
        break;
    }
    if (collected) {
        if (group.polygons && (shape_flags(shape) & k_sf_y_is_hole) && hole > 0)
            add_polygon(group, lPOLY(0, 0, hole));
        if (!group.is_empty()) {
            auto* g = new lPOLYGROUP();
            // The polygon list moves to a heap group the chain can own, and the local pointer is
            // cleared so that two groups do not hold the same list.
            g->polygons = group.polygons;
            group.polygons = nullptr;
            aperture_groups.push_front(g);
        }
    }
    if (aperture_groups.is_empty()) {
        aperture_groups.clear();
        return false;
    }
    aperture_groups.orient(true);
    aperture_groups.rotate(a.rotation, false);
    aperture_inner_point = {0, 0};
    const uint8_t flags = shape_flags(shape);
    if ((flags & k_sf_solid) && (!(flags & k_sf_y_is_hole) || hole == 0)) {
        // The centre lies in the dark area.
    } else if (shape == k_shape_circle || shape == k_shape_square || shape == k_shape_diamond ||
               shape == k_shape_octagon) {
        // Half way between hole and rim on the x axis: hole 40 and size 100 give 140 / 4 = 35,
        // between the radii 20 and 50.
        aperture_inner_point = {(hole + size.x) >> 2, 0};
    } else {
        // Asked after the rotation above, so the point matches the turned outline.
        aperture_inner_point = aperture_groups.inner_point();
    }
    return true;
}

bool build_aperture_outline_cleaned(const APERTURE& a) {
    if (!build_aperture_outline(a))
        return false;
    normalize_group_chain(aperture_groups, 1, 10);
    return !aperture_groups.is_empty();
}

bool aperture_dark_union(lPOLYGROUP_CHAIN& chain, const APERTURE& a) {
    chain.clear();
    const std::vector<const PRIM_TYPE*> prims = primitives_of(a.primitive_list());
    size_t end = 0;
    while (end < prims.size() && prims[end]->polarity == 0)
        ++end;
    convert_run(prims, 0, end, chain);
    if (chain.head && chain.head->next) {
        POLY_OP_SCOPE scope;
        regroup_chain(chain, true);
    }
    return !chain.is_empty();
}

std::unique_ptr<lPOLYGROUP> make_draw_group(const END_PTS& seg, const APERTURE& a) {
    lPOLY poly;
    const lPOINT size = a.get_size(true);
    if (a.shape == k_shape_square || a.shape == k_shape_rectangle) {
        if (size.x <= 0 || size.y <= 0)
            return nullptr;
        rect_pen_stroke(poly, seg, uint32_t(size.x), uint32_t(size.y));
    } else if (seg.p1 == seg.p2) {
        poly = lPOLY(seg.p1.x, seg.p1.y, size.x);
    } else {
        poly = lPOLY(seg, size.x, 1);
    }
    if (poly.is_degenerate())
        return nullptr;
    poly.straighten_axis_arcs();
    auto group = std::make_unique<lPOLYGROUP>();
    group->polygons = new lPOLY(std::move(poly));
    return group;
}

std::unique_ptr<lPOLYGROUP> edge_swept_group(const lPOLY_EDGE& edge, int32_t width) {
    auto group = std::make_unique<lPOLYGROUP>();
    if (edge.is_arc()) {
        lPOLY_EDGE cw = edge;
        cw.to_clockwise_form();
        arc_stroke_group(*group, cw, width, 1);
    } else {
        const END_PTS seg = edge.end_points();
        if (seg.p1 == seg.p2)
            add_polygon(*group, lPOLY(seg.p1.x, seg.p1.y, width));
        else
            add_polygon(*group, lPOLY(seg, width, 1));
    }
    if (group->is_empty())
        return nullptr;
    return group;
}

std::unique_ptr<lPOLYGROUP> rout_path_swept_group(ROUTING_PATH& path) {
    const int32_t width = path.tool_diameter();
    if (width <= 0)
        return nullptr;
    const lPOLY& comp = path.compensated_path();
    lPOLYGROUP_CHAIN bands;
    auto sweep = [&](const lPOLY_EDGE& e) {
        if (auto g = edge_swept_group(e, width))
            bands.push_front(g.release());
    };
    if (comp.coords && comp.count > 0) {
        // The edge from the last vertex of an open path would lead back to the start, so the loop
        // stops there; -1 matches no index of a closed path.
        const int32_t last = comp.is_open() ? comp.last_vertex_index() : -1;
        for (int32_t i = 0; i < comp.used; i += comp.vertex_size(i)) {
            if (i == last)
                break;
            sweep(comp.get_edge(i));
        }
        // An open path of one vertex leaves the loop before any sweep, so its lone edge is swept
        // here and still gives the mark of the tool.
        if (comp.count == 1)
            sweep(comp.get_edge(0));
    }
    if (path.lead.mode != 0) {
        sweep(path.lead_in);
        sweep(path.lead_out);
    }
    if (bands.is_empty())
        return nullptr;
    {
        // Bands of neighbouring edges overlap at their round ends, so they are united before a
        // group is taken.
        POLY_OP_SCOPE scope;
        regroup_chain(bands, true);
    }
    lPOLYGROUP* first = bands.pop_front();
    return std::unique_ptr<lPOLYGROUP>(first);
}
