// The trace repair commands: trimming with both switches off changes and records nothing, the
// Trim Traces tool's two picked traces (crossing: clipped; apart: connected), dangling traces on
// small figures, and on hellboard's fabrication layer: Break Intersecting Traces leaves no two
// strokes crossing (GEOS) and the strokes' union area unchanged (Clipper), Select Intersecting
// Traces selects exactly the traces GEOS finds crossing, Select Dangling Traces matches a GEOS
// check of the trace ends, and Undo gives back the identical elements.
#include "editing/trace_repair.h"

#include "database/selection_moves.h"
#include "foundation/messages.h"
#include "polyops/DBP_outlines.h"
#include "support/clipper_paths.h"
#include "support/foundation_test_folder.h"
#include "support/imported_test_copy.h"
#include "support/trace_edge_lines.h"
#include "support/trace_repair_env.h"
#include "view/markers.h"

#include <geos_c.h>

#include <cmath>
#include <map>
#include <set>

namespace {

// Table 0 holds the unselected elements and table 1 the selected ones, so a test that calls
// trace(1, ...) starts with a picked trace, while trace(0, ...) leaves the picking to the command.
// Both D codes are defined again for each test, after the base fixture is set up.
class TraceRepair : public TraceRepairEnv {
protected:
    void SetUp() override {
        TraceRepairEnv::SetUp();
        slot_ = define_test_dcode(10, k_shape_circle, 100, 0);
        pad_slot_ = define_test_dcode(11, k_shape_circle, 1000, 0);
    }
    // Reads layer 1 of the selected table. The kind test must come before the cast, because
    // regions of other kinds hold items that are not TRACE_ITEM. The order is that of the lists,
    // so callers compare sets or single points rather than positions.
    std::vector<END_PTS> selected_traces() const {
        std::vector<END_PTS> out;
        for (SUBLAYER* s = ELEMENT_TABLES[1].layers[1].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                if (r->kind == KIND_TRACE)
                    for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                        out.push_back(static_cast<TRACE_ITEM*>(i)->seg);
        return out;
    }
    int slot_ = 0, pad_slot_ = 0;
};

TEST_F(TraceRepair, ConnectAndClipOffChangeNothing) {
    // The ends lie 10 units apart, a gap that connecting could close; with both switches at 0 it
    // must stay.
    trace(1, 1, slot_, END_PTS(0, 0, 1000, 0));
    trace(1, 1, slot_, END_PTS(1010, 0, 2000, 0));
    const auto before = elements();
    ASSERT_TRUE(trim_selected_traces(0, 0, 0.0));
    EXPECT_EQ(elements(), before);
    EXPECT_EQ(g_status_text, "No traces changed");
    EXPECT_FALSE(undo_available());
}

TEST_F(TraceRepair, PickedTracesThatCrossAreClippedAtTheCrossing) {
    trace(1, 1, slot_, END_PTS(0, 0, 1000, 0));
    // The traces meet at (900, 0). The first runs 100 past that point and the second 300, and both
    // stubs have to go, which leaves (0, 0), (900, 0) and (900, 5000) as the permitted ends.
    trace(1, 1, slot_, END_PTS(900, -300, 900, 5000)); // overhangs by 300
    const auto before = elements(false);
    ASSERT_TRUE(trim_two_picked_traces());
    // The loop below checks nothing if no trace is left selected, so the count has to show first
    // that the tool did work.
    EXPECT_GT(g_trace_edit_counts.changed, 0);
    for (const END_PTS& s : selected_traces())
        for (const lPOINT& p : {s.p1, s.p2})
            EXPECT_TRUE(p == lPOINT(0, 0) || p == lPOINT(900, 0) || p == lPOINT(900, 5000))
                << p.x << "," << p.y;
    undo_all();
    EXPECT_EQ(elements(false), before);
}

TEST_F(TraceRepair, PickedTracesApartAreConnected) {
    trace(1, 1, slot_, END_PTS(0, 0, 1000, 0));
    // The lower end stops 40 above the end of the first trace, so the centre lines have no
    // crossing to clip at.
    trace(1, 1, slot_, END_PTS(1000, 40, 1000, 2000));
    ASSERT_TRUE(trim_two_picked_traces());
    // The join may be made by moving an end or by adding a trace; either one counts.
    EXPECT_GT(g_trace_edit_counts.changed + g_trace_edit_counts.added, 0);
    // Every end of the result meets another end or the other trace.
    std::map<std::pair<int, int>, int> ends;
    // Ends are counted by exact coordinates: two ends at (1000, 0) give that key a count of 2,
    // while ends one unit apart remain separate keys. One shared point is enough to pass.
    for (const END_PTS& s : selected_traces()) {
        ++ends[{s.p1.x, s.p1.y}];
        ++ends[{s.p2.x, s.p2.y}];
    }
    int joined = 0;
    for (const auto& [p, n] : ends)
        joined += n > 1 ? 1 : 0;
    EXPECT_GE(joined, 1);
}

TEST_F(TraceRepair, OnePickedTraceIsRefused) {
    trace(1, 1, slot_, END_PTS(0, 0, 1000, 0));
    EXPECT_FALSE(trim_two_picked_traces());
    EXPECT_EQ(g_status_text, "You need to pick two traces");
}

TEST_F(TraceRepair, DanglingTraceFigures) {
    pad(0, 1, pad_slot_, {0, 0});
    pad(0, 1, pad_slot_, {10000, 0});
    const DBP between = trace(0, 1, slot_, END_PTS(0, 0, 10000, 0));    // pad to pad
    const DBP loose = trace(0, 1, slot_, END_PTS(0, 0, 0, 8000));       // one end free
    const DBP island = trace(0, 1, slot_, END_PTS(20000, 0, 25000, 0)); // both free
    pad(0, 1, pad_slot_, {50000, 0});
    // The far end is about 141 units from the pad's centre, well inside its radius of 500. Both
    // ends therefore reach the same pad and nothing else, which counts as dangling although
    // neither end is free.
    const DBP in_one_pad = trace(0, 1, slot_, END_PTS(50000, 0, 50100, 100)); // both in one pad
    (void)between;
    (void)loose;
    (void)island;
    (void)in_one_pad;
    EXPECT_EQ(select_dangling_traces(), 3);
    // The key keeps p1 before p2, so a trace that came back reversed or shortened would fail,
    // while the order of selection does not matter.
    std::set<std::string> got;
    for (const END_PTS& s : selected_traces())
        got.insert(std::to_string(s.p1.x) + "," + std::to_string(s.p1.y) + "," +
                   std::to_string(s.p2.x) + "," + std::to_string(s.p2.y));
    EXPECT_EQ(got, (std::set<std::string>{"0,0,0,8000", "20000,0,25000,0", "50000,0,50100,100"}));
    EXPECT_EQ(g_marker_list.markers.size(), 3u);
    EXPECT_FALSE(undo_available()) << "a selection records no undo step";
}

// ---- hellboard's fabrication layer ----------------------------------------------------------

struct GEOS_LINES {
    GEOSContextHandle_t ctx = GEOS_init_r();
    std::vector<GEOSGeometry*> lines;
    // lines[i] belongs to edges[i]; the checks below use one index for both.
    explicit GEOS_LINES(const std::vector<EDGE>& edges) {
        for (const EDGE& e : edges)
            lines.push_back(geos_edge_line(ctx, e));
    }
    ~GEOS_LINES() {
        // The geometries were made in this context, so they are destroyed before it is finished.
        for (GEOSGeometry* g : lines)
            GEOSGeom_destroy_r(ctx, g);
        GEOS_finish_r(ctx);
    }
};

// The edges that another edge crosses away from both edges' ends (GEOS crosses, the meeting
// more than 1.5 units from the ends).
std::set<int> geos_crossed(const std::vector<EDGE>& edges) {
    GEOS_LINES g(edges);
    std::set<int> out;
    for (size_t i = 0; i < edges.size(); ++i) {
        const lRECT bi = edges[i].box();
        // Each pair is visited once, and both of its edges are judged in that visit.
        for (size_t j = i + 1; j < edges.size(); ++j) {
            const lRECT bj = edges[j].box();
            // Strokes whose boxes are apart cannot meet, which spares most GEOS calls on a large
            // layer. Boxes that just touch go on to the exact test.
            if (bi.xmax < bj.xmin || bj.xmax < bi.xmin || bi.ymax < bj.ymin || bj.ymax < bi.ymin)
                continue;
            // GEOS answers 1 for true, 0 for false and 2 for an error, so an error is skipped like
            // a false. Lines that share a stretch, or that meet only at an end, do not cross in
            // this sense.
            if (GEOSCrosses_r(g.ctx, g.lines[i], g.lines[j]) != 1)
                continue;
            GEOSGeometry* meet = GEOSIntersection_r(g.ctx, g.lines[i], g.lines[j]);
            GEOSCoordSequence* seq = nullptr;
            (void)seq;
            // A single point counts as a collection of one, so the loop handles one meeting or
            // several. The parts belong to meet and are released with it.
            const int n = GEOSGetNumGeometries_r(g.ctx, meet);
            for (int k = 0; k < n; ++k) {
                const GEOSGeometry* part = GEOSGetGeometryN_r(g.ctx, meet, k);
                double x = 0, y = 0;
                if (GEOSGeomTypeId_r(g.ctx, part) != GEOS_POINT ||
                    GEOSGeomGetX_r(g.ctx, part, &x) != 1 || GEOSGeomGetY_r(g.ctx, part, &y) != 1)
                    continue;
                // Each edge is judged by its own ends. If a stroke overshoots a long one by 1
                // unit, the meeting is within 1.5 of its end and it is left out, yet the long
                // stroke is still reported.
                const auto away = [&](const EDGE& e) {
                    for (const lPOINT& p : {e.start_point(), e.end_point()})
                        if (std::hypot(p.x - x, p.y - y) <= 1.5)
                            return false;
                    return true;
                };
                if (away(edges[i]))
                    out.insert(int(i));
                if (away(edges[j]))
                    out.insert(int(j));
            }
            GEOSGeom_destroy_r(g.ctx, meet);
        }
    }
    return out;
}

// The strokes of a layer, both tables.
std::vector<EDGE> both_tables_edges(int layer) {
    std::vector<EDGE> out = layer_edges(0, layer);
    const std::vector<EDGE> selected = layer_edges(1, layer);
    out.insert(out.end(), selected.begin(), selected.end());
    return out;
}

// The union area of the strokes of a layer, both tables (Clipper, non-zero).
double strokes_union_area(int layer) {
    DBP_LIST list;
    // Both tables are gathered, so the area does not depend on which strokes are selected.
    collect_visible_paint_traces(ELEMENT_TABLES[0].layers[layer], list);
    collect_visible_paint_traces(ELEMENT_TABLES[1].layers[layer], list);
    ClipperLib::Clipper clipper;
    for (const DBP& d : list.items) {
        const lPOLYGROUP_CHAIN chain = outline_polygons(d);
        clipper.AddPaths(clipper_paths(chain.head), ClipperLib::ptSubject, true);
    }
    ClipperLib::Paths solution;
    // With the non-zero rule, ground covered by several strokes of the same winding counts once,
    // so cutting a stroke into overlapping pieces does not add area.
    clipper.Execute(ClipperLib::ctUnion, solution, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    double area = 0;
    // Clipper gives holes a negative area, so the plain sum is the net painted area.
    for (const auto& path : solution)
        area += ClipperLib::Area(path);
    return area / 256.0;
}

class HellboardFab : public TraceRepair {
protected:
    void SetUp() override {
        TraceRepair::SetUp();
        ASSERT_NO_FATAL_FAILURE(
            import_gerber_test_copy(folder_, "gerbv/example/hellboard/hellboard.fab.gbr", 1));
    }
    TestFolder folder_;
};

TEST_F(HellboardFab, BreakIntersectingLeavesNoCrossingKeepsTheAreaAndIsUndone) {
    // Without a crossing at the start, finding none after the command would prove nothing.
    ASSERT_FALSE(geos_crossed(layer_edges(0, 1)).empty()) << "the layer has crossing strokes";
    const double area_before = strokes_union_area(1);
    select_all(true);
    // Taken after selecting, because undo returns to the state just before the command, with the
    // strokes still selected.
    const auto before = elements(false);
    ASSERT_GT(break_selected_intersecting_traces(), 0);
    EXPECT_GT(g_trace_edit_counts.added, 0);
    // Pieces end on whole units, so a crossing at (10.5, 10.5) may be cut at (11, 11), about 0.71
    // away. The 1.5 unit allowance in geos_crossed keeps such a remainder from counting as a
    // crossing.
    EXPECT_TRUE(geos_crossed(both_tables_edges(1)).empty());
    EXPECT_NEAR(strokes_union_area(1), area_before, 1e-6 * area_before);
    ASSERT_TRUE(undo_available());
    ASSERT_TRUE(undo_last_step());
    EXPECT_FALSE(undo_available()) << "one undo step";
    EXPECT_EQ(elements(false), before);
}

TEST_F(HellboardFab, SelectIntersectingEqualsGeos) {
    const std::vector<EDGE> edges = layer_edges(0, 1);
    // The signatures are taken before the command runs, while the regions and their holders are
    // still in the unselected table.
    std::set<std::string> expected;
    for (int k : geos_crossed(edges))
        expected.insert(TraceRepairEnv::signature(
            0, 1,
            edges[k].region->holder ? static_cast<SUBLAYER*>(edges[k].region->holder) : nullptr,
            edges[k].region, edges[k].item));
    ASSERT_FALSE(expected.empty());
    const int n = select_intersecting_traces();
    EXPECT_EQ(n, int(expected.size()));
    std::set<std::string> got;
    for (SUBLAYER* s = ELEMENT_TABLES[1].layers[1].head; s; s = s->next)
        for (REGION* r = s->first; r; r = r->next)
            for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                got.insert(TraceRepairEnv::signature(0, 1, s, r, i));
    // Both sides pass 0 as the table, so the move to the selected table does not itself make the
    // signatures differ.
    EXPECT_EQ(got, expected);
    EXPECT_EQ(int(g_marker_list.markers.size()), n);
    EXPECT_FALSE(undo_available());
}

TEST_F(HellboardFab, SelectDanglingMatchesGeosEnds) {
    const std::vector<EDGE> edges = layer_edges(0, 1);
    GEOS_LINES g(edges);
    const auto half_width = [](const EDGE& e) {
        return DBP{e.region, e.item}.aperture_min_size() / 2.0;
    };
    // An end reaches another stroke when it lies within the sum of the half widths of its centre
    // line; a trace is kept out when its two ends reach two different strokes. Cases within two
    // units of the limit are left to either answer.
    std::set<int> dangling, unsure;
    for (size_t i = 0; i < edges.size(); ++i) {
        const double w = half_width(edges[i]);
        std::set<size_t> reach[2];
        bool close_call = false;
        const lPOINT ends[2] = {edges[i].start_point(), edges[i].end_point()};
        for (int k = 0; k < 2; ++k) {
            GEOSGeometry* p = GEOSGeom_createPointFromXY_r(g.ctx, ends[k].x, ends[k].y);
            for (size_t j = 0; j < edges.size(); ++j) {
                if (j == i)
                    continue;
                const lRECT b = edges[j].box();
                // Strokes 100 and 60 wide touch when an end is no more than 50 + 30 = 80 from the
                // other's centre line.
                const double limit = w + half_width(edges[j]);
                // The margin of 4 is wider than the 2 unit band of close calls, so this quick
                // rejection does not hide one.
                if (ends[k].x < b.xmin - limit - 4 || ends[k].x > b.xmax + limit + 4 ||
                    ends[k].y < b.ymin - limit - 4 || ends[k].y > b.ymax + limit + 4)
                    continue;
                double d = 0;
                GEOSDistance_r(g.ctx, p, g.lines[j], &d);
                if (std::fabs(d - limit) <= 2.0)
                    close_call = true;
                if (d <= limit)
                    reach[k].insert(j);
            }
            GEOSGeom_destroy_r(g.ctx, p);
        }
        bool joined = false;
        // Reaching {3} and {3} is not joined, since one stroke holds both ends; {3} and {3, 5} is
        // joined through 3 and 5. An empty set on either side leaves the trace dangling.
        for (size_t a : reach[0])
            for (size_t b : reach[1])
                joined = joined || a != b;
        // One close call at either end takes the trace out of the comparison, even if other
        // strokes would settle it.
        if (close_call)
            unsure.insert(int(i));
        else if (!joined)
            dangling.insert(int(i));
    }
    ASSERT_FALSE(dangling.empty());
    select_dangling_traces();
    // Items are matched by address, which works as long as selecting relinks an item instead of
    // copying it.
    std::set<const ITEM_LINK*> selected;
    for (SUBLAYER* s = ELEMENT_TABLES[1].layers[1].head; s; s = s->next)
        for (REGION* r = s->first; r; r = r->next)
            for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                selected.insert(i);
    int mismatches = 0;
    for (size_t i = 0; i < edges.size(); ++i) {
        if (unsure.count(int(i)))
            continue;
        // Counts a difference in either direction: a dangling trace left unselected, or a joined
        // one selected.
        if (bool(dangling.count(int(i))) != bool(selected.count(edges[i].item)))
            ++mismatches;
    }
    EXPECT_EQ(mismatches, 0) << dangling.size() << " dangling by GEOS, " << unsure.size()
                             << " close calls";
}

} // namespace
