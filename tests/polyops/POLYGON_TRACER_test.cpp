// Polygon tracing from edges and the fill passes over the traced polygons: a table of loops
// (closing, doubles, gaps against the gap modes, missing corners, junctions, lead-ins, nesting,
// full circles); random polygons with holes drawn as shuffled, reversed F traces with small gaps
// traced back to their areas and nesting; user aborts at every id leaving the tracer's lists
// empty; the fill pass's layer phases over a recording fill; and the scan-line crossings.

#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/EL_PLACE.h"
#include "database/LAYER_DATA.h"
#include "database/REGION.h"
#include "database/element_insert.h"
#include "database/element_items.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/progress.h"
#include "geometry/lARC.h"
#include "polyops/POLYGON_TRACER.h"
#include "polyops/fill_passes.h"
#include "polyops/traced_polygon_walks.h"
#include "support/database_test_dcode.h"
#include "support/nc_import_env.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <list>
#include <random>
#include <string>
#include <vector>

namespace {

// Shoelace sum over the closed ring, with the modulo joining the last point to the first. The
// casts make the products double: coordinates in the random test reach about 290,000, whose
// products would overflow 32 bits. Taking the absolute value at the end makes the result
// independent of the ring's direction, but lobes that run in opposite directions still cancel
// within one ring.
double ring_area(const POINT_RING& r) {
    double a = 0;
    const size_t n = r.points.size();
    for (size_t k = 0; k < n; ++k) {
        const lPOINT& p = r.points[k];
        const lPOINT& q = r.points[(k + 1) % n];
        a += double(p.x) * q.y - double(q.x) * p.y;
    }
    return std::fabs(a) / 2;
}

// Outline areas less their holes' (islands count again), over a list.
double net_area(const std::list<TRACED_POLYGON>& list, int depth = 0) {
    // The sign follows the nesting depth: even depths add, odd depths subtract. A 3000 square with
    // a 1000 square hole gives 9e6 - 1e6 = 8e6, and an island in that hole would be added again at
    // depth 2.
    double a = 0;
    for (const TRACED_POLYGON& p : list)
        a += (depth % 2 == 0 ? 1 : -1) * ring_area(p.ring) + net_area(p.holes, depth + 1);
    return a;
}

std::vector<lPOINT> square(int x, int y, int side) {
    return {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}};
}

// Fixture that draws traces on layer 1 of the database and runs the tracer over them. Options,
// fill parameters and the polygon list are globals, so SetUp and TearDown reset them around each
// test; otherwise a test that stops halfway would hand its state to the next one.
class TracerEnv : public NcImportEnv {
protected:
    void SetUp() override {
        NcImportEnv::SetUp();
        f_ = define_test_dcode(20, k_shape_fill, 7, 0);
        g_trace_options = TRACE_OPTIONS{};
        g_trace_options.layer = 1;
    }
    void TearDown() override {
        free_polygon_list();
        g_fill_parameters = FILL_PARAMETERS{};
        g_fill_rotation = 0;
        NcImportEnv::TearDown();
    }
    // Draws one stroke on layer 1; a negative slot stands for the default aperture D20 held in f_.
    // The region is opened before the item is added, since add_trace_item is given no aperture or
    // layer of its own. A failing ASSERT here returns from this helper but does not stop the test
    // that called it.
    void trace(lPOINT a, lPOINT b, int slot = -1) {
        EL_PLACE{0, 1, 1}.add_region(KIND_TRACE, slot < 0 ? f_ : slot);
        ASSERT_TRUE(add_trace_item(END_PTS(a, b)));
        ELEMENT_TABLES[0].raise_highest(1);
    }
    void loop(const std::vector<lPOINT>& pts) {
        for (size_t k = 0; k < pts.size(); ++k)
            trace(pts[k], pts[(k + 1) % pts.size()]);
    }
    // Traces every id keeping the polygons (organised) in trace_poly_list.
    std::list<TRACED_POLYGON> traced() {
        // The polygons are moved out inside the callback because the tracer leaves trace_poly_list
        // empty once it has finished with a callback. Results from several ids accumulate in the
        // returned list.
        std::list<TRACED_POLYGON> out;
        trace_polygons_by_id(nullptr, [&out] {
            for (TRACED_POLYGON& p : trace_poly_list)
                out.push_back(std::move(p));
        });
        return out;
    }
    // One square of D20 traced and organised into trace_poly_list.
    void trace_one_square() {
        // Calls the tracing step directly instead of going through trace_polygons_by_id, so the id
        // and D code are filled in by hand to match what SetUp defined. The list stays filled
        // afterwards, and callers free it when they are done.
        loop(square(0, 0, 1000));
        init_trace_options(0, 0);
        g_trace_options.id = 7;
        g_trace_options.dcode = 20;
        ASSERT_TRUE(trace_dcode_polygons());
        organise_polygons(1);
    }
    int f_ = 0;
};

// One row of the loop table: a drawing function, the options for the trace, and the polygons
// expected from it. The drawing is a plain function pointer, so the functions below get the
// fixture as an argument.
struct TRACE_CASE {
    const char* name;
    void (*draw)(TracerEnv& env);
    int gap_setting;
    uint32_t tolerance;
    bool cancel_doubles;
    int top_level; // top-level polygons
    int holes;     // polygons directly inside them
    double area;   // net area
};

// GoogleTest prints a parameter through this operator, so a failure shows the case's name and not
// the raw bytes of the struct.
std::ostream& operator<<(std::ostream& os, const TRACE_CASE& c) {
    return os << c.name;
}

// The using declarations make the protected helpers public, which lets the free drawing functions
// call them.
class TracerLoops : public TracerEnv, public ::testing::WithParamInterface<TRACE_CASE> {
public:
    using TracerEnv::loop;
    using TracerEnv::trace;
};

// The cast holds because the drawing functions are called from the TEST_P body with a TracerLoops
// object. Calling one from a plain TracerEnv test would be undefined behaviour.
TracerLoops& as(TracerEnv& e) {
    return static_cast<TracerLoops&>(e);
}

void closed_square(TracerEnv& e) {
    as(e).loop(square(0, 0, 1000));
}
// Eight strokes in coincident pairs. With cancel_doubles set, both strokes of a pair go, so the
// expected result is no polygon at all and not a single square.
void doubled_square(TracerEnv& e) {
    as(e).loop(square(0, 0, 1000));
    as(e).loop(square(0, 0, 1000));
}
// The last stroke stops at (0, 5), 5 units short of the start. With gap setting 1, a tolerance of
// 6 closes the ring while 4 or 0 leaves it open; with setting 0 it closes even though the
// tolerance is 0.
void square_short_by_5(TracerEnv& e) {
    as(e).trace({0, 0}, {1000, 0});
    as(e).trace({1000, 0}, {1000, 1000});
    as(e).trace({1000, 1000}, {0, 1000});
    as(e).trace({0, 1000}, {0, 5});
}
// The ends (990, 0) and (1000, 10) are 10 apart on both axes, about 14.1 in a straight line, which
// fits the tolerance of 20 used for this case.
void missing_corner(TracerEnv& e) {
    as(e).trace({0, 0}, {990, 0});
    as(e).trace({1000, 10}, {1000, 1000});
    as(e).trace({1000, 1000}, {0, 1000});
    as(e).trace({0, 1000}, {0, 0});
}
// At (1000, 0) and (1000, 1000) three edges meet: the walk goes straight on.
void junction(TracerEnv& e) {
    // The last stroke divides the 2000 by 1000 rectangle in two. Going straight on at both
    // junctions follows the outer boundary, so one polygon of 2e6 is expected and not two of 1e6.
    as(e).trace({0, 0}, {1000, 0});
    as(e).trace({1000, 0}, {2000, 0});
    as(e).trace({2000, 0}, {2000, 1000});
    as(e).trace({2000, 1000}, {1000, 1000});
    as(e).trace({1000, 1000}, {0, 1000});
    as(e).trace({0, 1000}, {0, 0});
    as(e).trace({1000, 0}, {1000, 1000});
}
// The extra stroke touches the square at (0, 0) and has a loose end at (-500, -500), so it can't
// be part of a closed ring. The square must still come out with its full 1e6.
void lead_in(TracerEnv& e) {
    as(e).loop(square(0, 0, 1000));
    as(e).trace({-500, -500}, {0, 0});
}
void nested(TracerEnv& e) {
    as(e).loop(square(0, 0, 3000));
    as(e).loop(square(1000, 1000, 1000));
}
// Differs from doubled_square in that the second loop uses another D code of the same id, and
// cancel_doubles is off. One of the two equal polygons has to survive.
void identical(TracerEnv& e) {
    as(e).loop(square(0, 0, 1000));
    const int other = define_test_dcode(21, k_shape_fill, 7, 0);
    for (size_t k = 0; k < 4; ++k)
        as(e).trace(square(0, 0, 1000)[k], square(0, 0, 1000)[(k + 1) % 4], other);
}
// Boundary D codes of one group (the F aperture's Y word) are never nested; of two groups they are.
void boundary_group(TracerEnv& e, int inner_group) {
    // The inner square lies wholly inside the outer one in both cases, so the group number alone
    // decides. With equal groups there are two top-level polygons and the areas add up to 9e6 +
    // 1e6 = 10e6; with different groups the inner one is a hole and 8e6 remains.
    const int outer = define_test_dcode(22, k_shape_fill, 7, 1);
    const int inner = define_test_dcode(23, k_shape_fill, 7, inner_group);
    for (size_t k = 0; k < 4; ++k) {
        as(e).trace(square(0, 0, 3000)[k], square(0, 0, 3000)[(k + 1) % 4], outer);
        as(e).trace(square(1000, 1000, 1000)[k], square(1000, 1000, 1000)[(k + 1) % 4], inner);
    }
}
void same_boundary_group(TracerEnv& e) {
    boundary_group(e, 1);
}
void other_boundary_group(TracerEnv& e) {
    boundary_group(e, 2);
}
// Looks up D20 by its number because f_ is protected and out of reach for a free function. A
// single arc item whose end meets its start has to give a polygon without any neighbouring edge.
void full_circle(TracerEnv& e) {
    (void)e;
    EL_PLACE{0, 1, 1}.add_region(KIND_ARC, dcode_slot_of(20));
    ASSERT_TRUE(add_arc_item(lARC::make_circle({5000, 5000}, 1000)));
    ELEMENT_TABLES[0].raise_highest(1);
}

TEST_P(TracerLoops, TraceToTheirPolygons) {
    const TRACE_CASE& c = GetParam();
    c.draw(*this);
    init_trace_options(c.gap_setting, c.tolerance);
    g_trace_options.cancel_doubles = c.cancel_doubles;
    const std::list<TRACED_POLYGON> polygons = traced();
    EXPECT_EQ(int(polygons.size()), c.top_level);
    int holes = 0;
    for (const TRACED_POLYGON& p : polygons) {
        holes += int(p.holes.size());
        EXPECT_EQ(p.ring.outline, 1);
        for (const TRACED_POLYGON& h : p.holes)
            EXPECT_EQ(h.ring.outline, 0);
    }
    EXPECT_EQ(holes, c.holes);
    // The margin is 0.2 percent, which leaves room for the circle, whose area is measured over
    // straight sides. The added 1 keeps the margin above zero for the cases that expect no
    // polygons.
    EXPECT_NEAR(net_area(polygons), c.area, 2e-3 * c.area + 1);
    EXPECT_TRUE(g_poly_edges.empty());
    EXPECT_TRUE(g_vertex_list.empty());
    EXPECT_TRUE(trace_poly_list.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Loops, TracerLoops,
    ::testing::Values(
        TRACE_CASE{"ClosedSquare", closed_square, 0, 0, false, 1, 0, 1e6},
        TRACE_CASE{"DrawnTwiceCancels", doubled_square, 0, 0, true, 0, 0, 0},
        TRACE_CASE{"GapClosesInGapMode0", square_short_by_5, 0, 0, false, 1, 0, 1e6},
        TRACE_CASE{"GapWithinTolerance", square_short_by_5, 1, 6, false, 1, 0, 1e6},
        TRACE_CASE{"GapBeyondTolerance", square_short_by_5, 1, 4, false, 0, 0, 0},
        TRACE_CASE{"ExactClosureOnly", square_short_by_5, 1, 0, false, 0, 0, 0},
        TRACE_CASE{"MissingCornerIsFilled", missing_corner, 1, 20, false, 1, 0, 1e6},
        TRACE_CASE{"JunctionGoesStraightOn", junction, 1, 0, false, 1, 0, 2e6},
        TRACE_CASE{"LeadInIsCutOff", lead_in, 1, 0, false, 1, 0, 1e6},
        TRACE_CASE{"InnerLoopIsAHole", nested, 0, 0, false, 1, 1, 8e6},
        TRACE_CASE{"IdenticalLoopsLeaveOne", identical, 0, 0, false, 1, 0, 1e6},
        TRACE_CASE{"OneBoundaryGroupIsNotNested", same_boundary_group, 0, 0, false, 2, 0, 10e6},
        TRACE_CASE{"TwoBoundaryGroupsNest", other_boundary_group, 0, 0, false, 1, 1, 8e6},
        TRACE_CASE{"FullCircleIsAPolygon", full_circle, 0, 0, false, 1, 0, M_PI * 1e6}),
    [](const ::testing::TestParamInfo<TRACE_CASE>& info) { return std::string(info.param.name); });

// A hole whose loop crosses itself at a vertex it passes twice stays one hole: the stretch between
// the two passes is reversed, so the loop touches itself there and encloses both lobes. An outline
// passing a vertex twice is split into two polygons.
TEST_F(TracerEnv, ASelfCrossingHoleIsReversedAndAnOutlineIsSplit) {
    const std::vector<lPOINT> figure_eight = {{1000, 1000}, {1500, 1500}, {2000, 2000},
                                              {2000, 1000}, {1500, 1500}, {1000, 2000}};
    // The list is filled by hand, so this test covers the organising step without any tracing. In
    // the first half the figure eight lies inside the 3000 square and becomes its hole; in the
    // second half it stands alone and is an outline.
    trace_poly_list.push_back(TRACED_POLYGON{POINT_RING(square(0, 0, 3000)), 20, {}});
    trace_poly_list.push_back(TRACED_POLYGON{POINT_RING(figure_eight), 20, {}});
    organise_polygons(1);
    ASSERT_EQ(trace_poly_list.size(), 1u);
    const TRACED_POLYGON& outline = trace_poly_list.front();
    ASSERT_EQ(outline.holes.size(), 1u);
    const std::vector<lPOINT>& hole = outline.holes.front().ring.points;
    EXPECT_EQ(std::count(hole.begin(), hole.end(), lPOINT{1500, 1500}), 2);
    // Both lobes (250,000 each) are cut out; the crossing loop's signed area would be 0.
    EXPECT_NEAR(net_area(trace_poly_list), 9e6 - 5e5, 1);
    // The square has to go before the second half, or the new figure eight would be nested in it
    // again.
    free_polygon_list();

    trace_poly_list.push_back(TRACED_POLYGON{POINT_RING(figure_eight), 20, {}});
    organise_polygons(1);
    EXPECT_EQ(trace_poly_list.size(), 2u);
    EXPECT_NEAR(net_area(trace_poly_list), 5e5, 1);
}

TEST_F(TracerEnv, WithoutACallbackThePolygonsOfEveryIdStayForTheCaller) {
    loop(square(0, 0, 1000));
    // Id 8 differs from the 7 used by D20, so the squares are traced in two separate passes. A
    // count of 2 shows that the second pass keeps what the first one left in the list.
    const int other = define_test_dcode(22, k_shape_fill, 8, 0);
    const auto far = square(5000, 0, 1000);
    for (size_t k = 0; k < 4; ++k)
        trace(far[k], far[(k + 1) % 4], other);
    init_trace_options(0, 0);
    EXPECT_TRUE(trace_polygons_by_id(nullptr, nullptr));
    EXPECT_EQ(count_polygons(), 2);
    EXPECT_TRUE(g_poly_edges.empty());
    free_polygon_list();
}

TEST_F(TracerEnv, RemoveSourcesDeletesTheTracesOfCreatedPolygonsOnly) {
    loop(square(0, 0, 1000));
    trace({5000, 0}, {6000, 0}); // an open chain: no polygon, stays
    init_trace_options(0, 0);
    g_trace_options.remove_sources = true;
    const std::list<TRACED_POLYGON> polygons = traced();
    g_trace_options.remove_sources = false;
    EXPECT_EQ(polygons.size(), 1u);
    int traces = 0;
    // Adds up items and not regions, since a region may hold several or none. The square's four
    // strokes are gone and the open one at x = 5000 remains, which gives 1.
    for (SUBLAYER* s = ELEMENT_TABLES[0].layers[1].head; s; s = s->next)
        for (REGION* r = s->first; r; r = r->next)
            if (r->kind == KIND_TRACE)
                traces += r->item_count();
    EXPECT_EQ(traces, 1);
}

// ---- Random polygons with holes ---------------------------------------------------------------

struct RANDOM_SHAPE {
    std::vector<lPOINT> outline;
    std::vector<std::vector<lPOINT>> holes;
};

// A star-shaped outline about a centre with square holes on a ring inside it.
RANDOM_SHAPE random_shape(std::mt19937& rng, lPOINT centre) {
    // The angles increase evenly, so the outline can't cross itself whatever the radii are. With
    // the fewest vertices, 5, and the smallest radius, a side comes no nearer to the centre than
    // 8000 * cos(36°), about 6472. A hole's corner is at most 3500 + 1414 = 4914 away, so holes
    // stay inside. Using up to three of four quarter-turn positions keeps them apart.
    RANDOM_SHAPE s;
    std::uniform_int_distribution<int> vertices(5, 14);
    std::uniform_real_distribution<double> radius(8000, 12000);
    const int n = vertices(rng);
    for (int k = 0; k < n; ++k) {
        const double a = 2 * M_PI * k / n;
        const double r = radius(rng);
        s.outline.emplace_back(centre.x + int32_t(std::lround(r * std::cos(a))),
                               centre.y + int32_t(std::lround(r * std::sin(a))));
    }
    std::uniform_int_distribution<int> hole_count(0, 3);
    const int h = hole_count(rng);
    for (int k = 0; k < h; ++k) {
        const double a = 2 * M_PI * k / 4 + 0.3;
        const lPOINT c(centre.x + int32_t(3500 * std::cos(a)),
                       centre.y + int32_t(3500 * std::sin(a)));
        s.holes.push_back({{c.x - 1000, c.y - 1000},
                           {c.x + 1000, c.y - 1000},
                           {c.x + 1000, c.y + 1000},
                           {c.x - 1000, c.y + 1000}});
    }
    return s;
}

TEST_F(TracerEnv, RandomPolygonsWithHolesTraceBackFromShuffledGappedTraces) {
    std::mt19937 rng(30);
    for (int round = 0; round < 8; ++round) {
        // Without this, strokes from earlier rounds would be traced again and the polygon count
        // would no longer match the four shapes of this round.
        clear_database(true, true);
        std::vector<RANDOM_SHAPE> shapes;
        std::vector<END_PTS> strokes;
        for (int k = 0; k < 4; ++k) {
            // Centres are 40000 apart and radii at most 12000, so neighbouring outlines keep at
            // least 16000 between them and can't be joined across a gap.
            shapes.push_back(random_shape(rng, lPOINT(k * 40000, round * 40000)));
            auto add_ring = [&](const std::vector<lPOINT>& ring) {
                for (size_t i = 0; i < ring.size(); ++i)
                    strokes.emplace_back(ring[i], ring[(i + 1) % ring.size()]);
            };
            add_ring(shapes.back().outline);
            for (const auto& h : shapes.back().holes)
                add_ring(h);
        }
        // Shuffled, some reversed, and each with a gap of 2 units at one of its ends.
        std::shuffle(strokes.begin(), strokes.end(), rng);
        std::bernoulli_distribution coin(0.5);
        for (END_PTS& s : strokes) {
            if (coin(rng))
                s.swap_ends();
            const double dx = double(s.p2.x) - s.p1.x, dy = double(s.p2.y) - s.p1.y;
            const double len = std::hypot(dx, dy);
            // Shortens the stroke by 2 units along its own direction, rounded to whole units; the
            // longest result is (2, 1), about 2.24. Where both strokes at a corner are cut there,
            // their ends are at most about 4.47 apart, still within the tolerance of 5 passed to
            // the tracer below. The division is sound because no stroke here has zero length.
            const lPOINT cut(int32_t(std::lround(2 * dx / len)),
                             int32_t(std::lround(2 * dy / len)));
            if (coin(rng))
                s.p2 = s.p2 - cut;
            else
                s.p1 = s.p1 + cut;
            trace(s.p1, s.p2);
        }
        init_trace_options(1, 5);
        const std::list<TRACED_POLYGON> polygons = traced();
        ASSERT_EQ(polygons.size(), shapes.size()) << "round " << round;
        double expected = 0;
        size_t expected_holes = 0;
        for (const RANDOM_SHAPE& s : shapes) {
            expected += ring_area(POINT_RING(s.outline));
            for (const auto& h : s.holes)
                expected -= ring_area(POINT_RING(h));
            expected_holes += s.holes.size();
        }
        size_t holes = 0;
        for (const TRACED_POLYGON& p : polygons) {
            holes += p.holes.size();
            for (const TRACED_POLYGON& h : p.holes)
                EXPECT_TRUE(h.holes.empty());
        }
        EXPECT_EQ(holes, expected_holes) << "round " << round;
        EXPECT_NEAR(net_area(polygons), expected, 1e-3 * expected) << "round " << round;
    }
}

// ---- User abort -------------------------------------------------------------------------------

TEST_F(TracerEnv, AnAbortAfterEveryIdEndsAbortedWithTheListsEmpty) {
    for (int id = 1; id <= 3; ++id) {
        define_test_dcode(20 + id, k_shape_fill, id, 0);
        const auto sq = square(id * 5000, 0, 1000);
        for (size_t k = 0; k < 4; ++k)
            trace(sq[k], sq[(k + 1) % 4], dcode_slot_of(20 + id));
    }
    // A value of 0 requests the abort before tracing starts, so no callback may run; 1 and 2
    // request it inside that callback, and the next id must not be reached. The comparison of ids
    // with abort_after proves both.
    for (int abort_after = 0; abort_after < 3; ++abort_after) {
        int ids = 0;
        // Cleared in each pass, so that the \"Aborted\" text found below comes from this run and
        // not from the one before.
        g_status_text = "";
        init_trace_options(0, 0);
        const bool ok = run_guarded([&] {
            if (abort_after == 0)
                request_user_abort();
            trace_polygons_by_id(nullptr, [&] {
                if (++ids == abort_after)
                    request_user_abort();
            });
        });
        // The request stays pending until it is cleared, and would otherwise end the next pass too
        // early.
        clear_user_abort();
        EXPECT_FALSE(ok) << abort_after;
        EXPECT_EQ(ids, abort_after);
        EXPECT_TRUE(g_poly_edges.empty());
        EXPECT_TRUE(g_vertex_list.empty());
        EXPECT_TRUE(trace_poly_list.empty());
        EXPECT_NE(std::string(g_status_text.GetString()).find("Aborted"), std::string::npos)
            << g_status_text.GetString();
    }
}

TEST_F(TracerEnv, AnAbortInsideTheFillPassEndsAbortedWithTheListsEmpty) {
    loop(square(0, 0, 1000));
    // This square becomes a hole in the first one, so the fill pass meets three polygons, and
    // abort_at can stop it at each of them in turn.
    loop(square(200, 200, 100));
    loop(square(5000, 0, 1000));
    for (int abort_at = 1; abort_at <= 3; ++abort_at) {
        g_status_text = "";
        init_trace_options(0, 0);
        g_fill_parameters = FILL_PARAMETERS{};
        int filled = 0;
        const bool ok = run_guarded([&] {
            trace_polygons_by_id(nullptr, [&] {
                fill_traced_polygons([&](TRACED_POLYGON&) {
                    if (++filled == abort_at)
                        request_user_abort();
                    // Throws from inside the fill callback, so the exception passes through the
                    // fill pass and the tracer before run_guarded turns it into false. Both have
                    // to leave their lists empty on that path.
                    throw_if_user_abort();
                });
            });
        });
        clear_user_abort();
        // An interrupted fill may leave its turn in global state, so the rotation is reset before
        // the next pass.
        reset_fill_rotation();
        EXPECT_FALSE(ok) << abort_at;
        EXPECT_EQ(filled, abort_at);
        EXPECT_TRUE(g_poly_edges.empty());
        EXPECT_TRUE(g_vertex_list.empty());
        EXPECT_TRUE(trace_poly_list.empty());
        EXPECT_NE(std::string(g_status_text.GetString()).find("Aborted"), std::string::npos)
            << g_status_text.GetString();
    }
}

// ---- Fill passes ------------------------------------------------------------------------------

TEST_F(TracerEnv, LineFillsStaggerTheirPhaseFromLayerToLayer) {
    ASSERT_NO_FATAL_FAILURE(trace_one_square());
    // A reference to the global, so the lambda below reads the layer and phases the pass has set
    // at the moment of each call. With one polygon there is one call per layer, and the phase
    // grows by 5 from layer to layer on both axes.
    FILL_PARAMETERS& f = g_fill_parameters;
    f.pattern = 0;
    f.first_layer = f.target_layer = 3;
    f.last_layer = 5;
    f.all_layers = true;
    f.layer_shift = 10;
    f.pitch_x = f.pitch_y = 20;
    std::vector<std::tuple<int, int, int>> seen;
    fill_traced_polygons(
        [&](TRACED_POLYGON&) { seen.emplace_back(f.target_layer, f.phase_x, f.phase_y); });
    EXPECT_EQ(seen, (std::vector<std::tuple<int, int, int>>{{3, 0, 0}, {4, 5, 5}, {5, 10, 10}}));
    free_polygon_list();
}

TEST_F(TracerEnv, AngledPatternsTurnThePolygonsAndTheNextLayerTurnsThemBack) {
    ASSERT_NO_FATAL_FAILURE(trace_one_square());
    FILL_PARAMETERS& f = g_fill_parameters;
    f.pattern = 6;
    f.first_layer = f.target_layer = 1;
    f.last_layer = 2;
    f.all_layers = true;
    f.angle1 = 30;
    f.angle2 = 60;
    std::vector<double> widths;
    fill_traced_polygons([&](TRACED_POLYGON& p) { widths.push_back(double(p.ring.box.width())); });
    ASSERT_EQ(widths.size(), 4u) << "two fills per layer with two angles";
    // A square of side 1000 turned by 30 degrees is 1000 * (0.866 + 0.5) = 1366 wide. Index 2 is
    // the first fill of the second layer and must give the same width; a square left at 60 degrees
    // and turned 30 further would be 1000 wide.
    EXPECT_NEAR(widths[0], 1000 * (std::cos(M_PI / 6) + std::sin(M_PI / 6)), 2);
    EXPECT_NEAR(widths[2], 1000 * (std::cos(M_PI / 6) + std::sin(M_PI / 6)), 2)
        << "the second layer starts from the job's frame again";
    // The last turn remains in place when the pass ends, so the polygons are brought back here
    // before the box is compared. The margin of 2 allows for coordinates rounded to integers on
    // the way there and back.
    reset_fill_rotation();
    const lRECT back = trace_poly_list.front().ring.box;
    EXPECT_LE(std::abs(back.xmin) + std::abs(back.ymin), 2);
    EXPECT_LE(std::abs(back.xmax - 1000) + std::abs(back.ymax - 1000), 2);
    free_polygon_list();
}

struct SCAN_CASE {
    const char* name;
    std::vector<lPOINT> ring;
    int32_t y;
    bool both_ends;
    std::vector<int32_t> xs; // sorted
};

std::ostream& operator<<(std::ostream& os, const SCAN_CASE& c) {
    return os << c.name;
}

class ScanLines : public ::testing::TestWithParam<SCAN_CASE> {};

TEST_P(ScanLines, CrossThePolygonWhereItPassesThrough) {
    const SCAN_CASE& c = GetParam();
    g_fill_parameters = FILL_PARAMETERS{};
    g_fill_parameters.scan_y = c.y;
    g_fill_parameters.both_ends = c.both_ends;
    std::vector<int32_t> xs;
    scan_line_crossings(POINT_RING(c.ring), xs);
    // Crossings come back in the order the ring's edges produce them, so they are sorted before
    // they are compared with the table.
    std::sort(xs.begin(), xs.end());
    EXPECT_EQ(xs, c.xs);
    g_fill_parameters = FILL_PARAMETERS{};
}

// The number of crossings stays even, so they can be paired into spans. A vertex the ring passes
// through counts once, while a local top or bottom counts not at all. The step's flat side from x
// = 100 to 200 gives 100 alone without both_ends; with it, 0, 100, 100, 200 pair into 0 to 100 and
// 100 to 200.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScanLines,
    ::testing::Values(
        SCAN_CASE{"PlainCrossings", {{0, 0}, {100, 0}, {100, 100}, {0, 100}}, 50, false, {0, 100}},
        SCAN_CASE{"ThroughAPassingVertex", {{0, 0}, {100, 50}, {0, 100}}, 50, false, {0, 100}},
        SCAN_CASE{"ThroughALocalTop", {{0, 0}, {100, 0}, {50, 100}}, 100, false, {}},
        SCAN_CASE{"ThroughALocalBottom", {{50, 0}, {100, 100}, {0, 100}}, 0, false, {}},
        SCAN_CASE{"AlongAStepWithoutEnds",
                  {{0, 0}, {100, 0}, {100, 50}, {200, 50}, {200, 100}, {0, 100}},
                  50,
                  false,
                  {0, 100}},
        SCAN_CASE{"AlongAStepWithBothEnds",
                  {{0, 0}, {100, 0}, {100, 50}, {200, 50}, {200, 100}, {0, 100}},
                  50,
                  true,
                  {0, 100, 100, 200}},
        SCAN_CASE{"BelowThePolygon", {{0, 0}, {100, 0}, {100, 100}}, -5, false, {}}),
    [](const ::testing::TestParamInfo<SCAN_CASE>& info) { return std::string(info.param.name); });

// The tree walks: outline 1 holding hole 2 (holding outline 3) and hole 4, beside outline 5;
// each polygon is named by its D code.
std::list<TRACED_POLYGON> walk_tree() {
    auto node = [](int32_t dcode) {
        TRACED_POLYGON p;
        p.dcode = dcode;
        return p;
    };
    // Built from the innermost polygon outwards: a node must have received its holes before it is
    // moved into its parent, because the local is left moved-from afterwards.
    TRACED_POLYGON three = node(3), two = node(2), one = node(1);
    two.holes.push_back(std::move(three));
    one.holes.push_back(std::move(two));
    one.holes.push_back(node(4));
    std::list<TRACED_POLYGON> tree;
    tree.push_back(std::move(one));
    tree.push_back(node(5));
    return tree;
}

TEST(TracedPolygonWalks, EachWalkReachesThePolygonsInItsOrder) {
    std::list<TRACED_POLYGON> tree = walk_tree();
    std::vector<int32_t> seen;
    auto record = [&](TRACED_POLYGON& p) { seen.push_back(p.dcode); };
    for_each_post_order(tree.front(), record);
    EXPECT_EQ(seen, (std::vector<int32_t>{3, 2, 4, 1}));
    seen.clear();
    // Despite its name this walk also goes down into the holes, with a parent before its children.
    // for_self_and_children below stops one level down and so leaves out 3.
    for_each_top_level(tree, record);
    EXPECT_EQ(seen, (std::vector<int32_t>{1, 2, 3, 4, 5}));
    seen.clear();
    for_self_and_children(tree.front(), record);
    EXPECT_EQ(seen, (std::vector<int32_t>{1, 2, 4}));
    seen.clear();
    // for_each_trace_poly takes no list and walks the global one, so the test tree is put there
    // for the call and the former content restored. This test has no fixture that would clean up
    // after it. The order is children first, one top-level polygon after the other.
    std::list<TRACED_POLYGON> saved = std::move(trace_poly_list);
    trace_poly_list = walk_tree();
    for_each_trace_poly(record);
    trace_poly_list = std::move(saved);
    EXPECT_EQ(seen, (std::vector<int32_t>{3, 2, 4, 1, 5}));
}

} // namespace
