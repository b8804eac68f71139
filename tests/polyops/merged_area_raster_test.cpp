// A real layer's merged area (its polarity stack merged: paint united, scratch cut) drawn as
// pixels looks like gerbv's picture of the file: each pixel is dark when its centre lies in the
// merged area (the view's scan conversion, rings even-odd), gerbv renders the file over the same
// window at the same resolution, and the pixels of differing patches wider than 2 pixels stay under
// 0.1 % of the dark pixels (single-pixel seams along edges are each rasterizer's own rounding).
// Clear polarity (gerbv's polarity example) comes out as holes, so its pixels match too. The
// normal run compares the files of k_compared; QUILLON_ALL_BOARD_FILES=1 compares every Gerber
// and NC file of the shared boards (drill programs imported as NC, rendered by gerbv from the
// program or a copy it can read).

#include "database/db_units.h"
#include "foundation/units.h"
#include "gerber_nc_import/import_dispatch.h"
#include "gerber_nc_import/nc_import.h"
#include "polyops/layer_outline_stacks.h"
#include "support/boolean_engine_guard.h"
#include "support/foundation_test_folder.h"
#include "support/foundation_units_scope.h"
#include "support/nc_import_env.h"
#include "support/shared_board_files.h"
#include "support/test_data_guard.h"
#include "view/ScanConversion.h"

#include "export/gerbv_render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// QUILLON_RASTER_DPI=n compares the files without a resolution of their own (below) at n dpi
// (a whole number of database units a pixel) instead of 500.
int default_dpi() {
    const char* v = std::getenv("QUILLON_RASTER_DPI");
    return v && *v ? std::atoi(v) : 500;
}

// The files of the whole run (QUILLON_ALL_BOARD_FILES=1) compared otherwise, each with the
// reason: left out, or compared by the patch rule alone (the dark counts not compared), or
// compared at a finer resolution (dpi, 0 for the default).
//
// Centre sampling counts the area exactly only on average: features a few pixels wide whose
// edges lie on a grid the pixels share (a 1 mil design grid at 500 or 2000 dpi) are sampled at
// the same phase everywhere, and each one gains or loses whole rows, columns or diagonals of
// pixels. An X of two 0.006 inch traces at 45 degrees (ekf2/l2.grb) is 2,322.4 pixels at 2000
// dpi and samples as 2,200 (the traces' edges run through diagonals of pixel centres), by our
// scan conversion as by a separate count of the centres; moved a quarter pixel it samples 2,319.
// So on layers of small holes, thin strokes and 45-degree traces our count leaves the 0.5 %
// of the exact area, gerbv's (which snaps its edges to pixels) farther still, while no
// differing patch is wider than 2 pixels.
enum class RASTER_RULE { skip, patches_only, all };
struct RASTER_EXCEPTION {
    const char* file;
    RASTER_RULE rule;
    int dpi;
    const char* reason;
};

const char* const k_sampling = "features a few pixels wide sampled on their own grid";
const char* const k_few_pixels = "features under 3 pixels wide at 500 dpi";

const RASTER_EXCEPTION k_exceptions[] = {
    {"gerbv/example/numpres/numpres.pcb.output_unplated-drill.grb", RASTER_RULE::skip, 0,
     "no holes"},
    {"gerbv/example/protel-pnp/SE_SG_IF_V2.DRL", RASTER_RULE::skip, 0,
     "a binary file taken as a drill program by its extension: no holes read"},
    {"gerbv/example/amacro-ref/jj1.drl", RASTER_RULE::skip, 0,
     "gerbv: rout mode unsupported, path points without a G code drilled as holes"},
    {"gerbv/example/protel-pnp/SE_SG_IF_V2.TXT", RASTER_RULE::skip, 0,
     "gerbv: four-digit coordinates read with leading zeros omitted despite LZ"},
    // gerbv at 500 dpi draws 21 % of the layer's dark area: of the 22,046 flashes of rectangles
    // 0.0022 inch (1.1 pixels) high it leaves most out. At 1000 and 2000 dpi every check holds.
    {"tracespace/boards/8bit-mixtape/mixtape.gto", RASTER_RULE::all, 2000,
     "gerbv leaves out flashes 1.1 pixels high"},
    // gerbv draws under 1,000 pixels at 500 dpi.
    {"gerbv/example/amacro-ref/jj1.grb", RASTER_RULE::all, 2000, "824 pixels at 500 dpi"},
    {"gerbv/example/ekf2/drill20.exc", RASTER_RULE::patches_only, 2000,
     "holes of 0.006 inch: 928 pixels at 500 dpi, ours +0.75 % at 2000"},
    {"gerbv/example/ekf2/drill30.exc", RASTER_RULE::patches_only, 2000,
     "holes of 0.006 inch: 352 pixels at 500 dpi, ours -3.5 % at 2000"},
    // Our count within 0.5 % of the exact area at 2000 dpi, not at 500.
    {"gerbv/example/ekf2/drill0.exc", RASTER_RULE::all, 2000, k_few_pixels},
    {"gerbv/example/ekf2/sieb1.grb", RASTER_RULE::all, 2000, k_few_pixels},
    {"gerbv/example/hellboard/hellboard.plated-drill.cnc", RASTER_RULE::all, 2000, k_few_pixels},
    {"gerbv/example/jj/l1-3.grb", RASTER_RULE::all, 2000, k_few_pixels},
    {"gerbv/example/jj/l1-orig.grb", RASTER_RULE::all, 2000, k_few_pixels},
    {"gerbv/example/numpres/numpres.pcb.output_plated-drill.grb", RASTER_RULE::all, 2000,
     k_few_pixels},
    {"gerbv/example/orcad/rs232_cm.bot", RASTER_RULE::all, 2000, k_few_pixels},
    {"gerbv/example/orcad/rs232_cm.drd", RASTER_RULE::all, 2000, k_few_pixels},
    {"gerbv/example/orcad/rs232_cm.top", RASTER_RULE::all, 2000, k_few_pixels},
    {"gerbv/example/orcad/thruhole.tap", RASTER_RULE::all, 2000, k_few_pixels},
    {"gerbv/example/protel-pnp/SE_SG_IF_V2.GD1", RASTER_RULE::all, 2000, k_few_pixels},
    {"gerbv/example/thermal/dsp.GP1", RASTER_RULE::all, 2000, k_few_pixels},
    {"gerbv/example/uwe/example.gbr", RASTER_RULE::all, 2000, k_few_pixels},
    {"gerbv/example/uwe/mail.txt", RASTER_RULE::all, 2000, k_few_pixels},
    {"tracespace/boards/arduino-uno/arduino-uno.drd", RASTER_RULE::all, 2000, k_few_pixels},
    {"tracespace/boards/arduino-uno/arduino-uno.plc", RASTER_RULE::all, 2000, k_few_pixels},
    {"tracespace/boards/core/core.TXT", RASTER_RULE::all, 2000, k_few_pixels},
    // Our count beyond 0.5 % of the exact area at 500 and at 2000 dpi (ekf2's inner layers:
    // +0.6 % and -1.0 %, the X above).
    {"gerbv/example/ekf2/l2.grb", RASTER_RULE::patches_only, 0, k_sampling},
    {"gerbv/example/ekf2/l3.grb", RASTER_RULE::patches_only, 0, k_sampling},
    {"tracespace/boards/8bit-mixtape/mixtape.gbp", RASTER_RULE::patches_only, 0, k_sampling},
    {"tracespace/boards/8bit-mixtape/mixtape.gml", RASTER_RULE::patches_only, 0, k_sampling},
    {"tracespace/boards/core/core.GBO", RASTER_RULE::patches_only, 0, k_sampling},
};

const RASTER_EXCEPTION* raster_exception(const std::string& file) {
    for (const RASTER_EXCEPTION& e : k_exceptions)
        if (file == e.file)
            return &e;
    return nullptr;
}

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

// The normal run: the first files compared, then those of the whole run that take under half a
// second each.
const char* const k_compared[] = {
    "gerbv/example/polarity/6_vbat.gbr",
    "gerbv/example/Mentor-BoardStation/artwork_1.grb",
    "tracespace/boards/arduino-uno/arduino-uno.cmp",
    "gerbv/example/eaglecad1/top-cop.gbx",
    "gerbv/example/dan/top_sr.gbx",
    "gerbv/example/amacro-ref/full-ex.grb",
    "gerbv/example/orcad/rs232_cm.sst",
    "gerbv/example/ekf2/l0.grb",
    "gerbv/example/hellboard/hellboard.front.gbr",
    "gerbv/example/amacro-ref/gerbv_am_expression_bug.ger",
    "gerbv/example/amacro-ref/jj1.grb",
    "gerbv/example/amacro-ref/limit-ex.grb",
    "gerbv/example/cslk/cslk.gbx",
    "gerbv/example/dan/top.gbx",
    "gerbv/example/ekf2/drill1.exc",
    "gerbv/example/exposure/example.grb",
    "gerbv/example/jj/l1-1.grb",
    "gerbv/example/jj/l1-2.grb",
    "gerbv/example/nollezappare/ThruHolePlated.ncd",
    "gerbv/example/numpres/numpres.pcb.output_componentmask.grb",
    "gerbv/example/numpres/numpres.pcb.output_componentsilk.grb",
    "gerbv/example/numpres/numpres.pcb.output_group1.grb",
    "gerbv/example/numpres/numpres.pcb.output_group2.grb",
    "gerbv/example/numpres/numpres.pcb.output_plated-drill.grb",
    "gerbv/example/numpres/numpres.pcb.output_soldermask.grb",
    "gerbv/example/orcad/rs232_cm.asb",
    "gerbv/example/orcad/rs232_cm.ast",
    "gerbv/example/orcad/rs232_cm.bot",
    "gerbv/example/orcad/rs232_cm.smb",
    "gerbv/example/orcad/rs232_cm.smt",
    "gerbv/example/orcad/rs232_cm.ssb",
    "gerbv/example/orcad/rs232_cm.top",
    "gerbv/example/orcad/thruhole.tap",
    "gerbv/example/pick-and-place/LED.frontsilk.gbr",
    "gerbv/example/protel-pnp/SE_SG_IF_V2.GBO",
    "gerbv/example/protel-pnp/SE_SG_IF_V2.GG1",
    "gerbv/example/protel-pnp/SE_SG_IF_V2.GM1",
    "gerbv/example/protel-pnp/SE_SG_IF_V2.GM2",
    "gerbv/example/uwe/example.gbr",
    "gerbv/example/uwe/mail.txt",
    "tracespace/boards/8bit-mixtape/mixtape.gbo",
    "tracespace/boards/8bit-mixtape/mixtape.gbp",
    "tracespace/boards/8bit-mixtape/mixtape.gbs",
    "tracespace/boards/8bit-mixtape/mixtape.gml",
    "tracespace/boards/8bit-mixtape/mixtape.gtl",
    "tracespace/boards/8bit-mixtape/mixtape.gtp",
    "tracespace/boards/8bit-mixtape/mixtape.gts",
    "tracespace/boards/8bit-mixtape/mixtape.txt",
    "tracespace/boards/arduino-uno/arduino-uno.gko",
    "tracespace/boards/arduino-uno/arduino-uno.stc",
    "tracespace/boards/arduino-uno/arduino-uno.sts",
    "tracespace/boards/core/core.GBL",
    "tracespace/boards/core/core.GBO",
    "tracespace/boards/core/core.GBP",
    "tracespace/boards/core/core.GBS",
    "tracespace/boards/core/core.GTL",
    "tracespace/boards/core/core.GTO",
    "tracespace/boards/core/core.GTP",
    "tracespace/boards/core/core.GTS",
    "tracespace/boards/core/core.MIL",
    "tracespace/boards/core/core.TXT",
};

class MergedAreaRaster : public NcImportEnv, public ::testing::WithParamInterface<BoardFile> {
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
    const char* const file = GetParam().path.c_str();
    const std::string path = std::string(QUILLON_TESTDATA_DIR) + "/" + file;
    const RASTER_EXCEPTION* exception = raster_exception(file);
    const int dpi = exception && exception->dpi ? exception->dpi : default_dpi();
    const bool counts = !exception || exception->rule == RASTER_RULE::all;
    if (GetParam().nc)
        ASSERT_TRUE(import_nc_file(path.c_str(), 1)) << g_last_error_text.GetString();
    else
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
    const int32_t per_pixel = int32_t(std::lround(per_inch / dpi));
    ASSERT_EQ(per_pixel * dpi, per_inch) << "a pixel is a whole number of database units";
    // A margin of 20 pixels round the area; the area's lowest y is the centre of a pixel row.
    const double x0 = std::floor(double(box.xmin) / per_pixel - 20) * per_pixel;
    const double y0 = box.ymin - 20.5 * per_pixel;
    const int w = int(std::ceil((box.xmax - x0) / per_pixel + 20));
    const int h = int(std::ceil((box.ymax - y0) / per_pixel + 20));
    const RASTER ours = rasterize(merged, x0, y0, per_pixel, w, h);
    // A hundredth of a pixel more, so that gerbv's whole pixels of the window are w x h.
    const std::string source =
        GetParam().nc ? gerbv_readable_source(path, folder.file("source.exc")) : path;
    const RENDERED_IMAGE theirs =
        render_with_gerbv(source, folder.file("gerbv.png"), dpi, (w + 0.01) / dpi, (h + 0.01) / dpi,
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
    // With QUILLON_RASTER_DIFF_DIR set, the two pictures go there as one PNG per file (black
    // where both are dark, red where only ours is, blue where only gerbv's is), and the tile of
    // 256 x 256 pixels where they differ most as a second one ("_tile").
    if (const char* dir = std::getenv("QUILLON_RASTER_DIFF_DIR")) {
        const std::string stem = std::string(dir) + "/" + board_case_name(GetParam().path);
        const auto ours_at = [&](int x, int y) { return ours.at(x, y); };
        EXPECT_TRUE(write_dark_difference_png(stem + ".png", ours_at, gerbv_paints, w, h));
        constexpr int k_tile = 256;
        const int tiles_x = (w + k_tile - 1) / k_tile;
        std::vector<int64_t> differing(size_t(tiles_x) * ((h + k_tile - 1) / k_tile), 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                differing[size_t(y / k_tile) * tiles_x + x / k_tile] +=
                    ours.at(x, y) != gerbv_paints(x, y);
        const size_t t =
            size_t(std::max_element(differing.begin(), differing.end()) - differing.begin());
        const int tx = int(t % tiles_x) * k_tile, ty = int(t / tiles_x) * k_tile;
        std::printf("most differing tile: columns %d.., rows %d.. from the top, %lld pixels\n", tx,
                    ty, (long long)differing[t]);
        EXPECT_TRUE(write_dark_difference_png(
            stem + "_tile.png", [&](int x, int y) { return ours_at(tx + x, ty + y); },
            [&](int x, int y) { return gerbv_paints(tx + x, ty + y); }, std::min(k_tile, w - tx),
            std::min(k_tile, h - ty)));
    }
    // The exact area in pixels, against which each raster's dark count is measured.
    const double exact = std::abs(merged.area()) / (double(per_pixel) * per_pixel);
    std::printf(
        "%s (%d dpi): exact %.0f pixels, ours %lld (%+.3f %%), gerbv's %lld (%+.3f %%), edge %lld, "
        "wide %lld (%.4f %% of gerbv's)\n",
        file, dpi, exact, (long long)c.ours, 100.0 * (double(c.ours) - exact) / exact,
        (long long)c.theirs, 100.0 * (double(c.theirs) - exact) / exact,
        (long long)edge_pixels(gerbv_paints, w, h), (long long)c.wide,
        100.0 * double(c.wide) / double(std::max<int64_t>(c.theirs, 1)));
    ASSERT_GT(c.theirs, 1000) << "gerbv drew the layer";
    EXPECT_LT(double(c.wide), 0.001 * double(c.theirs))
        << file << ": ours " << c.ours << " painted pixels, gerbv's " << c.theirs;
    if (!counts)
        return;
    // Centre sampling keeps the count near the area: within 0.5 % on these files (0.36 % at
    // most), where gerbv's count lies up to 1.55 % from it (Mentor artwork_1: -1.55 %,
    // arduino-uno: +1.48 %), which is why the raw counts are not compared more tightly.
    EXPECT_LE(std::abs(double(c.ours) - exact), 0.005 * exact) << file;
    // Each rasterizer may move an edge by half a pixel: the counts differ by at most the pixels
    // along the edges.
    EXPECT_LE(std::abs(double(c.ours) - double(c.theirs)), double(edge_pixels(gerbv_paints, w, h)))
        << file << ": ours " << c.ours << " painted pixels, gerbv's " << c.theirs;
}

// The files of k_compared, or every board file but those left out (QUILLON_ALL_BOARD_FILES).
std::vector<BoardFile> compared_files() {
    std::vector<BoardFile> files = board_files_listed(std::begin(k_compared), std::end(k_compared));
    std::erase_if(files, [](const BoardFile& f) {
        const RASTER_EXCEPTION* e = raster_exception(f.path);
        return e && e->rule == RASTER_RULE::skip;
    });
    return files;
}

INSTANTIATE_TEST_SUITE_P(Boards, MergedAreaRaster, ::testing::ValuesIn(compared_files()),
                         [](const ::testing::TestParamInfo<BoardFile>& info) {
                             return board_case_name(info.param.path);
                         });

// A misspelt or moved entry would drop its file from the comparison without a word.
TEST(MergedAreaRasterList, NamesBoardFiles) {
    const std::vector<BoardFile> all = shared_board_files();
    for (const char* listed : k_compared)
        EXPECT_TRUE(std::any_of(all.begin(), all.end(),
                                [&](const BoardFile& f) { return f.path == listed; }))
            << listed << " is not a board file of the shared test data";
    for (const RASTER_EXCEPTION& e : k_exceptions)
        EXPECT_TRUE(std::any_of(all.begin(), all.end(),
                                [&](const BoardFile& f) { return f.path == e.file; }))
            << e.file << " is not a board file of the shared test data";
}

} // namespace
