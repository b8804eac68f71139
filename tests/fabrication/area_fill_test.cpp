// The scan-line area fill: the engine's edge cases as a table (ten pitches give eleven traces, a
// round obstacle splits the lines it meets, a line on a rectangle's top edge keeps its span, a
// vertex touching a line gives no trace, holes by even-odd, a fill at 90 degrees, the shortest
// trace), random polygons with obstacles against GEOS (nothing outside the polygon shrunk by
// the offset, nothing inside a grown obstacle), the driver's refusals (an overlap as large as
// the width is refused before the D code is redefined; the methods keep their modes for their
// run only), variable overlap hugging the elements, the second D code's outline rings, and the
// arduino-uno outline copied as F traces onto its copper, filled solid (set and variable
// overlap), hatched and crosshatched: the fill keeps the clearance from the copper (GEOS), the
// solid fill covers what it must, and the rows lie w - overlap or w + s apart.
#include "editing/area_fill.h"

#include "database/LAYER_CHOOSER_BASE.h"
#include "database/db_lengths.h"
#include "database/kind_actions.h"
#include "editing/tool_layers.h"
#include "foundation/units.h"
#include "geometry/CHORD_PARAMS.h"
#include "geometry/lPOLY.h"
#include "polyops/DBP_outlines.h"
#include "support/boolean_engine_guard.h"
#include "support/foundation_test_folder.h"
#include "support/geos_polygons.h"
#include "support/imported_test_copy.h"
#include "support/outline_f_traces.h"
#include "support/trace_repair_env.h"
#include "view/VIEW_OVERLAYS.h"

#include <geos_c.h>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <set>

namespace {

std::vector<lPOINT> rect(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

FILL_OBSTACLE circle(double x, double y, double r) {
    FILL_OBSTACLE o;
    o.shape = 0;
    o.a = o.b = {x, y};
    o.r = r;
    return o;
}

FILL_OBSTACLE box(double x, double y, double hx, double hy) {
    FILL_OBSTACLE o;
    o.shape = 1;
    o.a = o.b = {x, y};
    o.hx = hx;
    o.hy = hy;
    return o;
}

std::string text_of(const std::vector<END_PTS>& traces) {
    std::string s;
    for (const END_PTS& t : traces)
        s += std::to_string(t.p1.x) + "," + std::to_string(t.p1.y) + "-" + std::to_string(t.p2.x) +
             "," + std::to_string(t.p2.y) + " ";
    return s;
}

TEST(ScanFill, EdgeCases) {
    struct CASE {
        const char* name;
        std::vector<std::vector<lPOINT>> rings;
        std::vector<FILL_OBSTACLE> obstacles;
        double angle;
        int32_t pitch, offset, shortest;
        size_t count;
        std::vector<std::string> contains; // traces that must be there
    } cases[] = {
        {"ten pitches give eleven lines", {rect(0, 0, 100000, 11000)}, {}, 0, 1000, 500, 0, 11,
         {"500,500-99500,500", "500,10500-99500,10500"}},
        {"a round obstacle splits the lines it meets",
         {rect(0, 0, 100000, 11000)},
         {circle(50000, 5500, 2000)},
         0, 1000, 500, 0, 11 + 3,
         {"500,5500-48000,5500", "52000,5500-99500,5500", "500,4500-48267,4500",
          "51733,4500-99500,4500"}},
        {"a line on a box's top edge keeps its span",
         {rect(0, 0, 100000, 11000)},
         {box(50000, 3000, 1000, 1500)},
         0, 1000, 500, 0, 11 + 2,
         {"500,4500-99500,4500", "500,1500-99500,1500", "500,3500-49000,3500",
          "51000,3500-99500,3500"}},
        {"a vertex touching a line gives no trace",
         {{{0, 0}, {10000, 0}, {5000, 6000}}},
         {},
         0, 1000, 0, 0, 6,
         {"0,0-10000,0"}},
        {"holes by even-odd",
         {rect(0, 0, 20000, 20000), rect(5000, 5000, 15000, 15000)},
         {},
         0, 1000, 0, 0, 20 + 10,
         {"0,10000-5000,10000", "15000,10000-20000,10000", "0,4000-20000,4000"}},
        {"a fill at 90 degrees runs along y", {rect(0, 0, 11000, 100000)}, {}, 90, 1000, 500, 0,
         11, {"500,500-500,99500"}},
        {"spans shorter than the shortest trace are left out",
         {rect(0, 0, 100000, 11000)},
         {box(2000, 5500, 1000, 6000)},
         0, 1000, 500, 1000, 11,
         {"3000,5500-99500,5500"}},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        const auto traces =
            scan_fill_polygon(c.rings, c.obstacles, c.angle, c.pitch, c.offset, c.shortest);
        const std::string text = text_of(traces);
        EXPECT_EQ(traces.size(), c.count) << text;
        for (const std::string& t : c.contains)
            EXPECT_NE((" " + text).find(" " + t + " "), std::string::npos) << t << " in " << text;
        for (const END_PTS& t : traces)
            EXPECT_FALSE(t.p1 == t.p2);
    }
}

// ---- GEOS helpers -------------------------------------------------------------------------

struct Geos {
    GEOSContextHandle_t ctx = GEOS_init_r();
    ~Geos() { GEOS_finish_r(ctx); }
    GEOSGeometry* ring_polygon(const std::vector<lPOINT>& ring) {
        GEOSCoordSequence* s = GEOSCoordSeq_create_r(ctx, unsigned(ring.size() + 1), 2);
        for (size_t i = 0; i <= ring.size(); ++i)
            GEOSCoordSeq_setXY_r(ctx, s, unsigned(i), ring[i % ring.size()].x,
                                 ring[i % ring.size()].y);
        return GEOSGeom_createPolygon_r(ctx, GEOSGeom_createLinearRing_r(ctx, s), nullptr, 0);
    }
    GEOSGeometry* line(lPOINT a, lPOINT b) {
        GEOSCoordSequence* s = GEOSCoordSeq_create_r(ctx, 2, 2);
        GEOSCoordSeq_setXY_r(ctx, s, 0, a.x, a.y);
        GEOSCoordSeq_setXY_r(ctx, s, 1, b.x, b.y);
        return GEOSGeom_createLineString_r(ctx, s);
    }
    GEOSGeometry* collection(std::vector<GEOSGeometry*>& parts) {
        return GEOSGeom_createCollection_r(ctx, GEOS_GEOMETRYCOLLECTION, parts.data(),
                                           unsigned(parts.size()));
    }
    void destroy(GEOSGeometry* g) { GEOSGeom_destroy_r(ctx, g); }
};

TEST(ScanFill, RandomPolygonsAndObstaclesAgainstGeos) {
    std::mt19937 random(65);
    Geos g;
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        // A star-shaped polygon around the origin and a few round and box obstacles.
        std::uniform_int_distribution<int> points(5, 14), radius(20000, 100000), coord(-60000, 60000);
        std::vector<lPOINT> ring;
        const int n = points(random);
        for (int i = 0; i < n; ++i) {
            const double a = 2 * M_PI * i / n;
            const double r = radius(random);
            ring.push_back({int32_t(std::lround(r * std::cos(a))), int32_t(std::lround(r * std::sin(a)))});
        }
        std::vector<FILL_OBSTACLE> obstacles;
        for (int k = 0; k < 4; ++k)
            obstacles.push_back(k % 2 ? circle(coord(random), coord(random), 3000 + 500 * k)
                                      : box(coord(random), coord(random), 2500, 4000));
        const double angle = std::uniform_real_distribution<double>(-90, 90)(random);
        const int32_t offset = 1500;
        const auto traces = scan_fill_polygon({ring}, obstacles, round % 3 ? angle : 0, 900,
                                              offset, 0);
        GEOSGeometry* polygon = g.ring_polygon(ring);
        GEOSGeometry* inner = GEOSBuffer_r(g.ctx, polygon, -(offset - 2), 64);
        std::vector<GEOSGeometry*> blocked;
        for (const FILL_OBSTACLE& o : obstacles) {
            if (o.shape == 0) {
                GEOSGeometry* p = GEOSGeom_createPointFromXY_r(g.ctx, o.a.x, o.a.y);
                blocked.push_back(GEOSBuffer_r(g.ctx, p, o.r - 2, 64));
                g.destroy(p);
            } else {
                blocked.push_back(GEOSGeom_createRectangle_r(g.ctx, o.a.x - o.hx + 2,
                                                             o.a.y - o.hy + 2, o.a.x + o.hx - 2,
                                                             o.a.y + o.hy - 2));
            }
        }
        int outside = 0, inside_obstacle = 0;
        for (const END_PTS& t : traces) {
            GEOSGeometry* l = g.line(t.p1, t.p2);
            if (!GEOSCovers_r(g.ctx, inner, l))
                ++outside;
            for (GEOSGeometry* b : blocked)
                if (GEOSIntersects_r(g.ctx, b, l) == 1)
                    ++inside_obstacle;
            g.destroy(l);
        }
        EXPECT_EQ(outside, 0);
        EXPECT_EQ(inside_obstacle, 0);
        EXPECT_FALSE(traces.empty());
        for (GEOSGeometry* b : blocked)
            g.destroy(b);
        g.destroy(inner);
        g.destroy(polygon);
    }
}

// ---- The driver on a real board -------------------------------------------------------------

class AreaFill : public TraceRepairEnv {
protected:
    EngineGuard engine_; // polygon offsets cut holes with the Boolean engine
    void SetUp() override {
        TraceRepairEnv::SetUp();
        g_fill_setup = FILL_SETTINGS{};
        g_destination_layer = 0;
    }
    void TearDown() override {
        g_fill_setup = FILL_SETTINGS{};
        g_destination_layer = 0;
        TraceRepairEnv::TearDown();
    }
    // A rectangle outline of F traces (polygon id 1) on layer 1.
    void f_rectangle(int32_t x1, int32_t y1) {
        APERTURE f;
        f.reset(k_shape_fill);
        f.x = 1;
        if (dcode_slot_of(901) >= k_dcode_slots)
            ASSERT_TRUE(define_dcode(f, 901));
        const lPOINT c[4] = {{0, 0}, {x1, 0}, {x1, y1}, {0, y1}};
        for (int i = 0; i < 4; ++i)
            trace(0, 1, dcode_slot_of(901), END_PTS(c[i], c[(i + 1) % 4]));
    }
    static std::vector<END_PTS> layer_traces(int layer) {
        std::vector<END_PTS> out;
        for (int t = 0; t < 2; ++t)
            for (SUBLAYER* s = ELEMENT_TABLES[t].layers[layer].head; s; s = s->next)
                for (REGION* r = s->first; r; r = r->next)
                    if (r->kind == KIND_TRACE)
                        for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                            out.push_back(static_cast<TRACE_ITEM*>(i)->seg);
        return out;
    }
};

TEST_F(AreaFill, AnOverlapAsLargeAsTheWidthIsRefusedBeforeTheDCodeChanges) {
    define_test_dcode(300, k_shape_circle, 1000, 0);
    g_fill_setup.overlap = 800;
    LAYER_CHOOSER_BASE sources;
    sources.set(1, true);
    EXPECT_FALSE(fill_polygons(0, sources, false, 300, 800));
    EXPECT_EQ(g_status_text.str(), "Overlap exceeds fill size");
    EXPECT_EQ(g_dcode_table.entries[dcode_slot_of(300)].aperture.x, 1000) << "D300 unchanged";
    EXPECT_FALSE(undo_available());
}

TEST_F(AreaFill, MethodsKeepTheirModesForTheirRunOnly) {
    // A rectangle outline of F traces (polygon id 1) with a round pad inside.
    APERTURE f;
    f.reset(k_shape_fill);
    f.x = 1;
    ASSERT_TRUE(define_dcode(f, 901));
    const lPOINT c[4] = {{0, 0}, {100000, 0}, {100000, 60000}, {0, 60000}};
    for (int i = 0; i < 4; ++i)
        trace(0, 1, dcode_slot_of(901), END_PTS(c[i], c[(i + 1) % 4]));
    define_test_dcode(40, k_shape_circle, 20000, 0);
    pad(0, 1, dcode_slot_of(40), {50000, 30000});
    LAYER_CHOOSER_BASE sources;
    sources.set(1, true);
    g_fill_setup.outline_mode = 2;
    g_fill_setup.flags = k_fill_over_elements;
    g_fill_setup.shortest = 0;
    g_destination_layer = 2;
    ASSERT_TRUE(fill_polygons(1, sources, true, 300, 1000)) << g_status_text.str();
    // Outlines only: the four sides shrunk by the radius, no rows.
    std::set<std::string> sides;
    for (END_PTS t : layer_traces(2)) {
        if (t.p2.x < t.p1.x || (t.p2.x == t.p1.x && t.p2.y < t.p1.y))
            std::swap(t.p1, t.p2);
        sides.insert(text_of({t}));
    }
    EXPECT_EQ(sides, (std::set<std::string>{"500,500-500,59500 ", "500,500-99500,500 ",
                                            "500,59500-99500,59500 ", "99500,500-99500,59500 "}));
    EXPECT_EQ(g_fill_setup.outline_mode, 2) << "Outlines Only keeps no mode for later fills";
    EXPECT_EQ(g_fill_setup.flags, k_fill_over_elements) << "nor flags";
    // Inside Elements fills the pad's inside only, never over the elements.
    ASSERT_TRUE(fill_polygons(4, sources, true, 300, 1000)) << g_status_text.str();
    const auto inside = layer_traces(2);
    ASSERT_GT(inside.size(), 10u);
    for (const END_PTS& t : inside)
        for (lPOINT p : {t.p1, t.p2})
            EXPECT_LE(std::hypot(p.x - 50000.0, p.y - 30000.0), 10000 - 500 + 1)
                << p.x << "," << p.y;
    EXPECT_EQ(g_fill_setup.flags, k_fill_over_elements);
    EXPECT_FALSE(fill_polygons(0, LAYER_CHOOSER_BASE(), false, 300, 800));
    EXPECT_EQ(g_last_error_code, 93);
}

// D code `number` made round of diameter `size`, whether it exists or not.
void round_dcode(int number, int32_t size) {
    APERTURE a;
    a.reset(k_shape_circle);
    a.x = size;
    if (dcode_slot_of(number) < k_dcode_slots)
        ASSERT_TRUE(redefine_dcode(number, a));
    else
        ASSERT_TRUE(define_dcode(a, number));
}

double distance_to_segment(dPOINT p, const END_PTS& s) {
    const double ax = s.p1.x, ay = s.p1.y, dx = s.p2.x - ax, dy = s.p2.y - ay;
    const double len2 = dx * dx + dy * dy;
    const double t =
        len2 > 0 ? std::clamp(((p.x - ax) * dx + (p.y - ay) * dy) / len2, 0.0, 1.0) : 0;
    return std::hypot(p.x - ax - t * dx, p.y - ay - t * dy);
}

// Variable overlap: the rows hug the elements. Around a round pad (radius 10000) and a square
// pad (10000 wide), with a 1000 wide fill D code and 500 element clearance: a row runs along the
// lowest point of each grown pad (19000, 24150), the next row comes half a pitch on after the
// round pad's (19500) and a full pitch after the square's, rows run half a pitch below the round
// pad's top and along it (40500, 41000) and along the square's top (36150), and the last row lies
// on the top of the scan range (59800), which whole pitches from 500 miss. Nothing comes nearer the
// pads than the clearance, and the bare ground the rows leave round the round pad (GEOS) is smaller
// than with the set overlap. With the default round-to-decimal index every row lies on the 100-unit
// grid.
TEST_F(AreaFill, VariableOverlapHugsTheElements) {
    ASSERT_NO_FATAL_FAILURE(f_rectangle(100000, 60300));
    define_test_dcode(40, k_shape_circle, 20000, 0);
    define_test_dcode(41, k_shape_rectangle, 10000, 10000);
    pad(0, 1, dcode_slot_of(40), {30000, 30000});
    pad(0, 1, dcode_slot_of(41), {70000, 30150});
    LAYER_CHOOSER_BASE sources;
    sources.set(1, true);
    g_destination_layer = 2;
    g_fill_setup.element_clearance = 500;
    g_fill_setup.polygon_clearance = 0;
    g_fill_setup.overlap = 0;
    g_fill_setup.shortest = 0;
    g_fill_setup.outline_mode = 0;
    g_fill_setup.round_index = 4; // database units: no rounding
    Geos g;
    GEOSGeometry* around = nullptr;
    {
        GEOSGeometry* centre = GEOSGeom_createPointFromXY_r(g.ctx, 30000, 30000);
        GEOSGeometry* copper = GEOSBuffer_r(g.ctx, centre, 10500, 64);
        GEOSGeometry* square = g.ring_polygon(rect(15000, 15000, 45000, 45000));
        around = GEOSDifference_r(g.ctx, square, copper);
        for (GEOSGeometry* x : {centre, copper, square})
            g.destroy(x);
    }
    std::map<bool, double> missed;
    std::map<bool, std::set<int32_t>> rows;
    for (const bool variable : {false, true}) {
        SCOPED_TRACE(variable ? "variable" : "set");
        g_fill_setup.flags = variable ? k_fill_variable_overlap : 0;
        ASSERT_TRUE(fill_polygons(0, sources, true, 300, 1000)) << g_status_text.str();
        EXPECT_EQ(g_status_text.str(), "Done");
        const auto fill = layer_traces(2);
        ASSERT_FALSE(fill.empty());
        std::vector<GEOSGeometry*> parts;
        for (const END_PTS& t : fill) {
            ASSERT_EQ(t.p1.y, t.p2.y);
            rows[variable].insert(t.p1.y);
            EXPECT_GE(distance_to_segment({30000, 30000}, t), 11000 - 1e-9) << text_of({t});
            // Outside the square grown by clearance and radius (its edges may be touched).
            const bool crosses_square = t.p1.y > 24150 && t.p1.y < 36150 &&
                                        std::max(t.p1.x, t.p2.x) > 64000 &&
                                        std::min(t.p1.x, t.p2.x) < 76000;
            EXPECT_FALSE(crosses_square) << text_of({t});
            GEOSGeometry* l = g.line(t.p1, t.p2);
            parts.push_back(GEOSBuffer_r(g.ctx, l, 500, 16));
            g.destroy(l);
        }
        GEOSGeometry* all = g.collection(parts);
        GEOSGeometry* covered = GEOSUnaryUnion_r(g.ctx, all);
        GEOSGeometry* bare = GEOSDifference_r(g.ctx, around, covered);
        GEOSArea_r(g.ctx, bare, &missed[variable]);
        for (GEOSGeometry* x : {all, covered, bare})
            g.destroy(x);
    }
    const std::set<int32_t>& hug = rows[true];
    for (int32_t y : {19000, 24150, 36150, 40500, 41000, 59800})
        EXPECT_TRUE(hug.count(y)) << y;
    EXPECT_TRUE(hug.count(19500)) << "half a pitch after the round pad's lowest point";
    EXPECT_FALSE(hug.count(24650)) << "a full pitch after the square's";
    EXPECT_EQ(*rows[false].rbegin(), 59500);
    EXPECT_FALSE(rows[false].count(19000) || rows[false].count(59800));
    EXPECT_LT(missed[true], 0.8 * missed[false]) << missed[true] << " against " << missed[false];
    g.destroy(around);

    g_fill_setup.round_index = 2;
    g_fill_setup.flags = k_fill_variable_overlap;
    ASSERT_TRUE(fill_polygons(0, sources, true, 300, 1000)) << g_status_text.str();
    std::set<int32_t> grid_rows;
    for (const END_PTS& t : layer_traces(2)) {
        EXPECT_EQ(t.p1.y % 100, 0) << text_of({t});
        EXPECT_EQ(t.p1.x % 100, 0) << text_of({t});
        EXPECT_EQ(t.p2.x % 100, 0) << text_of({t});
        grid_rows.insert(t.p1.y);
    }
    EXPECT_TRUE(grid_rows.count(19000) && grid_rows.count(24100) && grid_rows.count(36200));
}

// Two D codes: the outline is drawn as rings of the fill D code's number + 1 from the polygon
// clearance inwards, each a second radius further in, while they lie within the fill's own
// offset; the rows and the fill D code's outline follow the last ring. A second D code that is
// missing or not round, or not smaller, is named in warning 3 and the fill runs with one D code;
// so it does, warning "circuit elements found", where the polygon meets elements.
TEST_F(AreaFill, SecondDCodeDrawsOutlineRings) {
    ASSERT_NO_FATAL_FAILURE(f_rectangle(40000, 30000));
    LAYER_CHOOSER_BASE sources;
    sources.set(1, true);
    g_destination_layer = 2;
    g_fill_setup.flags = uint16_t(k_fill_over_elements | k_fill_two_dcodes);
    g_fill_setup.outline_mode = 2;
    g_fill_setup.polygon_clearance = 1000;
    g_fill_setup.shortest = 0;
    g_fill_setup.round_index = 4;
    auto rings_of_dcode = [](int number) {
        std::set<int32_t> xs;
        int n = 0;
        for (SUBLAYER* s = ELEMENT_TABLES[0].layers[2].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                if (r->kind == KIND_TRACE && g_dcode_table.entries[r->slot].number == number)
                    for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                        const END_PTS& e = static_cast<TRACE_ITEM*>(i)->seg;
                        ++n;
                        if (e.p1.x == e.p2.x && e.p1.x < 20000)
                            xs.insert(e.p1.x);
                    }
        return std::make_pair(n, xs);
    };
    // No D301 yet: "Not circular".
    ASSERT_TRUE(fill_polygons(0, sources, true, 300, 1000)) << g_status_text.str();
    EXPECT_EQ(g_last_warning_code, 10003);
    EXPECT_EQ(rings_of_dcode(301).first, 0);
    EXPECT_EQ(rings_of_dcode(300).second, (std::set<int32_t>{1500})) << "the plain outline";
    g_last_warning_code = 0;

    round_dcode(301, 200);
    ASSERT_TRUE(fill_polygons(0, sources, true, 300, 1000)) << g_status_text.str();
    EXPECT_EQ(g_last_warning_code, 0);
    EXPECT_EQ(g_fill_state.rings, 4);
    const auto second = rings_of_dcode(301);
    EXPECT_EQ(second.first, 16);
    EXPECT_EQ(second.second, (std::set<int32_t>{1100, 1200, 1300, 1400}));
    EXPECT_EQ(rings_of_dcode(300).second, (std::set<int32_t>{1500})) << "outline after the rings";

    // Not smaller than the fill D code.
    round_dcode(301, 1000);
    ASSERT_TRUE(fill_polygons(0, sources, true, 300, 1000)) << g_status_text.str();
    EXPECT_EQ(g_last_warning_code, 10003);
    EXPECT_EQ(rings_of_dcode(301).first, 0);
    g_last_warning_code = 0;

    // A pad inside the polygon: the outline goes round it with the fill D code.
    round_dcode(301, 200);
    define_test_dcode(40, k_shape_circle, 4000, 0);
    pad(0, 1, dcode_slot_of(40), {20000, 15000});
    g_fill_setup.flags = k_fill_two_dcodes;
    ASSERT_TRUE(fill_polygons(0, sources, true, 300, 1000)) << g_status_text.str();
    EXPECT_EQ(g_last_warning_code, 10003);
    EXPECT_EQ(rings_of_dcode(301).first, 0);
}

// Outline traces lie on the rounding grid as the rows do: a pentagon at odd angles with a round
// pad inside, filled solid with its outline (round-to-decimal index 2, a 100-unit grid) and
// then with two D codes and no pad. Every end of every trace is a grid point, none comes nearer
// the pentagon's sides than the polygon clearance plus the radius or nearer the pad than the
// element clearance plus the radius, and the outline is still there: along every side and
// round the pad.
TEST_F(AreaFill, OutlineTracesLieOnTheRoundingGrid) {
    APERTURE f;
    f.reset(k_shape_fill);
    f.x = 1;
    ASSERT_TRUE(define_dcode(f, 901));
    const std::vector<lPOINT> corners{
        {0, 0}, {100000, 13000}, {117000, 61000}, {50000, 93000}, {-8000, 51000}};
    for (size_t i = 0; i < corners.size(); ++i)
        trace(0, 1, dcode_slot_of(901), END_PTS(corners[i], corners[(i + 1) % corners.size()]));
    define_test_dcode(40, k_shape_circle, 20000, 0);
    const dPOINT centre{50000, 45000};
    pad(0, 1, dcode_slot_of(40), {50000, 45000});
    LAYER_CHOOSER_BASE sources;
    sources.set(1, true);
    g_destination_layer = 2;
    g_fill_setup.flags = 0; // around the elements
    g_fill_setup.outline_mode = 2;
    g_fill_setup.polygon_clearance = 1234;
    g_fill_setup.element_clearance = 567;
    g_fill_setup.shortest = 0;
    g_fill_setup.round_index = 2;
    const int32_t step = fill_rounding_step(2);
    ASSERT_GT(step, 1);
    const int32_t width = 1000;
    auto side_distance = [&](lPOINT p) {
        double d = INFINITY;
        for (size_t i = 0; i < corners.size(); ++i)
            d = std::min(d, distance_to_segment(dPOINT{double(p.x), double(p.y)},
                                                END_PTS(corners[i], corners[(i + 1) % 5])));
        return d;
    };
    auto check = [&](bool with_pad, double keep) {
        const auto traces = layer_traces(2);
        ASSERT_FALSE(traces.empty());
        int slanted = 0, round_pad = 0;
        std::set<size_t> sides;
        for (const END_PTS& t : traces) {
            for (lPOINT p : {t.p1, t.p2}) {
                EXPECT_EQ(p.x % step, 0) << text_of({t});
                EXPECT_EQ(p.y % step, 0) << text_of({t});
                EXPECT_GE(side_distance(p), keep - 1) << text_of({t});
                if (with_pad)
                    EXPECT_GE(std::hypot(p.x - centre.x, p.y - centre.y), 10000 + 567 + width / 2)
                        << text_of({t});
            }
            if (t.p1.y == t.p2.y)
                continue; // a row
            ++slanted;
            if (with_pad && std::hypot(t.p1.x - centre.x, t.p1.y - centre.y) < 13000)
                ++round_pad;
            for (size_t i = 0; i < corners.size(); ++i) {
                const END_PTS side(corners[i], corners[(i + 1) % 5]);
                if (distance_to_segment(dPOINT{double(t.p1.x), double(t.p1.y)}, side) <
                        1734 + 2 * step &&
                    distance_to_segment(dPOINT{double(t.p2.x), double(t.p2.y)}, side) <
                        1734 + 2 * step)
                    sides.insert(i);
            }
        }
        EXPECT_EQ(sides.size(), 5u) << "an outline trace along every side";
        if (with_pad)
            EXPECT_GE(round_pad, 8) << "the outline goes round the pad";
        EXPECT_GT(slanted, 4);
    };
    ASSERT_TRUE(fill_polygons(0, sources, true, 300, width)) << g_status_text.str();
    ASSERT_NO_FATAL_FAILURE(check(true, 1234 + width / 2));
    // Rings of a second D code (radius 100) from the polygon clearance in, over the pad.
    round_dcode(301, 200);
    g_fill_setup.flags = k_fill_two_dcodes | k_fill_over_elements;
    ASSERT_TRUE(fill_polygons(0, sources, true, 300, width)) << g_status_text.str();
    EXPECT_GT(g_fill_state.rings, 0);
    ASSERT_NO_FATAL_FAILURE(check(false, 1234 + 100));
}

// The Polygon Selection values pick the outlines: "Select polygons" traces only selected
// outlines (none here: error 49), nesting 0 fills a hole as a polygon of its own where nesting
// makes it a hole, and the reference frame is the polygon when no outline is traced.
TEST_F(AreaFill, PolygonSelectionPicksTheOutlines) {
    APERTURE f;
    f.reset(k_shape_fill);
    f.x = 1;
    ASSERT_TRUE(define_dcode(f, 901));
    auto square = [&](int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
        const lPOINT c[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
        for (int i = 0; i < 4; ++i)
            trace(0, 1, dcode_slot_of(901), END_PTS(c[i], c[(i + 1) % 4]));
    };
    square(0, 0, 100000, 100000);
    square(40000, 40000, 60000, 60000);
    LAYER_CHOOSER_BASE sources;
    sources.set(1, true);
    g_fill_setup.flags = k_fill_over_elements;
    g_fill_setup.outline_mode = 0;
    g_fill_setup.shortest = 0;
    g_destination_layer = 2;
    // Traces through the middle of the hole.
    auto in_hole = [&] {
        int n = 0;
        for (const END_PTS& t : layer_traces(2))
            n += t.p1.y == t.p2.y && std::abs(t.p1.y - 50000) < 1000 &&
                 std::min(t.p1.x, t.p2.x) < 50000 && std::max(t.p1.x, t.p2.x) > 50000;
        return n;
    };
    POLYGON_SELECTION v;
    v.selected = true;
    fill_setup_polygon(v);
    EXPECT_FALSE(fill_polygons(0, sources, true, 300, 1000));
    EXPECT_EQ(g_last_error_code, 49);
    EXPECT_TRUE(layer_traces(2).empty());
    v = POLYGON_SELECTION{};
    fill_setup_polygon(v); // nesting 1: the inner square is a hole
    ASSERT_TRUE(fill_polygons(0, sources, true, 300, 1000)) << g_status_text.str();
    EXPECT_EQ(in_hole(), 0);
    v.nesting = 0;
    fill_setup_polygon(v); // no nesting: the inner square is filled as well
    ASSERT_TRUE(fill_polygons(0, sources, true, 300, 1000)) << g_status_text.str();
    EXPECT_GT(in_hole(), 0);
    EXPECT_EQ(polygon_selection_values().nesting, 0);
    // No outline on layer 3: the reference frame is the polygon.
    const APP_SETTINGS saved = g_app_settings; // the frame lives in the settings
    ASSERT_TRUE(set_frame_rect(lRECT{0, 0, 20000, 10000}));
    v = POLYGON_SELECTION{};
    v.frame = true;
    fill_setup_polygon(v);
    sources = LAYER_CHOOSER_BASE();
    sources.set(3, true);
    g_destination_layer = 4;
    ASSERT_TRUE(fill_polygons(0, sources, true, 300, 1000)) << g_status_text.str();
    const auto framed = layer_traces(4);
    ASSERT_EQ(framed.size(), 10u); // rows 500 to 9500, a pitch of 1000
    for (const END_PTS& t : framed)
        EXPECT_EQ(std::max(t.p1.x, t.p2.x) - std::min(t.p1.x, t.p2.x), 19000);
    EXPECT_EQ(g_trace_options.nesting, 1) << "the tracer's options are put back";
    EXPECT_FALSE(g_trace_options.selected_only);
    g_app_settings = saved;
}

struct BoardFillCase {
    const char* name;
    int method;
    bool check_cover;
    bool variable = false; // variable overlap: rows hug the copper
};

// The copper of a layer as GEOS sees it (every element but those of `skip_slot`): round pads
// and round traces as GEOS draws them (a point or the centre line buffered by the radius),
// every other element by its outline.
GEOSGeometry* layer_copper(Geos& g, int layer, int skip_slot) {
    lPOLYGROUP_CHAIN copper_chain;
    std::vector<GEOSGeometry*> round_parts;
    for (SUBLAYER* s = ELEMENT_TABLES[0].layers[layer].head; s; s = s->next)
        for (REGION* r = s->first; r; r = r->next)
            if (r->slot != skip_slot && r->kind <= KIND_ARC)
                for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                    const APERTURE* ap = aperture_of_slot(r->slot);
                    if (ap && ap->shape == k_shape_circle && r->kind != KIND_ARC) {
                        const END_PTS e = DBP{r, i}.segment();
                        GEOSGeometry* centre =
                            r->kind == KIND_PAD
                                ? GEOSGeom_createPointFromXY_r(g.ctx, e.p1.x, e.p1.y)
                                : g.line(e.p1, e.p2);
                        round_parts.push_back(GEOSBuffer_r(g.ctx, centre, ap->x / 2.0, 64));
                        g.destroy(centre);
                    } else {
                        copper_chain.append_copy(outline_polygons(DBP{r, i}));
                    }
                }
    round_parts.push_back(geos_chain_union(g.ctx, copper_chain, 1.0));
    GEOSGeometry* round_all = g.collection(round_parts);
    GEOSGeometry* copper = GEOSUnaryUnion_r(g.ctx, round_all);
    g.destroy(round_all);
    return copper;
}

class AreaFillBoard : public AreaFill, public ::testing::WithParamInterface<BoardFillCase> {};

TEST_P(AreaFillBoard, ArduinoOutlineOnItsCopper) {
    TestFolder folder;
    const std::string board = "tracespace/boards/arduino-uno/";
    ASSERT_NO_FATAL_FAILURE(import_gerber_test_copy(folder, board + "arduino-uno.cmp", 1));
    ASSERT_NO_FATAL_FAILURE(import_gerber_test_copy(folder, board + "arduino-uno.gko", 2));
    // The outline's traces and arcs become F traces of polygon id 1 on the copper layer.
    const std::vector<END_PTS> outline = copy_outline_as_f_traces(2, 1, 901);
    const int f_slot = dcode_slot_of(901);
    ASSERT_GT(outline.size(), 4u);
    // Copper as GEOS sees it (every element but the F traces), before the fill.
    Geos g;
    GEOSGeometry* copper = layer_copper(g, 1, f_slot);
    ASSERT_NE(copper, nullptr);

    const int32_t mil = to_db_units(1.0);
    const int32_t width = 10 * mil, clearance = 8 * mil, spacing = 15 * mil;
    g_fill_setup.element_clearance = clearance;
    g_fill_setup.polygon_clearance = 20 * mil;
    g_fill_setup.overlap = 2 * mil;
    g_fill_setup.hatch_spacing = spacing;
    g_fill_setup.flags = GetParam().variable ? k_fill_variable_overlap : 0;
    g_fill_setup.shortest = 0;
    g_fill_setup.crosshatch_angle = 90;
    g_fill_setup.outline_mode = 0; // the rows alone (the outlines have a test of their own)
    g_destination_layer = 3;
    LAYER_CHOOSER_BASE sources;
    sources.set(1, true);
    ASSERT_TRUE(fill_polygons(GetParam().method, sources, false, 300, width))
        << g_status_text.str();
    EXPECT_EQ(g_fill_state.polygons, 1);
    const auto fill = layer_traces(3);
    ASSERT_GT(fill.size(), 100u);
    EXPECT_EQ(g_dcode_table.entries[dcode_slot_of(300)].aperture.x, width);

    // Row spacing: w - overlap for solid, w + s for hatched (rows of one direction).
    std::set<int32_t> rows;
    for (const END_PTS& t : fill)
        if (t.p1.y == t.p2.y)
            rows.insert(t.p1.y);
    ASSERT_GT(rows.size(), 10u);
    const int32_t pitch = GetParam().method == 0 ? width - 2 * mil : width + spacing;
    int off_pitch = 0;
    for (auto it = std::next(rows.begin()); it != rows.end(); ++it)
        off_pitch += (*it - *std::prev(it)) % pitch != 0;
    if (GetParam().variable)
        EXPECT_GT(off_pitch, 10) << "rows pulled to the copper";
    else
        EXPECT_EQ(off_pitch, 0);
    std::map<int32_t, int> gaps;
    for (auto it = std::next(rows.begin()); it != rows.end(); ++it)
        ++gaps[*it - *std::prev(it)];
    // Hugging the copper, rows come closer wherever elements start or end (the bare ground
    // they leave has a test of its own).
    if (!GetParam().variable)
        EXPECT_EQ(std::max_element(gaps.begin(), gaps.end(),
                                   [](const auto& a, const auto& b) { return a.second < b.second; })
                      ->first,
                  pitch);

    // Clearance: every fill trace, grown by its radius, stays the clearance away from copper.
    // The copper prepared once (indexed): a plain distance walks all of it for every trace.
    std::vector<GEOSGeometry*> parts;
    double nearest = INFINITY;
    const GEOSPreparedGeometry* copper_index = GEOSPrepare_r(g.ctx, copper);
    for (const END_PTS& t : fill) {
        GEOSGeometry* l = g.line(t.p1, t.p2);
        double d = 0;
        GEOSPreparedDistance_r(g.ctx, copper_index, l, &d);
        if (d - width / 2.0 < clearance - 1.0) {
            GEOSCoordSequence* np = GEOSNearestPoints_r(g.ctx, l, copper);
            double x0, y0, x1, y1;
            GEOSCoordSeq_getXY_r(g.ctx, np, 0, &x0, &y0);
            GEOSCoordSeq_getXY_r(g.ctx, np, 1, &x1, &y1);
            ADD_FAILURE() << "trace " << t.p1.x << "," << t.p1.y << " " << t.p2.x << ","
                          << t.p2.y << " near " << x1 << "," << y1 << " at " << x0 << "," << y0;
            GEOSCoordSeq_destroy_r(g.ctx, np);

        }
        nearest = std::min(nearest, d - width / 2.0);
        parts.push_back(GEOSBuffer_r(g.ctx, l, width / 2.0, 8));
        g.destroy(l);
    }
    GEOSPreparedGeom_destroy_r(g.ctx, copper_index);
    EXPECT_GE(nearest, clearance - 1.0);
    if (GetParam().check_cover) {
        // What the solid fill must cover: the outline shrunk by its clearance, minus the copper
        // grown by its clearance, shrunk by one trace width.
        std::vector<lPOINT> ring;
        GEOSGeometry* lines_all = nullptr;
        {
            std::vector<GEOSGeometry*> ls;
            for (const END_PTS& s : outline)
                ls.push_back(g.line(s.p1, s.p2));
            GEOSGeometry* coll = g.collection(ls);
            lines_all = GEOSUnaryUnion_r(g.ctx, coll);
            g.destroy(coll);
        }
        const GEOSGeometry* line_ptr = lines_all;
        GEOSGeometry* faces = GEOSPolygonize_r(g.ctx, &line_ptr, 1);
        // The board is the largest face (its mounting holes are holes of it, as the fill's
        // even-odd rule makes them).
        const GEOSGeometry* largest = nullptr;
        double largest_area = 0;
        for (int k = 0; k < GEOSGetNumGeometries_r(g.ctx, faces); ++k) {
            const GEOSGeometry* face = GEOSGetGeometryN_r(g.ctx, faces, k);
            double a = 0;
            GEOSArea_r(g.ctx, face, &a);
            if (a > largest_area) {
                largest_area = a;
                largest = face;
            }
        }
        ASSERT_NE(largest, nullptr);
        GEOSGeometry* board_area = GEOSGeom_clone_r(g.ctx, largest);
        GEOSGeometry* inner = GEOSBuffer_r(g.ctx, board_area, -20.0 * mil, 16);
        GEOSGeometry* grown = GEOSBuffer_r(g.ctx, copper, clearance, 16);
        GEOSGeometry* target0 = GEOSDifference_r(g.ctx, inner, grown);
        GEOSGeometry* target = GEOSBuffer_r(g.ctx, target0, -double(width), 16);
        GEOSGeometry* coll = g.collection(parts);
        GEOSGeometry* covered = GEOSUnaryUnion_r(g.ctx, coll);
        GEOSGeometry* missed = GEOSDifference_r(g.ctx, target, covered);
        double target_area = 0, missed_area = 0;
        GEOSArea_r(g.ctx, target, &target_area);
        GEOSArea_r(g.ctx, missed, &missed_area);
        EXPECT_GT(target_area, 0);
        EXPECT_LT(missed_area, 1e-4 * target_area) << missed_area << " of " << target_area;
        if (missed_area >= 1e-4 * target_area) {
            double board = 0;
            GEOSArea_r(g.ctx, board_area, &board);
            char* wkt = GEOSGeomToWKT_r(g.ctx, GEOSEnvelope_r(g.ctx, missed));
            ADD_FAILURE() << "board " << board << " missed box " << wkt << " polygons "
                          << GEOSGetNumGeometries_r(g.ctx, faces) << " fill " << fill.size();
            GEOSFree_r(g.ctx, wkt);
        }
        for (GEOSGeometry* x : {lines_all, faces, board_area, inner, grown, target0, target, coll,
                                covered, missed})
            g.destroy(x);
        parts.clear();
    }
    for (GEOSGeometry* p : parts)
        g.destroy(p);
    g.destroy(copper);
    // One undo step takes the fill back.
    ASSERT_TRUE(undo_last_step());
    EXPECT_TRUE(layer_traces(3).empty());
}

INSTANTIATE_TEST_SUITE_P(Methods, AreaFillBoard,
                         ::testing::Values(BoardFillCase{"solid", 0, true},
                                           BoardFillCase{"solid_variable", 0, false, true},
                                           BoardFillCase{"hatched", 2, false},
                                           BoardFillCase{"crosshatched", 3, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Outlines Only and Inside Elements on the arduino-uno outline copied onto its copper: the
// outline traces keep the element clearance from the copper and the polygon clearance from the
// board's edge and run along the shrunk board (GEOS); the fill inside the elements stays inside
// the copper by the element clearance and covers much of it.
TEST_F(AreaFill, ArduinoOutlinesAndInsideElements) {
    TestFolder folder;
    const std::string board = "tracespace/boards/arduino-uno/";
    ASSERT_NO_FATAL_FAILURE(import_gerber_test_copy(folder, board + "arduino-uno.cmp", 1));
    ASSERT_NO_FATAL_FAILURE(import_gerber_test_copy(folder, board + "arduino-uno.gko", 2));
    const std::vector<END_PTS> edges = copy_outline_as_f_traces(2, 1, 901);
    ASSERT_GT(edges.size(), 4u);
    Geos g;
    GEOSGeometry* copper = layer_copper(g, 1, dcode_slot_of(901));
    ASSERT_NE(copper, nullptr);
    // The board: the largest face of the outline's edges.
    std::vector<GEOSGeometry*> ls;
    for (const END_PTS& e : edges)
        ls.push_back(g.line(e.p1, e.p2));
    GEOSGeometry* coll = g.collection(ls);
    GEOSGeometry* lines = GEOSUnaryUnion_r(g.ctx, coll);
    const GEOSGeometry* line_ptr = lines;
    GEOSGeometry* faces = GEOSPolygonize_r(g.ctx, &line_ptr, 1);
    const GEOSGeometry* board_face = nullptr;
    double largest = 0;
    for (int k = 0; k < GEOSGetNumGeometries_r(g.ctx, faces); ++k) {
        double a = 0;
        GEOSArea_r(g.ctx, GEOSGetGeometryN_r(g.ctx, faces, k), &a);
        if (a > largest) {
            largest = a;
            board_face = GEOSGetGeometryN_r(g.ctx, faces, k);
        }
    }
    ASSERT_NE(board_face, nullptr);
    const int32_t mil = to_db_units(1.0);
    const int32_t width = 10 * mil, clearance = 8 * mil, polygon_clearance = 20 * mil;
    g_fill_setup.element_clearance = clearance;
    g_fill_setup.polygon_clearance = polygon_clearance;
    g_fill_setup.overlap = 2 * mil;
    g_fill_setup.flags = 0; // around the elements
    g_fill_setup.shortest = 0;
    g_destination_layer = 3;
    LAYER_CHOOSER_BASE sources;
    sources.set(1, true);

    ASSERT_TRUE(fill_polygons(1, sources, false, 300, width)) << g_status_text.str();
    const auto outline = layer_traces(3);
    ASSERT_GT(outline.size(), 20u);
    GEOSGeometry* board_boundary = GEOSBoundary_r(g.ctx, board_face);
    GEOSGeometry* shrunk = GEOSBuffer_r(g.ctx, board_face, -(polygon_clearance + width / 2.0), 16);
    double ring_length = 0, length = 0;
    GEOSLength_r(g.ctx, shrunk, &ring_length);
    const GEOSPreparedGeometry* copper_index = GEOSPrepare_r(g.ctx, copper);
    const GEOSPreparedGeometry* edge_index = GEOSPrepare_r(g.ctx, board_boundary);
    for (const END_PTS& t : outline) {
        GEOSGeometry* l = g.line(t.p1, t.p2);
        double to_copper = 0, to_edge = 0, len = 0;
        GEOSPreparedDistance_r(g.ctx, copper_index, l, &to_copper);
        GEOSPreparedDistance_r(g.ctx, edge_index, l, &to_edge);
        GEOSLength_r(g.ctx, l, &len);
        length += len;
        EXPECT_GE(to_copper - width / 2.0, clearance - 1.0)
            << t.p1.x << "," << t.p1.y << " " << t.p2.x << "," << t.p2.y;
        EXPECT_GE(to_edge - width / 2.0, polygon_clearance - 2.0)
            << t.p1.x << "," << t.p1.y << " " << t.p2.x << "," << t.p2.y;
        g.destroy(l);
    }
    GEOSPreparedGeom_destroy_r(g.ctx, copper_index);
    GEOSPreparedGeom_destroy_r(g.ctx, edge_index);
    // The outline runs along the shrunk board and round the copper at its clearance: as long
    // as the boundary of the shrunk board less the copper grown by clearance and radius.
    GEOSGeometry* keep_out = GEOSBuffer_r(g.ctx, copper, clearance + width / 2.0, 32);
    GEOSGeometry* region = GEOSDifference_r(g.ctx, shrunk, keep_out);
    GEOSGeometry* free_rings = GEOSBoundary_r(g.ctx, region);
    double free_length = 0;
    GEOSLength_r(g.ctx, free_rings, &free_length);
    EXPECT_GT(length, 1.5 * ring_length) << "round the elements too";
    // (Where two rings cross, the one drawn round the element listed later stops a little
    // short, up to 0.1 mil: a few hundred joints of traces make that a percent or two.)
    EXPECT_NEAR(length, free_length, 0.025 * free_length) << "ring " << ring_length;
    ASSERT_TRUE(undo_last_step());
    EXPECT_TRUE(layer_traces(3).empty()) << "one Undo takes the outline back";

    ASSERT_TRUE(fill_polygons(4, sources, false, 300, width)) << g_status_text.str();
    const auto inside = layer_traces(3);
    ASSERT_GT(inside.size(), 100u);
    std::vector<GEOSGeometry*> parts;
    for (const END_PTS& t : inside) {
        GEOSGeometry* l = g.line(t.p1, t.p2);
        // Grown by its radius plus the clearance less a unit, each trace stays in the copper.
        parts.push_back(GEOSBuffer_r(g.ctx, l, width / 2.0 + clearance - 1.0, 8));
        g.destroy(l);
    }
    GEOSGeometry* all = g.collection(parts);
    GEOSGeometry* covered = GEOSUnaryUnion_r(g.ctx, all);
    GEOSGeometry* outside = GEOSDifference_r(g.ctx, covered, copper);
    double covered_area = 0, outside_area = 0, copper_area = 0;
    GEOSArea_r(g.ctx, covered, &covered_area);
    GEOSArea_r(g.ctx, outside, &outside_area);
    GEOSArea_r(g.ctx, copper, &copper_area);
    EXPECT_LT(outside_area, 1e-4 * covered_area) << outside_area << " of " << covered_area;
    // What the trace centres can reach: each element shrunk by the clearance plus the radius
    // on its own (a stroked copper area is no room for a trace unless one stroke is), within
    // the board grown by its clearance plus the radius (inside elements the polygon offset
    // turns round, so elements on the board's edge fill to their edges); the traces should
    // cover it grown back.
    const double off = clearance + width / 2.0;
    std::vector<GEOSGeometry*> cores;
    for (SUBLAYER* sl = ELEMENT_TABLES[0].layers[1].head; sl; sl = sl->next)
        for (REGION* r = sl->first; r; r = r->next)
            if (r->slot != dcode_slot_of(901) && r->kind <= KIND_ARC)
                for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                    const APERTURE* ap = aperture_of_slot(r->slot);
                    if (ap && ap->shape == k_shape_circle && r->kind != KIND_ARC) {
                        if (ap->x / 2.0 <= off)
                            continue;
                        const END_PTS e = DBP{r, i}.segment();
                        GEOSGeometry* centre =
                            r->kind == KIND_PAD
                                ? GEOSGeom_createPointFromXY_r(g.ctx, e.p1.x, e.p1.y)
                                : g.line(e.p1, e.p2);
                        cores.push_back(GEOSBuffer_r(g.ctx, centre, ap->x / 2.0 - off, 32));
                        g.destroy(centre);
                    } else {
                        GEOSGeometry* shape =
                            geos_chain_union(g.ctx, outline_polygons(DBP{r, i}), 1.0);
                        cores.push_back(GEOSBuffer_r(g.ctx, shape, -off, 16));
                        g.destroy(shape);
                    }
                }
    GEOSGeometry* cores_all = g.collection(cores);
    GEOSGeometry* core = GEOSUnaryUnion_r(g.ctx, cores_all);
    GEOSGeometry* board_inner =
        GEOSBuffer_r(g.ctx, board_face, polygon_clearance + width / 2.0, 16);
    GEOSGeometry* reach = GEOSIntersection_r(g.ctx, core, board_inner);
    GEOSGeometry* opened = GEOSBuffer_r(g.ctx, reach, off - 1.0, 16);
    double opened_area = 0;
    GEOSArea_r(g.ctx, opened, &opened_area);
    // Rows lie a pitch apart: the top and bottom of a small element miss up to a pitch.
    EXPECT_GT(covered_area, 0.85 * opened_area) << "copper " << copper_area;
    EXPECT_LT(covered_area, 1.0001 * opened_area);
    for (GEOSGeometry* x :
         {coll, lines, faces, board_boundary, shrunk, all, covered, outside, copper, region,
          keep_out, free_rings, cores_all, core, board_inner, reach, opened})
        g.destroy(x);
}

} // namespace
