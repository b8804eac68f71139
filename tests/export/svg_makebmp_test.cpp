// The SVG picture of a board layer at its own size against the unattended bitmap of the same
// layer: the picture (print_to_svg, black elements' colour on white) is rasterised by
// rsvg-convert at its physical size (its width and height in millimetres at a chosen dpi, no
// size given), and the same Gerber file is rendered by the /makebmp parameter file at that dpi
// over the frame that the picture covers on the board (its viewBox counts millimetres of the
// board from the picture's corner). Within the rendering rules: no differing blob wider than
// 2 pixels, dark counts within 0.5 % plus what whole picture units and each rasteriser's
// half-pixel rule move (a third of a pixel per edge pixel), and no more differing pixels than
// that. One layer of a tracespace board and one of a KiCad 9 board (copper pours) at 200 dpi.
#include "database/LYDESC.h"
#include "database/layer_operations.h"
#include "export/SVG_WRITER.h"
#include "export/print_to_svg.h"
#include "foundation/bmp_files.h"
#include "foundation/messages.h"
#include "foundation/units.h"
#include "polyops/set_operations.h"
#include "polysets/boolean_engine.h"
#include "support/export_batch_env.h"
#include "support/foundation_test_folder.h"
#include "support/foundation_units_scope.h"
#include "view/MonoBitmap.h"
#include "view/RasterImages.h"

#include "gerbv_render.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr int k_dpi = 200;

class SvgMakebmp : public BatchRunEnv, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        BatchRunEnv::SetUp();
        // As the program starts: the SVG writer splits large polygon sets (copper pours) into
        // strips through the polygon operations.
        install_boolean_engine();
    }
    void TearDown() override {
        g_boolean_engine = {};
        BatchRunEnv::TearDown();
    }
    UnitsScope units{1000, k_unit_mil};
    TestFolder folder;
};

TEST_P(SvgMakebmp, PictureAtItsOwnSizeMatchesTheUnattendedBitmap) {
    ASSERT_EQ(std::system("rsvg-convert --version > /dev/null 2>&1"), 0)
        << "rsvg-convert (librsvg2-bin) is not installed";
    const std::string gerber = std::string(QUILLON_TESTDATA_DIR) + "/" + GetParam();
    ASSERT_TRUE(fs::exists(gerber)) << gerber;
    clear_job();
    const BATCH_IMPORT_RESULT imported = g_batch_gerber_importer(CString(gerber.c_str()));
    std::string problems;
    for (const CString& p : imported.problems)
        problems += std::string(p.GetString()) + "\n";
    ASSERT_TRUE(imported.imported && imported.format_found)
        << problems << g_last_error_text.GetString();

    // The picture, and the board area it covers: its corner lies the margin above and left of
    // the data's box, its physical size is the board's size in millimetres.
    const std::string svg = folder.file("picture.svg");
    ASSERT_TRUE(print_to_svg(svg.c_str(), false, true)) << g_last_error_text.GetString();
    const std::string text = folder.read("picture.svg");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(
        text, m,
        std::regex("<svg [^>]*width=\"([0-9.]+)mm\" height=\"([0-9.]+)mm\" viewBox=\"0 0 "
                   "([0-9.]+) ([0-9.]+)\"")))
        << text.substr(0, 400);
    const double w_mm = std::stod(m[1]), h_mm = std::stod(m[2]);
    EXPECT_EQ(m[1], m[3]);
    EXPECT_EQ(m[2], m[4]);
    const lRECT box = extent_all_tables(true, true, true, 1);
    const double per_mm = db_units_per(k_unit_mm);
    const double s = SVG_WRITER("", box, "white").scale();
    const double left_mm = (box.xmin - SVG_WRITER::k_margin / s) / per_mm;
    const double top_mm = (box.ymax + SVG_WRITER::k_margin / s) / per_mm;
    const uint32_t colour = layer_rgb_on(1, "white");

    // rsvg-convert at the picture's own size.
    const std::string png = folder.file("picture.png");
    ASSERT_EQ(std::system(("rsvg-convert --dpi-x " + std::to_string(k_dpi) + " --dpi-y " +
                           std::to_string(k_dpi) + " -o '" + png + "' '" + svg + "'")
                              .c_str()),
              0);
    std::vector<uint8_t> rgb;
    int pw = 0, ph = 0;
    ASSERT_TRUE(read_png_rgb(png, rgb, pw, ph));
    EXPECT_LE(std::abs(pw - w_mm / 25.4 * k_dpi), 1.0);
    EXPECT_LE(std::abs(ph - h_mm / 25.4 * k_dpi), 1.0);

    // The unattended bitmap of the same file over the pixels of rsvg's picture: its rows run
    // down from the picture's top edge, and its last row and column may reach past the
    // picture's size, while /makebmp lays its rows up from the frame's lower edge. A frame of
    // rsvg's whole pixels, from the picture's top left corner, puts both on one pixel grid.
    clear_job();
    const double pixel_mm = 25.4 / k_dpi;
    char frame[256];
    std::snprintf(frame, sizeof frame, "(%.6f,%.6f)(%.6f,%.6f)", left_mm, top_mm - ph * pixel_mm,
                  left_mm + pw * pixel_mm, top_mm);
    folder.write("run.prm", "Gerber=" + gerber + "\noutput=out.bmp\nunits=mm\ndpi=" +
                                std::to_string(k_dpi) + "\nframe=" + frame + "\n");
    ASSERT_TRUE(run_bmp_parameter_file(folder.file("run.prm").c_str())) << folder.read("out.txt");
    DibImage image;
    ASSERT_TRUE(load_bmp_file(folder.file("out.bmp").c_str(), image, nullptr));
    MonoBitmap ours;
    mono_from_bmp_image(image, ours, true);
    ASSERT_EQ(int(ours.width()), pw);
    ASSERT_EQ(int(ours.height()), ph);
    const int w = pw, h = ph;

    // rsvg blends an edge pixel's colour by its coverage: on the channel where the layer colour
    // and the white background differ most, a pixel more than half covered is the layer's.
    int channel = 0, span = 0;
    for (int k = 0; k < 3; ++k) {
        const int d = int((colour >> (8 * k)) & 0xFF) - 255;
        if (std::abs(d) > std::abs(span)) {
            span = d;
            channel = k;
        }
    }
    ASSERT_NE(span, 0) << "the layer colour is the background";
    const auto theirs = [&](int x, int y) {
        const int v = rgb[(size_t(y) * pw + x) * 3 + channel];
        return 2 * (255 - v) > std::abs(span);
    };
    const auto mine = [&](int x, int y) { return ours.get_pixel(x, y); };
    const DARK_COMPARISON c = compare_dark(mine, theirs, w, h);
    ASSERT_GT(c.theirs, 0);
    const int64_t edge = edge_pixels(mine, w, h);
    EXPECT_LE(std::abs(c.ours - c.theirs), c.theirs * 0.005 + edge / 3 + 2)
        << "dark pixels: /makebmp " << c.ours << ", rsvg " << c.theirs << ", edge pixels " << edge;
    EXPECT_EQ(c.wide, 0) << "pixels of differing blobs wider than 2 pixels";
    // Each edge may move by half a pixel: pixels that differ stay within a third of the edge
    // pixels (a frame half a pixel off doubles them; a whole pixel off leaves wide blobs).
    int64_t differing = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            differing += mine(x, y) != theirs(x, y);
    EXPECT_LE(differing, edge / 3) << "differing pixels, edge pixels " << edge;
    if (const char* dir = std::getenv("QUILLON_SVG_DIFF_DIR"))
        write_dark_difference_png(std::string(dir) + "/" + fs::path(gerber).filename().string() +
                                      ".png",
                                  mine, theirs, w, h);
}

INSTANTIATE_TEST_SUITE_P(BoardLayers, SvgMakebmp,
                         ::testing::Values("tracespace/boards/arduino-uno/arduino-uno.cmp",
                                           "kicad9/StickHub/gerber/StickHub-F_Cu.gtl"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = fs::path(info.param).stem().string();
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

} // namespace
