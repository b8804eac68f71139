// Ctrl+Shift+E typed in the view of the arduino-uno board opened through the program: on an
// inspected polygon with holes the inspected contour goes from the outline to the first hole and
// back (never on to the second), the status line saying "Hole" or "Container" with the contour's
// description and the crosshair going to the contour's first vertex, which Other Endpoint then
// walks from; a polygon without holes beeps "No holes", other kinds "Need a polygon
// (Properties/Select)", nothing inspected is error 83, and a hidden layer error 38.
#include "tests/app/ui/view_tool_env.h"

#include "database/DBP.h"
#include "database/ELEMENT_VALUE.h"
#include "database/EL_PLACE.h"
#include "database/LYDESC.h"
#include "database/REGION.h"
#include "database/element_insert.h"
#include "database/element_items.h"
#include "foundation/messages.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "view/view_window_ops.h"

#include <string>

namespace {

class ContourStepKeyTest : public ViewToolAppEnv {
protected:
    void SetUp() override {
        RealAppEnv::SetUp();
        start({k_real_app_board});
        if (HasFatalFailure())
            return;
        find_view();
        app->main_frame()->show();
        QApplication::processEvents();
        for (int l = 1; l <= 255 && !layer_; ++l)
            if (is_layer_active_with_data(l))
                layer_ = l;
        ASSERT_GT(layer_, 0);
    }
    void TearDown() override {
        g_picked_element.reset();
        RealAppEnv::TearDown();
    }
    void contour_step() { key(Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier); }
    static std::string status() { return g_status_text.GetString(); }
    // A polygon element on the test layer: a 200 x 100 mil outline at `o` with the given holes.
    DBP add_polygon(lPOINT o, const std::vector<lRECT>& holes) {
        REGION* group = EL_PLACE{0, layer_, 1}.add_region(KIND_POLYGON, 0);
        EXPECT_NE(group, nullptr);
        if (!group)
            return DBP{};
        auto* polygon = new lPOLYGROUP(lPOLY(lRECT(o.x, o.y, o.x + 2000000, o.y + 1000000)));
        for (const lRECT& h : holes)
            polygon->add_hole(
                new lPOLY(lRECT(o.x + h.xmin, o.y + h.ymin, o.x + h.xmax, o.y + h.ymax)));
        EXPECT_TRUE(add_polygon_item(polygon));
        return DBP{group, group->first_item()};
    }

    int layer_ = 0;
};

TEST_F(ContourStepKeyTest, AlternatesBetweenTheOutlineAndTheFirstHole) {
    ASSERT_FALSE(HasFatalFailure());
    const lPOINT o(100000, 100000);
    const DBP polygon = add_polygon(
        o, {lRECT(200000, 200000, 600000, 600000), lRECT(1200000, 200000, 1600000, 600000)});
    ASSERT_TRUE(polygon.item);
    g_picked_element.load(polygon);
    const lPOLY* outline = g_picked_element.polygon->outline();
    const lPOLY* first_hole = outline->next;
    ASSERT_NE(first_hole, nullptr);
    ASSERT_NE(first_hole->next, nullptr) << "two holes";
    const lPOINT outline_start = outline->vertex_point(0);
    const lPOINT hole_start = first_hole->vertex_point(0);
    g_last_error_text.Empty();

    for (int round = 0; round < 2; ++round) {
        contour_step();
        EXPECT_EQ(g_picked_element.edge_poly_index, 1) << round;
        EXPECT_EQ(g_picked_element.vertex, 0);
        EXPECT_EQ(status().rfind("Hole 4 edges. ", 0), 0u) << status();
        EXPECT_EQ(view_cursor(), hole_start) << round;

        contour_step();
        EXPECT_EQ(g_picked_element.edge_poly_index, 0) << round;
        EXPECT_EQ(status().rfind("Container 4 edges. ", 0), 0u) << status();
        EXPECT_EQ(view_cursor(), outline_start) << round;
    }
    EXPECT_EQ(status().find('\n'), std::string::npos) << "one line in the status bar";

    // On a hole, Go > Other Endpoint walks the hole's vertices from its first.
    contour_step();
    run_menu_item(32998);
    EXPECT_EQ(view_cursor(), first_hole->vertex_point(first_hole->next_vertex_index(0)));
    // Stepping back to the outline restarts at its first vertex.
    contour_step();
    EXPECT_EQ(view_cursor(), outline_start);
    EXPECT_TRUE(g_last_error_text.IsEmpty()) << g_last_error_text.GetString();
}

TEST_F(ContourStepKeyTest, RefusesWhatHasNoHoleToStepTo) {
    ASSERT_FALSE(HasFatalFailure());
    // Nothing inspected.
    g_picked_element.reset();
    g_last_error_text.Empty();
    contour_step();
    EXPECT_NE(g_last_error_text.Find("Inspect first"), -1) << g_last_error_text.GetString();

    // A polygon without holes: "No holes", the crosshair stays.
    const DBP plain = add_polygon(lPOINT(300000, 300000), {});
    ASSERT_TRUE(plain.item);
    g_picked_element.load(plain);
    const lPOINT before = view_cursor();
    contour_step();
    EXPECT_EQ(status(), "No holes");
    EXPECT_EQ(g_picked_element.edge_poly_index, 0);
    EXPECT_EQ(view_cursor(), before);

    // A trace of the board.
    DBP trace;
    for (SUBLAYER* s = ELEMENT_TABLES[0].layers[layer_].head; s && !trace.item; s = s->next)
        for (REGION* r = s->first; r && !trace.item; r = r->next)
            if (r->kind == KIND_TRACE && r->first_item())
                trace = DBP{r, r->first_item()};
    ASSERT_TRUE(trace.item);
    g_picked_element.load(trace);
    contour_step();
    EXPECT_EQ(status(), "Need a polygon (Properties/Select)");

    // A polygon with a hole on a hidden layer: error 38, nothing steps.
    const DBP holed = add_polygon(lPOINT(0, 0), {lRECT(100000, 100000, 200000, 200000)});
    ASSERT_TRUE(holed.item);
    g_picked_element.load(holed);
    layer_desc(layer_).state &= ~LAYER_VISIBLE;
    g_last_error_text.Empty();
    contour_step();
    EXPECT_NE(g_last_error_text.Find("Element not visible"), -1) << g_last_error_text.GetString();
    EXPECT_EQ(g_picked_element.edge_poly_index, 0);
    layer_desc(layer_).state |= LAYER_VISIBLE;
}

} // namespace
