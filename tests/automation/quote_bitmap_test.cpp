// CreateBitmapFile against the exact centre-rule picture of the same layer: a pixel is dark when
// its centre lies inside a dark object (tests/automation/data/ekf2_l0_centre.png, made once by
// scripts/make_centre_raster_fixture.sh from @tracespace/parser's reading of gerbv's ekf2
// l0.grb, with exact circles and boxes). The program fills its shapes at pixel centres with arcs
// as chords straying at most 0.05 pixel, and keeps a stroke thinner than a pixel that falls
// between two pixel centres as one column: 3,163 of the 1,708,359 pixels differ, 3,113 of them
// with their centres within 0.05 pixel of an exact edge and 50 on one such 4-mil trace. gerbv's
// picture of the same window (QuoteWindowTest.CreateBitmapFileAgreesWithGerbv) differs from
// this exact picture by 67,123 pixels (3.9 %), all but 42 of them within a pixel of an edge.

#include "automation/quote_data.h"
#include "automation/quote_verbs.h"

#include "foundation/bmp_files.h"
#include "foundation/messages.h"
#include "foundation/units.h"
#include "support/boolean_engine_guard.h"
#include "support/export_batch_env.h"
#include "support/foundation_test_folder.h"
#include "support/foundation_units_scope.h"
#include "support/imported_test_copy.h"
#include "support/quote_form.h"
#include "view/MonoBitmap.h"
#include "view/RasterImages.h"

#include <gtest/gtest.h>

#include <png.h>

#include "support/checkout_paths.h"
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

bool read_gray_png(const std::string& path, std::vector<uint8_t>& gray, int& w, int& h) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    image.format = PNG_FORMAT_GRAY;
    gray.assign(PNG_IMAGE_SIZE(image), 0);
    w = int(image.width);
    h = int(image.height);
    if (!png_image_finish_read(&image, nullptr, gray.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    return true;
}

class QuoteBitmapTest : public BatchRunEnv {
protected:
    void SetUp() override {
        BatchRunEnv::SetUp();
        set_display_unit(0);
        g_quote_hooks = QUOTE_HOOKS();
        form.open(folder);
    }
    void TearDown() override {
        form.close();
        BatchRunEnv::TearDown();
    }
    COMMAND_REQUEST run(const std::string& line) { return form.run(line); }

    UnitsSnapshot units;
    EngineGuard engine;
    TestFolder folder;
    QuoteForm form;
};

TEST_F(QuoteBitmapTest, CreateBitmapFileFollowsTheCentreRule) {
    const std::string data_dir = std::string(QUILLON_SOURCE_DIR) + "/tests/automation/data/";
    std::ifstream frame_file(data_dir + "ekf2_l0_centre.txt");
    int dpi = 0, x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    ASSERT_TRUE(frame_file >> dpi >> x1 >> y1 >> x2 >> y2);
    std::vector<uint8_t> exact;
    int ew = 0, eh = 0;
    ASSERT_TRUE(read_gray_png(data_dir + "ekf2_l0_centre.png", exact, ew, eh));
    ASSERT_EQ(ew, x2 - x1);
    ASSERT_EQ(eh, y2 - y1);

    ASSERT_NO_FATAL_FAILURE(import_gerber_test_copy(folder, "gerbv/example/ekf2/l0.grb", 1));
    ASSERT_EQ(run("SetUnits, inches").code, 0);
    char line[256];
    std::snprintf(line, sizeof line, "SetFrame, %.6f, %.6f, %.6f, %.6f", double(x1) / dpi,
                  double(y1) / dpi, double(x2) / dpi, double(y2) / dpi);
    ASSERT_EQ(run(line).code, 0) << g_last_error_text.GetString();
    std::snprintf(line, sizeof line, "CreateBitmapFile, True, Black on White, %d, centre.bmp", dpi);
    ASSERT_EQ(run(line).code, 0) << g_last_error_text.GetString();
    DibImage image;
    ASSERT_TRUE(load_bmp_file(folder.file("centre.bmp").c_str(), image, nullptr));
    MonoBitmap ours;
    mono_from_bmp_image(image, ours, true);
    ASSERT_EQ(ours.width(), ew);
    ASSERT_EQ(ours.height(), eh);
    long differing = 0, dark = 0;
    for (int y = 0; y < eh; ++y)
        for (int x = 0; x < ew; ++x) {
            const bool theirs = exact[size_t(y) * ew + x] < 128;
            dark += theirs;
            differing += ours.get_pixel(x, y) != theirs;
        }
    ASSERT_GT(dark, 100000);
    // At most a quarter of one per cent (a pixel's shift of the picture, or area-weighted edges,
    // would make tens of thousands).
    EXPECT_LE(differing, ew * eh / 400) << differing << " of " << ew * eh << " pixels differ";
}

} // namespace
