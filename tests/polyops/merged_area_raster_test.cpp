// A real layer's merged area (its polarity stack merged: paint united, scratch cut) drawn as
// pixels looks like gerbv's picture of the file: each pixel is dark when its centre lies in the
// merged area (the view's scan conversion, rings even-odd), gerbv renders the file over the same window
// at the same resolution, and the pixels of differing patches wider than 2 pixels stay under
// 0.1 % of the dark pixels (single-pixel seams along edges are each rasterizer's own rounding).
// Clear polarity (gerbv's polarity example) comes out as holes, so its pixels match too.

#include "database/db_units.h"
#include "foundation/units.h"
#include "gerber_nc_import/import_dispatch.h"
#include "polyops/layer_outline_stacks.h"
#include "view/ScanConversion.h"
#include "support/boolean_engine_guard.h"
#include "support/foundation_test_folder.h"
#include "support/foundation_units_scope.h"
#include "support/nc_import_env.h"
#include "support/test_data_guard.h"

#include "export/gerbv_render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr int k_dpi = 500;

struct RASTER {
    int w = 0, h = 0;
    std::vector<bool> dark; // rows from the top
    bool at(int x, int y) const { return dark[size_t(y) * w + x]; }
};

// Pixel (column, row from the top) is dark when its centre lies in the chain's area, filled by
// the view's scan conversion (ScanFillSpans: rings even-odd, one row every `per_pixel` database
// units from the area's lowest y, which is therefore the centre of a pixel row). The window's
// lower left corner is (x0, y0) in database units.
RASTER rasterize(const lPOLYGROUP_CHAIN& chain, double x0, double y0, int32_t per_pixel, int w,
                 int h) {
    RASTER r;
    r.w = w;
    r.h = h;
    r.dark.assign(size_t(w) * h, false);
    ScanFillSpans(chain.head, per_pixel, [&](int32_t y, int32_t x1, int32_t x2) {
        const int row = h - 1 - int(std::lround((y - y0) / per_pixel - 0.5));
        if (row < 0 || row >= h)
            return false;
        // Columns whose centre x0 + (c + 0.5) p lies in [x1, x2).
        const int c1 = std::max(0, int(std::ceil((x1 - x0) / per_pixel - 0.5)));
        const int c2 = std::min(w - 1, int(std::ceil((x2 - x0) / per_pixel - 0.5)) - 1);
        for (int c = c1; c <= c2; ++c)
            r.dark[size_t(row) * w + c] = true;
        return false;
    });
    return r;
}

class MergedAreaRaster : public NcImportEnv, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        NcImportEnv::SetUp();
        keep_reports_out_of_test_data();
    }
    UnitsScope units{100, 0};
    EngineGuard engine;
    TestFolder folder;
};

TEST_P(MergedAreaRaster, LooksLikeGerbvsPicture) {
    const std::string path = std::string(QUILLON_TESTDATA_DIR) + "/" + GetParam();
    ASSERT_TRUE(import_gerber_file(path.c_str(), 1)) << g_last_error_text.GetString();
    POLARITY_STACK stack;
    ASSERT_TRUE(layer_polarity_stack(stack, 1));
    const lPOLYGROUP_CHAIN merged = merge_polarity_stack(stack);
    ASSERT_FALSE(merged.is_empty());
    lRECT box;
    for (const lPOLYGROUP* g = merged.head; g; g = g->next)
        for (const lPOLY* p = g->polygons; p; p = p->next)
            box.include(p->box);
    const double per_inch = db_units_per(k_unit_mil) * 1000.0;
    const int32_t per_pixel = int32_t(std::lround(per_inch / k_dpi));
    ASSERT_EQ(per_pixel * k_dpi, per_inch) << "a pixel is a whole number of database units";
    // A margin of 20 pixels round the area; the area's lowest y is the centre of a pixel row.
    const double x0 = std::floor(double(box.xmin) / per_pixel - 20) * per_pixel;
    const double y0 = box.ymin - 20.5 * per_pixel;
    const int w = int(std::ceil((box.xmax - x0) / per_pixel + 20));
    const int h = int(std::ceil((box.ymax - y0) / per_pixel + 20));
    const RASTER ours = rasterize(merged, x0, y0, per_pixel, w, h);
    // A hundredth of a pixel more, so that gerbv's whole pixels of the window are w x h.
    const RENDERED_IMAGE theirs = render_with_gerbv(path, folder.file("gerbv.png"), k_dpi,
                                                    (w + 0.01) / k_dpi, (h + 0.01) / k_dpi,
                                                    x0 / per_inch, y0 / per_inch);
    ASSERT_EQ(theirs.width, w);
    ASSERT_EQ(theirs.height, h);
    // A negative image (%IPNEG) is drawn by gerbv dark all over, what the layer paints light.
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    const bool negative = text.find("%IPNEG") != std::string::npos;
    const auto gerbv_paints = [&](int x, int y) {
        return theirs.dark[size_t(y) * w + x] != negative;
    };
    const DARK_COMPARISON c =
        compare_dark([&](int x, int y) { return ours.at(x, y); }, gerbv_paints, w, h);
    ASSERT_GT(c.theirs, 1000) << "gerbv drew the layer";
    EXPECT_LT(double(c.wide), 0.001 * double(c.theirs))
        << GetParam() << ": ours " << c.ours << " painted pixels, gerbv's " << c.theirs;
    // The exact area in pixels, against which each raster's dark count is measured.
    const double exact = std::abs(merged.area()) / (double(per_pixel) * per_pixel);
    std::printf("%s: exact %.0f pixels, ours %lld (%+.3f %%), gerbv's %lld (%+.3f %%), edge %lld\n",
                GetParam(), exact, (long long)c.ours, 100.0 * (double(c.ours) - exact) / exact,
                (long long)c.theirs, 100.0 * (double(c.theirs) - exact) / exact,
                (long long)edge_pixels(gerbv_paints, w, h));
    // Centre sampling keeps the count near the area: within 0.5 % on these files (0.36 % at
    // most), where gerbv's count lies up to 1.55 % from it (Mentor artwork_1: -1.55 %,
    // arduino-uno: +1.48 %), which is why the raw counts are not compared more tightly.
    EXPECT_LE(std::abs(double(c.ours) - exact), 0.005 * exact) << GetParam();
    // Each rasterizer may move an edge by half a pixel: the counts differ by at most the pixels
    // along the edges.
    EXPECT_LE(std::abs(double(c.ours) - double(c.theirs)), double(edge_pixels(gerbv_paints, w, h)))
        << GetParam() << ": ours " << c.ours << " painted pixels, gerbv's " << c.theirs;
}

INSTANTIATE_TEST_SUITE_P(Boards, MergedAreaRaster,
                         ::testing::Values("gerbv/example/polarity/6_vbat.gbr",
                                           "gerbv/example/Mentor-BoardStation/artwork_1.grb",
                                           "tracespace/boards/arduino-uno/arduino-uno.cmp",
                                           "gerbv/example/eaglecad1/top-cop.gbx",
                                           "gerbv/example/dan/top_sr.gbx",
                                           "gerbv/example/amacro-ref/full-ex.grb",
                                           "gerbv/example/orcad/rs232_cm.sst",
                                           "gerbv/example/ekf2/l0.grb",
                                           "gerbv/example/hellboard/hellboard.front.gbr"),
                         [](const auto& info) {
                             std::string n = info.param;
                             for (char& c : n)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return n;
                         });

} // namespace
