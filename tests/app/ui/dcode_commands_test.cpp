// The D-code rows of the main menu on a real board opened through the program: Setup > Current
// D Code... (Shift+D) leads to the shape popup with the current shape's radio mark, a shape
// chosen there opens its dimension dialog (which refuses a value out of range and stays open)
// and Edit > Undo takes the change back; Setup > Blank D Codes... keeps numeric order and blanks
// what moved; Insert > Using D Code... sets the insert override. Captures go under
// build/tests/dialog_captures.
#include "real_app_env.h"

#include "app/dialogs/numeric_dialogs.h"
#include "app/ui/dialog_capture.h"
#include "database/DCODE_TABLE.h"
#include "database/undo_recording.h"
#include "layers_dcodes/aperture_shapes.h"
#include "layers_dcodes/ui/BlankDCodes.h"
#include "layers_dcodes/ui/CDCodesChooseDlg.h"
#include "layers_dcodes/ui/CDCodesForInsertDialog.h"
#include "layers_dcodes/ui/CShapePopup.h"
#include "view/element_insertion.h"
#include "view/selection_state.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <algorithm>

namespace {

class DcodeCommandsTest : public RealAppEnv {
protected:
    CMainFrame* frame() { return app->main_frame(); }

    void open_board() {
        start({k_real_app_board});
        if (HasFatalFailure())
            return;
        ASSERT_GT(g_dcode_table.count, 3) << "the board did not open";
        set_undo_memory_limit(k_undo_memory_ceiling);
        clear_undo();
    }
    // The first used round D code of the job.
    static int used_round() {
        int found = 0;
        for_each_dcode([&](DIX_DESC& e) {
            if (!found && e.is_used() && e.aperture.shape == k_shape_circle)
                found = e.number;
        });
        return found;
    }
    // Message boxes that a refused field shows are closed as they appear (the Qt sink shows
    // them modally).
    void close_boxes_as_they_open() {
        QObject::connect(&closer_, &QTimer::timeout, [] {
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
        });
        closer_.start(20);
    }
    QTimer closer_;

    CShapePopup* open_popup() {
        QApplication::processEvents();
        return frame()->findChild<CShapePopup*>("dcode_shape_popup");
    }
};

TEST_F(DcodeCommandsTest, ShiftDLeadsToTheShapePopupAndAShapeChangeIsUndone) {
    open_board();
    if (HasFatalFailure())
        return;
    close_boxes_as_they_open();
    QAction* item = frame()->action(33012);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->shortcut().toString().toStdString(), "Shift+D");
    const int number = used_round();
    ASSERT_NE(number, 0);
    const APERTURE before = find_dcode(number)->aperture;
    g_modal_driver = [&](QDialog& d) {
        auto& choose = dynamic_cast<CDCodesChooseDlg&>(d);
        EXPECT_EQ(choose.windowTitle().toStdString(), "Make Current And Setup");
        choose.edit(CDCodesChooseDlg::k_id_text)->setText(QString::number(number));
        capture(choose, "current_dcode_choose");
        choose.accept();
    };
    run_menu_item(33012);
    EXPECT_EQ(g_selection_state.dcode(), number);
    CShapePopup* popup = open_popup();
    ASSERT_NE(popup, nullptr) << "no shape popup";
    popup->prepare();
    EXPECT_TRUE(popup->action(command_of_shape(k_shape_circle))->isChecked());
    EXPECT_FALSE(popup->action(command_of_shape(k_shape_rectangle))->isChecked());
    capture(*popup, "current_dcode_shape_popup");

    // Rectangle: the two-value dialog refuses a negative size and stays open, then takes one.
    int opened = 0;
    g_modal_driver = [&](QDialog& d) {
        auto& xy = dynamic_cast<CDialogXY&>(d);
        ++opened;
        EXPECT_EQ(xy.windowTitle().toStdString(), "Rectangle Dimensions");
        xy.x_edit()->setText("-5");
        xy.accept();
        EXPECT_NE(xy.result(), QDialog::Accepted) << "a negative size is refused";
        EXPECT_EQ(xy.x_edit()->selectedText(), xy.x_edit()->text());
        capture(xy, "rectangle_dimensions_refused");
        xy.x_edit()->setText("30 mil");
        xy.y_edit()->setText("20 mil");
        xy.accept();
    };
    popup->action(command_of_shape(k_shape_rectangle))->trigger();
    popup->close();
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(opened, 1);
    const APERTURE& now = find_dcode(number)->aperture;
    EXPECT_EQ(now.shape, k_shape_rectangle);
    EXPECT_EQ(now.x, 30 * int(g_db_units_per_mil));
    // Edit > Undo gives the round back.
    g_modal_driver = nullptr;
    run_menu_item(57643);
    EXPECT_EQ(find_dcode(number)->aperture.shape, before.shape);
    EXPECT_EQ(find_dcode(number)->aperture.x, before.x);
}

TEST_F(DcodeCommandsTest, BlankDcodesKeepsNumericOrderAndBlanksWhatMoved) {
    open_board();
    if (HasFatalFailure())
        return;
    close_boxes_as_they_open();
    EXPECT_EQ(frame()->action(32807)->shortcut().toString().toStdString(), "Shift+H");
    // A five-digit D code used by an element sorts after the four-digit ones.
    APERTURE round;
    round.reset(k_shape_circle);
    round.x = 10000;
    ASSERT_TRUE(define_dcode(round, 10500));
    find_dcode(10500)->flashes = 1; // counted as used for the dialog only
    std::vector<int> moved;
    g_modal_driver = [&](QDialog& d) {
        auto& blank = dynamic_cast<BlankDCodes&>(d);
        QListWidget* visible = blank.visible_list();
        ASSERT_GE(visible->count(), 3);
        auto numbers = [](QListWidget* list) {
            std::vector<int> out;
            for (int i = 0; i < list->count(); ++i)
                out.push_back(list->item(i)->text().trimmed().toInt());
            return out;
        };
        const std::vector<int> shown = numbers(visible);
        EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
        EXPECT_EQ(shown.back(), 10500);
        // The first and the last go to the blank list, which keeps them in order.
        visible->item(visible->count() - 1)->setSelected(true);
        visible->item(0)->setSelected(true);
        moved = {shown.front(), shown.back()};
        static_cast<QPushButton*>(blank.field(BlankDCodes::k_id_to_blank))->click();
        EXPECT_EQ(numbers(blank.blank_list()), moved);
        capture(blank, "blank_dcodes");
        blank.accept();
    };
    run_menu_item(32807);
    for (int n : moved)
        EXPECT_EQ(find_dcode(n)->aperture.shape, k_shape_blanked) << n;
    find_dcode(10500)->flashes = 0;
}

TEST_F(DcodeCommandsTest, InsertUsingDcodeSetsAndClearsTheOverride) {
    open_board();
    if (HasFatalFailure())
        return;
    close_boxes_as_they_open();
    const int number = used_round();
    g_modal_driver = [&](QDialog& d) {
        auto& insert = dynamic_cast<CDCodesForInsertDialog&>(d);
        static_cast<QRadioButton*>(insert.field(CDCodesForInsertDialog::k_id_specified))
            ->setChecked(true);
        insert.edit(CDCodesForInsertDialog::k_id_number)->setText("5");
        insert.accept();
        EXPECT_NE(insert.result(), QDialog::Accepted) << "5 is below 10";
        insert.edit(CDCodesForInsertDialog::k_id_number)->setText(QString::number(number));
        capture(insert, "insert_using_dcode");
        insert.accept();
    };
    run_menu_item(33820);
    EXPECT_EQ(g_dcode_override, number);
    g_modal_driver = [&](QDialog& d) {
        auto& insert = dynamic_cast<CDCodesForInsertDialog&>(d);
        EXPECT_TRUE(static_cast<QRadioButton*>(insert.field(CDCodesForInsertDialog::k_id_specified))
                        ->isChecked());
        static_cast<QRadioButton*>(insert.field(CDCodesForInsertDialog::k_id_current))
            ->setChecked(true);
        insert.accept();
    };
    run_menu_item(33820);
    EXPECT_EQ(g_dcode_override, 0);
}

} // namespace
