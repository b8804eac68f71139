// View > Coordinates Display > Absolute Origin (0, 0) and Relative Origin over the running
// program: the two display modes as radio rows, Relative Origin taking the cursor as the origin
// only while Setup's Autoset Rel. Origin is on, Absolute Origin putting the relative origin back
// at (0, 0), and the Position bar's labels and fields following each row.
#include "real_app_env.h"

#include "foundation/APP_SETTINGS.h"
#include "foundation/coord_text.h"
#include "foundation/units.h"
#include "view/coordinate_display.h"
#include "view/view_window_ops.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

class CoordinateOriginRowsTest : public RealAppEnv {
protected:
    CMainFrame* frame() { return app->main_frame(); }
    template <class W> W* control(unsigned id) {
        return frame()->findChild<W*>(QString("control%1").arg(id));
    }
    void refresh() {
        frame()->update_menu_states();
        QApplication::processEvents();
    }
    bool autoset() const { return (g_app_settings.image()[128] & 0x40) != 0; }
    // Setup > Autoset Rel. Origin, switched through its row until it shows the wanted state.
    void set_autoset(bool on) {
        if (autoset() != on)
            run_menu_item(33214);
        ASSERT_EQ(autoset(), on);
    }
};

TEST_F(CoordinateOriginRowsTest, RelativeAndAbsoluteOriginRowsSwitchTheDisplayMode) {
    g_coordinate_display = COORDINATE_DISPLAY();
    start({k_real_app_board});
    if (HasFatalFailure())
        return;
    frame()->bar(59413)->show();
    set_display_unit(k_unit_mm);
    const uint8_t saved_flags = g_app_settings.image()[128];

    // Both rows sit in View > Coordinates Display.
    for (const unsigned id : {32906u, 32907u}) {
        QAction* action = frame()->action(id);
        ASSERT_NE(action, nullptr) << id;
        EXPECT_TRUE(action->isCheckable()) << id;
    }
    auto* x_label = control<QToolButton>(1278);
    auto* x_field = control<QLineEdit>(1272);
    ASSERT_TRUE(x_label && x_field);
    refresh();
    EXPECT_TRUE(frame()->action(32906)->isChecked());
    EXPECT_FALSE(frame()->action(32907)->isChecked());

    // Autoset off: Relative Origin keeps the origin set before (Shift+R), the cursor counts from
    // it.
    set_autoset(false);
    const lPOINT origin = display_to_db_point(1, 2);
    set_cursor(origin.x, origin.y);
    run_menu_item(33605);
    const lPOINT here = display_to_db_point(4, 6);
    set_cursor(here.x, here.y);
    run_menu_item(32907);
    refresh();
    EXPECT_TRUE(g_coordinate_display.relative);
    EXPECT_EQ(g_coordinate_display.relative_origin, origin);
    EXPECT_TRUE(frame()->action(32907)->isChecked());
    EXPECT_FALSE(frame()->action(32906)->isChecked());
    EXPECT_TRUE(control<QToolButton>(1271)->isChecked()) << "Relative (R) follows the mode";
    EXPECT_EQ(x_label->text().toStdString(), "dx:");
    EXPECT_EQ(x_field->text().toStdString(), "3");

    // Absolute Origin: mode 0, the relative origin back at (0, 0), the fields from (0, 0).
    run_menu_item(32906);
    refresh();
    EXPECT_FALSE(g_coordinate_display.relative);
    EXPECT_EQ(g_coordinate_display.relative_origin, lPOINT(0, 0));
    EXPECT_TRUE(frame()->action(32906)->isChecked());
    EXPECT_FALSE(control<QToolButton>(1271)->isChecked());
    EXPECT_EQ(x_label->text().toStdString(), "X:");
    EXPECT_EQ(x_field->text().toStdString(), "4");

    // Autoset on: Relative Origin first puts the origin at the cursor.
    set_autoset(true);
    run_menu_item(32907);
    refresh();
    EXPECT_EQ(g_coordinate_display.relative_origin, here);
    EXPECT_EQ(x_field->text().toStdString(), "0");
    // Polar display without the delta display: "dr:" relative, "R:" absolute.
    run_menu_item(1738);
    refresh();
    EXPECT_EQ(x_label->text().toStdString(), "dr:");
    run_menu_item(32906);
    refresh();
    EXPECT_EQ(x_label->text().toStdString(), "R:");

    g_app_settings.image()[128] = saved_flags;
    g_coordinate_display = COORDINATE_DISPLAY();
}

} // namespace
