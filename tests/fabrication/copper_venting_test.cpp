// Copper venting: the pad grid as a table (pitches with and without stagger, the 50/20 stagger
// case, row positions on even and odd layers and rows, the grid origin), the trace pitches, the
// starburst ray counts and the angle limits 0.9 to 45, the vent layer texts and how sources map
// onto vent layers; then the run on a rectangle outline made of F traces: the pads lie on the
// grid, every pad keeps the clearance from the outline (our own point-in-rectangle distance),
// two vent layers interleave, trace patterns stay inside, a negative VPI gap not above the size
// is refused before anything changes, and one Undo takes the whole run back.
#include "fabrication/copper_venting.h"

#include "database/APERTURE.h"
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/EL_PLACE.h"
#include "database/LAYER_DATA.h"
#include "database/element_insert.h"
#include "database/element_items.h"
#include "database/undo_execution.h"
#include "database/undo_recording.h"
#include "editing/area_fill.h"
#include "foundation/messages.h"
#include "foundation/units.h"
#include "support/boolean_engine_guard.h"
#include "support/trace_repair_env.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

#include <algorithm>
#include <set>
#include <string>
#include <tuple>

namespace {

TEST(VentPadGrid, Pitches) {
    struct CASE {
        int32_t w, gap;
        bool stagger;
        int32_t pitch_x, pitch_y;
    } cases[] = {
        {50, 20, true, 140, 70},  // 25 + 20 + 25 between rows, odd rows shifted by 70
        {50, 20, false, 95, 95},  // size / 2 + gap + size
        {51, 20, true, 142, 71},  // half the width rounded up
        {1000, 0, false, 1500, 1500},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "/" << c.gap << " stagger " << c.stagger);
        const VENT_PAD_GRID g = vent_pad_grid(c.w, c.gap, c.stagger);
        EXPECT_EQ(g.pitch_x, c.pitch_x);
        EXPECT_EQ(g.pitch_y, c.pitch_y);
    }
}

TEST(VentPadGrid, RowPositions) {
    VENT_PAD_GRID staggered = vent_pad_grid(50, 20, true);
    VENT_PAD_GRID plain = vent_pad_grid(50, 20, false);
    VENT_PAD_GRID moved = plain;
    moved.origin = {10, 0};
    struct CASE {
        const char* name;
        const VENT_PAD_GRID* grid;
        int32_t xs, xe, y;
        int layer;
        std::vector<int32_t> xs_out;
    } cases[] = {
        {"even layer, even row", &staggered, 0, 300, 0, 2, {0, 140, 280}},
        {"even layer, odd row shifts", &staggered, 0, 300, 70, 2, {70, 210}},
        {"odd layer, even row shifts", &staggered, 0, 300, 0, 1, {70, 210}},
        {"odd layer, odd row", &staggered, 0, 300, 70, 1, {0, 140, 280}},
        {"row below the origin", &staggered, 0, 300, -70, 2, {70, 210}},
        {"no stagger, even layer", &plain, 0, 300, 95, 2, {0, 95, 190, 285}},
        {"no stagger, odd layer shifts half a pitch", &plain, 0, 300, 95, 1, {48, 143, 238}},
        {"start rounded up to the grid", &plain, 1, 300, 0, 2, {95, 190, 285}},
        {"a span between grid points has none", &plain, 1, 94, 0, 2, {}},
        {"the grid origin moves the pads", &moved, 0, 300, 0, 2, {10, 105, 200, 295}},
        {"negative coordinates", &plain, -200, 0, 0, 2, {-190, -95, 0}},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(vent_pad_row(*c.grid, c.xs, c.xe, c.y, c.layer), c.xs_out);
    }
}

TEST(VentSetup, TracePitchesAndStarburst) {
    const int32_t mil = int32_t(std::lround(g_db_units_per_mil));
    EXPECT_EQ(vent_trace_pitch(VENT_SOLID, 10 * mil, 0), 9 * mil);
    EXPECT_EQ(vent_trace_pitch(VENT_SOLID, mil, 0), mil);
    EXPECT_EQ(vent_trace_pitch(VENT_HATCHED, 10 * mil, 5 * mil), 15 * mil);
    EXPECT_EQ(vent_trace_pitch(VENT_CROSSHATCHED, 10 * mil, 5 * mil), 15 * mil);
    EXPECT_EQ(vent_trace_pitch(VENT_NEGATIVE_VPI, 1000, 3000), (1414 + 3000) / 2);
    struct RAYS {
        double angle;
        int rays;
    } rays[] = {{11.25, 8}, {45, 2}, {0.9, 100}, {10, 8}, {22.5, 4}, {30, 2}};
    for (const RAYS& r : rays)
        EXPECT_EQ(starburst_ray_count(r.angle), r.rays) << r.angle;
    const double kept = g_app_settings.get(settings_field::vent_starburst_angle);
    for (double bad : {50.0, 0.89, 45.01, -10.0, std::nan("")}) {
        EXPECT_FALSE(vent_setup_starburst(bad)) << bad;
        EXPECT_EQ(g_app_settings.get(settings_field::vent_starburst_angle), kept);
    }
    for (double good : {0.9, 45.0, 11.25}) {
        EXPECT_TRUE(vent_setup_starburst(good));
        EXPECT_EQ(g_app_settings.get(settings_field::vent_starburst_angle), good);
    }
    g_app_settings.set(settings_field::vent_starburst_angle, kept);
}

TEST(VentLayers, TextsAndPairs) {
    struct TEXT {
        const char* text;
        bool ok, all;
        int first, last;
    } texts[] = {{"All", true, true, 0, 0},   {"2", true, false, 2, 2},
                 {"3-5", true, false, 3, 5},  {"5-3", false, false, 0, 0},
                 {"0", false, false, 0, 0},   {"256", false, false, 0, 0},
                 {"2-256", false, false, 0, 0}, {"2x", false, false, 0, 0},
                 {"", false, false, 0, 0},    {"all", false, false, 0, 0}};
    for (const TEXT& t : texts) {
        SCOPED_TRACE(t.text);
        VENT_LAYERS v{false, -1, -1};
        ASSERT_EQ(parse_vent_layers(t.text, v), t.ok);
        if (t.ok) {
            EXPECT_EQ(v.all, t.all);
            EXPECT_EQ(v.first, t.first);
            EXPECT_EQ(v.last, t.last);
        } else {
            EXPECT_EQ(v.first, -1) << "unchanged";
        }
    }
    using PAIRS = std::vector<std::pair<int, int>>;
    EXPECT_EQ(vent_layer_pairs({1, 4}, VENT_LAYERS{true, 0, 0}), (PAIRS{{1, 1}, {4, 4}}));
    EXPECT_EQ(vent_layer_pairs({1, 4}, VENT_LAYERS{false, 7, 7}), (PAIRS{{1, 7}, {4, 8}}));
    EXPECT_EQ(vent_layer_pairs({4}, VENT_LAYERS{false, 7, 9}), (PAIRS{{4, 7}, {4, 8}, {4, 9}}));
    EXPECT_EQ(vent_layer_pairs({4}, VENT_LAYERS{true, 0, 0}), (PAIRS{{4, 4}}));
    EXPECT_EQ(vent_layer_pairs({1, 2}, VENT_LAYERS{false, 255, 255}), (PAIRS{{1, 255}}));
}

// ---- The run on a rectangle outline ----------------------------------------------------------

constexpr int32_t k_x0 = 0, k_y0 = 0, k_x1 = 200000, k_y1 = 120000;

class CopperVenting : public TraceRepairEnv {
protected:
    void SetUp() override {
        TraceRepairEnv::SetUp();
        g_fill_setup = FILL_SETTINGS{};
        g_fill_setup.flags = k_fill_over_elements;
        g_fill_setup.shortest = 0;
        saved_ = g_app_settings;
        g_vent_layers = "All";
        // The outline: four F traces of polygon id 1 on layer 1.
        APERTURE f;
        f.reset(k_shape_fill);
        f.x = 1;
        ASSERT_TRUE(define_dcode(f, 901));
        const int slot = dcode_slot_of(901);
        const lPOINT c[4] = {{k_x0, k_y0}, {k_x1, k_y0}, {k_x1, k_y1}, {k_x0, k_y1}};
        for (int i = 0; i < 4; ++i)
            trace(0, 1, slot, END_PTS(c[i], c[(i + 1) % 4]));
        sources_.set(1, true);
    }
    void TearDown() override {
        g_fill_setup = FILL_SETTINGS{};
        g_app_settings = saved_;
        g_vent_layers = "2";
        TraceRepairEnv::TearDown();
    }
    static void set_vent(int32_t gap, uint8_t flags, int dcode = 100) {
        g_app_settings.set(settings_field::vent_gap, gap);
        g_app_settings.set(settings_field::vent_flags, flags);
        g_app_settings.set(settings_field::vent_dcode, dcode);
    }
    static std::vector<lPOINT> pads_of(int layer, int number) {
        std::vector<lPOINT> out;
        for (int t = 0; t < 2; ++t)
            for (SUBLAYER* s = ELEMENT_TABLES[t].layers[layer].head; s; s = s->next)
                for (REGION* r = s->first; r; r = r->next)
                    if (r->kind == KIND_PAD && r->slot < k_no_dcode_slot &&
                        g_dcode_table.entries[r->slot].number == number)
                        for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                            out.push_back(static_cast<PAD_ITEM*>(i)->pos);
        return out;
    }
    static std::vector<END_PTS> traces_of(int layer, int number) {
        std::vector<END_PTS> out;
        for (int t = 0; t < 2; ++t)
            for (SUBLAYER* s = ELEMENT_TABLES[t].layers[layer].head; s; s = s->next)
                for (REGION* r = s->first; r; r = r->next)
                    if (r->kind == KIND_TRACE && r->slot < k_no_dcode_slot &&
                        g_dcode_table.entries[r->slot].number == number)
                        for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                            out.push_back(static_cast<TRACE_ITEM*>(i)->seg);
        return out;
    }
    // The distance from a point inside the rectangle to its outline (negative outside).
    static double inside_distance(lPOINT p) {
        return std::min({double(p.x - k_x0), double(k_x1 - p.x), double(p.y - k_y0),
                         double(k_y1 - p.y)});
    }
    LAYER_CHOOSER_BASE sources_;
    APP_SETTINGS saved_;
    std::unique_ptr<EngineGuard> engine_;
};

TEST_F(CopperVenting, PadsLieOnTheGridInsideTheClearance) {
    const int32_t w = 2000, gap = 3000, clearance = 5000;
    g_fill_setup.polygon_clearance = clearance;
    set_vent(gap, 0);
    g_vent_layers = "2";
    ASSERT_TRUE(vent_run(VENT_PADS, sources_, w)) << g_status_text.str();
    const auto pads = pads_of(2, 100);
    const VENT_PAD_GRID grid = vent_pad_grid(w, gap, false);
    ASSERT_EQ(grid.pitch_x, 6000);
    // Centres from 6000 to 194000 on the 6000 grid: 32 a row; rows 6000..114000: 19 rows.
    EXPECT_EQ(pads.size(), 32u * 19u);
    std::set<std::pair<int32_t, int32_t>> unique;
    for (lPOINT p : pads) {
        EXPECT_GE(inside_distance(p), clearance + w / 2.0) << p.x << "," << p.y;
        EXPECT_EQ(p.x % grid.pitch_x, 0);
        EXPECT_EQ(p.y % grid.pitch_y, 0);
        unique.insert({p.x, p.y});
    }
    EXPECT_EQ(unique.size(), pads.size()) << "no pad twice";
    EXPECT_EQ(g_dcode_table.entries[dcode_slot_of(100)].aperture.x, w);
    EXPECT_TRUE(pads_of(1, 100).empty()) << "the source keeps only its outline";
    EXPECT_TRUE(undo_available());
    ASSERT_TRUE(undo_last_step());
    EXPECT_TRUE(pads_of(2, 100).empty()) << "one Undo takes the run back";
}

TEST_F(CopperVenting, TwoVentLayersInterleave) {
    const int32_t w = 2000, gap = 3000;
    set_vent(gap, VENT_STAGGER_ODD_ROWS);
    g_vent_layers = "2-3";
    ASSERT_TRUE(vent_run(VENT_PADS, sources_, w)) << g_status_text.str();
    const auto a = pads_of(2, 100), b = pads_of(3, 100);
    ASSERT_GT(a.size(), 50u);
    ASSERT_GT(b.size(), 50u);
    const VENT_PAD_GRID grid = vent_pad_grid(w, gap, true);
    std::set<std::pair<int32_t, int32_t>> on_a;
    for (lPOINT p : a)
        on_a.insert({p.x, p.y});
    for (lPOINT p : b) {
        EXPECT_EQ(on_a.count({p.x, p.y}), 0u) << "no pad above another";
        // Each pad of layer 3 sits half a pitch from a pad of layer 2 of its row, or at an end.
        const bool beside = on_a.count({p.x - grid.pitch_x / 2, p.y}) ||
                            on_a.count({p.x + grid.pitch_x / 2, p.y});
        EXPECT_TRUE(beside) << p.x << "," << p.y;
    }
    // Rows alternate within a layer.
    std::set<int32_t> xs_row0, xs_row1;
    for (lPOINT p : a) {
        const int32_t row = p.y / grid.pitch_y;
        (row % 2 ? xs_row1 : xs_row0).insert(p.x % grid.pitch_x);
    }
    EXPECT_EQ(xs_row0.size(), 1u);
    EXPECT_EQ(xs_row1.size(), 1u);
    EXPECT_NE(*xs_row0.begin(), *xs_row1.begin());
}

TEST_F(CopperVenting, TracePatternsStayInside) {
    const int32_t w = 1000, clearance = 2000;
    g_fill_setup.polygon_clearance = clearance;
    g_fill_setup.crosshatch_angle = 90;
    struct CASE {
        int pattern;
        int32_t gap;
        double angle;
        size_t at_least;
    } cases[] = {{VENT_SOLID, 0, 0, 100}, {VENT_HATCHED, 4000, 30, 20},
                 {VENT_CROSSHATCHED, 4000, 0, 40}, {VENT_NEGATIVE_VPI, 3000, 0, 40}};
    int layer = 2;
    for (const CASE& c : cases) {
        SCOPED_TRACE(vent_pattern_name(c.pattern));
        g_fill_setup.angle = c.angle;
        set_vent(c.gap, 0, 100 + layer);
        g_vent_layers = std::to_string(layer);
        ASSERT_TRUE(vent_run(c.pattern, sources_, w)) << g_status_text.str();
        const auto traces = traces_of(layer, 100 + layer);
        EXPECT_GE(traces.size(), c.at_least);
        for (const END_PTS& t : traces)
            for (lPOINT p : {t.p1, t.p2})
                EXPECT_GE(inside_distance(p), clearance + w / 2.0 - 1) << p.x << "," << p.y;
        ++layer;
    }
}

TEST(VentPadGrid, PositiveVpiDiamondsFaceEachOtherAcrossTheGap) {
    struct {
        int32_t w, gap, pitch_y;
    } cases[] = {{2000, 1000, 1707}, {5000, 0, 2500}, {1001, 1000, 1207}};
    for (const auto& c : cases) {
        const VENT_PAD_GRID g = vent_vpi_grid(c.w, c.gap);
        EXPECT_EQ(g.pitch_y, c.pitch_y);
        EXPECT_EQ(g.pitch_x, 2 * c.pitch_y);
        EXPECT_TRUE(g.stagger);
        // Diagonal neighbours (half a row pitch across, one row up): the facing edges of two
        // diamonds of diagonal w lie (dx + dy - w) / sqrt 2 apart.
        const double apart = (g.pitch_x / 2.0 + g.pitch_y - c.w) / M_SQRT2;
        EXPECT_NEAR(apart, c.gap, 1.0) << c.w << " " << c.gap;
    }
    APERTURE diamond;
    ASSERT_TRUE(vpi_diamond_aperture(2000, diamond));
    EXPECT_EQ(diamond.shape, k_shape_custom);
    const lRECT box = diamond.bounding_box(true);
    EXPECT_EQ(box.xmax - box.xmin, 2000);
    EXPECT_EQ(box.ymax - box.ymin, 2000);
    EXPECT_FALSE(vpi_diamond_aperture(1, diamond));
}

TEST_F(CopperVenting, PositiveVpiPadsAreStaggeredDiamondsInsideTheClearance) {
    const int32_t w = 4000, gap = 2000, clearance = 3000;
    g_fill_setup.polygon_clearance = clearance;
    set_vent(gap, 0);
    g_vent_layers = "2";
    ASSERT_TRUE(vent_run(VENT_POSITIVE_VPI, sources_, w)) << g_status_text.str();
    const auto pads = pads_of(2, 100);
    ASSERT_GT(pads.size(), 100u);
    EXPECT_EQ(g_dcode_table.entries[dcode_slot_of(100)].aperture.shape, k_shape_custom);
    const VENT_PAD_GRID grid = vent_vpi_grid(w, gap);
    std::set<std::pair<int32_t, int32_t>> at;
    for (lPOINT p : pads) {
        EXPECT_GE(inside_distance(p), clearance + w / 2.0) << p.x << "," << p.y;
        EXPECT_EQ(p.y % grid.pitch_y, 0);
        at.insert({p.x, p.y});
    }
    EXPECT_EQ(at.size(), pads.size()) << "no pad twice";
    // No two diamonds overlap (centres at least a diagonal apart in the L1 sense), and inner
    // pads have their four diagonal neighbours.
    int inner = 0;
    for (lPOINT p : pads) {
        int neighbours = 0;
        for (int sx : {-1, 1})
            for (int sy : {-1, 1})
                neighbours += int(at.count({p.x + sx * grid.pitch_x / 2, p.y + sy * grid.pitch_y}));
        for (lPOINT q : pads)
            if (q != p && std::abs(q.x - p.x) < 2 * w && std::abs(q.y - p.y) < 2 * w)
                EXPECT_GE(std::abs(q.x - p.x) + std::abs(q.y - p.y), w);
        inner += neighbours == 4;
    }
    EXPECT_GT(inner, int(pads.size()) / 2);
}

TEST_F(CopperVenting, StarburstLayersTakeComplementaryWedges) {
    const int32_t w = 1000, clearance = 2000;
    g_fill_setup.polygon_clearance = clearance;
    ASSERT_TRUE(vent_setup_starburst(11.25)); // 8 rays a quadrant
    set_vent(0, 0);
    g_vent_layers = "2-3";
    ASSERT_TRUE(vent_run(VENT_STARBURST, sources_, w)) << g_status_text.str();
    const auto a = traces_of(2, 100), b = traces_of(3, 100);
    ASSERT_GT(a.size(), 100u);
    ASSERT_GT(b.size(), 100u);
    auto span_length = [](const std::vector<END_PTS>& traces) {
        double sum = 0;
        for (const END_PTS& t : traces)
            sum += std::abs(double(t.p2.x) - t.p1.x);
        return sum;
    };
    for (const auto* traces : {&a, &b})
        for (const END_PTS& t : *traces) {
            EXPECT_EQ(t.p1.y, t.p2.y) << "starburst rows are horizontal";
            for (lPOINT p : {t.p1, t.p2})
                EXPECT_GE(inside_distance(p), clearance + w / 2.0 - 1) << p.x << "," << p.y;
        }
    // The wedges of one layer are the gaps of the other: no middle of a span of layer 3 lies
    // inside a span of layer 2 on its row.
    std::map<int32_t, std::vector<std::pair<int32_t, int32_t>>> rows;
    for (const END_PTS& t : a)
        rows[t.p1.y].push_back({std::min(t.p1.x, t.p2.x), std::max(t.p1.x, t.p2.x)});
    for (const END_PTS& t : b) {
        const double mid = (double(t.p1.x) + t.p2.x) / 2;
        for (const auto& [lo, hi] : rows[t.p1.y])
            EXPECT_FALSE(lo < mid && mid < hi) << "row " << t.p1.y << " at " << mid;
    }
    // Each layer covers about half of the area.
    const double ratio = span_length(a) / span_length(b);
    EXPECT_GT(ratio, 0.7);
    EXPECT_LT(ratio, 1.4);
    // A row crosses the rays that reach it: 2k crossings inside the outline give 2k + 1
    // stretches, filled every other one on each layer (k or k + 1 of them).
    const std::vector<STARBURST_RAY> rays = starburst_rays(11.25, w, clearance);
    ASSERT_EQ(rays.size(), 8u);
    const double cy = (k_y0 + k_y1) / 2.0;
    const double half = (k_x1 - k_x0) / 2.0 - clearance - w / 2.0;
    for (const auto& [y, spans] : rows) {
        size_t k = 0;
        for (const STARBURST_RAY& r : rays)
            k += r.slope * std::fabs(y - cy) + r.half_width < half - 2 * w;
        if (std::fabs(y - cy) < 4 * w)
            continue; // near the centre the wedges are too narrow for whole spans
        EXPECT_GE(spans.size(), k) << "row " << y;
        EXPECT_LE(spans.size(), k + 2) << "row " << y;
    }
}

TEST_F(CopperVenting, RefusalsChangeNothing) {
    set_vent(1000, 0);
    g_vent_layers = "2";
    EXPECT_FALSE(vent_run(VENT_NEGATIVE_VPI, sources_, 1000));
    EXPECT_EQ(g_status_text.str(), "Gap must be larger than Size. (Gap=size of pos VPI diamond)");
    EXPECT_GE(dcode_slot_of(100), k_dcode_slots) << "the vent D code was not defined";
    EXPECT_TRUE(traces_of(2, 100).empty());
    EXPECT_FALSE(vent_run(VENT_POSITIVE_VPI, sources_, 1000));
    EXPECT_EQ(g_status_text.str(), "Gap must be smaller than Size. (Gap=size of pos VPI diamond)");
    EXPECT_GE(dcode_slot_of(100), k_dcode_slots) << "the vent D code was not defined";
    EXPECT_TRUE(pads_of(2, 100).empty());
    EXPECT_FALSE(vent_run(VENT_PADS, LAYER_CHOOSER_BASE(), 1000));
    EXPECT_EQ(g_last_error_code, 93);
    g_vent_layers = "0-3";
    EXPECT_FALSE(vent_run(VENT_PADS, sources_, 1000));
    EXPECT_EQ(g_status_text.str(), "Invalid vent layers: 0-3");
}

// The Outlines checks: a rectangle with a square hole, vented hatched (the rows far apart) into
// layers of their own. "Outside" draws the outer ring shrunk by the clearance plus the radius,
// "Inside" the hole grown by as much (its corners rounded), Solid always both, the pad
// patterns none; a round pad near the outline cuts it (the element clearance kept) unless the
// pattern vents over the elements.
TEST_F(CopperVenting, OutlinesFollowTheOuterRingsAndTheHoles) {
    engine_ = std::make_unique<EngineGuard>();
    const int32_t w = 1000, clearance = 2000, off = clearance + w / 2;
    const int32_t hx0 = 80000, hy0 = 40000, hx1 = 120000, hy1 = 80000;
    const int f = dcode_slot_of(901);
    const lPOINT h[4] = {{hx0, hy0}, {hx1, hy0}, {hx1, hy1}, {hx0, hy1}};
    for (int i = 0; i < 4; ++i)
        trace(0, 1, f, END_PTS(h[i], h[(i + 1) % 4]));
    g_fill_setup.polygon_clearance = clearance;
    g_fill_setup.angle = 30; // rows never along the rings
    // Where a point lies: on the shrunk outer ring, on the grown hole, or elsewhere.
    auto on_outer = [&](lPOINT p) { return std::fabs(inside_distance(p) - off) <= 1; };
    auto hole_distance = [&](lPOINT p) {
        const double dx = std::max({double(hx0 - p.x), 0.0, double(p.x - hx1)});
        const double dy = std::max({double(hy0 - p.y), 0.0, double(p.y - hy1)});
        return std::hypot(dx, dy);
    };
    auto on_hole = [&](lPOINT p) { return std::fabs(hole_distance(p) - off) <= 3; };
    struct CASE {
        const char* name;
        int pattern;
        uint8_t flags;
        bool outer, hole;
    } cases[] = {
        {"hatched outside", VENT_HATCHED, VENT_OUTLINE_OUTSIDE, true, false},
        {"hatched inside", VENT_HATCHED, VENT_OUTLINE_INSIDE, false, true},
        {"crosshatched both", VENT_CROSSHATCHED, VENT_OUTLINE_INSIDE | VENT_OUTLINE_OUTSIDE, true,
         true},
        {"hatched none", VENT_HATCHED, 0, false, false},
        {"solid always both", VENT_SOLID, 0, true, true},
    };
    int layer = 2;
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        set_vent(c.pattern == VENT_SOLID ? 0 : 30000, c.flags, 100 + layer);
        g_vent_layers = std::to_string(layer);
        ASSERT_TRUE(vent_run(c.pattern, sources_, w)) << g_status_text.str();
        double outer_length = 0, hole_length = 0;
        for (const END_PTS& t : traces_of(layer, 100 + layer)) {
            const double length = std::hypot(double(t.p2.x) - t.p1.x, double(t.p2.y) - t.p1.y);
            const bool on_side =
                (t.p1.x == t.p2.x && (t.p1.x == k_x0 + off || t.p1.x == k_x1 - off)) ||
                (t.p1.y == t.p2.y && (t.p1.y == k_y0 + off || t.p1.y == k_y1 - off));
            if (on_side && on_outer(t.p1) && on_outer(t.p2))
                outer_length += length;
            else if (on_hole(t.p1) && on_hole(t.p2))
                hole_length += length;
            // Nothing nearer the rings than the clearance plus the radius.
            for (lPOINT p : {t.p1, t.p2}) {
                EXPECT_GE(inside_distance(p), off - 1) << p.x << "," << p.y;
                EXPECT_GE(hole_distance(p), off - 3) << p.x << "," << p.y;
            }
        }
        const double outer_ring = 2.0 * ((k_x1 - k_x0 - 2 * off) + (k_y1 - k_y0 - 2 * off));
        const double hole_ring = 2.0 * ((hx1 - hx0) + (hy1 - hy0)) + 2 * M_PI * off;
        if (c.outer)
            EXPECT_NEAR(outer_length, outer_ring, 10);
        else
            EXPECT_LT(outer_length, 0.2 * outer_ring) << "only fill rows may touch the ring";
        if (c.hole)
            EXPECT_NEAR(hole_length, hole_ring, 0.01 * hole_ring);
        else
            EXPECT_LT(hole_length, 0.2 * hole_ring) << "only fill rows may touch the hole";
        ++layer;
    }
    // The pad patterns draw no outlines.
    set_vent(3000, VENT_OUTLINE_INSIDE | VENT_OUTLINE_OUTSIDE, 100 + layer);
    g_vent_layers = std::to_string(layer);
    ASSERT_TRUE(vent_run(VENT_PADS, sources_, w)) << g_status_text.str();
    EXPECT_TRUE(traces_of(layer, 100 + layer).empty());
    EXPECT_FALSE(pads_of(layer, 100 + layer).empty());

    // A round pad astride the outer ring's left side cuts it, the element clearance kept.
    ++layer;
    APERTURE round;
    round.reset(k_shape_circle);
    round.x = 4000;
    ASSERT_TRUE(define_dcode(round, 50));
    const lPOINT centre{k_x0 + off, 60000};
    pad(0, 1, dcode_slot_of(50), centre);
    g_fill_setup.flags = 0; // around the elements
    g_fill_setup.element_clearance = 1500;
    set_vent(30000, VENT_OUTLINE_OUTSIDE, 100 + layer);
    g_vent_layers = std::to_string(layer);
    ASSERT_TRUE(vent_run(VENT_HATCHED, sources_, w)) << g_status_text.str();
    int left_side = 0;
    for (const END_PTS& t : traces_of(layer, 100 + layer)) {
        // The distance from the pad's centre to the trace's centre line.
        const double dx = double(t.p2.x) - t.p1.x, dy = double(t.p2.y) - t.p1.y;
        const double len2 = dx * dx + dy * dy;
        const double u =
            len2 > 0
                ? std::clamp(((centre.x - t.p1.x) * dx + (centre.y - t.p1.y) * dy) / len2, 0.0, 1.0)
                : 0.0;
        const double d = std::hypot(t.p1.x + u * dx - centre.x, t.p1.y + u * dy - centre.y);
        EXPECT_GE(d, 2000 + 1500 + w / 2.0 - 1) << t.p1.x << "," << t.p1.y;
        left_side += t.p1.x == centre.x && t.p2.x == centre.x;
    }
    EXPECT_EQ(left_side, 2) << "the left side is cut in two about the pad";
}

} // namespace

// Outlines with one check only, elements around: "Outside" draws the outer boundary whole, so it
// goes round a pad astride the outer ring and round a second pad overlapping that one, and leaves
// a pad standing free inside alone; "Inside" draws that free pad's ring and nothing of the outer
// boundary. The two together give what both checks give. Every end keeps the element clearance
// plus the trace radius from the pads.
TEST_F(CopperVenting, OutsideOutlineGoesRoundTheElementsThatCutIt) {
    engine_ = std::make_unique<EngineGuard>();
    const int32_t w = 1000, clearance = 2000, off = clearance + w / 2;
    g_fill_setup.polygon_clearance = clearance;
    g_fill_setup.element_clearance = 1500;
    g_fill_setup.flags = 0; // around the elements
    g_fill_setup.angle = 30;
    APERTURE round;
    round.reset(k_shape_circle);
    round.x = 4000;
    ASSERT_TRUE(define_dcode(round, 50));
    const double reach = 2000 + 1500 + w / 2.0; // pad radius, clearance, trace radius
    const lPOINT astride{k_x0 + off, 60000}, joined{k_x0 + off + 7000, 60000},
        free_pad{150000, 60000};
    for (lPOINT p : {astride, joined, free_pad})
        pad(0, 1, dcode_slot_of(50), p);
    auto key = [](END_PTS t) {
        if (t.p2.x < t.p1.x || (t.p2.x == t.p1.x && t.p2.y < t.p1.y))
            std::swap(t.p1, t.p2);
        return std::make_tuple(t.p1.x, t.p1.y, t.p2.x, t.p2.y);
    };
    // Round a pad: both ends between the reach and the reach plus the ring's sag.
    auto round_pad = [&](const END_PTS& t, lPOINT c) {
        for (lPOINT p : {t.p1, t.p2}) {
            const double d = std::hypot(double(p.x) - c.x, double(p.y) - c.y);
            if (d < reach - 1 || d > reach + 0.1 * g_db_units_per_mil + 3)
                return false;
        }
        return true;
    };
    auto on_outer = [&](const END_PTS& t) {
        const bool on_side =
            (t.p1.x == t.p2.x && (t.p1.x == k_x0 + off || t.p1.x == k_x1 - off)) ||
            (t.p1.y == t.p2.y && (t.p1.y == k_y0 + off || t.p1.y == k_y1 - off));
        return on_side && std::fabs(inside_distance(t.p1) - off) <= 1 &&
               std::fabs(inside_distance(t.p2) - off) <= 1;
    };
    std::map<uint8_t, std::multiset<std::tuple<int32_t, int32_t, int32_t, int32_t>>> outlines;
    int layer = 2;
    for (const uint8_t flags :
         {uint8_t(VENT_OUTLINE_OUTSIDE), uint8_t(VENT_OUTLINE_INSIDE),
          uint8_t(VENT_OUTLINE_OUTSIDE | VENT_OUTLINE_INSIDE), uint8_t(0)}) {
        SCOPED_TRACE(int(flags));
        set_vent(30000, flags, 100 + layer);
        g_vent_layers = std::to_string(layer);
        ASSERT_TRUE(vent_run(VENT_HATCHED, sources_, w)) << g_status_text.str();
        std::map<std::string, int> near;
        for (const END_PTS& t : traces_of(layer, 100 + layer)) {
            for (lPOINT c : {astride, joined, free_pad})
                for (lPOINT p : {t.p1, t.p2})
                    EXPECT_GE(std::hypot(double(p.x) - c.x, double(p.y) - c.y), reach - 1)
                        << p.x << "," << p.y;
            const bool ring = on_outer(t) || round_pad(t, astride) || round_pad(t, joined) ||
                              round_pad(t, free_pad);
            if (!ring)
                continue; // a hatch row
            outlines[flags].insert(key(t));
            near["outer"] += on_outer(t);
            near["astride"] += round_pad(t, astride);
            near["joined"] += round_pad(t, joined);
            near["free"] += round_pad(t, free_pad);
        }
        const bool outside = flags & VENT_OUTLINE_OUTSIDE, inside = flags & VENT_OUTLINE_INSIDE;
        EXPECT_EQ(near["outer"] >= 5, outside) << near["outer"];
        EXPECT_EQ(near["astride"] >= 4, outside) << near["astride"];
        EXPECT_EQ(near["joined"] >= 4, outside) << near["joined"];
        EXPECT_EQ(near["free"] >= 8, inside) << near["free"];
        if (!outside)
            EXPECT_EQ(near["outer"] + near["astride"] + near["joined"], 0);
        if (!inside)
            EXPECT_EQ(near["free"], 0);
        ++layer;
    }
    auto together = outlines[VENT_OUTLINE_OUTSIDE];
    together.insert(outlines[VENT_OUTLINE_INSIDE].begin(), outlines[VENT_OUTLINE_INSIDE].end());
    EXPECT_EQ(together, outlines[VENT_OUTLINE_OUTSIDE | VENT_OUTLINE_INSIDE]);
}
