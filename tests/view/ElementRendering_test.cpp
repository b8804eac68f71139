// Element drawing and the render job: areas of simple known shapes rendered through the layer
// pipeline, polarity parts, step-and-repeat copies, clear macro parts and the caller-buffer form.
#include "database/DCODE_TABLE.h"
#include "database/LYDESC.h"
#include "database/MACRO_BUILDER.h"
#include "database/PATH_ITEM.h"
#include "database/aperture_primitives.h"
#include "foundation/units.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "support/layer_states_scope.h"
#include "support/view_slot_apertures_env.h"
#include "view/MonoBitmap.h"
#include "view/RENDER_JOB.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr double k_pixel = 10.0; // database units per pixel
const lRECT k_area(-2000, -2000, 2000, 2000);

// Render jobs take their pixel size in mils.
double pixel_mils() {
    return k_pixel / g_db_units_per_mil;
}

class ElementRendering : public SlotAperturesEnv {
protected:
    static int64_t rendered_pixels(const std::vector<int>& layers = {1}) {
        RENDER_JOB job(false, &k_area, pixel_mils(), false, nullptr, nullptr, 0, true);
        EXPECT_TRUE(job.ready());
        EXPECT_TRUE(job.render_layer_list(layers));
        return job.raster().count_pixels();
    }
};

void expect_near_area(int64_t pixels, double expected, double tolerance) {
    EXPECT_NEAR(double(pixels), expected, expected * tolerance) << "pixels " << pixels;
}

TEST_F(ElementRendering, FlashesCoverTheirAperturesArea) {
    circle(1, 1000); // radius 50 pixels
    pad(0, 1, 1, 1, 0, 0);
    expect_near_area(rendered_pixels(), std::numbers::pi * 50 * 50, 0.005);

    clear_database(true, true);
    rectangle(2, 1000, 500); // 100 x 50 pixels
    pad(0, 1, 1, 2, 0, 0);
    expect_near_area(rendered_pixels(), 100 * 50, 0.001);
}

TEST_F(ElementRendering, RoundAndSquareTracesSweepTheirAperture) {
    circle(1, 100); // 10 pixels wide, round ends
    trace(0, 1, 1, 1, END_PTS({-500, 0}, {500, 0}));
    expect_near_area(rendered_pixels(), 100 * 10 + std::numbers::pi * 25, 0.01);

    clear_database(true, true);
    rectangle(2, 100, 100); // diagonal sweep of a 10-pixel square over (60, 80) pixels
    trace(0, 1, 1, 2, END_PTS({0, 0}, {600, 800}));
    // Swept area of a square along a vector (a, b): side^2 + side * (|a| + |b|).
    expect_near_area(rendered_pixels(), 100 + 10 * (60 + 80), 0.01);
}

TEST_F(ElementRendering, ArcsAreRingsWithRoundEnds) {
    circle(1, 100);
    EL_PLACE{0, 1, 1}.add_region(KIND_ARC, 1);
    add_arc_item(lARC::make_circle({0, 0}, 1000)); // ring 95 .. 105 pixels
    expect_near_area(rendered_pixels(), std::numbers::pi * (105 * 105 - 95 * 95), 0.01);
}

TEST_F(ElementRendering, ScratchPartsTakeAwayOnlyWithinTheirLayer) {
    rectangle(1, 1000, 1000);
    circle(2, 600);
    pad(0, 1, 1, 1, 0, 0); // paint square 100 x 100
    pad(0, 1, 2, 2, 0, 0); // scratch disc radius 30
    pad(0, 2, 1, 2, 0, 0); // another layer repaints the disc
    const double disc = std::numbers::pi * 30 * 30;
    expect_near_area(rendered_pixels({1}), 10000 - disc, 0.01);
    expect_near_area(rendered_pixels({1, 2}), 10000, 0.002);
    // A later paint part covers the hole again.
    pad(0, 1, 3, 2, 0, 0);
    expect_near_area(rendered_pixels({1}), 10000, 0.002);
}

TEST_F(ElementRendering, PolygonsWithHolesAreFilledEvenOdd) {
    lPOLYGROUP* group = new lPOLYGROUP(lPOLY(lRECT(-1000, -1000, 1000, 1000)));
    group->add_hole(new lPOLY(lRECT(-500, -500, 500, 500)));
    EL_PLACE{0, 1, 1}.add_region(KIND_POLYGON, NO_SLOT);
    ASSERT_TRUE(add_polygon_item(group));
    expect_near_area(rendered_pixels(), 200 * 200 - 100 * 100, 0.01);
}

TEST_F(ElementRendering, RoutingPathsShowTheAreaTheirToolSweeps) {
    int32_t (*saved)(int32_t) = g_routing_path_services.tool_diameter;
    g_routing_path_services.tool_diameter = [](int32_t tool) {
        return tool == 3 ? 100 : 0;
    }; // 10 pixels
    // A closed square ring of side 200 pixels: the band between the square grown by the tool's
    // radius (with round outer corners) and the square shrunk by it.
    ASSERT_TRUE(store_routing_path(EL_PLACE{0, 1, 1},
                                   ROUTING_PATH(lPOLY(lRECT(-1000, -1000, 1000, 1000)), 3, 0, 0)));
    const double r = 5;
    expect_near_area(rendered_pixels(), 210.0 * 210 - (4 - std::numbers::pi) * r * r - 190 * 190,
                     0.01);

    // An open L: two strokes of 100 pixels joined round at the corner, no closing edge.
    clear_database(true, true);
    const lPOINT corner[] = {{-1000, 0}, {0, 0}, {0, 1000}};
    lPOLY open(corner, 3);
    open.flags |= POLY_OPEN;
    ASSERT_TRUE(store_routing_path(EL_PLACE{0, 1, 1}, ROUTING_PATH(open, 3, 0, 0)));
    const double overlap = std::numbers::pi * r * r * 0.75 + r * r;
    expect_near_area(rendered_pixels(), 2 * (200 * r + std::numbers::pi * r * r) - overlap, 0.01);

    // A circle of radius 100 pixels made of arc edges: a ring 10 pixels wide.
    clear_database(true, true);
    ASSERT_TRUE(store_routing_path(EL_PLACE{0, 1, 1}, ROUTING_PATH(lPOLY(0, 0, 2000), 3, 0, 0)));
    expect_near_area(rendered_pixels(), std::numbers::pi * (105 * 105 - 95 * 95), 0.01);

    // An open quarter arc keeps its own sweep: a quarter of that ring and two round ends.
    clear_database(true, true);
    lPOLY quarter = lPOLY::from_text("(1000 0)M(707 707)(0 1000)");
    quarter.flags |= POLY_OPEN;
    ASSERT_TRUE(store_routing_path(EL_PLACE{0, 1, 1}, ROUTING_PATH(quarter, 3, 0, 0)));
    expect_near_area(rendered_pixels(),
                     std::numbers::pi * (105 * 105 - 95 * 95) / 4 + std::numbers::pi * r * r, 0.01);
    g_routing_path_services.tool_diameter = saved;
}

TEST_F(ElementRendering, StepAndRepeatCopiesAreAllDrawn) {
    circle(1, 200);
    pad(0, 2, 1, 1, 0, 0);
    const int64_t one = rendered_pixels({2});
    SR_BLOCK* block = sr_block(ELEMENT_TABLES[0].layers[1].get_sublayer(1), 2, 3, 1000, 800);
    ELEMENT_TABLES[0].raise_highest(1);
    g_insert_list_override = block;
    EL_PLACE{0, 1, 1}.add_region(KIND_PAD, 1);
    add_pad_item({-500, -800});
    g_insert_list_override = nullptr;
    // Copies at whole-pixel steps are pixel for pixel the same disc.
    EXPECT_EQ(rendered_pixels({1}), 6 * one);
    expect_near_area(double(one), std::numbers::pi * 10 * 10, 0.03);
}

TEST_F(ElementRendering, ClearMacroPartsCutOnlyTheirOwnFlash) {
    rectangle(1, 2000, 2000);
    pad(0, 1, 1, 1, 0, 0); // 200 x 200 dark underneath
    MACRO_BUILDER all_clear("CLR");
    PrimListBuffer parts;
    parts.append_circle(0, 1000, 0, 0);
    all_clear.add_list(parts.header());
    ASSERT_TRUE(all_clear.assign_to(g_dcode_table.entries[2].aperture));
    pad(0, 2, 1, 2, 0, 0);
    // The all-clear flash on its own layer shows nothing and takes nothing away.
    expect_near_area(rendered_pixels({1, 2}), 40000, 0.001);
    EXPECT_EQ(rendered_pixels({2}), 0);

    MACRO_BUILDER donut("DONUT");
    PrimListBuffer ring;
    ring.append_circle(1, 1000, 0, 0);
    ring.append_circle(0, 500, 0, 0);
    donut.add_list(ring.header());
    ASSERT_TRUE(donut.assign_to(g_dcode_table.entries[3].aperture));
    pad(0, 3, 1, 3, 0, 0);
    expect_near_area(rendered_pixels({3}), std::numbers::pi * (50 * 50 - 25 * 25), 0.01);
    // The hole of the donut is the donut's own: the square below stays whole.
    expect_near_area(rendered_pixels({1, 3}), 40000, 0.001);
}

TEST_F(ElementRendering, JobsNeedAValidAreaAndRestoreTheView) {
    const VIEW_STATE before = save_view_state();
    const lRECT flat(0, 0, 1000, 0);
    {
        RENDER_JOB job(false, &flat, pixel_mils(), false, nullptr, nullptr, 0, true);
        EXPECT_FALSE(job.ready());
        EXPECT_FALSE(job.render_layer_list({1}));
    }
    {
        RENDER_JOB job(false, nullptr, pixel_mils(), false, nullptr, nullptr, 0,
                       true); // empty job: no extent
        EXPECT_FALSE(job.ready());
    }
    {
        const lRECT clip(5000, 5000, 6000, 6000);
        RENDER_JOB job(false, &k_area, pixel_mils(), false, &clip, nullptr, 0,
                       true); // disjoint clip
        EXPECT_FALSE(job.ready());
    }
    {
        RENDER_JOB job(false, &k_area, pixel_mils(), true, nullptr, nullptr, 0, true);
        ASSERT_TRUE(job.ready());
        EXPECT_EQ(job.area(), lRECT(-2040, -2040, 2040, 2040)); // grown by four pixels
    }
    const VIEW_STATE after = save_view_state();
    EXPECT_EQ(after.w, before.w);
    EXPECT_EQ(after.h, before.h);
    EXPECT_EQ(after.sx, before.sx);
    EXPECT_EQ(g_render_job, nullptr);
}

TEST_F(ElementRendering, CallerBufferMustHoldEveryRow) {
    rectangle(1, 2000, 2000);
    pad(0, 1, 1, 1, 0, 0);
    reset_layer_desc(1); // board layer 1
    // 20 pixels wide: rows of 4 bytes (20 rounded up to 16-pixel words).
    std::vector<uint8_t> buffer(4 * 20 + 8, 0xAB);
    EXPECT_EQ(render_to_buffer(0, 0, db_units_per(k_unit_inch) / k_pixel, 20, 20, "1", 0,
                               buffer.data(), 4 * 20 - 1),
              0u);
    EXPECT_EQ(buffer[0], 0xAB); // nothing written on refusal
    ASSERT_EQ(render_to_buffer(0, 0, db_units_per(k_unit_inch) / k_pixel, 20, 20, "1", 0,
                               buffer.data(), 4 * 20),
              4u);
    EXPECT_EQ(buffer[0], 0xFF); // the square covers the whole 20 x 20 window
    EXPECT_EQ(buffer[2] & 0xF0, 0xF0);
    EXPECT_EQ(buffer[4 * 20], 0xAB); // nothing past the rows
}

} // namespace

namespace {

unsigned negative_layer_two(int layer) {
    return layer == 2 ? LAYER_VISIBLE | LAYER_NEGATIVE : LAYER_VISIBLE;
}

TEST_F(ElementRendering, NegativeLayersAreInvertedOverTheWholeImage) {
    rectangle(1, 1000, 1000);
    pad(0, 1, 1, 1, -1500, -1500); // 100 x 100 in a corner on a positive layer
    pad(0, 2, 1, 1, 0, 0);         // a negative layer: everything but its square is dark
    const LayerStatesScope states(negative_layer_two);
    const int64_t all = 400 * 400;
    const int64_t negative_only = rendered_pixels({2});
    EXPECT_NEAR(double(negative_only), double(all - 10000), 0.01 * all);
    // The corner square lies in the dark part already: the union adds nothing.
    EXPECT_EQ(rendered_pixels({1, 2}), negative_only);
}

} // namespace

namespace {

TEST_F(ElementRendering, TheImageCoversExactlyItsArea) {
    rectangle(1, 1000, 600);
    pad(0, 1, 1, 1, 0, 0);
    const lRECT area(-500, -300, 500, 300);
    RENDER_JOB job(false, &area, pixel_mils(), false, nullptr, nullptr, 0, true);
    ASSERT_TRUE(job.ready());
    ASSERT_TRUE(job.render_layer_list({1}));
    EXPECT_EQ(job.raster().width(), 100);
    EXPECT_EQ(job.raster().height(), 60);
    // A pad exactly the size of the area fills every pixel, edges included.
    EXPECT_EQ(job.raster().count_pixels(), 100 * 60);
}

} // namespace

namespace {

unsigned scratch_layer_two(int layer) {
    return layer == 2 ? LAYER_VISIBLE | LAYER_SCRATCH : LAYER_VISIBLE;
}

class BoardLayers : public ElementRendering {
protected:
    void TearDown() override {
        for (int layer : {1, 2, 3})
            LAYER_DESCRIPTORS[layer].bnum = 0;
        ElementRendering::TearDown();
    }
};

TEST_F(BoardLayers, AScratchLayerTakesAwayFromItsBoardLayerOnly) {
    rectangle(1, 1000, 1000);
    circle(2, 600);
    pad(0, 1, 1, 1, 0, 0); // paint square, board 1
    pad(0, 2, 1, 2, 0, 0); // the disc on a scratch layer, board 1
    pad(0, 3, 1, 1, 0, 0); // the same square again, board 2
    const LayerStatesScope states(scratch_layer_two);
    LAYER_DESCRIPTORS[1].bnum = 1;
    LAYER_DESCRIPTORS[2].bnum = 1;
    LAYER_DESCRIPTORS[3].bnum = 2;
    const double disc = std::numbers::pi * 30 * 30;
    expect_near_area(rendered_pixels({1, 2}), 10000 - disc, 0.01);
    // Alone, a scratch layer has nothing to take from and draws nothing.
    EXPECT_EQ(rendered_pixels({2}), 0);
    // Another board layer is not touched by it.
    expect_near_area(rendered_pixels({1, 2, 3}), 10000, 0.002);
}

TEST_F(BoardLayers, NegativeLayersCombineWithinTheirBoardLayer) {
    rectangle(1, 1000, 1000);
    pad(0, 1, 1, 1, -1500, -1500); // positive corner square, board 1
    pad(0, 2, 1, 1, 0, 0);         // negative layer: all but the middle square, board 1
    pad(0, 3, 1, 1, 1500, 1500);   // positive square in the other corner, board 2
    const LayerStatesScope states(negative_layer_two);
    LAYER_DESCRIPTORS[1].bnum = 1;
    LAYER_DESCRIPTORS[2].bnum = 1;
    LAYER_DESCRIPTORS[3].bnum = 2;
    const double all = 400 * 400;
    expect_near_area(rendered_pixels({1, 2}), all - 10000, 0.01);
    // A later board layer adds its square, which lies in the dark part already.
    expect_near_area(rendered_pixels({1, 2, 3}), all - 10000, 0.01);
}

} // namespace
