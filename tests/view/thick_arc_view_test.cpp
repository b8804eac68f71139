// Arcs as the view draws them: an arc of a real board (the top copper of KiCad's StickHub demo,
// its largest arc with its own round aperture) alone on a layer, drawn by the view at a scale
// that makes its pen an even number of pixels wide, filled and at "Zero Width". The picture is
// the ring of the arc's swept angle with round caps (or the one-pixel outline of its circle),
// exactly as the ring primitives give it for the arc mapped to the screen, and it lies on the
// arc: no pixel farther than a pixel and a half outside the exact stroke, none missing deeper
// than that inside it.
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/LYDESC.h"
#include "database/PATH_ITEM.h"
#include "database/aperture_services.h"
#include "database/element_insert.h"
#include "database/element_items.h"
#include "database/layer_palette.h"
#include "geometry/ROUTING_PATH.h"
#include "geometry/lARC.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLY_EDGE.h"
#include "gerber_nc_import/IMPORT_OPTIONS.h"
#include "gerber_nc_import/import_dispatch.h"
#include "support/foundation_units_scope.h"
#include "support/view_slot_apertures_env.h"
#include "view/DrawStyles.h"
#include "view/LayerPipeline.h"
#include "view/MonoBitmap.h"
#include "view/RasterPrimitives.h"
#include "view/RenderState.h"
#include "view/RgbFrame.h"
#include "view/ThickArcs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>

namespace {

constexpr uint32_t k_background = 0x000000;
constexpr int k_frame = 240;
constexpr int32_t k_pen_pixels = 16; // even: the ring is one pixel wider than the pen

struct ARC_VIEW_CASE {
    const char* name;
    bool zero_width;
};

class ThickArcView : public SlotAperturesEnv, public ::testing::WithParamInterface<ARC_VIEW_CASE> {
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
        clear_database(true, false);
        reset_layer_desc(1);
        reset_layer_palette();
        g_arc_pen = ArcPen();
        SlotAperturesEnv::TearDown();
    }
    // The board's largest arc and its aperture's width; false when the board has no arc.
    static bool largest_board_arc(lARC& arc, int32_t& width) {
        const std::string path =
            std::string(QUILLON_TESTDATA_DIR) + "/kicad9/StickHub/gerber/StickHub-F_Cu.gtl";
        EXPECT_TRUE(std::filesystem::exists(path)) << path;
        EXPECT_TRUE(import_gerber_file(path.c_str(), 1));
        bool found = false;
        for (SUBLAYER* s = ELEMENT_TABLES[0].layers[1].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next) {
                if (r->kind != KIND_ARC)
                    continue;
                const APERTURE& a = g_dcode_table.entries[r->slot].aperture;
                for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                    const lARC& candidate = static_cast<ARC_ITEM*>(i)->arc;
                    if (a.shape == k_shape_circle && a.x > 0 &&
                        (!found || candidate.radius > arc.radius)) {
                        arc = candidate;
                        width = a.x;
                        found = true;
                    }
                }
            }
        return found;
    }
    UnitsScope units{1000, k_unit_mil};
    uint8_t saved_flags_ = 0;
};

// Distance of a database point from the arc's centre line (the swept part of its circle).
double distance_to_arc(const lARC& arc, double x, double y) {
    const double dx = x - arc.centre.x, dy = y - arc.centre.y;
    const double r = std::hypot(double(arc.start.x), double(arc.start.y));
    // Clockwise from the start: within the sweep, the distance is radial.
    const double a0 = std::atan2(double(arc.start.y), double(arc.start.x));
    double t = a0 - std::atan2(dy, dx);
    while (t < 0)
        t += 2 * std::numbers::pi;
    if (arc.is_full_circle() || t <= arc.sweep_angle())
        return std::fabs(std::hypot(dx, dy) - r);
    const lPOINT s = arc.start_abs(), e = arc.end_abs();
    return std::min(std::hypot(x - s.x, y - s.y), std::hypot(x - e.x, y - e.y));
}

TEST_P(ThickArcView, TheViewDrawsTheRingOfTheArc) {
    lARC arc;
    int32_t width = 0;
    ASSERT_TRUE(largest_board_arc(arc, width)) << "the board has no arc";
    // The arc alone on its layer, with a circle of its width.
    clear_database(true, false);
    circle(1, width);
    EL_PLACE{0, 1, 1}.add_region(KIND_ARC, 1);
    ASSERT_TRUE(add_arc_item(arc));
    reset_layer_desc(1);
    layer_desc(1).colour = 1;

    const bool zero_width = GetParam().zero_width;
    g_view_display_flags = zero_width ? k_display_outlines : 0;
    // A window centred on the arc's centre at k_pen_pixels pixels for the arc's width.
    const double scale = double(k_pen_pixels) / width;
    const int32_t half = int32_t(std::lround(k_frame / 2 / scale));
    const lRECT window(arc.centre.x - half, arc.centre.y - half, arc.centre.x + half,
                       arc.centre.y + half);
    ASSERT_LT(arc.radius * scale + k_pen_pixels, k_frame / 2 - 4) << "the arc leaves the frame";
    RgbFrame frame(k_frame, k_frame, 0x123456);
    ASSERT_TRUE(draw_view(frame, window));

    // The ring primitives on the arc mapped to the screen, with the view's own mapping.
    set_draw_style(g_draw_callbacks, 0);
    g_element_raster.clear();
    CurrentArc& c = g_current_arc;
    c.centre_px = db_to_screen(arc.centre.x, arc.centre.y);
    c.start_px = db_to_screen(arc.start_abs().x, arc.start_abs().y);
    c.end_px = db_to_screen(arc.end_abs().x, arc.end_abs().y);
    c.start_rel = arc.start;
    c.end_rel = arc.end;
    c.radius = arc.radius;
    c.quadrants = uint8_t(arc.quadrants & ARC_FULL_CIRCLE);
    set_pixel_size_from_db(zero_width ? 0 : width, zero_width ? 0 : width);
    const PIXEL_SIZE pen = g_pixel_size;
    ASSERT_EQ(zero_width ? 0 : k_pen_pixels, pen.width);
    g_arc_pen = {pen.half_width, pen.half_height, uint32_t(zero_width ? 0 : width), !zero_width};
    ASSERT_FALSE(c.start_px == c.end_px) << "the ends meet on screen";
    const bool caps = draw_thick_arc();
    restore_span_writer();
    EXPECT_EQ(caps, !zero_width) << "caps only with a pen";
    if (caps) {
        set_disc(pen);
        draw_disc(c.start_px.x, c.start_px.y, k_disc_full);
        draw_disc(c.end_px.x, c.end_px.y, k_disc_full);
    }

    int lit = 0, differing = 0, outside = 0, missing = 0;
    const double half_pen = zero_width ? 0.0 : k_pen_pixels / 2.0;
    for (int y = 0; y < k_frame; ++y)
        for (int x = 0; x < k_frame; ++x) {
            const bool on = frame.pixel(x, y) != k_background;
            lit += on;
            differing += on != g_element_raster.get_pixel(x, y);
            const double d =
                distance_to_arc(arc, g_view_centre.x + (x - g_window_centre.cx) / scale,
                                g_view_centre.y - (y - g_window_centre.cy) / scale) *
                scale;
            outside += on && d > half_pen + 1.5;
            missing += !on && d < half_pen - 1.5;
        }
    // At least the arc's length in pixels, and for a pen its width times that.
    const double length_px = arc.radius * scale * arc.sweep_angle();
    EXPECT_GT(length_px, 20);
    EXPECT_GE(lit, 0.9 * length_px * (zero_width ? 1 : k_pen_pixels));
    EXPECT_EQ(differing, 0) << "the view's arc is not the ring of the arc";
    EXPECT_EQ(outside, 0) << "pixels beyond the arc's stroke";
    EXPECT_EQ(missing, 0) << "pixels missing inside the arc's stroke";
}

// A routing path's arc edge is the ring of the tool along it: an open quarter circle of radius
// 500 units around the origin (through (300, 400), so the centre is exact) with a tool of 100
// units (16 pixels), drawn by the view; its edge carries no quadrant byte, which the drawing
// works out from its ends.
TEST_F(ThickArcView, ARoutingPathsArcIsTheRingOfItsTool) {
    int32_t (*saved)(int32_t) = g_routing_path_services.tool_diameter;
    g_routing_path_services.tool_diameter = [](int32_t tool) { return tool == 3 ? 100 : 0; };
    lPOLY quarter = lPOLY::from_text("(500 0)M(300 400)(0 500)");
    quarter.flags |= POLY_OPEN;
    ASSERT_TRUE(store_routing_path(EL_PLACE{0, 1, 1}, ROUTING_PATH(quarter, 3, 0, 0)));
    reset_layer_desc(1);
    layer_desc(1).colour = 1;
    g_view_display_flags = 0;
    const double scale = double(k_pen_pixels) / 100;
    const int32_t half = int32_t(std::lround(k_frame / 2 / scale));
    RgbFrame frame(k_frame, k_frame, 0x123456);
    ASSERT_TRUE(draw_view(frame, lRECT(-half, -half, half, half)));

    // The edge as the path holds it, in its clockwise form.
    lPOLY_EDGE edge;
    int edges = 0;
    ROUTING_PATH& path =
        static_cast<PATH_ITEM*>(ELEMENT_TABLES[0].layers[1].head->first->first_item())->path;
    path.compensated_path().for_each_edge([&](const lPOLY_EDGE& e, int32_t) {
        edge = e;
        ++edges;
    });
    ASSERT_EQ(edges, 1);
    ASSERT_TRUE(edge.is_arc());
    ASSERT_EQ(edge.centre, lPOINT(0, 0));
    edge.to_clockwise_form();
    set_draw_style(g_draw_callbacks, 0);
    g_element_raster.clear();
    CurrentArc& c = g_current_arc;
    c.centre_px = db_to_screen(edge.centre.x, edge.centre.y);
    c.start_px = db_to_screen(edge.start_abs().x, edge.start_abs().y);
    c.end_px = db_to_screen(edge.end_abs().x, edge.end_abs().y);
    c.start_rel = edge.start;
    c.end_rel = edge.end;
    c.radius = edge.radius;
    c.quadrants = 0; // within the first quadrant, clockwise from (0, 500) to (500, 0)
    set_pixel_size_from_db(100, 100);
    const PIXEL_SIZE pen = g_pixel_size;
    g_arc_pen = {pen.half_width, pen.half_height, 100, true};
    ASSERT_TRUE(draw_thick_arc());
    restore_span_writer();
    set_disc(pen);
    draw_disc(c.start_px.x, c.start_px.y, k_disc_full);
    draw_disc(c.end_px.x, c.end_px.y, k_disc_full);
    int lit = 0, differing = 0;
    for (int y = 0; y < k_frame; ++y)
        for (int x = 0; x < k_frame; ++x) {
            const bool on = frame.pixel(x, y) != k_background;
            lit += on;
            differing += on != g_element_raster.get_pixel(x, y);
        }
    EXPECT_GT(lit, 1000);
    EXPECT_EQ(differing, 0) << "the path's arc is not the ring of its tool";
    g_routing_path_services.tool_diameter = saved;
}

// At "Zero Width" a polygon's arc edges are the one-pixel outlines of their circles: a half disc
// of radius 500 units (two quarter arcs over the top and the diameter), whose picture above the
// diameter is that of the two quarter rings without a pen.
TEST_F(ThickArcView, APolygonsArcEdgesAtZeroWidthAreOutlinesOfTheirCircles) {
    EL_PLACE{0, 1, 1}.add_region(KIND_POLYGON, NO_SLOT);
    lPOLYGROUP* half_disc = new lPOLYGROUP(lPOLY::from_text("(-500 0)M(0 500)(500 0)"));
    ASSERT_TRUE(add_polygon_item(half_disc));
    reset_layer_desc(1);
    layer_desc(1).colour = 1;
    g_view_display_flags = k_display_outlines;
    const double scale = 0.16;
    const int32_t half = int32_t(std::lround(k_frame / 2 / scale));
    RgbFrame frame(k_frame, k_frame, 0x123456);
    ASSERT_TRUE(draw_view(frame, lRECT(-half, -half, half, half)));

    set_draw_style(g_draw_callbacks, 0);
    g_element_raster.clear();
    g_arc_pen = ArcPen();
    int arcs = 0;
    const lPOLYGROUP& stored =
        static_cast<POLY_ITEM*>(ELEMENT_TABLES[0].layers[1].head->first->first_item())->group;
    stored.outline()->for_each_edge([&](const lPOLY_EDGE& e, int32_t) {
        if (!e.is_arc())
            return;
        ++arcs;
        lPOLY_EDGE cw = e;
        cw.to_clockwise_form();
        CurrentArc& c = g_current_arc;
        c.centre_px = db_to_screen(cw.centre.x, cw.centre.y);
        c.start_px = db_to_screen(cw.start_abs().x, cw.start_abs().y);
        c.end_px = db_to_screen(cw.end_abs().x, cw.end_abs().y);
        c.start_rel = cw.start;
        c.end_rel = cw.end;
        c.radius = cw.radius;
        c.quadrants = 0; // each a quarter within its quadrant
        EXPECT_FALSE(draw_thick_arc()) << "no caps without a pen";
        restore_span_writer();
    });
    ASSERT_EQ(arcs, 2);
    const int32_t diameter_row = db_to_screen(0, 0).y;
    int lit = 0, differing = 0;
    for (int y = 0; y < diameter_row - 1; ++y)
        for (int x = 0; x < k_frame; ++x) {
            const bool on = frame.pixel(x, y) != k_background;
            lit += on;
            differing += on != g_element_raster.get_pixel(x, y);
        }
    EXPECT_GT(lit, 200);
    EXPECT_EQ(differing, 0) << "the arc edges are not the outlines of their circles";
}

INSTANTIATE_TEST_SUITE_P(Cases, ThickArcView,
                         ::testing::Values(ARC_VIEW_CASE{"Filled", false},
                                           ARC_VIEW_CASE{"ZeroWidth", true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
