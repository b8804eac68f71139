// The polygon commands change no picture, checked against gerbv's renders of the files at 1000
// dots per inch: each layer as imported renders as gerbv renders the file (dark pixel counts
// within 0.5 %, no differing blob wider than 2 pixels, as the export comparison demands), and
// after the command the layer renders as before it (pixels on an edge of the expected picture,
// which the scan rules may put either way, not counted): Convert To Polygons of the hellboard front and ekf2 l1 within
// 0.1 % of the dark pixels, Scratch Holes To Polygons and Optimize on the polarity example
// within 0.01 %, and Region Clipping, AND, OR and MINUS of ekf2 l1 and gnd as the pixelwise
// AND, OR and AND-NOT of the two layers' renders within 0.1 %.

#include "database/ELEMENT_TABLE.h"
#include "database/EL_PLACE.h"
#include "database/LYDESC.h"
#include "database/element_insert.h"
#include "database/layer_types.h"
#include "database/selection_moves.h"
#include "database/undo_recording.h"
#include "editing/negative_to_positive.h"
#include "editing/outline_polygons.h"
#include "editing/polarity_optimize.h"
#include "export/gerber_export.h"
#include "foundation/units.h"
#include "layers_dcodes/layer_booleans.h"
#include "support/polygon_edit_env.h"
#include "view/MonoBitmap.h"
#include "view/RENDER_JOB.h"

#include "../export/gerbv_render.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int k_dpi = 1000;
constexpr double k_margin_inch = 0.05;

struct WINDOW {
    double x = 0, y = 0; // lower left corner, inches
    int w = 0, h = 0;    // pixels
};

// A picture as dark pixels, rows from the top.
struct PICTURE {
    int w = 0, h = 0;
    std::vector<bool> dark;
    bool at(int x, int y) const { return dark[size_t(y) * w + x]; }
    int64_t count() const {
        int64_t n = 0;
        for (bool d : dark)
            n += d;
        return n;
    }
};

class PolygonGerbvRender : public PolygonEditEnv {
protected:
    void SetUp() override {
        PolygonEditEnv::SetUp();
        ASSERT_EQ(std::system("gerbv --version > /dev/null 2>&1"), 0) << "gerbv is not installed";
    }

    void import(const char* relative, int layer) {
        ASSERT_NO_FATAL_FAILURE(import_gerber_test_copy(folder_, relative, layer));
        ASSERT_TRUE(layer_has_data(layer)) << relative;
    }

    // The window of the layers' data on the pixel grid, with a margin.
    static WINDOW window_of(const std::vector<int>& layers) {
        const lRECT box = layers_extent(layers);
        const double per_inch = db_units_per(k_unit_inch);
        const double x1 = std::floor((box.xmin / per_inch - k_margin_inch) * k_dpi);
        const double y1 = std::floor((box.ymin / per_inch - k_margin_inch) * k_dpi);
        const double x2 = std::ceil((box.xmax / per_inch + k_margin_inch) * k_dpi);
        const double y2 = std::ceil((box.ymax / per_inch + k_margin_inch) * k_dpi);
        return {x1 / k_dpi, y1 / k_dpi, int(x2 - x1), int(y2 - y1)};
    }

    // Our render of one layer over the window.
    static PICTURE ours(int layer, const WINDOW& win) {
        const double per_inch = db_units_per(k_unit_inch);
        const lRECT area(int32_t(std::lround(win.x * per_inch)),
                         int32_t(std::lround(win.y * per_inch)),
                         int32_t(std::lround((win.x + double(win.w) / k_dpi) * per_inch)),
                         int32_t(std::lround((win.y + double(win.h) / k_dpi) * per_inch)));
        RENDER_JOB job(false, &area, 1000.0 / k_dpi, false, nullptr, nullptr, 0, true);
        EXPECT_TRUE(job.ready());
        EXPECT_TRUE(job.render_layer_list({layer}));
        PICTURE p;
        p.w = std::min(win.w, int(job.raster().width()));
        p.h = std::min(win.h, int(job.raster().height()));
        EXPECT_LE(std::abs(int(job.raster().width()) - win.w), 1);
        EXPECT_LE(std::abs(int(job.raster().height()) - win.h), 1);
        p.dark.resize(size_t(p.w) * p.h);
        for (int y = 0; y < p.h; ++y)
            for (int x = 0; x < p.w; ++x)
                p.dark[size_t(y) * p.w + x] = job.raster().get_pixel(x, y);
        return p;
    }

    PICTURE gerbv(const char* relative, const WINDOW& win, const PICTURE& like) {
        return gerbv_of(std::string(QUILLON_TESTDATA_DIR) + "/" + relative, win, like);
    }

    PICTURE gerbv_of(const std::string& path, const WINDOW& win, const PICTURE& like) {
        const std::string png = folder_.file("gerbv_" + std::to_string(++renders_) + ".png");
        const RENDERED_IMAGE image = render_with_gerbv(path, png, k_dpi, (win.w + 0.001) / k_dpi,
                                                       (win.h + 0.001) / k_dpi, win.x, win.y);
        PICTURE p;
        p.w = std::min(like.w, image.width);
        p.h = std::min(like.h, image.height);
        p.dark.resize(size_t(p.w) * p.h);
        for (int y = 0; y < p.h; ++y)
            for (int x = 0; x < p.w; ++x)
                p.dark[size_t(y) * p.w + x] = image.dark[size_t(y) * image.width + x];
        return p;
    }

    // Our render agrees with gerbv's as the export comparison asks.
    static void expect_as_gerbv(const PICTURE& ours, const PICTURE& theirs) {
        const int w = std::min(ours.w, theirs.w), h = std::min(ours.h, theirs.h);
        const DARK_COMPARISON c = compare_dark([&](int x, int y) { return ours.at(x, y); },
                                               [&](int x, int y) { return theirs.at(x, y); }, w, h);
        EXPECT_GT(c.theirs, 1000);
        EXPECT_LE(std::abs(c.ours - c.theirs), c.theirs * 0.005 + 1)
            << "dark pixels: ours " << c.ours << ", gerbv " << c.theirs;
        EXPECT_EQ(c.wide, 0) << "pixels of differing blobs wider than 2 pixels";
    }

    // Pixels where `after` differs from what `expected` says, as a share of the dark pixels.
    // A pixel on an edge of the expected picture (one of its eight neighbours differs from it)
    // may fall either way by the scan rules and is not counted.
    static double differing_share(const PICTURE& after, const std::function<bool(int, int)>& expected,
                                  int64_t dark) {
        int64_t n = 0;
        for (int y = 1; y + 1 < after.h; ++y)
            for (int x = 1; x + 1 < after.w; ++x) {
                const bool e = expected(x, y);
                if (after.at(x, y) == e)
                    continue;
                bool edge = false;
                for (int dy = -1; dy <= 1 && !edge; ++dy)
                    for (int dx = -1; dx <= 1 && !edge; ++dx)
                        edge = expected(x + dx, y + dy) != e;
                n += edge ? 0 : 1;
            }
        return double(n) / double(std::max<int64_t>(dark, 1));
    }

    int renders_ = 0;
};

class ConvertRender : public PolygonGerbvRender, public ::testing::WithParamInterface<const char*> {
};

TEST_P(ConvertRender, ConvertToPolygonsKeepsThePicture) {
    const char* file = GetParam();
    ASSERT_NO_FATAL_FAILURE(import(file, 1));
    const WINDOW win = window_of({1});
    const PICTURE before = ours(1, win);
    expect_as_gerbv(before, gerbv(file, win, before));
    ASSERT_GT(select_all(true), 0);
    int made = 0;
    edit([&] { EXPECT_GT(convert_selection_to_polygons(made), 0); });
    select_all(false);
    const PICTURE after = ours(1, win);
    EXPECT_LT(differing_share(after, [&](int x, int y) { return before.at(x, y); }, before.count()),
              1e-3);
}

INSTANTIATE_TEST_SUITE_P(Boards, ConvertRender,
                         ::testing::Values("gerbv/example/hellboard/hellboard.front.gbr",
                                           "gerbv/example/ekf2/l1.grb"));

// arduino-uno's top mask is mostly strokes of 4 to 10 mil. Convert To Polygons keeps our picture;
// gerbv draws the converted layer, written back, differently from the source only in pixels on
// the edges of its picture of the source: gerbv strokes a drawn line and fills a region by
// different pixel rules, so a thin stroke and its exact outline differ along their edges.
TEST_F(PolygonGerbvRender, ConvertedThinStrokesDifferInGerbvOnlyAlongTheirEdges) {
    const char* file = "tracespace/boards/arduino-uno/arduino-uno.stc";
    ASSERT_NO_FATAL_FAILURE(import(file, 1));
    const WINDOW win = window_of({1});
    const PICTURE before = ours(1, win);
    const PICTURE source = gerbv(file, win, before);
    expect_as_gerbv(before, source);
    ASSERT_GT(select_all(true), 0);
    int made = 0;
    edit([&] { EXPECT_GT(convert_selection_to_polygons(made), 0); });
    select_all(false);
    EXPECT_LT(differing_share(
                  ours(1, win), [&](int x, int y) { return before.at(x, y); }, before.count()),
              1e-3);

    GERBER_EXPORT_REQUEST r;
    r.kind = EXPORT_RS274X;
    r.folder = folder_.path().string().c_str();
    EXPORT_LAYER l;
    l.layer = 1;
    l.name = "converted.gbr";
    l.type = 5;
    r.layers = {l};
    r.quiet = true;
    r.settings.time_stamp_header = false;
    ASSERT_TRUE(export_layers(r).ok);
    const PICTURE converted = gerbv_of(folder_.file("converted.gbr"), win, before);
    ASSERT_EQ(converted.w, source.w);
    ASSERT_EQ(converted.h, source.h);
    int64_t anywhere = 0;
    for (size_t i = 0; i < source.dark.size(); ++i)
        anywhere += source.dark[i] != converted.dark[i];
    EXPECT_LT(differing_share(
                  converted, [&](int x, int y) { return source.at(x, y); }, source.count()),
              1e-4)
        << "gerbv: " << anywhere << " pixels differ in all, of " << source.count() << " dark";
}

TEST_F(PolygonGerbvRender, PolarityCleanupKeepsThePicture) {
    const char* file = "gerbv/example/polarity/6_vbat.gbr";
    ASSERT_NO_FATAL_FAILURE(import(file, 1));
    const WINDOW win = window_of({1});
    const PICTURE before = ours(1, win);
    expect_as_gerbv(before, gerbv(file, win, before));
    const int64_t dark = before.count();
    const auto same_as_before = [&](int x, int y) { return before.at(x, y); };
    // Optimize over the whole layer.
    ASSERT_GT(select_all(true), 0);
    edit([&] { optimize_polarity(); });
    select_all(false);
    EXPECT_LT(differing_share(ours(1, win), same_as_before, dark), 1e-4);
    // Then Scratch Holes To Polygons: one part, the same picture.
    EXPECT_EQ(scratch_holes_to_polygons({1}), 1);
    EXPECT_EQ(ELEMENT_TABLES[0].layers[1].count, 1);
    EXPECT_LT(differing_share(ours(1, win), same_as_before, dark), 1e-4);
}

// numpres's component mask (%IPNEG) made positive inside a board outline that cuts off the
// right tenth of it: inside the outline it renders as gerbv renders the negative file.
TEST_F(PolygonGerbvRender, NegativeToPositiveMatchesGerbvInsideTheOutline) {
    const char* file = "gerbv/example/numpres/numpres.pcb.output_componentmask.grb";
    ASSERT_NO_FATAL_FAILURE(import(file, 1));
    ASSERT_TRUE(layer_desc(1).is_negative());
    const lRECT box = layers_extent({1});
    const lRECT board(box.xmin + box.width() / 20, box.ymin + box.height() / 20,
                      box.xmax - box.width() / 10, box.ymax - box.height() / 20);
    EL_PLACE{0, 2, 1}.add_region(KIND_POLYGON, NO_SLOT);
    ASSERT_TRUE(add_polygon_item(new lPOLYGROUP(lPOLY(board))));
    LAYER_DESCRIPTORS[2].type = k_lt_bol;
    const WINDOW win = window_of({1});
    LAYER_CHOOSER_BASE set;
    set.set(1, true);
    EXPECT_EQ(convert_negative_to_positive(set), 1);
    ASSERT_FALSE(layer_desc(1).is_negative());
    const PICTURE after = ours(1, win);
    const PICTURE theirs = gerbv(file, win, after);
    const double per_inch = db_units_per(k_unit_inch);
    const auto px = [&](int32_t x) { return int((x / per_inch - win.x) * k_dpi); };
    const auto py = [&](int32_t y) { return int((win.y + double(win.h) / k_dpi - y / per_inch) * k_dpi); };
    // Two pixels in from the outline, so that its own edge does not count.
    const int x1 = std::max(0, px(board.xmin) + 2), x2 = std::min(after.w, px(board.xmax) - 2);
    const int y1 = std::max(0, py(board.ymax) + 2), y2 = std::min(after.h, py(board.ymin) - 2);
    ASSERT_LT(x1, x2);
    ASSERT_LT(y1, y2);
    int64_t differing = 0, dark = 0;
    for (int y = y1; y < std::min(y2, theirs.h); ++y)
        for (int x = x1; x < std::min(x2, theirs.w); ++x) {
            dark += theirs.at(x, y);
            differing += after.at(x, y) != theirs.at(x, y);
        }
    ASSERT_GT(dark, 1000);
    EXPECT_LT(double(differing), 5e-3 * double(dark)) << differing << " of " << dark;
}

struct BooleanRender {
    const char* name;
    int op; // 0 Region Clipping, 1 AND, 2 OR, 3 MINUS
};

class LayerBooleanRender : public PolygonGerbvRender,
                           public ::testing::WithParamInterface<BooleanRender> {};

TEST_P(LayerBooleanRender, RendersAsThePixelwiseOperation) {
    const BooleanRender& c = GetParam();
    const char* a_file = "gerbv/example/ekf2/l1.grb";
    const char* b_file = "gerbv/example/ekf2/gnd.grb";
    ASSERT_NO_FATAL_FAILURE(import(a_file, 1));
    ASSERT_NO_FATAL_FAILURE(import(b_file, 2));
    const WINDOW win = window_of({1, 2});
    const PICTURE a = ours(1, win);
    const PICTURE b = ours(2, win);
    // The two layers' renders, the expected picture's operands, are gerbv's: checked once for
    // the four operations (LayerBooleanOperandsRenderAsGerbv).
    switch (c.op) {
    case 0:
        EXPECT_TRUE(intersect_layers(1, 2));
        break;
    case 1:
        layer_and(1, 2);
        break;
    case 2:
        layer_or(1, 2);
        break;
    default:
        layer_minus(1, 2);
        break;
    }
    const PICTURE after = ours(1, win);
    const auto expected = [&](int x, int y) {
        const bool in_a = a.at(x, y), in_b = b.at(x, y);
        return c.op == 2 ? (in_a || in_b) : c.op == 3 ? (in_a && !in_b) : (in_a && in_b);
    };
    int64_t dark = 0;
    for (int y = 0; y < after.h; ++y)
        for (int x = 0; x < after.w; ++x)
            dark += expected(x, y);
    EXPECT_LT(differing_share(after, expected, dark), 1e-3) << c.name;
}

// The operands of LayerBooleanRender, imported as its cases import them, render as gerbv
// renders their files in the window of both.
TEST_F(PolygonGerbvRender, LayerBooleanOperandsRenderAsGerbv) {
    const char* a_file = "gerbv/example/ekf2/l1.grb";
    const char* b_file = "gerbv/example/ekf2/gnd.grb";
    ASSERT_NO_FATAL_FAILURE(import(a_file, 1));
    ASSERT_NO_FATAL_FAILURE(import(b_file, 2));
    const WINDOW win = window_of({1, 2});
    const PICTURE a = ours(1, win);
    const PICTURE b = ours(2, win);
    expect_as_gerbv(a, gerbv(a_file, win, a));
    expect_as_gerbv(b, gerbv(b_file, win, b));
}

INSTANTIATE_TEST_SUITE_P(Ops, LayerBooleanRender,
                         ::testing::Values(BooleanRender{"RegionClipping", 0},
                                           BooleanRender{"And", 1}, BooleanRender{"Or", 2},
                                           BooleanRender{"Minus", 3}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
