// Setup > D Codes... (F5) on the ekf2 board opened through the program: every column sorts in
// the table's own order, the preview draws only a single selection, Ctrl+D deletes the unused D
// codes while D alone makes the selected D code a diamond, a full table refuses Insert with
// error 7, Transcode... moves the picked D code into the asked range (one undo step), and the
// column widths come back after a restart. Setup > Tool Codes... (Shift+F5)
// and Select > Drill And Rout... (Ctrl+Shift+T) reach their dialogs, and Select selects the
// elements of the chosen tool. Captures go under build/tests/dialog_captures.
#include "dcode_table_driver.h"
#include "real_app_env.h"

#include "app/ShellHooks.h"
#include "app/document_services.h"
#include "app/ui/dialog_capture.h"
#include "database/DCODE_TABLE.h"
#include "database/TOOL_TABLE.h"
#include "database/element_counts.h"
#include "database/region_apertures.h"
#include "export/tool_transcoding.h"
#include "layers_dcodes/dcode_grid_cells.h"
#include "layers_dcodes/dcode_transcoding.h"
#include "layers_dcodes/ui/CSetupDCodes.h"
#include "layers_dcodes/ui/CSetupToolcodes.h"
#include "layers_dcodes/ui/CToolSetupForm.h"
#include "layers_dcodes/ui/DCODE_IMAGE.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QTableWidget>
#include <QTimer>

#include <functional>

namespace {

const std::string k_ekf2 = QUILLON_TESTDATA_DIR "/gerbv/example/ekf2";

class DcodeSetupTable : public RealAppEnv {
protected:
    void open_ekf2() {
        ASSERT_TRUE(std::filesystem::is_directory(k_ekf2)) << k_ekf2;
        start({k_ekf2});
        if (HasFatalFailure())
            return;
        ASSERT_GT(g_dcode_table.count, 10) << "the board did not open";
    }
    // Runs F5 with fn driving the table; other dialogs opened meanwhile are accepted.
    void with_table(const std::function<void(CSetupDCodes&)>& fn) {
        EXPECT_TRUE(drive_dcode_table([&] { run_menu_item(32782); }, fn)) << "F5 opened no table";
    }
    static void press(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QKeyEvent down(QEvent::KeyPress, key, mods);
        QApplication::sendEvent(w, &down);
        QApplication::processEvents();
    }
    static std::vector<std::string> column_cells(CSetupDCodes& t, int column) {
        std::vector<std::string> out;
        QAbstractItemModel* m = t.grid().control()->model();
        for (int r = 0; r < m->rowCount(); ++r)
            out.push_back(m->index(r, column).data().toString().toLatin1().toStdString());
        return out;
    }
};

TEST_F(DcodeSetupTable, EveryColumnSortsInTheTablesOrder) {
    open_ekf2();
    if (HasFatalFailure())
        return;
    EXPECT_EQ(app->main_frame()->action(32782)->shortcut().toString().toStdString(), "F5");
    with_table([&](CSetupDCodes& t) {
        EXPECT_EQ(t.grid().last_row() + 1, g_dcode_table.count);
        EXPECT_EQ(t.action(32946) != nullptr, true);
        for (int column = 0; column < k_dcode_grid_columns; ++column)
            for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
                t.grid().control()->sortByColumn(column, order);
                const std::vector<std::string> cells = column_cells(t, column);
                ASSERT_EQ(int(cells.size()), g_dcode_table.count);
                for (size_t i = 0; i + 1 < cells.size(); ++i) {
                    const int c =
                        dcode_grid_compare(column, cells[i].c_str(), cells[i + 1].c_str());
                    ASSERT_TRUE(order == Qt::AscendingOrder ? c <= 0 : c >= 0)
                        << "column " << column << " row " << i << ": '" << cells[i] << "' '"
                        << cells[i + 1] << "'";
                }
                // The rows stay whole: each row's D code shows its own cells.
                for (int r = 0; r <= t.grid().last_row(); r += 7) {
                    const DIX_DESC* e = find_dcode(t.grid().row_dcode(r));
                    ASSERT_NE(e, nullptr);
                    EXPECT_EQ(std::string(dcode_grid_cell(*e, column).GetString()),
                              cells[static_cast<size_t>(r)]);
                }
            }
        t.grid().control()->sortByColumn(6, Qt::DescendingOrder);
        capture(t, "dcode_setup_table_by_pads");
    });
}

// While the table is open the view is not repainted for each change (a change of the data asks
// for a redraw, which waits); when the table closes the view is drawn again.
TEST_F(DcodeSetupTable, TheViewWaitsWhileTheTableIsOpen) {
    open_ekf2();
    ASSERT_FALSE(HasFatalFailure());
    ShellHooks& hooks = shell_hooks();
    ASSERT_TRUE(hooks.invalidate_view_window) << "no view";
    const std::function<void()> real = hooks.invalidate_view_window;
    int invalidations = 0;
    hooks.invalidate_view_window = [&] {
        ++invalidations;
        real();
    };
    int while_open = -1;
    with_table([&](CSetupDCodes&) {
        notify_data_changed(true, true);
        invalidate_view();
        while_open = invalidations;
    });
    EXPECT_EQ(while_open, 0) << "the view was repainted while the table was open";
    EXPECT_GE(invalidations, 1) << "closing the table draws the view";
    hooks.invalidate_view_window = real;
}

TEST_F(DcodeSetupTable, PreviewShowsOnlyASingleSelection) {
    open_ekf2();
    if (HasFatalFailure())
        return;
    with_table([&](CSetupDCodes& t) {
        t.grid().select_only_row(2);
        QApplication::processEvents();
        EXPECT_FALSE(t.preview()->pixmap().isNull() && t.preview()->text().isEmpty());
        capture(t, "dcode_setup_table_preview");
        t.grid().set_row_selected(3, true);
        QApplication::processEvents();
        EXPECT_TRUE(t.preview()->pixmap().isNull() && t.preview()->text().isEmpty())
            << "two rows selected: nothing drawn";
    });
}

TEST_F(DcodeSetupTable, CtrlDDeletesUnusedAndDMakesADiamond) {
    open_ekf2();
    if (HasFatalFailure())
        return;
    APERTURE spare;
    spare.reset(k_shape_circle);
    spare.x = 5000;
    ASSERT_TRUE(define_dcode(spare, 9990));
    ASSERT_TRUE(define_dcode(spare, 9991));
    int used = 0;
    for_each_dcode([&](DIX_DESC& e) {
        if (!used && e.is_used() && e.aperture.shape == k_shape_circle)
            used = e.number;
    });
    ASSERT_NE(used, 0);
    with_table([&](CSetupDCodes& t) {
        QWidget* grid = t.grid().control();
        // As in the program, the table is the active window while keys arrive.
        t.show();
        QApplication::setActiveWindow(&t);
        grid->setFocus();
        QApplication::processEvents();
        press(grid, Qt::Key_D, Qt::ControlModifier);
        EXPECT_EQ(find_dcode(9990), nullptr);
        EXPECT_EQ(find_dcode(9991), nullptr);
        EXPECT_EQ(t.grid().find_row(9990), -1) << "the table reloaded";
        t.grid().select_only_row(t.grid().find_row(used));
        press(grid, Qt::Key_D);
        EXPECT_EQ(find_dcode(used)->aperture.shape, k_shape_diamond);
        EXPECT_EQ(t.grid().find_row(used), t.grid().current_row());
        capture(t, "dcode_setup_table_diamond");
    });
    // One undo step gives the round back.
    run_menu_item(57643);
    EXPECT_EQ(find_dcode(used)->aperture.shape, k_shape_circle);
}

TEST_F(DcodeSetupTable, TranscodeMovesThePickedDCodeIntoTheRange) {
    open_ekf2();
    if (HasFatalFailure())
        return;
    int used = 0;
    for_each_dcode([&](DIX_DESC& e) {
        if (!used && e.is_used())
            used = e.number;
    });
    ASSERT_NE(used, 0);
    ASSERT_EQ(find_dcode(5000), nullptr);
    const TRANSCODE_TO_RANGE_PARAMS kept = g_transcode_to_range_params;
    g_transcode_to_range_params = TRANSCODE_TO_RANGE_PARAMS{};
    g_transcode_to_range_params.range = DC_RANGE(5000, 5010);
    with_table([&](CSetupDCodes& t) {
        t.grid().select_only_row(t.grid().find_row(used));
        // As the Operations menu runs it (the menu enables it for a picked row).
        ASSERT_NE(t.action(32946), nullptr);
        t.run_command(32946);
        EXPECT_NE(t.grid().find_row(5000), -1) << "the table reloaded";
    });
    g_transcode_to_range_params = kept;
    ASSERT_NE(find_dcode(5000), nullptr) << "nothing was transcoded";
    EXPECT_TRUE(find_dcode(5000)->is_used());
    // One undo step gives the elements back to their D code and removes the one made.
    run_menu_item(57643);
    EXPECT_EQ(find_dcode(5000), nullptr);
    ASSERT_NE(find_dcode(used), nullptr);
    EXPECT_TRUE(find_dcode(used)->is_used());
}

TEST_F(DcodeSetupTable, FullTableRefusesInsertWithError7) {
    open_ekf2();
    if (HasFatalFailure())
        return;
    APERTURE round;
    round.reset(k_shape_circle);
    round.x = 4000;
    for (int n = 20000; g_dcode_table.count < k_dcode_slots; ++n) {
        if (!find_dcode(n)) {
            ASSERT_TRUE(define_dcode(round, n));
        }
    }
    bool asked = false;
    g_modal_driver = [&](QDialog& d) {
        if (auto* table = dynamic_cast<CSetupDCodes*>(&d)) {
            g_last_error_code = 0;
            press(table->grid().control(), Qt::Key_Insert);
            EXPECT_EQ(g_last_error_code, 7);
            table->accept();
            return;
        }
        asked = true;
        d.reject();
    };
    run_menu_item(32782);
    g_modal_driver = nullptr;
    EXPECT_FALSE(asked) << "no number dialog for a full table";
}

TEST_F(DcodeSetupTable, ColumnWidthsSurviveARestart) {
    open_ekf2();
    if (HasFatalFailure())
        return;
    with_table([&](CSetupDCodes& t) {
        for (int c = 0; c < k_dcode_grid_columns; ++c)
            t.grid().control()->setColumnWidth(c, 40 + 5 * c);
    });
    stop();
    start({k_ekf2});
    if (HasFatalFailure())
        return;
    with_table([&](CSetupDCodes& t) {
        for (int c = 0; c < k_dcode_grid_columns; ++c)
            EXPECT_EQ(t.grid().control()->columnWidth(c), 40 + 5 * c) << c;
    });
}

TEST_F(DcodeSetupTable, ToolCodesAndSelectionByTool) {
    open_ekf2();
    if (HasFatalFailure())
        return;
    EXPECT_EQ(app->main_frame()->action(32783)->shortcut().toString().toStdString(), "Shift+F5");
    EXPECT_EQ(app->main_frame()->action(34016)->shortcut().toString().toStdString(),
              "Ctrl+Shift+T");
    // Shift+F5: the tool setup form, which speaks the text protocol only.
    g_modal_driver = [&](QDialog& d) {
        auto& form = dynamic_cast<CToolSetupForm&>(d);
        EXPECT_EQ(form.table()->rowCount(), 255);
        EXPECT_EQ(std::string(form.apply().GetString()), "OK ") << "unchanged rows change nothing";
        form.table()->item(200, 1)->setText("Via");
        form.table()->item(200, 2)->setText("0.5");
        EXPECT_EQ(std::string(form.apply().GetString()), "OK One tool changed");
        capture(form, "tool_setup_form");
        form.accept();
    };
    run_menu_item(32783);
    EXPECT_EQ(g_tool_table.types[201], k_tool_via);
    // Ctrl+Shift+F5: the classic dialog.
    g_modal_driver = [&](QDialog& d) {
        auto& tools = dynamic_cast<CSetupToolcodes&>(d);
        EXPECT_EQ(tools.list()->topLevelItemCount(), 255);
        capture(tools, "tool_codes");
        tools.accept();
    };
    run_menu_item(33841);
    const TOOL_COUNTS counts = count_tool_elements();
    ASSERT_FALSE(counts.counts.empty()) << "ekf2 has drill files";
    const int tool = counts.counts.begin()->first;
    g_modal_driver = [&](QDialog& d) {
        auto& select = dynamic_cast<CSelectNcTools&>(d);
        EXPECT_EQ(select.list()->topLevelItemCount(), int(counts.counts.size()));
        select.list()->item_of(tool)->setSelected(true);
        capture(select, "select_nc_tools");
        select.accept();
    };
    run_menu_item(34016);
    g_modal_driver = nullptr;
    int64_t selected = 0;
    for (int layer = 1; layer <= 255; ++layer)
        for (SUBLAYER* s = ELEMENT_TABLES[1].layers[layer].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                if (r->is_leaf()) {
                    EXPECT_EQ(region_tool_number(*r), tool);
                    for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                        ++selected;
                }
    EXPECT_EQ(selected, int64_t(counts.counts.at(tool)));
}

} // namespace
