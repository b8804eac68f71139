// The one-span-a-row shortcut of the ring scanner against the general even-odd scan: random
// rings straight through fill_pixel_rings (same spans, in the same order), and random traces and
// flashes through a render job (same raster, byte for byte), clipped at the window's edges; and
// trace outlines from the offsets kept per direction and aperture against outlines built point by
// point from their angles.
#include "view/ElementDrawing.h"

#include "database/DCODE_TABLE.h"
#include "support/view_slot_apertures_env.h"
#include "view/MonoBitmap.h"
#include "view/RENDER_JOB.h"
#include "view/RenderState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <numbers>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace {

using Span = std::tuple<int32_t, int32_t, int32_t>;
std::vector<Span> g_spans;

void record_span(int32_t row, int32_t x1, int32_t x2) {
    g_spans.emplace_back(row, x1, x2);
}

// The spans fill_pixel_rings hands to the span writer, through the shortcut or the general scan.
std::vector<Span> spans_of(const PixelRings& rings, bool general) {
    g_spans.clear();
    g_draw_without_shortcuts = general;
    fill_pixel_rings(rings);
    g_draw_without_shortcuts = false;
    return g_spans;
}

constexpr int32_t k_window_w = 97, k_window_h = 83;

// A random point a little beyond the window on every side, at any sub-pixel place; now and
// then exactly on a pixel centre or at half a pixel, where the rounding rule decides.
dPOINT random_point(std::mt19937_64& rng, double margin) {
    std::uniform_real_distribution<double> x(-margin, k_window_w + margin);
    std::uniform_real_distribution<double> y(-margin, k_window_h + margin);
    dPOINT p{x(rng), y(rng)};
    switch (rng() % 4) {
    case 0:
        p = {std::round(p.x), std::round(p.y)};
        break;
    case 1:
        p.y = std::floor(p.y) + 0.5;
        break;
    default:
        break;
    }
    return p;
}

dPOINT around(const dPOINT& c, double r, double a) {
    return {c.x + r * std::cos(a), c.y + r * std::sin(a)};
}

// Convex: points on an ellipse at sorted random angles (either way round).
std::vector<dPOINT> convex_ring(std::mt19937_64& rng) {
    std::uniform_real_distribution<double> unit(0, 1);
    const dPOINT c = random_point(rng, 20);
    const double rx = 0.3 + 30 * unit(rng), ry = 0.3 + 30 * unit(rng);
    std::vector<double> angles(3 + rng() % 30);
    for (double& a : angles)
        a = 2 * std::numbers::pi * unit(rng);
    std::sort(angles.begin(), angles.end());
    if (rng() % 2)
        std::reverse(angles.begin(), angles.end());
    std::vector<dPOINT> ring;
    for (double a : angles)
        ring.push_back({c.x + rx * std::cos(a), c.y + ry * std::sin(a)});
    return ring;
}

// A trace's outline as the drawing builds it: two half circles of chords around the ends.
std::vector<dPOINT> stadium_ring(std::mt19937_64& rng) {
    std::uniform_real_distribution<double> unit(0, 1);
    const dPOINT p1 = random_point(rng, 25), p2 = random_point(rng, 25);
    const double r = 0.5 + 20 * unit(rng);
    const double a = std::atan2(p2.y - p1.y, p2.x - p1.x);
    const int n = 4 + static_cast<int>(rng() % 20);
    std::vector<dPOINT> ring;
    for (int k = 0; k <= n; ++k)
        ring.push_back(around(p2, r, a - std::numbers::pi / 2 + std::numbers::pi * k / n));
    for (int k = 0; k <= n; ++k)
        ring.push_back(around(p1, r, a + std::numbers::pi / 2 + std::numbers::pi * k / n));
    return ring;
}

// A rectangle with its sides on the pixel grid or half-way between (rows exactly at edges).
std::vector<dPOINT> box_ring(std::mt19937_64& rng) {
    const dPOINT a = random_point(rng, 10), b = random_point(rng, 10);
    const double x1 = std::round(2 * a.x) / 2, x2 = std::round(2 * b.x) / 2;
    const double y1 = std::round(2 * a.y) / 2, y2 = std::round(2 * b.y) / 2;
    return {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}};
}

// Rising once and falling once in y but not convex: both sides zigzag in x, may cross each
// other, and have runs without height and repeated vertices.
std::vector<dPOINT> monotone_ring(std::mt19937_64& rng) {
    std::uniform_real_distribution<double> unit(0, 1);
    const double top = -10 + (k_window_h + 10) * unit(rng);
    const double height = 40 * unit(rng);
    std::vector<dPOINT> left, right;
    for (auto* side : {&left, &right}) {
        const int n = 1 + static_cast<int>(rng() % 12);
        std::vector<double> ys(n);
        for (double& y : ys)
            y = top + height * unit(rng);
        ys.push_back(top);
        ys.push_back(top + height);
        std::sort(ys.begin(), ys.end());
        for (double y : ys) {
            const double x = -10 + (k_window_w + 20) * unit(rng);
            side->push_back({x, y});
            if (rng() % 5 == 0)
                side->push_back(rng() % 2 ? dPOINT{x, y} : dPOINT{x + 3 * unit(rng), y});
        }
    }
    std::vector<dPOINT> ring = left;
    ring.insert(ring.end(), right.rbegin(), right.rend());
    std::rotate(ring.begin(), ring.begin() + static_cast<long>(rng() % ring.size()), ring.end());
    return ring;
}

// A star: rises and falls several times (the general scan draws it; the shortcut declines).
std::vector<dPOINT> star_ring(std::mt19937_64& rng) {
    std::uniform_real_distribution<double> unit(0, 1);
    const dPOINT c = random_point(rng, 10);
    const int points = 3 + static_cast<int>(rng() % 6);
    const double outer = 5 + 30 * unit(rng), inner = outer * (0.2 + 0.6 * unit(rng));
    std::vector<dPOINT> ring;
    for (int k = 0; k < 2 * points; ++k)
        ring.push_back(around(c, k % 2 ? inner : outer, std::numbers::pi * k / points));
    return ring;
}

// Very thin and very small shapes, shorter than a pixel or all on one row.
std::vector<dPOINT> sliver_ring(std::mt19937_64& rng) {
    std::uniform_real_distribution<double> unit(0, 1);
    const dPOINT a = random_point(rng, 5);
    const double dy = rng() % 3 == 0 ? 0.0 : 1e-9 + 0.9 * unit(rng);
    switch (rng() % 3) {
    case 0:
        return {a, {a.x + 40 * unit(rng), a.y + dy}};
    case 1:
        return {a, {a.x + 40 * unit(rng), a.y + dy}, {a.x + 40 * unit(rng), a.y}};
    default:
        return {a};
    }
}

// A circle as the drawing's own circles are made.
std::vector<dPOINT> circle_ring(std::mt19937_64& rng) {
    std::uniform_real_distribution<double> unit(0, 1);
    PixelRings rings;
    add_pixel_circle(rings, random_point(rng, 20), 0.2 + 25 * unit(rng));
    return rings[0];
}

struct RingCase {
    const char* name;
    std::vector<dPOINT> (*make)(std::mt19937_64&);
    int count;
    double drawn_share = 0.33; // at least this share of the rings must draw something
};

class RingScanShortcut : public testing::TestWithParam<RingCase> {
protected:
    void SetUp() override {
        saved_clip_ = g_clip_size;
        saved_writer_ = g_draw_callbacks.span_a;
        g_clip_size = {k_window_w, k_window_h};
        g_draw_callbacks.span_a = record_span;
    }
    void TearDown() override {
        g_clip_size = saved_clip_;
        g_draw_callbacks.span_a = saved_writer_;
        g_draw_without_shortcuts = false;
    }

private:
    ClipSize saved_clip_;
    SpanWriter saved_writer_ = nullptr;
};

TEST_P(RingScanShortcut, GivesTheSpansOfTheGeneralScan) {
    const RingCase& c = GetParam();
    std::mt19937_64 rng(std::hash<std::string>{}(c.name));
    size_t drawn = 0;
    for (int k = 0; k < c.count; ++k) {
        const PixelRings rings{c.make(rng)};
        const std::vector<Span> general = spans_of(rings, true);
        ASSERT_EQ(spans_of(rings, false), general) << c.name << " ring " << k;
        drawn += !general.empty();
    }
    // The cases must reach the window, or they prove nothing.
    EXPECT_GT(double(drawn), c.count * c.drawn_share) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Rings, RingScanShortcut,
    testing::Values(RingCase{"Convex", convex_ring, 4000}, RingCase{"Stadium", stadium_ring, 4000},
                    RingCase{"GridBox", box_ring, 2000},
                    RingCase{"MonotoneZigzag", monotone_ring, 4000},
                    RingCase{"Circle", circle_ring, 3000}, RingCase{"Star", star_ring, 1000},
                    RingCase{"Sliver", sliver_ring, 2000, 0.05}),
    [](const testing::TestParamInfo<RingCase>& info) { return std::string(info.param.name); });

// Traces and flashes of apertures 1 to 40 pixels wide at random places and angles, some
// reaching beyond the rendered area, rendered with and without the shortcut.
constexpr double k_pixel = 7.3; // database units per pixel: ends fall at any sub-pixel place
const lRECT k_area(-2000, -2000, 2000, 2000);

struct ApertureCase {
    const char* name;
    void (*set)(APERTURE& a, int32_t width, std::mt19937_64& rng);
};

// Renders the job's layer 1 with or without the drawing's shortcuts.
class ShortcutRenderEnv : public SlotAperturesEnv {
protected:
    void TearDown() override {
        g_draw_without_shortcuts = false;
        SlotAperturesEnv::TearDown();
    }
    // The rendered raster's rows, byte for byte.
    static std::vector<uint8_t> render(bool general) {
        g_draw_without_shortcuts = general;
        RENDER_JOB job(false, &k_area, k_pixel / g_db_units_per_mil, false, nullptr, nullptr, 0,
                       true);
        EXPECT_TRUE(job.ready());
        EXPECT_TRUE(job.render_layer_list({1}));
        g_draw_without_shortcuts = false;
        const MonoBitmap& raster = job.raster();
        std::vector<uint8_t> bytes;
        if (!raster.has_buffer())
            return bytes;
        for (int32_t r = 0; r < raster.height(); ++r)
            bytes.insert(bytes.end(), raster.row(r), raster.row(r) + raster.stride());
        return bytes;
    }
};

class ElementScanShortcut : public ShortcutRenderEnv,
                            public testing::WithParamInterface<ApertureCase> {};

TEST_P(ElementScanShortcut, DrawsTracesAndFlashesAsTheGeneralScan) {
    const ApertureCase& c = GetParam();
    std::mt19937_64 rng(std::hash<std::string>{}(c.name));
    std::uniform_int_distribution<int> coordinate(-2300, 2300);
    for (int32_t width = 1; width <= 40; ++width) {
        clear_database(true, true);
        APERTURE& aperture = g_dcode_table.entries[1].aperture;
        c.set(aperture, static_cast<int32_t>(width * k_pixel + rng() % 7), rng);
        for (int k = 0; k < 25; ++k) {
            const lPOINT a(coordinate(rng), coordinate(rng));
            // Short traces too: shorter than a pixel, or of one point.
            const int reach = k % 5 == 0 ? 8 : 1200;
            const lPOINT b(a.x + static_cast<int32_t>(rng() % (2 * reach + 1)) - reach,
                           a.y + static_cast<int32_t>(rng() % (2 * reach + 1)) - reach);
            trace(0, 1, 1, 1, END_PTS(a, k % 7 == 0 ? a : b));
            pad(0, 1, 1, 1, coordinate(rng), coordinate(rng));
        }
        const std::vector<uint8_t> general = render(true);
        ASSERT_FALSE(general.empty());
        ASSERT_NE(std::count(general.begin(), general.end(), uint8_t(0)), long(general.size()));
        ASSERT_TRUE(render(false) == general) << c.name << " width " << width << " pixels";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Apertures, ElementScanShortcut,
    testing::Values(ApertureCase{"Circle",
                                 [](APERTURE& a, int32_t w, std::mt19937_64&) {
                                     a.reset(k_shape_circle);
                                     a.x = w;
                                     a.y = 0;
                                 }},
                    ApertureCase{"Rectangle",
                                 [](APERTURE& a, int32_t w, std::mt19937_64& rng) {
                                     a.reset(k_shape_rectangle);
                                     a.x = w;
                                     a.y = 5 + static_cast<int32_t>(rng() % 300);
                                 }},
                    ApertureCase{"Square",
                                 [](APERTURE& a, int32_t w, std::mt19937_64&) {
                                     a.reset(k_shape_square);
                                     a.x = w;
                                     a.y = w;
                                 }},
                    ApertureCase{"TurnedRectangle",
                                 [](APERTURE& a, int32_t w, std::mt19937_64& rng) {
                                     a.reset(k_shape_rectangle);
                                     a.x = w;
                                     a.y = 5 + static_cast<int32_t>(rng() % 300);
                                     a.set_rotation(double(rng() % 3600) / 10);
                                 }},
                    ApertureCase{"Obround",
                                 [](APERTURE& a, int32_t w, std::mt19937_64& rng) {
                                     a.reset(k_shape_obround);
                                     a.x = w;
                                     a.y = 5 + static_cast<int32_t>(rng() % 300);
                                 }},
                    ApertureCase{"Octagon",
                                 [](APERTURE& a, int32_t w, std::mt19937_64&) {
                                     a.reset(k_shape_octagon);
                                     a.x = w;
                                     a.y = w;
                                 }},
                    ApertureCase{"Target",
                                 [](APERTURE& a, int32_t w, std::mt19937_64&) {
                                     // Every design: circles, rings, clear squares (drawn on the
                                     // flash's own grid).
                                     a.reset(k_shape_target);
                                     a.x = w;
                                     a.y = w % 15;
                                 }}),
    [](const testing::TestParamInfo<ApertureCase>& info) { return std::string(info.param.name); });

// Traces along the axes and diagonals and in a few other directions, many of each at sub-pixel
// places, with round apertures from a hair to far wider than a trace is, and of no length: each
// trace's outline comes from the offsets kept per direction and aperture (or, for the widest,
// from its angles), and the raster must be the one the outlines built point by point give.
using TraceOutlines = ShortcutRenderEnv;

TEST_F(TraceOutlines, RepeatedDirectionsDrawAsOutlinesBuiltPointByPoint) {
    std::mt19937_64 rng(2026);
    std::uniform_int_distribution<int> coordinate(-2300, 2300);
    std::uniform_int_distribution<int> length(1, 1500);
    const int32_t directions[][2] = {{1, 0},  {-1, 0}, {0, 1},  {0, -1}, {1, 1},  {1, -1},
                                     {-1, 1}, {-1, -1}, {2, 1}, {-3, 7}, {0, 0}};
    for (const double width_px : {0.05, 0.5, 1.0, 2.7, 6.0, 15.5, 40.0, 400.0}) {
        clear_database(true, true);
        circle(1, std::max(1, static_cast<int>(std::lround(width_px * k_pixel))));
        for (const auto& d : directions)
            for (int k = 0; k < 12; ++k) {
                const lPOINT a(coordinate(rng), coordinate(rng));
                const int32_t l = length(rng);
                trace(0, 1, 1, 1, END_PTS(a, lPOINT(a.x + d[0] * l, a.y + d[1] * l)));
            }
        const std::vector<uint8_t> long_way = render(true);
        ASSERT_FALSE(long_way.empty());
        ASSERT_NE(std::count(long_way.begin(), long_way.end(), uint8_t(0)), long(long_way.size()));
        ASSERT_TRUE(render(false) == long_way) << "width " << width_px << " pixels";
    }
}

} // namespace
