// A real board in the main window: the arduino-uno Gerber files imported into layers 1 to 5 (the
// drill file is no Gerber), shown with To Show All and zoomed in with the grid on, drawn by the
// layer pipeline in the layers' colours.
#include "view/ui/CTarnView.h"

#include "app/CMainFrame.h"
#include "app/CommandRouter.h"
#include "app/render_shell_hooks.h"

#include "platform/ui/test_application.h"

#include "database/ELEMENT_TABLE.h"
#include "database/LYDESC.h"
#include "database/aperture_services.h"
#include "database/db_services.h"
#include "database/selection_moves.h"
#include "database/undo_execution.h"
#include "database/undo_recording.h"
#include "foundation/BUSY_GUARD.h"
#include "gerber_nc_import/IMPORT_OPTIONS.h"
#include "gerber_nc_import/import_dispatch.h"
#include "support/database_test_env.h"
#include "support/foundation_units_scope.h"
#include "support/view_arduino_layers.h"
#include "view/RENDER_JOB.h"
#include "view/RenderState.h"
#include "view/RgbFrame.h"
#include "view/SCREEN_GRID.h"
#include "view/view_rendering.h"
#include "view/view_window_ops.h"
#include "view/view_window_seam.h"

#include <QApplication>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

namespace {

class BoardViewTest : public DatabaseTestEnv {
protected:
    void SetUp() override {
        test_application();
        DatabaseTestEnv::SetUp();
        install_tool_diameters();
        import_arduino_layers();
        if (HasFatalFailure())
            return;
        draw_view_through_layers();
        main_frame = std::make_unique<CMainFrame>(router);
        view = qobject_cast<CTarnView*>(main_frame->view_area());
        ASSERT_NE(view, nullptr);
        main_frame->resize(1100, 800);
        main_frame->show();
        QApplication::processEvents();
    }
    void TearDown() override {
        main_frame.reset();
        g_view_window_seam.draw_view = nullptr;
        set_view_options(0);
        clear_database(true, true);
        for (int layer = 0; layer < 256; ++layer)
            reset_layer_desc(layer);
        g_ui_lock = 1;
        DatabaseTestEnv::TearDown();
    }
    UnitsScope units{1000, k_unit_mil};
    CommandRouter router;
    std::unique_ptr<CMainFrame> main_frame;
    CTarnView* view = nullptr;
};

TEST_F(BoardViewTest, ShowAllAndZoomedInWithTheGrid) {
    view->show_all();
    ASSERT_TRUE(view->refresh_layer_image());
    RgbFrame frame;
    ASSERT_TRUE(render_view(frame));
    EXPECT_EQ(view->layer_image(), CTarnView::to_image(frame));
    // The board fills the view: something is drawn near its middle rows.
    int coloured = 0;
    const QImage& image = view->layer_image();
    for (int x = 0; x < image.width(); ++x)
        coloured += (image.pixel(x, image.height() / 2) & 0xFFFFFF) != 0;
    EXPECT_GT(coloured, 20);

    const std::filesystem::path out = std::filesystem::current_path() / "view_screenshots";
    std::filesystem::create_directories(out);
    ASSERT_TRUE(
        main_frame->grab().save(QString::fromStdString((out / "arduino_whole.png").string())));

    set_view_options(k_view_opt_grid_shown);
    g_screen_grid.set_spacing(1000000, 1000000); // 100 mil
    const QPoint at(500, 350);
    for (int i = 0; i < 4; ++i) {
        QWheelEvent wheel(QPointF(at), QPointF(view->mapToGlobal(at)), QPoint(), QPoint(0, 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view, &wheel);
    }
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(view->refresh_layer_image());
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    RecordProperty("zoomed_redraw_seconds", std::to_string(seconds));
    std::printf("redraw after zooming in: %d ms\n", int(seconds * 1000));
    ASSERT_TRUE(main_frame->grab().save(
        QString::fromStdString((out / "arduino_zoomed_grid.png").string())));
}

int g_full_drawings = 0;
bool counting_draw_view(RgbFrame& frame) {
    ++g_full_drawings;
    return draw_view_layers(frame);
}

// Elements that change tables (a layer selected through the pending table, as a selection or an
// undo does) appear in the picture at once, painted over it without a full drawing, and the
// picture is the one a full drawing gives.
TEST_F(BoardViewTest, PendingElementsArePaintedIntoThePictureWithoutAFullDrawing) {
    view->show_all();
    ASSERT_TRUE(view->refresh_layer_image());
    g_view_window_seam.draw_view = counting_draw_view;
    g_full_drawings = 0;
    const QImage before = view->layer_image();

    constexpr int layer = 2; // the top copper
    ASSERT_TRUE(element_table(0).layers[layer].has_data());
    ELEMENT_TABLES[2].layers[layer].move_from(ELEMENT_TABLES[0].layers[layer], false, false);
    refresh_highest_layers(0xF);
    EXPECT_EQ(commit_pending_redraw(true, false, false) > 0, true);
    ASSERT_TRUE(element_table(1).layers[layer].has_data()) << "the layer is selected";

    EXPECT_EQ(g_view_dirty, 0) << "white covers every layer colour: no full drawing needed";
    QApplication::processEvents();
    EXPECT_EQ(g_full_drawings, 0);
    const QImage after = view->layer_image();
    EXPECT_NE(after, before) << "the selected layer is in the picture";
    int white = 0;
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x)
            white += (after.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF;
    EXPECT_GT(white, 1000);

    RgbFrame full;
    ASSERT_TRUE(render_view(full));
    EXPECT_EQ(g_full_drawings, 1);
    EXPECT_EQ(after, CTarnView::to_image(full)) << "the picture a full drawing gives";

    // A picture that is already stale is not painted over: the next paint draws everything.
    ELEMENT_TABLES[3].layers[layer].move_from(ELEMENT_TABLES[1].layers[layer], false, false);
    refresh_highest_layers(0xF);
    g_view_dirty = 1;
    g_db_services.draw_pending_elements(false);
    EXPECT_EQ(view->layer_image(), after);
    EXPECT_EQ(g_view_dirty, 1);
    commit_pending_plain();
}

// Undo brings deleted elements back selected: they appear in the picture at once, in the
// selection colour, without a full drawing, as a full drawing shows them.
TEST_F(BoardViewTest, ElementsRestoredByUndoAppearSelectedWithoutAFullDrawing) {
    clear_undo();
    constexpr int layer = 3; // the bottom copper
    undo_step(true);
    ASSERT_GT(ELEMENT_TABLES[0].layers[layer].delete_elements(true), 0);
    undo_step(false);
    view->show_all();
    ASSERT_TRUE(view->refresh_layer_image());
    g_view_window_seam.draw_view = counting_draw_view;
    g_full_drawings = 0;
    const QImage before = view->layer_image();

    CString message;
    ASSERT_TRUE(undo_last_step(&message));
    ASSERT_TRUE(element_table(1).layers[layer].has_data()) << message.GetString();
    EXPECT_EQ(g_view_dirty, 0);
    QApplication::processEvents();
    EXPECT_EQ(g_full_drawings, 0);
    EXPECT_NE(view->layer_image(), before);
    RgbFrame full;
    ASSERT_TRUE(render_view(full));
    EXPECT_EQ(view->layer_image(), CTarnView::to_image(full))
        << "the restored elements are painted as selected, as they are";
    clear_undo();
}

} // namespace
