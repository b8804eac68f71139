// The trace repair, arc conversion and snapping rows of the main menu on hellboard opened through
// the program: Edit > Trim Selected Traces... refuses a percent above 100 and stays open, then
// trims; Edit > Edit Selection > Special > Break Intersecting Traces, Select > Special >
// Intersecting Traces and Dangling Traces; Replace Arcs With Chords... refuses the angles 0 and
// 90.5 and takes 90, with the note hidden for the selection; Tools > Convert Arcs (both rows, the
// note shown); Break Arcs Into Quadrants; Snap To Grid... (Ctrl+M) through its tolerance prompt;
// the Trim Traces tool clicked on two crossing traces. Each edit is undone by Edit > Undo back to
// the identical elements, and the job saved after an edit reopens with the result.

#include "real_app_env.h"

#include "app/dialogs/CExchangeDialog.h"
#include "app/dialogs/CPropertySheet.h"
#include "app/dialogs/numeric_dialogs.h"
#include "app/job_saving.h"
#include "app/trace_repair_commands.h"
#include "database/EL_PLACE.h"
#include "database/element_insert.h"
#include "database/element_items.h"
#include "database/selection_moves.h"
#include "database/undo_recording.h"
#include "editing/arc_conversion.h"
#include "editing/snapping.h"
#include "editing/tool_layers.h"
#include "editing/trace_repair.h"
#include "editing/ui/CDeletePadsDlg.h"
#include "editing/ui/CSnapToPadmaster.h"
#include "editing/ui/CToChordsDlg.h"
#include "editing/ui/CTrimTracesDlg.h"
#include "editing/unused_pads.h"
#include "fabrication/ui/CToolLayers.h"
#include "fabrication/ui/CToolOptions.h"
#include "view/SCREEN_GRID.h"
#include "view/tool_clicks.h"
#include "view/tool_state.h"
#include "view/view_window_ops.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>

#include <algorithm>

namespace {

namespace fs = std::filesystem;

const std::string k_hellboard = QUILLON_TESTDATA_DIR "/gerbv/example/hellboard";

// Every element of tables 0 and 1: layer, kind, D-code slot and geometry, sorted.
std::vector<std::string> job_elements() {
    // The table number is left out of the text, so selecting or deselecting does not change the
    // result. That lets a test compare a snapshot with the state after Undo, which may bring
    // elements back selected.
    std::vector<std::string> out;
    for (int t = 0; t < 2; ++t)
        for (int l = 1; l <= 255; ++l)
            for (SUBLAYER* s = ELEMENT_TABLES[t].layers[l].head; s; s = s->next)
                for (REGION* r = s->first; r; r = r->next)
                    for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                        // A pad in slot 4 at (10,20) on layer 1, sublayer 1 gives "L1.1 k", the
                        // kind number and then " s4 10,20". An element that is no pad, trace or
                        // arc is recorded by this first part alone.
                        std::string e = "L" + std::to_string(l) + "." + std::to_string(s->number) +
                                        " k" + std::to_string(r->kind) + " s" +
                                        std::to_string(r->slot);
                        // The link does not carry its own type here, so the kind of its region
                        // decides which cast is valid.
                        if (r->kind == KIND_PAD) {
                            const lPOINT p = static_cast<PAD_ITEM*>(i)->pos;
                            e += " " + std::to_string(p.x) + "," + std::to_string(p.y);
                        } else if (r->kind == KIND_TRACE) {
                            const END_PTS q = static_cast<TRACE_ITEM*>(i)->seg;
                            e += " " + std::to_string(q.p1.x) + "," + std::to_string(q.p1.y) + " " +
                                 std::to_string(q.p2.x) + "," + std::to_string(q.p2.y);
                        } else if (r->kind == KIND_ARC) {
                            const lARC& a = static_cast<ARC_ITEM*>(i)->arc;
                            e += " " + std::to_string(a.centre.x) + "," +
                                 std::to_string(a.centre.y) + " " + std::to_string(a.start.x) +
                                 "," + std::to_string(a.start.y) + " " + std::to_string(a.end.x) +
                                 "," + std::to_string(a.end.y);
                        }
                        out.push_back(e);
                    }
    // An element that is removed and put back can land elsewhere in its list. Sorting makes the
    // comparison independent of that order, while duplicates are still counted one by one.
    std::sort(out.begin(), out.end());
    return out;
}

// Looks at one table only. With table 1 this tells how many selected elements of a kind there are,
// which is how the tests measure a selection command.
int count_kind(int table, int kind) {
    int n = 0;
    for (int l = 1; l <= 255; ++l)
        for (SUBLAYER* s = ELEMENT_TABLES[table].layers[l].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                if (r->kind == kind)
                    n += r->item_count();
    return n;
}

// Each test calls open_board itself, since one of them needs a different board. The usual course
// is a snapshot with job_elements, a menu item with its dialog run by g_modal_driver, checks on
// the global results, and then one Undo back to the snapshot.
class TraceRepairCommandsTest : public RealAppEnv {
protected:
    void open_board(const std::string& source = k_hellboard, const char* name = "hellboard") {
        open_board_copy(source, name);
        // An ASSERT that fails in a called function does not stop the caller. This check leaves
        // open_board early, and the tests repeat it after the call for the same reason.
        if (HasFatalFailure())
            return;
        // Boxes that a refused field shows are closed as they appear.
        QObject::connect(&closer_, &QTimer::timeout, [] {
            // Dialogs of this type belong to the driver. The boxes they raise for a refused value
            // would block accept() until somebody closed them, and the timer does that.
            if (QWidget* modal = QApplication::activeModalWidget())
                if (!dynamic_cast<CExchangeDialog*>(modal))
                    modal->close();
        });
        closer_.start(20);
    }
    // The layer with the most traces.
    static int trace_layer() {
        // Starting from -1 lets a layer without traces be chosen if there is nothing better. Only
        // a larger count replaces the best, so counts of 4, 9 and 9 on layers 1 to 3 give layer 2.
        // Selected traces are not counted.
        int best = 0, most = -1;
        for (int l = 1; l <= ELEMENT_TABLES[0].highest_layer; ++l) {
            int n = 0;
            for (SUBLAYER* s = ELEMENT_TABLES[0].layers[l].head; s; s = s->next)
                for (REGION* r = s->first; r; r = r->next)
                    if (r->kind == KIND_TRACE)
                        n += r->item_count();
            if (n > most) {
                most = n;
                best = l;
            }
        }
        return best;
    }
    // Runs a single Undo, so it also checks that the whole command was recorded as one step.
    void undo_gives_back(const std::vector<std::string>& before) {
        run_menu_item(57643); // Edit > Undo
        EXPECT_EQ(job_elements(), before);
    }
    QTimer closer_;
};

TEST_F(TraceRepairCommandsTest, TrimDialogRefusesABadPercentThenTrimsAndIsUndone) {
    open_board();
    ASSERT_FALSE(HasFatalFailure());
    const int layer = trace_layer();
    // The trim works on selected traces, so an empty selection here would make the rest of the
    // test meaningless.
    ASSERT_GT(select_layers(LAYER_CHOOSER_BASE::range_of(layer, layer), false), 0);
    const auto before = job_elements();
    int opened = 0;
    // Each refused value is corrected before the next one is tried, so the second refusal can come
    // only from the gap and not from the percent that was left over.
    g_modal_driver = [&](QDialog& dialog) {
        ++opened;
        auto& d = dynamic_cast<CTrimTracesDlg&>(dialog);
        EXPECT_EQ(d.windowTitle().toStdString(), "Trim Selected Traces");
        d.edit(CTrimTracesDlg::k_id_percent)->setText("150");
        d.accept();
        EXPECT_NE(d.result(), QDialog::Accepted) << "a percent above 100 keeps it open";
        d.edit(CTrimTracesDlg::k_id_percent)->setText("10");
        d.edit(CTrimTracesDlg::k_id_gap)->setText("-2");
        d.accept();
        EXPECT_NE(d.result(), QDialog::Accepted) << "a negative gap keeps it open";
        d.edit(CTrimTracesDlg::k_id_gap)->setText("5 mil");
        d.edit(CTrimTracesDlg::k_id_length)->setText("3 mil");
        d.accept();
        EXPECT_EQ(d.result(), QDialog::Accepted);
    };
    run_menu_item(k_cmd_trim_selected_traces);
    g_modal_driver = nullptr;
    EXPECT_EQ(opened, 1);
    const TRIM_PARAMS p = stored_trim_params();
    // The dialog takes a percent and the parameters hold a fraction: 10 becomes 0.1.
    EXPECT_DOUBLE_EQ(p.clip_fraction, 0.1);
    EXPECT_EQ(p.connect_gap, int32_t(std::lround(5 * g_db_units_per_mil)));
    EXPECT_NE(g_status_text.str().find("changed"), std::string::npos) << g_status_text;
    // When the counters show no change and no added piece, the trim has nothing for Undo to take
    // back, so the step is left out.
    if (g_trace_edit_counts.changed + g_trace_edit_counts.added > 0)
        undo_gives_back(before);
}

TEST_F(TraceRepairCommandsTest, BreakAndSelectCrossingAndDanglingFromTheMenu) {
    open_board();
    ASSERT_FALSE(HasFatalFailure());
    // Clears the selection first, so that what is counted in table 1 afterwards comes from the
    // menu item alone.
    deselect_all();
    run_menu_item(k_cmd_select_intersecting_traces);
    const int crossing = count_kind(1, KIND_TRACE) + count_kind(1, KIND_ARC);
    EXPECT_GT(crossing, 0);
    EXPECT_NE(g_status_text.str().find("selected"), std::string::npos) << g_status_text;
    // Breaking works on the selection, so everything is selected and not just the crossing traces
    // found above.
    select_all(true);
    const auto before = job_elements();
    run_menu_item(k_cmd_break_intersecting_traces);
    EXPECT_GT(g_trace_edit_counts.changed, 0);
    EXPECT_NE(g_status_text.str().find("changed"), std::string::npos) << g_status_text;
    // The result saved and reopened is the result.
    const auto broken = job_elements();
    // The file has to be written before the Undo below: it keeps the broken traces while the open
    // document goes back to the old ones, so the reopened elements cannot simply be those still in
    // memory.
    const std::string saved = folder.file("broken.bin");
    ASSERT_TRUE(app->save_document_as(saved.c_str()));
    undo_gives_back(before);
    // A modified document would make the program ask about saving when another one is opened, and
    // that question would hold up the test.
    app->document()->SetModifiedFlag(false);
    ASSERT_TRUE(app->OpenDocumentFile(saved.c_str()));
    QApplication::processEvents();
    EXPECT_EQ(job_elements(), broken);
    deselect_all();
    // After the break, traces that crossed share an end point at the crossing, so the same command
    // must now select none.
    run_menu_item(k_cmd_select_intersecting_traces);
    EXPECT_EQ(count_kind(1, KIND_TRACE) + count_kind(1, KIND_ARC), 0)
        << "nothing crosses after the break";
    deselect_all();
    run_menu_item(k_cmd_select_dangling_traces);
    EXPECT_NE(g_status_text.str().find("selected"), std::string::npos) << g_status_text;
}

TEST_F(TraceRepairCommandsTest, ChordDialogRefusesBadAnglesAndConvertsTheSelectedArcs) {
    open_board();
    ASSERT_FALSE(HasFatalFailure());
    // Borrows the slot of a region already on the board, so that the new arc refers to a D code
    // that exists.
    const int slot = ELEMENT_TABLES[0].layers[1].head->first->slot;
    // The first number is the table, so the arc is created as a selected element. The region is
    // added first because add_arc_item is given only the geometry.
    EL_PLACE{1, 1, 1}.add_region(KIND_ARC, slot);
    lARC half;
    // The ends lie on opposite sides of the centre at the distance of the radius, which makes a
    // half circle. The quadrant data is updated last because it depends on these points.
    half.centre = lPOINT(0, 0);
    half.radius = 100000;
    half.start = lPOINT(-100000, 0);
    half.end = lPOINT(100000, 0);
    half.update_quadrants();
    ASSERT_TRUE(add_arc_item(half));
    // Loops over a table may stop at its highest layer, as trace_layer does, so the table must be
    // told that layer 1 is now in use.
    ELEMENT_TABLES[1].raise_highest(1);
    const auto before = job_elements();
    int opened = 0;
    g_modal_driver = [&](QDialog& dialog) {
        ++opened;
        auto& d = dynamic_cast<CToChordsDlg&>(dialog);
        EXPECT_EQ(d.windowTitle().toStdString(), "Convert Arcs To Chords Method");
        // isVisibleTo asks whether the note would show once the dialog does, so the answer does
        // not depend on the dialog being on the screen.
        EXPECT_FALSE(d.note()->isVisibleTo(&d)) << "no active-layers note for the selection";
        // The angle method is chosen first, so that the angle field is the one that counts when
        // the dialog is accepted.
        static_cast<QRadioButton*>(d.field(CToChordsDlg::k_id_angle))->setChecked(true);
        // These values lie just outside the accepted range: 0 is excluded at the bottom, and 90
        // itself is taken below.
        for (const char* bad : {"0", "90.5"}) {
            d.edit(CToChordsDlg::k_id_angle_value)->setText(bad);
            d.accept();
            EXPECT_NE(d.result(), QDialog::Accepted) << bad;
        }
        d.edit(CToChordsDlg::k_id_angle_value)->setText("90");
        d.accept();
        EXPECT_EQ(d.result(), QDialog::Accepted);
    };
    run_menu_item(k_cmd_selected_arcs_to_chords);
    g_modal_driver = nullptr;
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(stored_chord_params().mode, 1);
    EXPECT_EQ(g_arcs_converted, 1);
    EXPECT_EQ(g_arc_pieces, 2) << "a half circle in steps of at most 90 degrees";
    EXPECT_EQ(count_kind(1, KIND_ARC), 0);
    // This also prepares the next command, which needs the arc back and selected.
    undo_gives_back(before);

    // The same arc into quadrants from the menu, then from Tools for the active layers.
    run_menu_item(k_cmd_selected_arcs_to_quadrants);
    // A half circle that starts and ends on the horizontal axis covers two whole quadrants,
    // whichever way round it runs.
    EXPECT_EQ(count_kind(1, KIND_ARC), 2);
    undo_gives_back(before);
    // With nothing selected, the arc can be reached only through its layer, which is what the
    // Tools rows work on.
    deselect_all();
    run_menu_item(k_cmd_arcs_to_quadrants_active);
    // At least one and not exactly one, because the active layers may hold arcs of the board
    // besides the one added here.
    EXPECT_GE(g_arcs_converted, 1);
    undo_gives_back(before);
    opened = 0;
    g_modal_driver = [&](QDialog& dialog) {
        ++opened;
        auto& d = dynamic_cast<CToChordsDlg&>(dialog);
        EXPECT_TRUE(d.note()->isVisibleTo(&d)) << "the active-layers note";
        // Accepted without touching a field, so the conversion runs with the values the dialog
        // came up with.
        d.accept();
    };
    run_menu_item(k_cmd_arcs_to_chords_active);
    g_modal_driver = nullptr;
    EXPECT_EQ(opened, 1);
    EXPECT_GE(g_arcs_converted, 1);
    undo_gives_back(before);
}

TEST_F(TraceRepairCommandsTest, SnapToGridCtrlMAsksTheToleranceAndSnaps) {
    open_board();
    ASSERT_FALSE(HasFatalFailure());
    QAction* item = app->main_frame()->action(k_cmd_snap_to_grid);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->shortcut().toString().toStdString(), "Ctrl+M");
    const int slot = ELEMENT_TABLES[0].layers[1].head->first->slot;
    const int32_t mil = int32_t(std::lround(g_db_units_per_mil));
    // The grid is set here, because the expected position follows from its origin and spacing.
    g_screen_grid.origin = lPOINT(0, 0);
    g_screen_grid.spacing = lPOINT(50 * mil, 50 * mil);
    EL_PLACE{1, 1, 1}.add_region(KIND_PAD, slot);
    // With a grid of 50 mil and a tolerance of 3 mil, the pad at 101 is 1 mil from the line at 100
    // and snaps. The pad at 110 is 10 mil from the nearest line and stays.
    ASSERT_TRUE(add_pad_item(lPOINT(101 * mil, 0)));
    ASSERT_TRUE(add_pad_item(lPOINT(110 * mil, 0)));
    ELEMENT_TABLES[1].raise_highest(1);
    const auto before = job_elements();
    int opened = 0;
    g_modal_driver = [&](QDialog& dialog) {
        ++opened;
        auto& d = dynamic_cast<CDialogDim&>(dialog);
        EXPECT_EQ(d.windowTitle().toStdString(), "Tolerance");
        QLineEdit* edit = d.findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        edit->setText("3 mil");
        d.accept();
    };
    // The prompt blocks this call, so the driver must be in place before it.
    run_menu_item(k_cmd_snap_to_grid);
    g_modal_driver = nullptr;
    EXPECT_EQ(opened, 1);
    // The typed length is kept as a setting in database units.
    EXPECT_EQ(g_app_settings.get(settings_field::snap_tolerance), 3 * mil);
    std::vector<lPOINT> selected;
    // The cast needs no check of the kind, because the only selected elements in this test are the
    // two pads added above.
    for (SUBLAYER* s = ELEMENT_TABLES[1].layers[1].head; s; s = s->next)
        for (REGION* r = s->first; r; r = r->next)
            for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                selected.push_back(static_cast<PAD_ITEM*>(i)->pos);
    ASSERT_EQ(selected.size(), 1u) << "only the snapped pad stays selected";
    EXPECT_EQ(selected[0], lPOINT(100 * mil, 0));
    // Searching backwards from position 0 can match only at the start, so this tests how the text
    // begins.
    EXPECT_EQ(g_status_text.str().rfind("One element snapped to grid=", 0), 0u) << g_status_text;
    run_menu_item(57643);
    EXPECT_EQ(job_elements(), before);
}

TEST_F(TraceRepairCommandsTest, TrimTracesToolClipsTwoCrossingTraces) {
    open_board();
    ASSERT_FALSE(HasFatalFailure());
    const int slot = ELEMENT_TABLES[0].layers[1].head->first->slot;
    const int32_t mil = int32_t(std::lround(g_db_units_per_mil));
    // Away from the board's data, with the view on them: two traces crossing with an overhang
    // of 5 mil.
    const lPOINT o(-3000 * mil, -3000 * mil);
    // Table 0 this time: the tool picks the traces by clicks, so they are not selected beforehand.
    EL_PLACE{0, 1, 1}.add_region(KIND_TRACE, slot);
    // This trace runs from x=0 to x=200 mil, seen from o. The second stands at x=150 and runs from
    // y=-5 to y=200, so they cross at (150,0) with 5 mil of the second hanging below.
    ASSERT_TRUE(add_trace_item(END_PTS(o, o + lPOINT(200 * mil, 0))));
    ASSERT_TRUE(
        add_trace_item(END_PTS(o + lPOINT(150 * mil, -5 * mil), o + lPOINT(150 * mil, 200 * mil))));
    deselect_all();
    // The view covers both traces with 50 mil to spare on each side, so the clicks below fall
    // inside it.
    zoom_to_rect(lRECT(o.x - 50 * mil, o.y - 50 * mil, o.x + 250 * mil, o.y + 250 * mil), 0, true);
    const auto before = job_elements();
    QAction* tool = app->main_frame()->action(k_cmd_trim_traces_tool);
    ASSERT_NE(tool, nullptr);
    // Triggering a disabled action does nothing in Qt, so the menu states are brought up to date
    // first.
    app->main_frame()->update_menu_states();
    tool->trigger();
    QApplication::processEvents();
    ASSERT_EQ(g_active_tool.command, k_cmd_trim_traces_tool);
    // Clicks on the first trace left of the crossing, and the next click is on the second trace
    // above it. Neither touches the overhang, which is the part that must go.
    set_cursor(o.x + 50 * mil, o.y);
    dispatch_tool_click(g_active_tool);
    // The tool needs two traces: step 1 means that it holds the first and waits for the second,
    // and the trim happens on the second click.
    EXPECT_EQ(g_active_tool.step, 1u);
    set_cursor(o.x + 150 * mil, o.y + 100 * mil);
    dispatch_tool_click(g_active_tool);
    EXPECT_EQ(g_active_tool.step, 0u) << "ready for the next pair";
    EXPECT_GT(g_trace_edit_counts.changed, 0) << g_status_text;
    // No end lies below the crossing any more.
    for (SUBLAYER* s = ELEMENT_TABLES[1].layers[1].head; s; s = s->next)
        for (REGION* r = s->first; r; r = r->next)
            if (r->kind == KIND_TRACE)
                for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                    const END_PTS q = static_cast<TRACE_ITEM*>(i)->seg;
                    // The lower of the two ends is compared, because a clipped trace need not keep
                    // its direction.
                    EXPECT_GE(std::min(q.p1.y, q.p2.y), o.y) << "the overhang is clipped";
                }
    run_menu_item(57643);
    deselect_all();
    EXPECT_EQ(job_elements(), before);
}

TEST_F(TraceRepairCommandsTest, SnapToPadmasterSheetStoresOnlyVisitedPagesAndRefusesBadValues) {
    open_board(QUILLON_TESTDATA_DIR "/gerbv/example/ekf2", "ekf2");
    ASSERT_FALSE(HasFatalFailure());
    // Starts from known flags, so that the result below shows which bits the sheet wrote and which
    // it left alone.
    set_snap_padmaster_flags(SNAP_PM_IN_FRAME | SNAP_PM_SELECT_RESULT);
    const int32_t mil = int32_t(std::lround(g_db_units_per_mil));
    int opened = 0;
    g_modal_driver = [&](QDialog& dialog) {
        ++opened;
        auto& sheet = dynamic_cast<CPropertySheet&>(dialog);
        EXPECT_EQ(sheet.windowTitle().toStdString(), "Snap To Padmaster");
        ASSERT_EQ(sheet.page_count(), 3);
        auto* layers = dynamic_cast<CToolLayers*>(sheet.page(0));
        ASSERT_NE(layers, nullptr);
        EXPECT_TRUE(layers->layers().any()) << "the active layers are listed";
        // The options page is only checked for its type. Making it the active page would count as
        // a visit and let it store its flags.
        EXPECT_NE(dynamic_cast<CToolOptions*>(sheet.page(1)), nullptr);
        sheet.set_active_page(2);
        auto* snap = dynamic_cast<CSnapToPadmaster*>(sheet.page(2));
        ASSERT_NE(snap, nullptr);
        auto* tolerance = static_cast<QLineEdit*>(snap->field(CSnapToPadmaster::k_id_tolerance));
        // The tolerance is refused before the traces box is ticked, so the sheet must still be
        // usable after a refusal and take both values on the second accept.
        tolerance->setText("-3");
        sheet.accept();
        EXPECT_NE(sheet.result(), QDialog::Accepted) << "a negative tolerance keeps it open";
        tolerance->setText("2 mil");
        static_cast<QCheckBox*>(snap->field(CSnapToPadmaster::k_id_traces))->setChecked(true);
        sheet.accept();
        EXPECT_EQ(sheet.result(), QDialog::Accepted);
    };
    run_menu_item(k_cmd_snap_to_padmaster);
    g_modal_driver = nullptr;
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(g_app_settings.get(settings_field::snap_tolerance), 2 * mil);
    // The options page was never shown: its frame bit stays as it was.
    EXPECT_EQ(snap_padmaster_flags(), SNAP_PM_IN_FRAME | SNAP_PM_SELECT_RESULT | SNAP_PM_TRACES);
    EXPECT_GT(g_padmaster_layer, 0);
    EXPECT_NE(g_status_text.str().find("snapped"), std::string::npos) << g_status_text;
}

TEST_F(TraceRepairCommandsTest, DeletePadsSheetAndSelectUnusedPads) {
    open_board();
    ASSERT_FALSE(HasFatalFailure());
    const int slot = ELEMENT_TABLES[0].layers[1].head->first->slot;
    const int32_t mil = int32_t(std::lround(g_db_units_per_mil));
    // This spot is meant to lie well away from the board's own data, so that the count at the end
    // finds only pads added here.
    const lPOINT far(-9000 * mil, -9000 * mil);
    EL_PLACE{0, 1, 1}.add_region(KIND_PAD, slot);
    // Three pads at one point with the same D code form a stack in which two are surplus.
    ASSERT_TRUE(add_pad_item(far));
    ASSERT_TRUE(add_pad_item(far));
    ASSERT_TRUE(add_pad_item(far));
    const auto before = job_elements();
    // The settings are global and fill the sheet, so they are reset before it opens.
    g_delete_pads = DELETE_PADS_SETTINGS{};
    int opened = 0;
    g_modal_driver = [&](QDialog& dialog) {
        ++opened;
        auto& sheet = dynamic_cast<CPropertySheet&>(dialog);
        EXPECT_EQ(sheet.windowTitle().toStdString(), "Delete Pads");
        ASSERT_EQ(sheet.page_count(), 3);
        sheet.set_active_page(2);
        auto* page = dynamic_cast<CDeletePadsDlg*>(sheet.page(2));
        ASSERT_NE(page, nullptr);
        // Unused pads are switched off because the stack lies far from everything, and the
        // surviving pad could otherwise be deleted as unused.
        static_cast<QCheckBox*>(page->field(CDeletePadsDlg::k_id_unused))->setChecked(false);
        static_cast<QCheckBox*>(page->field(CDeletePadsDlg::k_id_stacked))->setChecked(true);
        static_cast<QRadioButton*>(page->field(CDeletePadsDlg::k_id_deleting))->setChecked(true);
        auto* gap = static_cast<QLineEdit*>(page->field(CDeletePadsDlg::k_id_gap));
        gap->setText("-1");
        sheet.accept();
        EXPECT_NE(sheet.result(), QDialog::Accepted) << "a negative gap keeps it open";
        // Zero is accepted, so the refusal above concerns negative gaps only.
        gap->setText("0");
        sheet.accept();
        EXPECT_EQ(sheet.result(), QDialog::Accepted);
    };
    run_menu_item(k_cmd_delete_pads_vector);
    g_modal_driver = nullptr;
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(g_delete_pads.flags & DELETE_PADS_STACKED);
    EXPECT_FALSE(g_delete_pads.flags & DELETE_PADS_UNUSED);
    // " found" has six characters, so its first occurrence must begin six before the end: the
    // status text has to finish with it.
    EXPECT_EQ(g_status_text.str().find(" found"), g_status_text.str().size() - 6) << g_status_text;
    // Both tables are searched, because the pad that stays may be selected or not. Only an exact
    // match of the position counts.
    int left = 0;
    for (int t = 0; t < 2; ++t)
        for (SUBLAYER* s = ELEMENT_TABLES[t].layers[1].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                if (r->kind == KIND_PAD)
                    for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                        left += static_cast<PAD_ITEM*>(i)->pos == far ? 1 : 0;
    EXPECT_EQ(left, 1) << "of three identical pads one stays";
    run_menu_item(57643);
    EXPECT_EQ(job_elements(), before);
    // Select Unused Pads: the lone pads far from everything are unused.
    select_all(true);
    // This command is given the whole job as its selection. Only the wording of its report is
    // checked, as the number of unused pads depends on the board.
    run_menu_item(k_cmd_select_unused_pads);
    EXPECT_NE(g_status_text.str().find("unused pad"), std::string::npos) << g_status_text;
}

} // namespace
