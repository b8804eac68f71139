/*
 * Checks the search for the edge nearest to a point and the stepping of a value's current vertex
 * along a polygon or path. The search works through the global g_nearest_search: a test sets
 * target and best, and each call lowers best only when it finds something strictly nearer.
 * Stepping reads the crosshair from g_view_window and reports through the status line and a beep.
 * Because this state is global, the fixtures put it back after each test.
 */
#include "database/nearest_search.h"

#include "database/ELEMENT_VALUE.h"
#include "database/LAYER_DATA.h"
#include "database/PATH_ITEM.h"
#include "database/VIEW_WINDOW.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "support/database_test_env.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct NearestSearch : ::testing::Test {
    void SetUp() override { g_nearest_search = NEAREST_SEARCH(); }
    void TearDown() override { g_nearest_search = NEAREST_SEARCH(); }
    // The default best is the largest value, so the first edge measured at a smaller distance
    // counts as an improvement. A smaller best acts as a limit that an edge has to beat.
    static void aim(lPOINT target, uint32_t best = UINT32_MAX) {
        g_nearest_search.target = target;
        g_nearest_search.best = best;
    }
};

// Seen from (0, 100), both drawn edges are 100 away, and only the diagonal that closes the path is
// nearer. The resulting best therefore tells whether the closing edge was measured.
const lPOINT k_corner_path[] = {{0, 0}, {100, 0}, {100, 100}};

TEST_F(NearestSearch, ClosedPolygonTakesTheClosingEdge) {
    lPOLY closed(k_corner_path, 3);
    NEAREST_EDGE out;
    aim({0, 100});
    EXPECT_TRUE(nearest_edge_of_path(closed, out));
    EXPECT_EQ(g_nearest_search.best, 71u); // to the edge (100, 100)-(0, 0): 70.7
    EXPECT_EQ(out.polygon, &closed);
    EXPECT_GE(out.vertex, 0);
}

TEST_F(NearestSearch, OpenPolylineStopsAfterItsLastEdge) {
    lPOLY open(k_corner_path, 3);
    open.flags |= POLY_OPEN;
    NEAREST_EDGE out;
    aim({0, 100});
    EXPECT_TRUE(nearest_edge_of_path(open, out));
    EXPECT_EQ(g_nearest_search.best, 100u);
}

TEST_F(NearestSearch, BestAlreadyZeroChangesNothing) {
    lPOLY closed(k_corner_path, 3);
    NEAREST_EDGE out;
    // No distance can be below 0, so the search must report failure and leave out untouched.
    aim({0, 100}, 0);
    EXPECT_FALSE(nearest_edge_of_path(closed, out));
    EXPECT_EQ(out.polygon, nullptr);
    EXPECT_EQ(g_nearest_search.best, 0u);
    // A segment of no length lying on the target: its distance 0 only equals best, so it is not
    // nearer.
    EXPECT_FALSE(nearer_than_best(END_PTS(0, 100, 0, 100)));
}

TEST_F(NearestSearch, SegmentsOnlyImproveTheBest) {
    aim({0, 0}, 50);
    EXPECT_FALSE(nearer_than_best(END_PTS(-100, 60, 100, 60)));
    EXPECT_EQ(g_nearest_search.best, 50u);
    EXPECT_TRUE(nearer_than_best(END_PTS(-100, 30, 100, 30)));
    EXPECT_EQ(g_nearest_search.best, 30u);
    EXPECT_FALSE(nearer_than_best(END_PTS(-100, -30, 100, -30))); // equal is not nearer
}

TEST(SublayerOrder, ByNumberSigned) {
    SUBLAYER a, b;
    // Compared as unsigned numbers, -3 would come after 2.
    a.number = -3;
    b.number = 2;
    EXPECT_EQ(compare_sublayers_by_number(&a, &b), -1);
    EXPECT_EQ(compare_sublayers_by_number(&b, &a), 1);
    EXPECT_EQ(compare_sublayers_by_number(&a, &a), 0);
}

const lPOINT k_square[] = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};

struct STEP_CASE {
    const char* name;
    int kind;       // KIND_POLYGON or KIND_PATH
    bool open;      // the path is an open polyline
    lPOINT cursor;  // the crosshair
    int32_t vertex; // the value's current vertex (word index) before
    bool forward;
    bool moved;    // the answer
    int32_t after; // the current vertex after
};

class StepPathVertex : public DatabaseTestEnv, public ::testing::WithParamInterface<STEP_CASE> {
protected:
    void SetUp() override {
        DatabaseTestEnv::SetUp();
        // Stands in for the service that describes a vertex, so that the status text reveals which
        // vertex the step chose.
        g_db_services.path_vertex_text = [](const lPOINT& v) {
            CString t;
            t.Format("vertex %d, %d", v.x, v.y);
            return t;
        };
    }
    void TearDown() override {
        // The value is emptied while the database environment still exists, so this comes before
        // the base TearDown.
        value.reset();
        g_view_window.previous_centre = lPOINT();
        DatabaseTestEnv::TearDown();
    }
    ELEMENT_VALUE value;
};

// Vertices of the square lie at word indexes 0, 2, 4 and 6: (0, 0), (100, 0), (100, 100), (0, 100).
TEST_P(StepPathVertex, MovesTheCurrentVertex) {
    const STEP_CASE& c = GetParam();
    lPOLY poly(k_square, 4);
    if (c.open)
        poly.flags |= POLY_OPEN;
    if (c.kind == KIND_POLYGON) {
        value.kind = KIND_POLYGON;
        // The value outlives this test body, up to TearDown, so it gets a heap copy instead of the
        // local poly.
        value.polygon = new_poly_group(new lPOLY(poly));
    } else {
        auto* item = new PATH_ITEM(ROUTING_PATH(poly, 3, 0, 0));
        value.load_item(KIND_PATH, item);
        // The item is freed before the step runs, so the value must not depend on it after
        // load_item.
        free_item(KIND_PATH, item);
    }
    value.vertex = c.vertex;
    g_view_window.previous_centre = c.cursor;
    EXPECT_EQ(step_path_vertex(value, c.forward), c.moved);
    EXPECT_EQ(value.vertex, c.after);
    if (c.moved) {
        // A vertex takes two words, x and y, so word index 6 is point 3, (0, 100).
        const lPOINT v = k_square[c.after / 2];
        EXPECT_EQ(g_status_text.str(),
                  "vertex " + std::to_string(v.x) + ", " + std::to_string(v.y));
        EXPECT_TRUE(sink.beeps.empty());
    } else {
        EXPECT_EQ(g_status_text.str(), "End of path "); // the status line shows "\n" as a space
        EXPECT_EQ(sink.beeps.size(), 1u);
    }
}

// A step starts from the current vertex only if the index is valid and the crosshair is on it;
// otherwise it starts from the vertex nearest to the crosshair. With the crosshair at (95, 98)
// that is index 4, and one step forward gives 6. Index 3 is odd and so no vertex: from (1, 1) the
// nearest is 0, and the step gives 2. Closed shapes wrap between 6 and 0, while an open path stays
// where it is and beeps.
INSTANTIATE_TEST_SUITE_P(
    Table, StepPathVertex,
    ::testing::Values(
        STEP_CASE{"PolygonForward", KIND_POLYGON, false, {100, 0}, 2, true, true, 4},
        STEP_CASE{"PolygonForwardWrapsToTheFirst", KIND_POLYGON, false, {0, 100}, 6, true, true, 0},
        STEP_CASE{"PolygonBackwardWrapsToTheLast", KIND_POLYGON, false, {0, 0}, 0, false, true, 6},
        STEP_CASE{"CursorAwayTakesTheNearestVertexFirst",
                  KIND_POLYGON,
                  false,
                  {95, 98},
                  0,
                  true,
                  true,
                  6},
        STEP_CASE{
            "BadVertexIndexTakesTheNearestVertex", KIND_POLYGON, false, {1, 1}, 3, true, true, 2},
        STEP_CASE{"OpenPathForward", KIND_PATH, true, {0, 0}, 0, true, true, 2},
        STEP_CASE{"OpenPathEndBeeps", KIND_PATH, true, {0, 100}, 6, true, false, 6},
        STEP_CASE{"OpenPathStartBackwardBeeps", KIND_PATH, true, {0, 0}, 0, false, false, 0},
        STEP_CASE{"ClosedPathWraps", KIND_PATH, false, {0, 100}, 6, true, true, 0}),
    [](const ::testing::TestParamInfo<STEP_CASE>& info) { return std::string(info.param.name); });

// Kinds without a path are refused silently, unlike the end of an open path, which beeps.
TEST_F(StepPathVertex, OtherKindsDoNotStep) {
    value.kind = KIND_PAD;
    EXPECT_FALSE(step_path_vertex(value, true));
    value.reset();
    EXPECT_FALSE(step_path_vertex(value, true));
    EXPECT_TRUE(sink.beeps.empty());
}

} // namespace
