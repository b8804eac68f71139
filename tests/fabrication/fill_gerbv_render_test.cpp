// The arduino-uno outline copied as F traces onto its copper and filled solid, hatched and
// crosshatched (10 mil traces, 8 mil clearance) into a layer of its own; that layer written as
// RS-274X and drawn by gerbv and by this program's bitmap run from the same file at 1000 dots
// per inch: the two pictures differ in at most 0.1 % of the pixels of the board's window.
#include "database/DCODE_TABLE.h"
#include "database/LAYER_CHOOSER_BASE.h"
#include "database/LYDESC.h"
#include "database/db_lengths.h"
#include "database/layer_operations.h"
#include "database/selection_moves.h"
#include "editing/area_fill.h"
#include "editing/tool_layers.h"
#include "export/BatchBitmap.h"
#include "export/gerber_export.h"
#include "foundation/bmp_files.h"
#include "foundation/messages.h"
#include "foundation/units.h"
#include "support/boolean_engine_guard.h"
#include "support/foundation_test_folder.h"
#include "support/imported_test_copy.h"
#include "support/outline_f_traces.h"
#include "support/trace_repair_env.h"
#include "view/MonoBitmap.h"
#include "view/RasterImages.h"

#include "export/gerbv_render.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

struct FillRenderCase {
    const char* name;
    int method; // 0 solid, 2 hatched, 3 crosshatched
};

class FillGerbvRender : public TraceRepairEnv,
                        public ::testing::WithParamInterface<FillRenderCase> {
protected:
    EngineGuard engine_;
    void SetUp() override {
        TraceRepairEnv::SetUp();
        // The fill settings and the destination layer are globals, so they are put back to
        // defaults before and after each case; otherwise one method's settings would leak into
        // later tests.
        g_fill_setup = FILL_SETTINGS{};
        g_destination_layer = 0;
    }
    void TearDown() override {
        g_fill_setup = FILL_SETTINGS{};
        g_destination_layer = 0;
        // Removes the importer hook that the test body installs, also when an assertion ends the
        // body early.
        g_batch_gerber_importer = nullptr;
        TraceRepairEnv::TearDown();
    }
};

TEST_P(FillGerbvRender, GerbvDrawsTheExportedFillAsWeDo) {
    TestFolder folder;
    const std::string board = "tracespace/boards/arduino-uno/";
    // The import helper makes its own fatal assertions, and those return from the helper alone.
    // The wrapper makes such a failure end this test too.
    ASSERT_NO_FATAL_FAILURE(import_gerber_test_copy(folder, board + "arduino-uno.cmp", 1));
    ASSERT_NO_FATAL_FAILURE(import_gerber_test_copy(folder, board + "arduino-uno.gko", 2));
    // Copper is on layer 1 and the outline on layer 2. A plain rectangle would give four traces,
    // so more than four shows that the board's real contour was copied.
    ASSERT_GT(copy_outline_as_f_traces(2, 1, 901).size(), 4u);
    const int32_t mil = to_db_units(1.0);
    const int32_t width = 10 * mil;
    g_fill_setup.element_clearance = 8 * mil;
    g_fill_setup.polygon_clearance = 20 * mil;
    g_fill_setup.overlap = 2 * mil;
    g_fill_setup.hatch_spacing = 15 * mil;
    g_fill_setup.shortest = 0;
    g_fill_setup.crosshatch_angle = 90;
    // A layer of its own keeps the fill apart from the copper it was computed from, so the extent
    // and the export below take in the fill alone.
    g_destination_layer = 3;
    LAYER_CHOOSER_BASE sources;
    sources.set(1, true);
    ASSERT_TRUE(fill_polygons(GetParam().method, sources, false, 300, width))
        << g_status_text.str();
    const lRECT box = extent_all_tables(true, false, true, 3);
    // An inverted box means that layer 3 is empty; the window computed from it would make no
    // sense.
    ASSERT_FALSE(box.is_inverted());

    layer_desc(3).name = "fill.gbr";
    layer_desc(3).state |= LAYER_VISIBLE;
    GERBER_EXPORT_REQUEST r;
    r.kind = EXPORT_RS274X;
    // Kept in a variable so that the characters c_str() points to are still there when the export
    // runs.
    const std::string where = folder.path().string();
    r.folder = where.c_str();
    r.quiet = true;
    EXPORT_LAYER layer;
    layer.layer = 3;
    layer.name = "fill.gbr";
    r.layers.push_back(layer);
    r.settings.time_stamp_header = false;
    ASSERT_TRUE(export_layers(r).ok) << g_last_error_text.GetString();
    const std::string gerber = folder.file("fill.gbr");
    ASSERT_TRUE(fs::exists(gerber));

    // The window: the fill's extent and 20 mils round it, on whole pixels.
    constexpr int k_dpi = 1000;
    const double inch = db_units_per(k_unit_inch);
    // Rounding down here and up at the far side keeps the whole margin inside the window. With
    // xmin at 0.1234 inch, (0.1234 - 0.02) x 1000 = 103.4 becomes pixel 103, so x0 is 0.103 inch.
    // Starting on a whole pixel lets both renderers sample the same grid; otherwise edges would
    // differ by fractions of a pixel.
    const double x1 = std::floor((box.xmin / inch - 0.02) * k_dpi);
    const double y1 = std::floor((box.ymin / inch - 0.02) * k_dpi);
    const double x2 = std::ceil((box.xmax / inch + 0.02) * k_dpi);
    const double y2 = std::ceil((box.ymax / inch + 0.02) * k_dpi);
    // Back to inches: pixels 103 to 1588 give a width of 1.485 inch, which is 1485 pixels at this
    // resolution.
    const double x0 = x1 / k_dpi, y0 = y1 / k_dpi, w = (x2 - x1) / k_dpi, h = (y2 - y1) / k_dpi;
    const RENDERED_IMAGE theirs =
        render_with_gerbv(gerber, folder.file("gerbv.png"), k_dpi, w, h, x0, y0);
    ASSERT_FALSE(theirs.dark.empty()) << "gerbv drew nothing";

    // The bitmap run reads the file into an empty job.
    clear_database(true, false);
    install_gerber_batch_importer();
    char frame[256];
    // The corners are multiples of 0.001 inch, so six decimals carry them without loss.
    std::snprintf(frame, sizeof frame, "(%.6f,%.6f)(%.6f,%.6f)", x0, y0, x0 + w, y0 + h);
    const std::string bmp = folder.file("ours.bmp");
    // Resolution and frame repeat what gerbv was given, so that pixel (x, y) means the same spot
    // in both pictures.
    folder.write("run.prm", "Gerber=" + gerber + "\noutput=" + bmp + "\nunits=inch\ndpi=" +
                                std::to_string(k_dpi) + "\nframe=" + frame + "\n");
    ASSERT_TRUE(run_bmp_parameter_file(folder.file("run.prm").c_str()));
    DibImage image;
    ASSERT_TRUE(load_bmp_file(bmp.c_str(), image, nullptr));
    MonoBitmap ours;
    mono_from_bmp_image(image, ours, true);
    // Both sizes must agree before the loop below, which walks the other picture's dimensions and
    // reads this bitmap at the same coordinates.
    ASSERT_EQ(ours.width(), theirs.width);
    ASSERT_EQ(ours.height(), theirs.height);
    // With QUILLON_FILL_KEEP_DIR the file and both pictures are copied there.
    if (const char* keep = std::getenv("QUILLON_FILL_KEEP_DIR"))
        for (const std::string& f : {gerber, folder.file("gerbv.png"), bmp})
            fs::copy_file(f,
                          fs::path(keep) / (std::string(GetParam().name) + "_" +
                                            fs::path(f).filename().string()),
                          fs::copy_options::overwrite_existing);
    long differing = 0, dark = 0;
    for (int y = 0; y < theirs.height; ++y)
        for (int x = 0; x < theirs.width; ++x) {
            // The pixels are stored row by row, one entry each, nonzero for dark. The index is
            // widened before the multiplication.
            const bool t = theirs.dark[size_t(y) * theirs.width + x] != 0;
            differing += ours.get_pixel(x, y) != t;
            dark += t;
        }
    const double pixels = double(theirs.width) * theirs.height;
    // Without this lower bound two blank pictures would agree perfectly and the test would pass.
    EXPECT_GT(dark, long(0.1 * pixels)) << "the fill covers the board";
    // A window of 1485 by 1000 pixels has 1,485,000 of them, so at most 1485 may differ.
    EXPECT_LE(double(differing), 0.001 * pixels)
        << differing << " of " << long(pixels) << " pixels differ";
}

INSTANTIATE_TEST_SUITE_P(Methods, FillGerbvRender,
                         ::testing::Values(FillRenderCase{"Solid", 0}, FillRenderCase{"Hatched", 2},
                                           FillRenderCase{"Crosshatched", 3}),
                         [](const ::testing::TestParamInfo<FillRenderCase>& info) {
                             // The name serves both as the test's suffix, which must be letters,
                             // digits or underscores, and as the prefix of the copies kept on
                             // request.
                             return std::string(info.param.name);
                         });

} // namespace
