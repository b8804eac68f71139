/*
 * Checks frame selection against plain geometry. A random set of pads, traces, polygons and arcs
 * goes into table 0, and each trial moves the ones a frame selects into table 2, reads their ids
 * back and commits them so that the next trial starts from the full set. The expected answer is
 * computed from a separate copy of the shapes, and cases too close to a border to call are left
 * out. The inside/outside choice and the current frame are globals that must be set before the
 * operation runs and put back afterwards.
 */
#include "database/selection_frame.h"
#include "support/database_test_env.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <set>

namespace {

// Random pads, traces and arcs are selected through a frame by the guarded per-kind operation
// and compared with direct geometric tests written independently of the frame code.
class SelectionFrames : public DatabaseTestEnv {
protected:
    // The test's own copy of one shape. The kind is id % 4: 0 is a pad, 1 a trace, 2 an arc and 3
    // a rectangle stored as a polygon. Fields that a kind doesn't use stay zero.
    struct ELEMENT {
        int kind;
        lPOINT p;
        END_PTS seg;
        lARC arc;
        lRECT rect;
    };
    std::vector<ELEMENT> elements; // index = id, stored in the slot word of the net

    // For each id this sets the current region, adds the item there and then finds the new item
    // through g_walk_cursor to write its net word. The order matters, because the cursor is only
    // useful here right after the add.
    void build(std::mt19937& rng) {
        // The pads' D code is a point: a line selects a pad when it runs through its centre.
        ASSERT_TRUE(define_dcode(simple_aperture(k_shape_circle, 0, 0), 20));
        const int point_slot = dcode_slot_of(20);
        std::uniform_int_distribution<int> c(-200, 200), r(5, 80), a(0, 359);
        for (int id = 0; id < 800; ++id) {
            ELEMENT e{};
            e.kind = id % 4;
            int32_t* net = nullptr;
            if (e.kind == 0) {
                e.p = lPOINT(c(rng), c(rng));
                EL_PLACE{0, 1, 0}.add_region(KIND_PAD, point_slot);
                add_pad_item(e.p);
                net = &static_cast<PAD_ITEM*>(g_walk_cursor.item)->net;
            } else if (e.kind == 1) {
                // Redraws until the two ends differ, so no trace has zero length.
                do
                    e.seg = END_PTS(c(rng), c(rng), c(rng), c(rng));
                while (e.seg.p1 == e.seg.p2);
                EL_PLACE{0, 1, 0}.add_region(KIND_TRACE, 10);
                add_trace_item(e.seg);
                net = &static_cast<TRACE_ITEM*>(g_walk_cursor.item)->net;
            } else if (e.kind == 3) {
                // Rectangles on even coordinates; window frames use odd ones, so borders never
                // coincide.
                int x1 = c(rng) & ~1, x2 = c(rng) & ~1, y1 = c(rng) & ~1, y2 = c(rng) & ~1;
                // Keeps both sides at least 2 long and the coordinates even: draws of 6 and 7 both
                // become 6, and then x2 becomes 8.
                if (x1 == x2)
                    x2 += 2;
                if (y1 == y2)
                    y2 += 2;
                e.rect =
                    lRECT(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
                EL_PLACE{0, 1, 0}.add_region(KIND_POLYGON, NO_SLOT);
                ASSERT_TRUE(add_polygon_item(new_poly_group(new lPOLY(e.rect))));
                net = item_net_word(KIND_POLYGON, g_walk_cursor.item);
                // Read back from the stored item, because mode 1 also selects a polygon by this
                // point and the direct test has to use the same one.
                e.p = item_reference_point(KIND_POLYGON, g_walk_cursor.item);
            } else {
                lPOINT centre(c(rng), c(rng));
                int radius = r(rng);
                double a1 = a(rng) * M_PI / 180, a2 = a(rng) * M_PI / 180;
                lPOINT s(centre.x + int(std::lround(radius * std::cos(a1))),
                         centre.y + int(std::lround(radius * std::sin(a1))));
                lPOINT t(centre.x + int(std::lround(radius * std::cos(a2))),
                         centre.y + int(std::lround(radius * std::sin(a2))));
                // Rounding can join two different angles: at radius 5, 0 and 3 degrees both give
                // the offset (5, 0). Moving one end by a unit keeps start and end apart.
                if (s == t)
                    t.x += 1;
                e.arc.centre = centre;
                // Start and end are stored as offsets from the centre, while end_abs() gives the
                // position on the layer.
                e.arc.start = s - centre;
                e.arc.end = t - centre;
                e.arc.complete(false);
                EL_PLACE{0, 1, 0}.add_region(KIND_ARC, 10);
                ASSERT_TRUE(add_arc_item(e.arc));
                net = &static_cast<ARC_ITEM*>(g_walk_cursor.item)->net;
            }
            *net = id << 6; // the id rides in the net word
            elements.push_back(e);
        }
    }

    // Returns the ids the frame selects. The scope keeps a pointer to the caller's frame in a
    // global until the return, so the commit also runs while that frame is set.
    static std::set<int> run_frame(const END_PTS& frame, int mode) {
        FRAME_SCOPE scope(&frame, mode);
        KIND_ACTIONS move;
        // The actions accept whatever they are given, so the frame alone decides what moves from
        // table 0 to table 2.
        for (int k = 0; k < 4; ++k)
            move.action[k] = [] { return ACT_MOVE; };
        EXPECT_TRUE(
            guarded_layer_set_operation(true, move, 0, 2, LAYER_CHOOSER_BASE::all_layers()));
        std::set<int> ids;
        // The shift by 6 undoes the one in build(): id 799 is stored as 51136 and comes back as
        // 799.
        for (SUBLAYER* s = ELEMENT_TABLES[2].layers[1].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                    ids.insert(*item_net_word(r->kind, i) >> 6);
        // Without this the moved elements would be absent from table 0 in the next trial and would
        // look unselected there.
        commit_pending_plain();
        return ids;
    }

    // Positive when b lies to the left of the direction from o to a, zero when the three are in
    // line: (0,0), (4,0), (1,3) gives 12. The factors are widened before the multiplication so
    // that the products can't overflow an int.
    static int64_t cross(lPOINT o, lPOINT a, lPOINT b) {
        return int64_t(a.x - o.x) * (b.y - o.y) - int64_t(a.y - o.y) * (b.x - o.x);
    }
    // A box test only, so it proves that p is on the segment just when the cross product is
    // already zero. (1,3) is in the box of (0,0)-(4,4) but not on that segment.
    static bool on_box(lPOINT p, const END_PTS& s) {
        return std::min(s.p1.x, s.p2.x) <= p.x && p.x <= std::max(s.p1.x, s.p2.x) &&
               std::min(s.p1.y, s.p2.y) <= p.y && p.y <= std::max(s.p1.y, s.p2.y);
    }
    static int sign(int64_t v) { return (v > 0) - (v < 0); }
    // Segments meet (touching and overlap included): the textbook orientation test.
    static bool meet(const END_PTS& a, const END_PTS& b) {
        int d1 = sign(cross(b.p1, b.p2, a.p1)), d2 = sign(cross(b.p1, b.p2, a.p2));
        int d3 = sign(cross(a.p1, a.p2, b.p1)), d4 = sign(cross(a.p1, a.p2, b.p2));
        // A strict crossing needs opposite signs on both segments. An end that lies on the other
        // segment gives a zero and falls through to the next test: (2,0)-(2,3) meets (0,0)-(4,0)
        // through d3 == 0.
        if (d1 * d2 < 0 && d3 * d4 < 0)
            return true;
        return (d1 == 0 && on_box(a.p1, b)) || (d2 == 0 && on_box(a.p2, b)) ||
               (d3 == 0 && on_box(b.p1, a)) || (d4 == 0 && on_box(b.p2, a));
    }
    static std::array<END_PTS, 4> box_sides(const lRECT& w) {
        return {END_PTS(w.xmin, w.ymin, w.xmax, w.ymin), END_PTS(w.xmax, w.ymin, w.xmax, w.ymax),
                END_PTS(w.xmax, w.ymax, w.xmin, w.ymax), END_PTS(w.xmin, w.ymax, w.xmin, w.ymin)};
    }
    // The borders count as inside, so a pad centred exactly on the window's edge is selected.
    static bool inside(const lRECT& w, lPOINT p) {
        return w.xmin <= p.x && p.x <= w.xmax && w.ymin <= p.y && p.y <= w.ymax;
    }
    // Looks at the border only. A segment wholly inside meets no side and gives false, so the
    // caller adds a test of one end.
    static bool segment_touches_window(const lRECT& w, const END_PTS& s) {
        for (const END_PTS& side : box_sides(w))
            if (meet(s, side))
                return true;
        return false;
    }
    static double point_segment_distance(lPOINT p, const END_PTS& s) {
        double dx = s.p2.x - s.p1.x, dy = s.p2.y - s.p1.y, len2 = dx * dx + dy * dy;
        // The projection is clamped to the segment, so beyond an end the distance is taken to that
        // end: from (5,3) to (0,0)-(4,0) it is about 3.16. A zero-length segment is treated as its
        // first point.
        double t =
            len2 > 0 ? std::clamp(((p.x - s.p1.x) * dx + (p.y - s.p1.y) * dy) / len2, 0.0, 1.0) : 0;
        return std::hypot(p.x - s.p1.x - t * dx, p.y - s.p1.y - t * dy);
    }
    // Segments that pass within a unit of each other without meeting are left to rounding.
    static bool near_miss(const END_PTS& a, const END_PTS& b) {
        if (meet(a, b))
            return false;
        // For two segments that don't meet, the shortest distance is reached at one of the four
        // ends, so these four values are enough.
        double d = std::min({point_segment_distance(a.p1, b), point_segment_distance(a.p2, b),
                             point_segment_distance(b.p1, a), point_segment_distance(b.p2, a)});
        return d < 1.0;
    }
    static bool near_window_border(const lRECT& w, const END_PTS& s) {
        for (const END_PTS& side : box_sides(w))
            if (near_miss(s, side))
                return true;
        return false;
    }
    // Samples the arc; -1 when the samples come too close to the window's border to decide.
    static int arc_meets_window(const lRECT& w, const lARC& a) {
        double nearest = 1e9;
        bool any = false;
        // At the largest radius, 80, a full circle is about 503 units long, so 2000 steps average
        // a quarter of a unit, far finer than the 2-unit limit below.
        for (int k = 0; k <= 2000; ++k) {
            dPOINT p = a.point_at_abs(k / 2000.0);
            bool in = w.xmin <= p.x && p.x <= w.xmax && w.ymin <= p.y && p.y <= w.ymax;
            any |= in;
            double dx = std::max({w.xmin - p.x, p.x - w.xmax, 0.0});
            double dy = std::max({w.ymin - p.y, p.y - w.ymax, 0.0});
            // Inside, the distance to the nearest side; outside, the distance to the box. For a
            // window from 0 to 10, (4,3) gives 3 and (13,14) gives 5.
            double border = in ? std::min({p.x - w.xmin, w.xmax - p.x, p.y - w.ymin, w.ymax - p.y})
                               : std::hypot(dx, dy);
            nearest = std::min(nearest, border);
        }
        return nearest < 2.0 ? -1 : any;
    }

    // Samples the arc as a fine polyline; -1 when it comes within 2 units of the line.
    static int arc_meets_line(const END_PTS& line, const lARC& a) {
        dPOINT l1(line.p1.x, line.p1.y), l2(line.p2.x, line.p2.y);
        dPOINT d = l2 - l1;
        double len2 = d.x * d.x + d.y * d.y;
        // The same clamped distance as point_segment_distance, but for sampled points with
        // fractions. A frame line may have equal ends, hence the check of len2.
        auto dist = [&](dPOINT p) {
            double t = len2 > 0
                           ? std::clamp(((p.x - l1.x) * d.x + (p.y - l1.y) * d.y) / len2, 0.0, 1.0)
                           : 0;
            return std::hypot(p.x - l1.x - t * d.x, p.y - l1.y - t * d.y);
        };
        auto side = [&](dPOINT p) { return d.x * (p.y - l1.y) - d.y * (p.x - l1.x); };
        double nearest = 1e9;
        bool crossed = false;
        dPOINT prev = a.point_at_abs(0);
        for (int k = 1; k <= 4000; ++k) {
            dPOINT p = a.point_at_abs(k / 4000.0);
            nearest = std::min(nearest, dist(p));
            // The sample chord crosses the line segment when each separates the other's ends.
            double s1 = side(prev), s2 = side(p);
            dPOINT c = p - prev;
            double t1 = c.x * (l1.y - prev.y) - c.y * (l1.x - prev.x);
            double t2 = c.x * (l2.y - prev.y) - c.y * (l2.x - prev.x);
            if (s1 * s2 < 0 && t1 * t2 < 0)
                crossed = true;
            prev = p;
        }
        return nearest < 2.0 ? -1 : crossed;
    }

    bool expected(const ELEMENT& e, const END_PTS& frame, int mode, bool select_inside,
                  bool& decidable) const {
        // When this ends up false the caller ignores the returned value, so the branches that
        // clear it may return anything.
        decidable = true;
        // Valid as a window only when p1 is the lower corner, which the caller ensures for modes 0
        // and 1. Mode 2 passes a line in any direction and its branches never use w.
        lRECT w(frame.p1.x, frame.p1.y, frame.p2.x, frame.p2.y);
        auto point_test = [&](lPOINT p) { return inside(w, p) == select_inside; };
        switch (e.kind) {
        case 0:
            if (mode == 2)
                return sign(cross(frame.p1, frame.p2, e.p)) == 0 && on_box(e.p, frame);
            return point_test(e.p);
        case 1:
            // Both ends must be on the wanted side. With a window from 0 to 10, the trace
            // (5,5)-(20,5) is selected neither inside nor outside.
            if (mode == 0)
                return select_inside ? inside(w, e.seg.p1) && inside(w, e.seg.p2)
                                     : !inside(w, e.seg.p1) && !inside(w, e.seg.p2);
            if (mode == 1) {
                decidable = !near_window_border(w, e.seg);
                return segment_touches_window(w, e.seg) || point_test(e.seg.p1);
            }
            decidable = !near_miss(e.seg, frame);
            return meet(e.seg, frame);
        case 3: {
            const lRECT& r = e.rect;
            if (mode == 0) {
                // Only two opposite corners are tested. For selecting inside this covers the whole
                // rectangle; for selecting outside, a rectangle that surrounds the window also
                // counts.
                bool c1 = inside(w, lPOINT(r.xmin, r.ymin)), c2 = inside(w, lPOINT(r.xmax, r.ymax));
                return select_inside ? c1 && c2 : !c1 && !c2;
            }
            if (mode == 1) {
                bool overlap =
                    !(r.xmax < w.xmin || r.xmin > w.xmax || r.ymax < w.ymin || r.ymin > w.ymax);
                // A window strictly within the rectangle touches none of its edges, so then only
                // the reference point can select the polygon.
                bool window_in_interior =
                    r.xmin < w.xmin && w.xmax < r.xmax && r.ymin < w.ymin && w.ymax < r.ymax;
                return (overlap && !window_in_interior) || point_test(e.p);
            }
            // A line drawn wholly within the rectangle crosses no side but still selects it, so
            // its ends are tested first.
            bool meets = inside(r, frame.p1) || inside(r, frame.p2);
            for (const END_PTS& side : box_sides(r)) {
                if (near_miss(frame, side))
                    decidable = false;
                meets = meets || meet(frame, side);
            }
            return meets;
        }
        default: {
            // In mode 0 an arc is judged by its bounding box, with the same two-corner rule as a
            // rectangle.
            lRECT b = e.arc.bounding_box();
            if (mode == 0) {
                bool c1 = inside(w, lPOINT(b.xmin, b.ymin)), c2 = inside(w, lPOINT(b.xmax, b.ymax));
                return select_inside ? c1 && c2 : !c1 && !c2;
            }
            int m = mode == 2 ? arc_meets_line(frame, e.arc) : arc_meets_window(w, e.arc);
            if (mode == 2) {
                decidable = m >= 0;
                return m > 0;
            }
            if (m < 0) {
                decidable = false;
                return false;
            }
            return m || point_test(e.arc.end_abs());
        }
        }
    }
};

TEST_F(SelectionFrames, AgreeWithDirectGeometricTests) {
    std::mt19937 rng(4242);
    build(rng);
    std::uniform_int_distribution<int> c(-220, 220);
    int compared = 0;
    for (int trial = 0; trial < 60; ++trial) {
        int mode = trial % 3;
        // Only mode 0 is tried both ways: trials 0, 6, 12 select inside and 3, 9, 15 outside.
        // Modes 1 and 2 always select inside.
        bool select_inside = mode != 0 || trial % 2 == 0;
        // The selection code reads this global, so it has to be set before run_frame.
        g_select_inside = select_inside;
        int x1 = c(rng), x2 = c(rng), y1 = c(rng), y2 = c(rng);
        if (mode != 2) {
            x1 |= 1, x2 |= 1, y1 |= 1, y2 |= 1;
        }
        // Windows need ordered corners, while a line keeps the direction it was drawn in.
        END_PTS frame = mode == 2 ? END_PTS(x1, y1, x2, y2)
                                  : END_PTS(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2),
                                            std::max(y1, y2));
        std::set<int> got = run_frame(frame, mode);
        for (int id = 0; id < static_cast<int>(elements.size()); ++id) {
            bool decidable = true;
            bool want = expected(elements[id], frame, mode, select_inside, decidable);
            if (!decidable)
                continue;
            ++compared;
            EXPECT_EQ(got.count(id) == 1, want)
                << "trial " << trial << " mode " << mode << " inside " << select_inside << " kind "
                << elements[id].kind << " id " << id << " frame " << frame.p1.x << "," << frame.p1.y
                << " " << frame.p2.x << "," << frame.p2.y << " seg " << elements[id].seg.p1.x << ","
                << elements[id].seg.p1.y << " " << elements[id].seg.p2.x << ","
                << elements[id].seg.p2.y;
        }
        // Stops after the first trial with a mismatch, so that one cause doesn't print thousands
        // of messages.
        if (HasFailure())
            break;
    }
    g_select_inside = 1;
    // 60 trials of 800 elements allow 48000 comparisons, so the test fails if 8000 or more are
    // skipped as undecidable.
    EXPECT_GT(compared, 40000);
}

TEST_F(SelectionFrames, WholeGroupInsideIsSkippedWhenSelectingOutside) {
    pad(0, 1, 0, 10, 5, 5);
    END_PTS frame(0, 0, 10, 10);
    FRAME_SCOPE scope(&frame, 0);
    g_select_inside = 0;
    // True means that the region can be passed over as a whole: its only pad, at (5,5), is inside
    // the window. When selecting inside, the same region has to be looked at.
    EXPECT_TRUE(region_frame_test(layer(0, 1).head->first));
    g_select_inside = 1;
    EXPECT_FALSE(region_frame_test(layer(0, 1).head->first));
}

TEST_F(SelectionFrames, ScopeRestoresFrame) {
    END_PTS a(0, 0, 1, 1), b(2, 2, 3, 3);
    g_selection_frame = &a;
    {
        FRAME_SCOPE scope(&b, 2);
        EXPECT_EQ(g_selection_frame, &b);
        EXPECT_EQ(g_frame_mode, 2);
    }
    EXPECT_EQ(g_selection_frame, &a);
    EXPECT_EQ(g_frame_mode, 0);
    // The global points to a local variable, so it must be cleared before the test returns.
    g_selection_frame = nullptr;
}

} // namespace
