// Step-and-repeat blocks shown as boxes, through the running program: the whole board stepped
// twice side by side (Edit > Step And Repeat), then View > Visibility and Display's "outlines
// only (boxes)" for blocks: the view draws the block's contents once, at the block's own place,
// and a thin frame round every copy; switched off again, both copies are drawn in full.
#include "tests/app/ui/view_tool_env.h"

#include "app/dialogs/CDialogSR.h"
#include "view/RenderState.h"
#include "view/RgbFrame.h"
#include "view/ui/CVisibilityDlg.h"
#include "view/view_rendering.h"

#include <QCheckBox>
#include <QLineEdit>

namespace {

class StepAndRepeatFramesTest : public ViewToolAppEnv {
protected:
    void SetUp() override {
        RealAppEnv::SetUp();
        if (HasFatalFailure())
            return;
        saved_flags_ = g_view_display_flags;
        start({k_real_app_board});
        if (HasFatalFailure())
            return;
        find_view();
        app->main_frame()->show();
        QApplication::processEvents();
    }
    void TearDown() override {
        g_modal_driver = nullptr;
        g_view_display_flags = saved_flags_;
        RealAppEnv::TearDown();
    }
    // A menu item whose one dialog the driver answers.
    void menu_with_dialog(unsigned id, std::function<void(QDialog&)> drive) {
        int dialogs = 0;
        g_modal_driver = [&](QDialog& dialog) {
            ++dialogs;
            drive(dialog);
        };
        run_menu_item(id);
        g_modal_driver = nullptr;
        EXPECT_EQ(dialogs, 1) << "dialogs of command " << id;
    }
    // The blocks-as-boxes setting through View > Element > Visibility and Display.
    void set_boxes(bool on) {
        menu_with_dialog(33462, [on](QDialog& dialog) {
            auto* d = dynamic_cast<CVisibilityDlg*>(&dialog);
            ASSERT_NE(d, nullptr);
            (on ? d->sr_boxes : d->all_details)->setChecked(true);
            dialog.accept();
        });
        QApplication::processEvents();
    }
    // The lit pixels (not the background of the top-left corner) left and right of column x.
    static std::pair<int, int> lit_beside(const QImage& image, int x) {
        const QRgb ground = image.pixel(0, 0);
        int left = 0, right = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int c = 0; c < image.width(); ++c)
                if (image.pixel(c, y) != ground)
                    ++(c < x ? left : right);
        return {left, right};
    }
    uint8_t saved_flags_ = 0;
};

TEST_F(StepAndRepeatFramesTest, BoxesDrawTheContentsOnceAndFrameEveryCopy) {
    run_menu_item(57642); // Edit > Select All
    menu_with_dialog(32864, [](QDialog& dialog) {
        auto* d = dynamic_cast<CDialogSR*>(&dialog);
        ASSERT_NE(d, nullptr);
        d->edit(CDialogSR::k_id_nx)->setText("2");
        d->edit(CDialogSR::k_id_ny)->setText("1");
        d->edit(CDialogSR::k_id_dx)->setText("4");
        d->edit(CDialogSR::k_id_dy)->setText("0");
        dialog.accept();
    });
    view->show_all();
    QApplication::processEvents();
    // The gap between the two copies (the board is less than 3 in wide, stepped by 4 in) lies
    // about the middle of the picture.
    const int middle = view->layer_image().width() / 2;
    const auto [left_full, right_full] = lit_beside(view->composed_image(), middle);
    ASSERT_GT(left_full, 1000);
    EXPECT_GT(right_full, left_full / 2) << "both copies drawn in full";

    set_boxes(true);
    EXPECT_NE(g_view_display_flags & k_display_sr_boxes, 0);
    const QImage boxes = view->composed_image();
    save_ui_capture(view, "sr_frames_boxes.png");
    const auto [left_boxes, right_boxes] = lit_beside(boxes, middle);
    EXPECT_GT(left_boxes, left_full * 9 / 10) << "the contents at the block's own place";
    EXPECT_GT(right_boxes, 100) << "the second copy's frame";
    EXPECT_LT(right_boxes * 5, right_full) << "only a frame where the second copy stands";
    RgbFrame fresh;
    ASSERT_TRUE(render_view(fresh));
    EXPECT_EQ(view->layer_image(), CTarnView::to_image(fresh)) << "the view shows the setting";

    set_boxes(false);
    const auto [left_again, right_again] = lit_beside(view->composed_image(), middle);
    EXPECT_EQ(left_again, left_full);
    EXPECT_EQ(right_again, right_full);
}

} // namespace
