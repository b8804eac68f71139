// The view's outline modes on real layers: "Zero Width" draws traces and arcs as their centre
// lines and polygons as their outlines, "Pads Outlined" (with it) draws pads as their outlines.
// Each is compared with the filled picture of the same layer over the same window: the outline
// picture lights only pixels of the filled one (or beside it), far fewer of them, and a layer of
// pads and regions lights only pixels within one pixel of its filled boundary. Blocks as boxes
// frame every step-and-repeat copy at its extent.
#include "database/LYDESC.h"
#include "database/aperture_services.h"
#include "database/layer_palette.h"
#include "gerber_nc_import/IMPORT_OPTIONS.h"
#include "gerber_nc_import/import_dispatch.h"
#include "support/foundation_units_scope.h"
#include "support/view_slot_apertures_env.h"
#include "view/LayerPipeline.h"
#include "view/RENDER_JOB.h"
#include "view/RenderState.h"
#include "view/RgbFrame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr uint32_t k_background = 0x000000;

struct OUTLINE_CHECK {
    int filled = 0;       // pixels the filled picture lights
    int lit = 0;          // pixels the outline picture lights
    int off_filled = 0;   // of them, farther than one pixel from every pixel of the filled one
    int off_boundary = 0; // of them, farther than one pixel from the filled picture's boundary
};

// A pixel is on the filled picture's boundary when it is lit there and has an unlit 4-neighbour.
OUTLINE_CHECK check_outline(const RgbFrame& filled, const RgbFrame& outline) {
    const int w = filled.width(), h = filled.height();
    const auto lit = [&](const RgbFrame& f, int x, int y) {
        return x >= 0 && y >= 0 && x < w && y < h && f.pixel(x, y) != k_background;
    };
    const auto boundary = [&](int x, int y) {
        return lit(filled, x, y) && (!lit(filled, x - 1, y) || !lit(filled, x + 1, y) ||
                                     !lit(filled, x, y - 1) || !lit(filled, x, y + 1));
    };
    OUTLINE_CHECK c;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            c.filled += lit(filled, x, y);
            if (!lit(outline, x, y))
                continue;
            ++c.lit;
            bool near_filled = false, near_boundary = false;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    near_filled = near_filled || lit(filled, x + dx, y + dy);
                    near_boundary = near_boundary || boundary(x + dx, y + dy);
                }
            c.off_filled += !near_filled;
            c.off_boundary += !near_boundary;
        }
    return c;
}

class OutlineModes : public SlotAperturesEnv {
protected:
    void SetUp() override {
        SlotAperturesEnv::SetUp();
        install_tool_diameters();
        clear_database(true, false);
        init_gerber_options(g_import_options, true);
        g_verbosity = 0;
        g_layer_palette[0] = k_background;
        g_layer_palette[1] = 0x0000FF;
        saved_flags_ = g_view_display_flags;
    }
    void TearDown() override {
        g_view_display_flags = saved_flags_;
        g_pad_outlines_follow_traces = false;
        clear_database(true, false);
        reset_layer_desc(1);
        reset_layer_palette();
        SlotAperturesEnv::TearDown();
    }
    // The file on layer 1, the window its extent with a small margin, 1000 x 1000 pixels at most.
    void import(const char* board, const char* file) {
        const std::string path =
            std::string(QUILLON_TESTDATA_DIR) + "/tracespace/boards/" + board + "/" + file;
        ASSERT_TRUE(std::filesystem::exists(path)) << path;
        ASSERT_TRUE(import_gerber_file(path.c_str(), 1));
        reset_layer_desc(1);
        layer_desc(1).colour = 1;
        const lRECT e = layers_extent({1});
        ASSERT_FALSE(e.is_inverted());
        const int32_t m = std::max(e.width(), e.height()) / 50;
        window_ = lRECT(e.xmin - m, e.ymin - m, e.xmax + m, e.ymax + m);
    }
    RgbFrame draw(uint8_t flags, bool pads_outlined) {
        g_view_display_flags = flags;
        g_pad_outlines_follow_traces = pads_outlined;
        RgbFrame frame(1000, 1000, 0x123456);
        EXPECT_TRUE(draw_view(frame, window_));
        return frame;
    }
    UnitsScope units{1000, k_unit_mil};
    lRECT window_;
    uint8_t saved_flags_ = 0;
};

// A paste layer of flashes only and a solder mask of flashes and regions: outlines light only
// their filled picture's boundary (a region's cut-in, invisible when filled, shows as a line).
TEST_F(OutlineModes, PadsAndRegionsLightOnlyTheirFilledBoundary) {
    struct LAYER_CASE {
        const char* file;
        int off_boundary_per_mille;
    };
    for (const LAYER_CASE& layer : {LAYER_CASE{"core.GTP", 0}, LAYER_CASE{"core.GBS", 10}}) {
        const char* const board = "core";
        const char* const file = layer.file;
        SCOPED_TRACE(file);
        clear_database(true, false);
        import(board, file);
        if (HasFatalFailure())
            return;
        const RgbFrame filled = draw(0, false);
        const RgbFrame outlined = draw(k_display_outlines, true);
        const OUTLINE_CHECK c = check_outline(filled, outlined);
        EXPECT_GT(c.lit, 1000);
        EXPECT_LT(c.lit, c.filled / 2) << "outlines light far fewer pixels than the fill";
        EXPECT_EQ(c.off_filled, 0);
        EXPECT_LE(c.off_boundary, c.lit * layer.off_boundary_per_mille / 1000)
            << "only the boundary is lit";
    }
}

// The top copper, traces and pads (its larger pads painted by strokes): traces become centre
// lines inside the copper, flashed pads outlines; "Pads Outlined" without "Zero Width" changes
// nothing (it only follows zero width).
TEST_F(OutlineModes, TracesBecomeCentreLinesInsideTheCopper) {
    import("arduino-uno", "arduino-uno.cmp");
    if (HasFatalFailure())
        return;
    const RgbFrame filled = draw(0, false);
    const RgbFrame centre_lines = draw(k_display_outlines, false);
    const RgbFrame outlined = draw(k_display_outlines, true);
    const OUTLINE_CHECK lines = check_outline(filled, centre_lines);
    const OUTLINE_CHECK outlines = check_outline(filled, outlined);
    for (const OUTLINE_CHECK& c : {lines, outlines}) {
        EXPECT_GT(c.lit, 1000);
        EXPECT_LT(c.lit, c.filled);
        EXPECT_EQ(c.off_filled, 0);
    }
    EXPECT_LT(outlines.lit, lines.lit) << "outlined pads light fewer pixels than filled ones";
    const RgbFrame pads_flag_alone = draw(0, true);
    EXPECT_TRUE(std::equal(filled.row(0), filled.row(0) + 1000 * 1000, pads_flag_alone.row(0)));
}

} // namespace

namespace {

// gerbv's step-and-repeat example (a block of 2 x 3 copies, 4 and 3 inches apart) with blocks
// drawn as boxes: every copy's frame sits on the extent of the block's contents moved to that
// copy, and the contents are drawn once, at the first copy.
TEST_F(OutlineModes, StepAndRepeatBoxesSitAtTheCopiesExtents) {
    const std::string path = std::string(QUILLON_TESTDATA_DIR) + "/gerbv/example/dan/top_sr.gbx";
    ASSERT_TRUE(import_gerber_file(path.c_str(), 1));
    reset_layer_desc(1);
    layer_desc(1).colour = 1;
    const lRECT e = layers_extent({1});
    const int32_t m = std::max(e.width(), e.height()) / 50;
    window_ = lRECT(e.xmin - m, e.ymin - m, e.xmax + m, e.ymax + m);
    const RgbFrame boxes = draw(k_display_sr_boxes, false);
    const double s = std::min(1000.0 / window_.width(), 1000.0 / window_.height());
    const double cx = (double(window_.xmin) + window_.xmax) / 2;
    const double cy = (double(window_.ymin) + window_.ymax) / 2;
    // Lit within two pixels of the database point.
    const auto lit_near = [&](double x, double y) {
        const int px = int(std::lround(500 + (x - cx) * s)),
                  py = int(std::lround(500 - (y - cy) * s));
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                if (px + dx >= 0 && px + dx < 1000 && py + dy >= 0 && py + dy < 1000 &&
                    boxes.pixel(px + dx, py + dy) != k_background)
                    return true;
        return false;
    };
    const double step_x = 4 * db_units_per(k_unit_inch), step_y = 3 * db_units_per(k_unit_inch);
    // The contents' box: the layer's extent less the steps of the other copies.
    const double w = e.width() - step_x, h = e.height() - 2 * step_y;
    ASSERT_GT(w, 0);
    ASSERT_GT(h, 0);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j) {
            SCOPED_TRACE(std::to_string(i) + "," + std::to_string(j));
            const double x0 = e.xmin + i * step_x, y0 = e.ymin + j * step_y;
            EXPECT_TRUE(lit_near(x0 + w / 2, y0)) << "bottom side";
            EXPECT_TRUE(lit_near(x0 + w / 2, y0 + h)) << "top side";
            EXPECT_TRUE(lit_near(x0, y0 + h / 2)) << "left side";
            EXPECT_TRUE(lit_near(x0 + w, y0 + h / 2)) << "right side";
            EXPECT_FALSE(lit_near(x0 - w / 10, y0 + h / 2)) << "nothing just outside the frame";
        }
    // Inside the last copy's frame: nothing with boxes, its contents drawn in full.
    const RgbFrame full = draw(0, false);
    const auto lit_inside = [&](const RgbFrame& f) {
        const double x0 = e.xmin + step_x, y0 = e.ymin + 2 * step_y;
        int n = 0;
        for (int py = int(500 - (y0 + h - cy) * s) + 4; py < int(500 - (y0 - cy) * s) - 4; ++py)
            for (int px = int(500 + (x0 - cx) * s) + 4; px < int(500 + (x0 + w - cx) * s) - 4; ++px)
                n += f.pixel(px, py) != k_background;
        return n;
    };
    EXPECT_EQ(lit_inside(boxes), 0);
    EXPECT_GT(lit_inside(full), 100);
}

} // namespace
