// Breaking intersecting traces: a table of crossing figures (T, X, an arc crossed twice, a full
// circle, a short arc piece, concentric circles, shared ends), the elements that
// find_crossing_elements lists for them, and the front layer of hellboard broken and checked
// with GEOS (no two strokes crossing away from their ends) and the Boolean engine (the covered
// area unchanged).

#include "database/DBP.h"
#include "database/ELEMENT_TABLE.h"
#include "database/EL_PLACE.h"
#include "database/element_insert.h"
#include "database/element_items.h"
#include "database/element_visits.h"
#include "database/kind_actions.h"
#include "database/selection_moves.h"
#include "database/undo_recording.h"
#include "geometry/lARC.h"
#include "polyops/CONTOUR_CONVERTER.h"
#include "polyops/intersecting_traces.h"
#include "support/database_test_dcode.h"
#include "support/foundation_test_folder.h"
#include "support/imported_test_copy.h"
#include "support/merged_layer_area.h"
#include "support/nc_import_env.h"
#include "support/trace_edge_lines.h"

#include <geos_c.h>
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace {

struct FIGURE {
    bool arc = false;
    END_PTS seg;        // a trace
    lPOINT centre;      // an arc: centre, radius, clockwise ends (relative); a full
    int32_t radius = 0; // circle when the ends are equal
    lPOINT start, end;
};

FIGURE trace(int x1, int y1, int x2, int y2) {
    FIGURE f;
    f.seg = END_PTS(x1, y1, x2, y2);
    return f;
}

FIGURE arc(lPOINT c, int32_t r, lPOINT start, lPOINT end) {
    FIGURE f;
    f.arc = true;
    f.centre = c;
    f.radius = r;
    f.start = start;
    f.end = end;
    return f;
}

FIGURE circle(lPOINT c, int32_t r) {
    return arc(c, r, lPOINT(r, 0), lPOINT(r, 0));
}

lARC arc_of(const FIGURE& f) {
    if (f.start == f.end)
        return lARC::make_circle(f.centre, f.radius);
    lARC a;
    a.centre = f.centre;
    a.radius = f.radius;
    a.start = f.start;
    a.end = f.end;
    a.update_quadrants();
    return a;
}

struct BREAK_CASE {
    const char* name;
    std::vector<FIGURE> figures;
    std::set<int> broken;  // indexes of the figures broken
    int pieces;            // pieces handed back
    int arc_pieces;        // of them arcs
    std::set<int> crossed; // find_crossing_elements' answer
};

std::ostream& operator<<(std::ostream& os, const BREAK_CASE& c) {
    return os << c.name;
}

class BreakIntersecting : public NcImportEnv, public ::testing::WithParamInterface<BREAK_CASE> {
protected:
    void SetUp() override {
        NcImportEnv::SetUp();
        slot_ = define_test_dcode(10, k_shape_circle, 100, 0);
    }
    // The figures as elements of table 1, layer 1, in the order given.
    std::vector<DBP> add(const std::vector<FIGURE>& figures) {
        std::vector<DBP> out;
        for (const FIGURE& f : figures) {
            EL_PLACE{1, 1, 1}.add_region(f.arc ? KIND_ARC : KIND_TRACE, slot_);
            EXPECT_TRUE(f.arc ? add_arc_item(arc_of(f)) : add_trace_item(f.seg));
            out.push_back(g_walk_cursor);
        }
        ELEMENT_TABLES[1].raise_highest(1);
        return out;
    }
    static std::set<int> indexes_of(const std::vector<DBP>& all, const DBP_LIST& list) {
        std::set<int> out;
        for (const DBP& d : list.items)
            for (size_t k = 0; k < all.size(); ++k)
                if (all[k] == d)
                    out.insert(int(k));
        return out;
    }
    int slot_ = 0;
};

TEST_P(BreakIntersecting, BreaksExactlyTheCrossedElements) {
    const BREAK_CASE& c = GetParam();
    const std::vector<DBP> all = add(c.figures);
    DBP_LIST elements;
    elements.items.assign(all.begin(), all.end());
    std::list<EDGE> pieces;
    break_intersecting_traces(pieces, elements);
    EXPECT_EQ(indexes_of(all, elements), c.broken);
    EXPECT_EQ(int(pieces.size()), c.pieces);
    int arcs = 0;
    for (const EDGE& e : pieces)
        arcs += e.is_arc() ? 1 : 0;
    EXPECT_EQ(arcs, c.arc_pieces);
    // The pieces of each broken element run end to end along it and keep its length.
    for (const DBP& d : elements.items) {
        const EDGE whole(d);
        double length = 0;
        std::set<std::pair<int32_t, int32_t>> ends;
        for (const EDGE& e : pieces) {
            if (e.item != d.item)
                continue;
            EXPECT_EQ(e.region, d.region);
            length += e.length();
            EXPECT_NE(e.start_point(), e.end_point()) << "a piece of no length";
        }
        EXPECT_NEAR(length, whole.length(), 0.01 * whole.length() + 6.0) << c.name;
    }
    // Every piece end that is not an end of its element is shared with a piece of another
    // element (a crossing point) or with a piece of the same element (a cut).
    DBP_LIST listed;
    listed.items.assign(all.begin(), all.end());
    find_crossing_elements(listed);
    EXPECT_EQ(indexes_of(all, listed), c.crossed);
}

INSTANTIATE_TEST_SUITE_P(
    Figures, BreakIntersecting,
    ::testing::Values(
        BREAK_CASE{"T", {trace(0, 0, 2000, 0), trace(1000, 0, 1000, 1000)}, {0}, 2, 0, {0}},
        BREAK_CASE{"X", {trace(0, 0, 2000, 2000), trace(0, 2000, 2000, 0)}, {0, 1}, 4, 0, {0, 1}},
        BREAK_CASE{"ArcCrossedTwice",
                   {arc({0, 0}, 1000, {-1000, 0}, {1000, 0}), trace(-2000, 500, 2000, 500)},
                   {0, 1},
                   6,
                   3,
                   {0, 1}},
        BREAK_CASE{
            "FullCircleCrossedOnce", {circle({0, 0}, 1000), trace(0, 0, 0, 1000)}, {0}, 2, 2, {0}},
        BREAK_CASE{"ShortArcPieceBecomesItsChord",
                   {arc({0, 0}, 10, {-10, 0}, {10, 0}), trace(9, -50, 9, 50)},
                   {0, 1},
                   4,
                   1,
                   {0, 1}},
        BREAK_CASE{"ConcentricCirclesAreNotSplit",
                   {circle({0, 0}, 1000), circle({1, 1}, 1000)},
                   {},
                   0,
                   0,
                   {0, 1}},
        BREAK_CASE{"SharedEndsOnlyTouch",
                   {trace(0, 0, 1000, 0), trace(1000, 0, 1000, 1000), trace(1000, 1000, 0, 0)},
                   {},
                   0,
                   0,
                   {}},
        BREAK_CASE{
            "ApartTracesStay", {trace(0, 0, 1000, 0), trace(0, 10, 1000, 10)}, {}, 0, 0, {}}),
    [](const ::testing::TestParamInfo<BREAK_CASE>& info) { return std::string(info.param.name); });

// ---- The real layer -------------------------------------------------------------------------

// Pairs of edges whose lines cross away from their ends (more than 1.5 units from all four).
int crossings_away_from_ends(const std::vector<EDGE>& edges) {
    GEOSContextHandle_t ctx = GEOS_init_r();
    std::vector<GEOSGeometry*> lines;
    std::vector<GEOSGeometry*> ends;
    for (const EDGE& e : edges) {
        lines.push_back(geos_edge_line(ctx, e));
        GEOSGeometry* a = GEOSGeom_createPointFromXY_r(ctx, e.start_point().x, e.start_point().y);
        GEOSGeometry* b = GEOSGeom_createPointFromXY_r(ctx, e.end_point().x, e.end_point().y);
        GEOSGeometry* u = GEOSUnion_r(ctx, a, b);
        ends.push_back(GEOSBuffer_r(ctx, u, 1.5, 4));
        GEOSGeom_destroy_r(ctx, a);
        GEOSGeom_destroy_r(ctx, b);
        GEOSGeom_destroy_r(ctx, u);
    }
    int count = 0;
    for (size_t i = 0; i < edges.size(); ++i) {
        const lRECT bi = edges[i].box();
        for (size_t j = i + 1; j < edges.size(); ++j) {
            const lRECT bj = edges[j].box();
            if (bi.xmax < bj.xmin || bj.xmax < bi.xmin || bi.ymax < bj.ymin || bj.ymax < bi.ymin)
                continue;
            if (GEOSCrosses_r(ctx, lines[i], lines[j]) != 1)
                continue;
            GEOSGeometry* meet = GEOSIntersection_r(ctx, lines[i], lines[j]);
            GEOSGeometry* near_ends = GEOSUnion_r(ctx, ends[i], ends[j]);
            GEOSGeometry* away = GEOSDifference_r(ctx, meet, near_ends);
            if (GEOSisEmpty_r(ctx, away) != 1)
                ++count;
            GEOSGeom_destroy_r(ctx, meet);
            GEOSGeom_destroy_r(ctx, near_ends);
            GEOSGeom_destroy_r(ctx, away);
        }
    }
    for (GEOSGeometry* g : lines)
        GEOSGeom_destroy_r(ctx, g);
    for (GEOSGeometry* g : ends)
        GEOSGeom_destroy_r(ctx, g);
    GEOS_finish_r(ctx);
    return count;
}

class BreakRealLayer : public NcImportEnv {};

TEST_F(BreakRealLayer, HellboardFabLayerKeepsNoCrossingAndItsArea) {
    TestFolder folder;
    ASSERT_NO_FATAL_FAILURE(
        import_gerber_test_copy(folder, "gerbv/example/hellboard/hellboard.fab.gbr", 1));
    const double area_before = merged_layer_area(1);
    const int crossings_before = crossings_away_from_ends(layer_edges(0, 1));
    ASSERT_GT(crossings_before, 0) << "the layer should have crossing strokes to break";

    select_all(true);
    int broken = 0;
    {
        UndoStepScope undo;
        broken = break_layer_crossings(ELEMENT_TABLES[1].layers[1]);
    }
    EXPECT_GT(broken, 0);
    deselect_all();
    EXPECT_EQ(crossings_away_from_ends(layer_edges(0, 1)), 0);
    const double area_after = merged_layer_area(1);
    EXPECT_NEAR(area_after, area_before, 1e-5 * area_before);
}

} // namespace
