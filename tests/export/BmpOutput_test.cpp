// Printing the job to bitmap files: mode and colour texts, the frame's resolution whatever the
// database's, inverted colours, one file per board layer, and failures.
#include "database/LYDESC.h"
#include "database/aperture_services.h"
#include "export/BmpOutput.h"
#include "support/database_test_env.h"
#include "support/export_bmp_checks.h"
#include "support/foundation_test_folder.h"
#include "support/foundation_units_scope.h"
#include "view/RENDER_JOB.h"
#include "view/RenderState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace {

class BmpOutput : public DatabaseTestEnv {
protected:
    void SetUp() override {
        DatabaseTestEnv::SetUp();
        install_tool_diameters();
        g_verbosity = 0;
    }
    void TearDown() override {
        g_dcode_table.entries[1].aperture.reset(k_shape_undefined);
        for (int layer : {1, 2, 3})
            LAYER_DESCRIPTORS[layer].bnum = 0;
        DatabaseTestEnv::TearDown();
    }
    TestFolder folder;
};

TEST_F(BmpOutput, ModeAndColourTextsIgnoreCase) {
    EXPECT_EQ(bmp_mode_from_text("view"), 0);
    EXPECT_EQ(bmp_mode_from_text("VIEWBL"), 1);
    EXPECT_EQ(bmp_mode_from_text("Frame"), 2);
    EXPECT_EQ(bmp_mode_from_text("framebl"), 3);
    EXPECT_EQ(bmp_mode_from_text("Frames"), -1);
    EXPECT_EQ(bmp_colours_from_text("black on white"), 1);
    EXPECT_EQ(bmp_colours_from_text("Screen Colors"), 2);
    EXPECT_EQ(bmp_colours_from_text("Black"), -1);

    BMP_OUTPUT_STATE state;
    for (int mode = 0; mode < 4; ++mode) {
        state.set_bmp_mode(mode);
        EXPECT_EQ(state.bmp_mode(), mode);
    }
    for (int choice = 0; choice < 3; ++choice) {
        state.set_colour_choice(choice);
        EXPECT_EQ(state.colour_choice(), choice);
        EXPECT_EQ(state.bmp_mode(), 3); // colours leave the mode alone
    }
}

// The frame bitmap has the requested dots per inch at both database resolutions (the pixel size
// is database units per inch over dots per inch).
TEST_F(BmpOutput, FrameHasTheRequestedResolutionAtEveryDatabaseResolution) {
    for (int resolution : {100, 1000}) {
        UnitsScope units(resolution, k_unit_mil);
        clear_database(true, true);
        const int32_t inch = static_cast<int32_t>(db_units_per(k_unit_inch));
        export_rect_aperture(1, inch / 2, inch / 4); // half an inch by a quarter
        pad(0, 1, 1, 1, inch / 2, inch / 2);
        BMP_OUTPUT_STATE state;
        state.set_bmp_mode(2);
        state.set_colour_choice(1);
        state.resolution = 200;
        const lRECT frame(0, 0, inch, inch);
        const std::string path = folder.file("frame" + std::to_string(resolution) + ".bmp");
        ASSERT_TRUE(render_to_bmp(state, path.c_str(), &frame)) << resolution;
        const BmpFacts facts = export_bmp_facts(path);
        EXPECT_NEAR(facts.width, 200, 1);
        EXPECT_NEAR(facts.height, 200, 1);
        EXPECT_NEAR(double(facts.dark), 100.0 * 50.0, 150.0);
        EXPECT_EQ(facts.x_pels_per_meter, std::lround(200 / 0.0254));
        EXPECT_EQ(g_status_text, CString("Frame rendered to ") + path.c_str());
    }
}

// A frame's bitmap and the automation's raster of the same frame (its lower-left corner, the
// bitmap's size, the same resolution) lay every pixel alike, also when the frame is no whole
// number of pixels high: both lay the rows from the frame's lower-left corner.
TEST_F(BmpOutput, FrameBitmapLaysItsPixelsAsTheRasterOfTheSameCorner) {
    UnitsScope units(1000, k_unit_mil);
    clear_database(true, true);
    const int32_t inch = static_cast<int32_t>(db_units_per(k_unit_inch));
    export_rect_aperture(1, inch / 10, inch / 20);
    // Pads near every edge of the frame, off the pixel grid.
    for (const lPOINT& p : {lPOINT(inch / 20 + 37, inch / 30 + 11), lPOINT(inch - 61, inch / 2),
                            lPOINT(inch / 2 + 3, inch * 7 / 10 - 29)})
        pad(0, 1, 1, 1, p.x, p.y);
    BMP_OUTPUT_STATE state;
    state.set_bmp_mode(2);
    state.set_colour_choice(1);
    state.resolution = 100;
    // 1.0 x 0.7345 inch: 73.45 pixel rows, so the rounding of the height shows at the top.
    const lRECT frame(0, 0, inch, int32_t(int64_t(inch) * 7345 / 10000));
    const std::string path = folder.file("frame.bmp");
    ASSERT_TRUE(render_to_bmp(state, path.c_str(), &frame));
    DibImage image;
    ASSERT_TRUE(load_bmp_file(path.c_str(), image, nullptr));
    MonoBitmap from_file;
    mono_from_bmp_image(image, from_file, true);

    RENDER_JOB raster(image.width, image.height, 1000.0 / state.resolution);
    ASSERT_TRUE(raster.ready());
    raster.place_lower_left(frame.min_corner());
    ASSERT_TRUE(raster.render_layers(3)); // as CreateRaster renders
    const MonoBitmap& direct = raster.raster();
    ASSERT_EQ(direct.width(), from_file.width());
    ASSERT_EQ(direct.height(), from_file.height());
    int64_t differing = 0;
    for (int32_t y = 0; y < direct.height(); ++y)
        for (int32_t x = 0; x < direct.width(); ++x)
            differing += direct.get_pixel(x, y) != from_file.get_pixel(x, y) ? 1 : 0;
    EXPECT_GT(from_file.count_pixels(), 0);
    EXPECT_EQ(differing, 0);
}

TEST_F(BmpOutput, BlackOnWhiteIsTheInverseOfWhiteOnBlack) {
    UnitsScope units(1000, k_unit_mil);
    const int32_t inch = static_cast<int32_t>(db_units_per(k_unit_inch));
    export_rect_aperture(1, inch * 3 / 10, inch / 5); // 30 x 20 pixels
    pad(0, 1, 1, 1, 0, 0);
    BMP_OUTPUT_STATE state;
    state.set_bmp_mode(2);
    state.resolution = 100;
    const lRECT frame(-inch / 2, -inch / 2, inch / 2, inch / 2);
    state.set_colour_choice(1);
    ASSERT_TRUE(render_to_bmp(state, folder.file("bw.bmp").c_str(), &frame));
    state.set_colour_choice(0);
    ASSERT_TRUE(render_to_bmp(state, folder.file("wb.bmp").c_str(), &frame));
    const BmpFacts bw = export_bmp_facts(folder.file("bw.bmp"));
    const BmpFacts wb = export_bmp_facts(folder.file("wb.bmp"));
    EXPECT_EQ(bw.dark + wb.dark, int64_t(bw.width) * bw.height);
    EXPECT_NEAR(double(bw.dark), 30.0 * 20.0, 60.0);
    // In frame mode the screen-colours choice still renders in black and white.
    state.set_colour_choice(2);
    ASSERT_TRUE(render_to_bmp(state, folder.file("sc.bmp").c_str(), &frame));
    EXPECT_EQ(export_bmp_facts(folder.file("sc.bmp")).dark, wb.dark);
}

TEST_F(BmpOutput, OneFilePerChosenBoardLayer) {
    UnitsScope units(1000, k_unit_mil);
    const int32_t d = static_cast<int32_t>(db_units_per(k_unit_inch)) / 10; // 10 pixels
    export_rect_aperture(1, d, d);
    pad(0, 1, 1, 1, 0, 0);
    pad(0, 2, 1, 1, 2 * d, 0);
    pad(0, 3, 1, 1, 4 * d, 0);
    LAYER_DESCRIPTORS[1].bnum = 1;
    LAYER_DESCRIPTORS[2].bnum = 3;
    LAYER_DESCRIPTORS[3].bnum = 3;
    BMP_OUTPUT_STATE state;
    state.set_bmp_mode(3);
    state.set_colour_choice(1);
    state.resolution = 100;
    state.board_layers.set(1, true);
    state.board_layers.set(3, true);
    const lRECT frame(-d, -d, 5 * d, d);
    const std::string base = folder.file("job");
    ASSERT_TRUE(render_to_bmp(state, base.c_str(), &frame));
    EXPECT_EQ(g_status_text, CString("2 file(s) generated: ") + base.c_str() + "...bmp");
    EXPECT_NEAR(double(export_bmp_facts(base + "(L1).bmp").dark), 100.0, 25.0);
    EXPECT_NEAR(double(export_bmp_facts(base + "(L3).bmp").dark), 200.0, 50.0);
    EXPECT_FALSE(std::filesystem::exists(base + "(L2).bmp"));
}

TEST_F(BmpOutput, ViewModeRendersWhatTheViewShowsWithoutAResolution) {
    UnitsScope units(1000, k_unit_mil);
    const int32_t d = static_cast<int32_t>(db_units_per(k_unit_inch)) / 10;
    export_rect_aperture(1, d, d);
    pad(0, 1, 1, 1, 0, 0);
    const VIEW_STATE before = save_view_state();
    set_window_size(199, 99); // a 200 x 100 pixel view, 10 pixels per pad side
    set_view_scale(10.0 / d, 10.0 / d);
    g_view_centre = {0, 0};
    update_view_box();
    BMP_OUTPUT_STATE state;
    state.set_bmp_mode(0);
    state.set_colour_choice(1);
    state.resolution = 1234; // not used by view mode
    const std::string path = folder.file("view.bmp");
    ASSERT_TRUE(render_to_bmp(state, path.c_str(), nullptr));
    EXPECT_EQ(g_status_text, CString("View rendered to ") + path.c_str());
    const BmpFacts facts = export_bmp_facts(path);
    EXPECT_NEAR(facts.width, 200, 1);
    EXPECT_NEAR(facts.height, 100, 1);
    EXPECT_NEAR(double(facts.dark), 100.0, 25.0);
    EXPECT_EQ(facts.x_pels_per_meter, 0);
    // The view's own geometry is back afterwards.
    const VIEW_STATE after = save_view_state();
    EXPECT_EQ(after.w, 199);
    EXPECT_EQ(after.sx, 10.0 / d);
    apply_view_state(before);
}

TEST_F(BmpOutput, FailuresAreReportedAndLeaveNoFile) {
    UnitsScope units(1000, k_unit_mil);
    BMP_OUTPUT_STATE state;
    state.set_bmp_mode(2);
    // An empty job has no extent to render.
    EXPECT_FALSE(render_to_bmp(state, folder.file("empty.bmp").c_str(), nullptr));
    // The status line shows the reason after the failure (line ends become blanks there).
    EXPECT_EQ(g_status_text,
              CString("Bitmap generation failed Nothing to draw: the layers hold no elements"));
    EXPECT_FALSE(std::filesystem::exists(folder.file("empty.bmp")));

    export_rect_aperture(1, static_cast<int32_t>(db_units_per(k_unit_inch)), 1000);
    pad(0, 1, 1, 1, 0, 0);
    ASSERT_TRUE(render_to_bmp(state, folder.file("ok.bmp").c_str(), nullptr));
    const std::string unwritable = folder.file("missing/folder/out.bmp");
    EXPECT_FALSE(render_to_bmp(state, unwritable.c_str(), nullptr));
    EXPECT_FALSE(std::filesystem::exists(unwritable));
}

} // namespace
