// The D-code pickers offscreen through run_modal's driver: picking one D code from the list,
// the number dialog with its range check and browse button, and the range-text dialog with its
// grammar check and the list behind "<". Captures go under build/tests/dialog_captures.
#include "app/modal_dialogs.h"
#include "app/ui/dialog_capture.h"
#include "database/DCODES_LIST.h"
#include "database/DCODE_TABLE.h"
#include "export/ui/CPolygonsPage.h"
#include "layers_dcodes/ui/CBrowseDCode.h"
#include "layers_dcodes/ui/CBrowseDCodes.h"
#include "layers_dcodes/ui/CChooseDCode.h"
#include "layers_dcodes/ui/CDCodesChooseDlg.h"
#include "layers_dcodes/ui/CSetupDCodes.h"
#include "layers_dcodes/ui/CTranscodeDCDlg.h"
#include "layers_dcodes/ui/DC_LIST.h"
#include "layers_dcodes/ui/DCODE_IMAGE.h"
#include "platform/ui/test_application.h"
#include "support/database_aperture_env.h"

#include <QImage>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

class DcodePickers : public ApertureEnv {
protected:
    void SetUp() override {
        test_application();
        ApertureEnv::SetUp();
        // D10 .. D12 and D20: rounds of 10, 20, 30 and 40 mils.
        for (int n : {10, 11, 12, 20})
            ASSERT_TRUE(define_dcode(make(k_shape_circle, (n % 10 + 1) * 10 * k_mil, 0), n));
    }
    void TearDown() override {
        g_modal_driver = nullptr;
        ApertureEnv::TearDown();
    }
};

TEST_F(DcodePickers, BrowseStartsOnTheGivenDcodeAndTakesThePickedRow) {
    int dcode = 11;
    CBrowseDCode dialog(&dcode);
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Pick a D Code");
    DC_LIST& list = dialog.list();
    ASSERT_EQ(list.last_row(), 3);
    EXPECT_EQ(list.row_dcode(list.current_row()), 11);
    list.make_dcode_current(20);
    capture(dialog, "pick_a_dcode");
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dcode, 20);
}

// Select all selects every row and tells the embedding dialog by a signal, also when the list
// has no rows; the last row of an empty list is -1.
TEST_F(DcodePickers, SelectAllSelectsEveryRowAndSignals) {
    int dcode = 11;
    CBrowseDCode dialog(&dcode);
    DC_LIST& list = dialog.list();
    int signals_heard = 0;
    QObject::connect(list.control(), &DC_LBOX_CTRL::all_selected, [&] { ++signals_heard; });
    list.select_all();
    EXPECT_EQ(signals_heard, 1);
    EXPECT_EQ(list.selected_rows().size(), size_t(list.last_row() + 1));
    list.clear_rows();
    EXPECT_EQ(list.last_row(), -1);
    list.select_all();
    EXPECT_EQ(signals_heard, 2);
}

// The picture beside the list: the aperture drawn by the renderer at 0.9 of its square.
TEST_F(DcodePickers, ImageDrawsTheApertureAtNineTenthsOfItsBox) {
    ASSERT_TRUE(define_dcode(make(k_shape_rectangle, 40 * k_mil, 20 * k_mil), 30));
    DCODE_IMAGE picture(nullptr);
    const double side = 0.9 * DCODE_IMAGE::k_side;
    const struct {
        int dcode;
        double area; // pixels
    } cases[] = {{12, 3.14159265358979 * side * side / 4}, {30, side * side / 2}};
    for (const auto& c : cases) {
        picture.show_dcode(c.dcode);
        const QImage image = picture.pixmap().toImage().convertToFormat(QImage::Format_Grayscale8);
        ASSERT_FALSE(image.isNull()) << c.dcode;
        EXPECT_EQ(image.width(), DCODE_IMAGE::k_side);
        int64_t dark = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                dark += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
        EXPECT_NEAR(double(dark), c.area, 0.03 * c.area) << c.dcode;
        EXPECT_NE(picture.toolTip().toStdString().find("D" + std::to_string(c.dcode)),
                  std::string::npos);
    }
    capture(picture, "dcode_image");
    picture.show_dcode(77);
    EXPECT_TRUE(picture.pixmap().isNull());
    EXPECT_TRUE(picture.text().isEmpty());
}

TEST_F(DcodePickers, BrowseOfANumberWithoutDcodeStartsOnTheFirstRow) {
    int dcode = 55;
    CBrowseDCode dialog(&dcode);
    EXPECT_EQ(dialog.list().row_dcode(dialog.list().current_row()), 10);
}

TEST_F(DcodePickers, ChooseRefusesANumberOutsideTheRangeAndStaysOpen) {
    int dcode = 11;
    CChooseDCode dialog(&dcode, "Make Current And Setup", true, "");
    dialog.edit(CChooseDCode::k_id_number)->setText("5");
    dialog.accept();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    ASSERT_FALSE(box_texts().empty());
    EXPECT_EQ(box_texts().back(), "Please enter an integer between 10 and 99999.");
    EXPECT_EQ(dcode, 11);
    capture(dialog, "choose_dcode_refused");
}

TEST_F(DcodePickers, ChooseBrowsesAndClosesAsOk) {
    int dcode = 10;
    int browsed = 0;
    g_modal_driver = [&](QDialog& d) {
        if (auto* browse = dynamic_cast<CBrowseDCode*>(&d)) {
            ++browsed;
            browse->list().make_dcode_current(12);
            browse->accept();
            return;
        }
        auto& choose = dynamic_cast<CChooseDCode&>(d);
        static_cast<QPushButton*>(choose.field(CChooseDCode::k_id_browse))->click();
    };
    EXPECT_TRUE(choose_dcode_dialog(&dcode, "D Code", ""));
    EXPECT_EQ(browsed, 1);
    EXPECT_EQ(dcode, 12);
}

TEST_F(DcodePickers, ChooseCreatesAMissingDcode) {
    int dcode = 10;
    g_modal_driver = [&](QDialog& d) {
        auto& choose = dynamic_cast<CChooseDCode&>(d);
        choose.edit(CChooseDCode::k_id_number)->setText("77");
        choose.accept();
    };
    EXPECT_TRUE(choose_dcode_dialog(&dcode, "D Code", ""));
    EXPECT_EQ(dcode, 77);
    EXPECT_NE(find_dcode(77), nullptr);
}

TEST_F(DcodePickers, RangeDialogRefusesBadTextWithTheExample) {
    DCODES_LIST list(11);
    CDCodesChooseDlg dialog("Choose", &list);
    EXPECT_EQ(dialog.edit(CDCodesChooseDlg::k_id_text)->text().toStdString(), "11");
    dialog.edit(CDCodesChooseDlg::k_id_text)->setText("12-10");
    dialog.accept();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    ASSERT_FALSE(box_texts().empty());
    EXPECT_EQ(box_texts().back(),
              "Invalid D Code or D Codes list\nValid example: 15-17, 200, 302-400");
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0], DC_RANGE(11, 11));
    capture(dialog, "dcodes_choose_refused");
}

TEST_F(DcodePickers, RangeDialogBrowsePicksRowsAsRanges) {
    // D30 too, so that the picked D codes are not the whole table.
    ASSERT_TRUE(define_dcode(make(k_shape_circle, 10 * k_mil, 0), 30));
    DCODES_LIST list(11);
    g_modal_driver = [&](QDialog& d) {
        if (auto* browse = dynamic_cast<CBrowseDCodes*>(&d)) {
            // D11 is picked from the text; add D10, D12 and D20.
            DC_LIST& rows = browse->list();
            EXPECT_EQ(rows.selected_rows(), std::vector<int>{1});
            for (int row : {0, 2, 3})
                rows.set_row_selected(row, true);
            capture(*browse, "choose_dcodes_list");
            browse->accept();
            return;
        }
        auto& choose = dynamic_cast<CDCodesChooseDlg&>(d);
        static_cast<QPushButton*>(choose.field(CDCodesChooseDlg::k_id_browse))->click();
        EXPECT_EQ(choose.edit(CDCodesChooseDlg::k_id_text)->text().toStdString(), "10-12, 20");
        choose.accept();
    };
    ASSERT_TRUE(choose_dcodes_dialog("Choose", list));
    EXPECT_EQ(list.to_text().text, "10-12, 20");
    EXPECT_EQ(list.count(), 4);
}

// The Gerber export's Polygons page: Browse opens the picker on the typed fill D code and puts
// the pick into the field; Cancel leaves the typed number.
TEST_F(DcodePickers, PolygonsPageBrowsePutsThePickInTheFillField) {
    CPolygonsPage page;
    QLineEdit* fill = page.fill_dcode_edit();
    auto* browse = page.findChild<QPushButton*>("control1346");
    ASSERT_NE(browse, nullptr);
    for (const bool accept : {true, false}) {
        SCOPED_TRACE(accept ? "OK" : "Cancel");
        fill->setText("11");
        g_modal_driver = [&](QDialog& d) {
            auto& picker = dynamic_cast<CBrowseDCode&>(d);
            EXPECT_EQ(picker.list().row_dcode(picker.list().current_row()), 11);
            picker.list().make_dcode_current(20);
            accept ? picker.accept() : picker.reject();
        };
        browse->click();
        EXPECT_EQ(fill->text().toStdString(), accept ? "20" : "11");
    }
}

TEST_F(DcodePickers, ReloadKeepsTheSelectionAndMovesOffADeletedCurrentRow) {
    CString text("10, 12, 20");
    CBrowseDCodes dialog(&text, nullptr);
    DC_LIST& list = dialog.list();
    list.ensure_row_visible(2); // current row D12
    remove_dcode(find_dcode(12));
    list.reload(true);
    EXPECT_EQ(list.selected_rows(), (std::vector<int>{0, 2}));
    EXPECT_EQ(list.row_dcode(list.current_row()), 11);
}

// Ctrl+T's target dialog: "<--- Browse..." opens the D Codes table as a picker on the typed D
// code (made without a shape when missing); a pick fills the field and closes the dialog as OK,
// Cancel leaves the dialog open on the typed number.
TEST_F(DcodePickers, TranscodeTargetBrowsesTheDcodeTable) {
    struct {
        const char* typed;
        bool pick;
    } const cases[] = {{"11", true}, {"500", false}, {"500", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + (c.pick ? " picked" : " cancelled"));
        CTranscodeDCDlg dialog;
        dialog.edit(CTranscodeDCDlg::k_id_number)->setText(c.typed);
        int opened = 0;
        g_modal_driver = [&](QDialog& d) {
            ++opened;
            auto& table = dynamic_cast<CSetupDCodes&>(d);
            EXPECT_EQ(table.windowTitle().toStdString(), "Transcode To D Code");
            EXPECT_EQ(table.grid().row_dcode(table.grid().current_row()), std::atoi(c.typed));
            table.grid().make_dcode_current(20);
            c.pick ? table.accept() : table.reject();
        };
        auto* browse = qobject_cast<QPushButton*>(dialog.field(CTranscodeDCDlg::k_id_browse));
        ASSERT_NE(browse, nullptr);
        browse->click();
        EXPECT_EQ(opened, 1);
        const DIX_DESC* typed = find_dcode(std::atoi(c.typed));
        ASSERT_NE(typed, nullptr) << "the typed D code has its slot";
        if (c.pick) {
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
            EXPECT_EQ(dialog.number(), 20);
        } else {
            EXPECT_NE(dialog.result(), QDialog::Accepted);
            EXPECT_EQ(dialog.edit(CTranscodeDCDlg::k_id_number)->text().toStdString(), c.typed);
            EXPECT_EQ(typed->aperture.shape, k_shape_undefined);
        }
    }
}

// A reload that finds the same D codes redraws the rows where they are: no model reset, the
// picked rows and the current row stay; a new D code rebuilds the rows, keeping the picks.
TEST_F(DcodePickers, ReloadOfTheSameDcodesRedrawsInPlace) {
    CString text("10, 12, 20");
    CBrowseDCodes dialog(&text, nullptr);
    DC_LIST& list = dialog.list();
    list.ensure_row_visible(2);
    int resets = 0, redrawn = 0;
    QObject::connect(list.control()->model(), &QAbstractItemModel::modelReset, [&] { ++resets; });
    QObject::connect(list.control()->model(), &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex& top, const QModelIndex& bottom) {
                         redrawn += bottom.row() - top.row() + 1;
                     });
    ASSERT_TRUE(define_dcode(make(k_shape_circle, 55 * k_mil, 0), 11)); // a new aperture only
    list.reload(true);
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(redrawn, 4);
    EXPECT_EQ(list.selected_rows(), (std::vector<int>{0, 2, 3}));
    EXPECT_EQ(list.row_dcode(list.current_row()), 12);
    ASSERT_TRUE(define_dcode(make(k_shape_circle, 60 * k_mil, 0), 15));
    list.reload(true);
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(list.selected_rows(), (std::vector<int>{0, 2, 4}));
    EXPECT_EQ(list.row_dcode(list.current_row()), 12);
}

} // namespace
