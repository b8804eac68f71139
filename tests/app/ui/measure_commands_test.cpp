// The measuring rows on a real board opened through the program: View > Distance > Edge To Edge
// Measurement Tool picks two pads in the view and shows their clearance and centre distance, a
// third click starts over; Insert > Edge to Edge Dimension draws the dimension on the layer
// "edge-to-edge-dim" and Edit > Undo takes it out; the area report shows its text window.
#include "real_app_env.h"
#include "view_mouse_events.h"

#include "app/dialogs/text_dialogs.h"
#include "app/measure_commands.h"
#include "app/ui/dialog_capture.h"
#include "database/DBP.h"
#include "database/ELEMENT_TABLE.h"
#include "database/LYDESC.h"
#include "database/element_items.h"
#include "database/selection_moves.h"
#include "database/undo_execution.h"
#include "editing/edge_to_edge.h"
#include "foundation/messages.h"
#include "polyops/selection_area.h"
#include "view/RenderState.h"
#include "view/coordinate_display.h"
#include "view/tool_clicks.h"
#include "view/tool_state.h"
#include "view/view_keys.h"
#include "view/view_window_ops.h"

#include <QPlainTextEdit>
#include <QTextEdit>

#include <cmath>

namespace {

// Two pads of one layer of table 0 whose centres lie 30 to 200 mil apart, the nearer first found.
bool two_nearby_pads(lPOINT& a, lPOINT& b) {
    for (int l = 1; l <= ELEMENT_TABLES[0].highest_layer; ++l) {
        std::vector<lPOINT> pads;
        for (SUBLAYER* s = ELEMENT_TABLES[0].layers[l].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                if (r->is_leaf() && r->kind == KIND_PAD)
                    for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                        pads.push_back(static_cast<PAD_ITEM*>(i)->pos);
        for (size_t i = 0; i < pads.size(); ++i)
            for (size_t j = i + 1; j < pads.size(); ++j) {
                const double d = std::hypot(double(pads[i].x) - pads[j].x,
                                            double(pads[i].y) - pads[j].y) /
                                 g_db_units_per_mil;
                if (d > 30 && d < 200) {
                    a = pads[i];
                    b = pads[j];
                    return true;
                }
            }
    }
    return false;
}

int named_layer(const char* name) {
    for (int l = 1; l < 255; ++l)
        if (LAYER_DESCRIPTORS[l].name == name)
            return l;
    return 0;
}

class MeasureCommandsTest : public RealAppEnv {
protected:
    void TearDown() override {
        g_active_tool.clear();
        g_pending_tool.clear();
        g_modifier_state = 0;
        RealAppEnv::TearDown();
    }
    // The clicks pick the pads, not the traces that end on them.
    void hide_traces_and_polygons() {
        run_menu_item(32803); // View > Visibility > Traces
        run_menu_item(33221); // View > Visibility > Polygons
    }
    void click_at(const lPOINT& p) {
        CTarnView* view = focus_current_view();
        ASSERT_NE(view, nullptr);
        const lPOINT pixel = db_to_screen(p.x, p.y);
        set_cursor(p.x, p.y);
        const QPoint at(pixel.x, pixel.y);
        send_mouse(view, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        set_cursor(p.x, p.y);
        send_mouse(view, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton,
                   Qt::NoModifier);
        send_mouse(view, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton,
                   Qt::NoModifier);
        QApplication::processEvents();
    }
};

TEST_F(MeasureCommandsTest, EdgeToEdgeToolMeasuresTwoPickedElements) {
    start({k_real_app_board});
    if (HasFatalFailure())
        return;
    lPOINT a, b;
    ASSERT_TRUE(two_nearby_pads(a, b));
    hide_traces_and_polygons();
    run_menu_item(k_cmd_edge_to_edge);
    ASSERT_EQ(g_active_tool.command, k_cmd_edge_to_edge);
    EXPECT_EQ(std::string(g_tool_prompt.GetString()), "Pick first element");
    click_at(a);
    EXPECT_EQ(ELEMENT_TABLES[1].count_elements(), 1);
    EXPECT_EQ(std::string(g_tool_prompt.GetString()), "Pick second element");
    click_at(b);
    EXPECT_EQ(ELEMENT_TABLES[1].count_elements(), 2);
    const std::string text = g_status_text.GetString();
    EXPECT_EQ(text.rfind("Edge to edge=", 0), 0u) << text;
    const double clearance = edge_to_edge_distance();
    EXPECT_GE(clearance, 0.0);
    EXPECT_EQ(std::string(g_tool_prompt.GetString()), "Pick first element");
    // A third click starts a new measurement with a new selection.
    click_at(a);
    EXPECT_EQ(ELEMENT_TABLES[1].count_elements(), 1);
    run_menu_item(k_cmd_edge_to_edge);
    EXPECT_EQ(g_active_tool.command, 0u);
}

TEST_F(MeasureCommandsTest, EdgeToEdgeDimensionDrawsOnItsLayerAndUndoTakesItOut) {
    start({k_real_app_board});
    if (HasFatalFailure())
        return;
    lPOINT a, b;
    ASSERT_TRUE(two_nearby_pads(a, b));
    ASSERT_EQ(named_layer(k_edge_to_edge_layer), 0);
    hide_traces_and_polygons();
    run_menu_item(k_cmd_edge_to_edge_dimension);
    ASSERT_EQ(g_active_tool.command, k_cmd_edge_to_edge_dimension);
    click_at(a);
    click_at(b);
    const int layer = named_layer(k_edge_to_edge_layer);
    ASSERT_GT(layer, 0) << g_status_text.GetString();
    const int64_t drawn = ELEMENT_TABLES[0].layers[layer].count_elements() +
                          ELEMENT_TABLES[1].layers[layer].count_elements();
    EXPECT_GT(drawn, 0);
    if (CTarnView* view = focus_current_view())
        save_ui_capture(view, "edge_to_edge_dimension.png");
    ASSERT_TRUE(undo_last_step());
    EXPECT_EQ(ELEMENT_TABLES[0].layers[layer].count_elements() +
                  ELEMENT_TABLES[1].layers[layer].count_elements(),
              0);
}

TEST_F(MeasureCommandsTest, AreaReportShowsItsTextWindow) {
    start({k_real_app_board});
    if (HasFatalFailure())
        return;
    select_all(true);
    const signed char verbosity = g_verbosity;
    g_verbosity = 1;
    const double area = report_selection_area();
    g_verbosity = verbosity;
    EXPECT_GT(area, 0);
    QApplication::processEvents();
    QWidget* window = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == "Area of selection")
            window = w;
    ASSERT_NE(window, nullptr);
    QString shown;
    if (auto* edit = window->findChild<QPlainTextEdit*>())
        shown = edit->toPlainText();
    else if (auto* rich = window->findChild<QTextEdit*>())
        shown = rich->toPlainText();
    EXPECT_FALSE(shown.isEmpty());
    EXPECT_FALSE(shown.contains(QChar(0xFFFD))) << "no character lost on the way";
    // The status text is 8-bit (the unit's superscript two is one byte); the window shows it.
    const QString status = QString::fromLatin1(g_status_text.GetString());
    EXPECT_TRUE(status.startsWith("Area of selection = " + shown + "; Circumference = "))
        << status.toStdString() << " / " << shown.toStdString();
    capture(*window, "area_of_selection");
    window->close();
}

} // namespace
