// A real layer's merged area (its polarity stack merged: paint united, scratch cut) drawn as
// pixels looks like gerbv's picture of the file: each pixel is dark when its centre lies in the
// merged area (even-odd over every ring; arcs exact), gerbv renders the file over the same window
// at the same resolution, and the pixels of differing patches wider than 2 pixels stay under
// 0.1 % of the dark pixels (single-pixel seams along edges are each rasterizer's own rounding).
// Clear polarity (gerbv's polarity example) comes out as holes, so its pixels match too.

#include "database/db_units.h"
#include "foundation/units.h"
#include "gerber_nc_import/import_dispatch.h"
#include "polyops/layer_outline_stacks.h"
#include "support/boolean_engine_guard.h"
#include "support/foundation_test_folder.h"
#include "support/foundation_units_scope.h"
#include "support/nc_import_env.h"
#include "support/test_data_guard.h"

#include "export/gerbv_render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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

// The x where the edge crosses the horizontal line at y (straight edges half-open in y, arc
// pieces, which span at most a quadrant, likewise), appended to `xs`.
void crossings_at(const lPOLY_EDGE& e, double y, std::vector<double>& xs) {
    if (!e.is_arc()) {
        const double y1 = e.start.y, y2 = e.end.y;
        if ((y1 <= y) == (y2 <= y))
            return;
        xs.push_back(e.start.x + (y - y1) * (double(e.end.x) - e.start.x) / (y2 - y1));
        return;
    }
    const double cx = e.centre.x, cy = e.centre.y, r = e.radius;
    const double y1 = cy + e.start.y, y2 = cy + e.end.y;
    if ((y1 <= y) == (y2 <= y))
        return;
    const double dy = y - cy;
    const double dx = std::sqrt(std::max(0.0, r * r - dy * dy));
    // The piece lies on the side of the centre its ends lie on.
    const double side = double(e.start.x) + e.end.x;
    xs.push_back(side >= 0 ? cx + dx : cx - dx);
}

// Pixel (column, row from the top) is dark when its centre lies inside the chain's rings, taken
// even-odd. The window's lower left corner is (x0, y0) in database units, `per_pixel` database
// units a pixel.
RASTER rasterize(const lPOLYGROUP_CHAIN& chain, double x0, double y0, double per_pixel, int w,
                 int h) {
    RASTER r;
    r.w = w;
    r.h = h;
    r.dark.assign(size_t(w) * h, false);
    std::vector<lPOLY_EDGE> edges;
    for (const lPOLYGROUP* g = chain.head; g; g = g->next)
        for (const lPOLY* p = g->polygons; p; p = p->next)
            p->for_each_edge([&](const lPOLY_EDGE& e, int32_t) { edges.push_back(e); });
    // Edges sorted by their lowest y, swept upwards.
    auto low = [](const lPOLY_EDGE& e) {
        return e.is_arc() ? e.centre.y + std::min(e.start.y, e.end.y)
                          : std::min(e.start.y, e.end.y);
    };
    auto high = [](const lPOLY_EDGE& e) {
        return e.is_arc() ? e.centre.y + std::max(e.start.y, e.end.y)
                          : std::max(e.start.y, e.end.y);
    };
    std::sort(edges.begin(), edges.end(),
              [&](const lPOLY_EDGE& a, const lPOLY_EDGE& b) { return low(a) < low(b); });
    std::vector<const lPOLY_EDGE*> active;
    size_t next = 0;
    std::vector<double> xs;
    for (int row = h - 1; row >= 0; --row) {
        const double y = y0 + (h - row - 0.5) * per_pixel;
        while (next < edges.size() && low(edges[next]) <= y)
            active.push_back(&edges[next++]);
        std::erase_if(active, [&](const lPOLY_EDGE* e) { return high(*e) < y; });
        xs.clear();
        for (const lPOLY_EDGE* e : active)
            crossings_at(*e, y, xs);
        std::sort(xs.begin(), xs.end());
        for (size_t k = 0; k + 1 < xs.size(); k += 2) {
            // Columns whose centre x0 + (c + 0.5) p lies in [xs[k], xs[k+1]).
            const int c1 = std::max(0, int(std::ceil((xs[k] - x0) / per_pixel - 0.5)));
            const int c2 = std::min(w - 1, int(std::ceil((xs[k + 1] - x0) / per_pixel - 0.5)) - 1);
            for (int c = c1; c <= c2; ++c)
                r.dark[size_t(row) * w + c] = true;
        }
    }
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
    const double per_pixel = per_inch / k_dpi;
    // A margin of 20 pixels round the area; the window's corner on a whole pixel.
    const double x0 = std::floor(box.xmin / per_pixel - 20) * per_pixel;
    const double y0 = std::floor(box.ymin / per_pixel - 20) * per_pixel;
    const int w = int(std::ceil((box.xmax - x0) / per_pixel + 20));
    const int h = int(std::ceil((box.ymax - y0) / per_pixel + 20));
    const RASTER ours = rasterize(merged, x0, y0, per_pixel, w, h);
    const RENDERED_IMAGE theirs = render_with_gerbv(path, folder.file("gerbv.png"), k_dpi,
                                                    w / double(k_dpi), h / double(k_dpi),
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
