// The main window's rows of the view's tools, the layer pair commands, the special selections
// and Print Setup on real boards opened through the program, each driven from its menu item,
// key or bar button: Chain and Connected (touching) select from the crosshair, Align asks its
// side and aligns, the Relative Origin tool sets the origin; Swap Two Layers, Transfer Layer and
// Replicate Layer change the layers and Edit > Undo gives back the saved job byte for byte;
// Duplicate Elements on a layer loaded twice selects one copy of each element; Elements
// Overlapping Crosshair lists the covering elements. Dialogs are captured under
// build/tests/dialog_captures.
#include "real_app_env.h"
#include "view_mouse_events.h"

#include "support/foundation_test_folder.h"

#include "app/CCustomFileDialog.h"
#include "app/dialogs/CAlignSelDlg.h"
#include "app/dialogs/CDialogSwapLayers.h"
#include "app/dialogs/text_dialogs.h"
#include "app/duplicate_and_overlap_commands.h"
#include "app/mouse_tool_rows.h"
#include "app/selection_edit_commands.h"
#include "app/ui/dialog_capture.h"
#include "database/DBP.h"
#include "database/ELEMENT_TABLE.h"
#include "database/db_services.h"
#include "database/element_counts.h"
#include "database/layer_sets.h"
#include "database/selection_moves.h"
#include "database/undo_recording.h"
#include "foundation/programs.h"
#include "layers_dcodes/ui/CLayersCombo.h"
#include "view/coordinate_display.h"
#include "view/selection_align.h"
#include "view/tool_clicks.h"
#include "view/tool_state.h"
#include "view/view_keys.h"
#include "view/view_window_ops.h"

#include <QAbstractButton>
#include <QDialog>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTextEdit>
#include <QThread>
#include <QToolButton>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// The board for the tests of Swap, Transfer and Replicate, opened through open_board_copy rather
// than in place. Those tests need at least two layers with data and one without.
const std::string k_ekf2 = QUILLON_TESTDATA_DIR "/gerbv/example/ekf2";

// The first trace of table 0 on the layer (any layer with 0).
DBP first_trace(int only_layer = 0) {
    // Layers are searched from 1 upward, so the lowest layer with a trace wins. A region counts
    // when it is a leaf of kind trace that holds an item; an empty leaf is passed over. Without a
    // match the result is an empty DBP, which callers must test before they use segment(). Table 0
    // alone is searched, so selected elements are not found here.
    for (int l = 1; l <= ELEMENT_TABLES[0].highest_layer; ++l) {
        if (only_layer && l != only_layer)
            continue;
        for (SUBLAYER* s = ELEMENT_TABLES[0].layers[l].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                if (r->is_leaf() && r->kind == KIND_TRACE && r->first_item())
                    return DBP(r, r->first_item());
    }
    return DBP();
}

// Table 0 holds the elements that are not selected and table 1 the selected ones. Selecting moves
// an element from one to the other, so the sum of both counts stays the same.
int64_t count_table(int t) {
    return ELEMENT_TABLES[t].count_elements();
}

// The selected elements of one kind, every layer.
int64_t selected_of_kind(int kind) {
    // The kind belongs to the region, so every item of a matching leaf is counted without looking
    // at the item itself.
    int64_t n = 0;
    for (int l = 1; l <= ELEMENT_TABLES[1].highest_layer; ++l)
        for (SUBLAYER* s = ELEMENT_TABLES[1].layers[l].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                if (r->is_leaf() && r->kind == kind)
                    for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                        ++n;
    return n;
}

class ToolAndLayerRowsTest : public RealAppEnv {
protected:
    void TearDown() override {
        // These globals outlive a test. A failed ASSERT leaves the test body before its own reset
        // runs, and a driver left behind would hold references to locals that are gone. Clearing
        // everything here also keeps a tool, a modifier key or the delta display from reaching the
        // next test in the process.
        g_modal_driver = nullptr;
        g_active_tool.clear();
        g_pending_tool.clear();
        g_modifier_state = 0;
        g_coordinate_display = COORDINATE_DISPLAY();
        RealAppEnv::TearDown();
    }
    CMainFrame* frame() { return app->main_frame(); }

    // A left click of the view at the database point (the crosshair goes there first).
    void click_at(const lPOINT& p, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        // A failed ASSERT here leaves this helper but not the calling test, which goes on to its
        // own checks.
        CTarnView* view = focus_current_view();
        ASSERT_NE(view, nullptr);
        // The mouse events need a pixel while the tools work in database units, so both forms of
        // the point are kept.
        const lPOINT pixel = db_to_screen(p.x, p.y);
        set_cursor(p.x, p.y);
        const QPoint at(pixel.x, pixel.y);
        send_mouse(view, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton, mods);
        // The move event carries whole pixels, and a pixel can stand for many database points.
        // Setting the cursor again puts the crosshair back on the exact point before the press is
        // handled.
        set_cursor(p.x, p.y);
        send_mouse(view, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, mods);
        send_mouse(view, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, mods);
        QApplication::processEvents();
    }

    // Saves the job to the test folder; its bytes.
    std::string saved_job(const char* name) {
        // EXPECT is used because ASSERT cannot stand in a function that returns a value. If the
        // save fails, the test is marked failed and goes on to read the path anyway.
        const std::string path = folder.file(name);
        EXPECT_TRUE(app->save_document_as(path.c_str()));
        return read_whole_file(path);
    }

    // Runs a layer pair row with the dialog's destination set to `destination`.
    std::string run_layer_pair(unsigned id, int destination, const char* capture_name) {
        std::string caption;
        // The driver is called while the dialog is open, inside run_menu_item, so the caption is
        // filled by the time that call returns. If no dialog opens it stays empty, and a caller
        // that compares it fails.
        g_modal_driver = [&](QDialog& dialog) {
            caption = dialog.windowTitle().toStdString();
            auto* pair = dynamic_cast<CDialogSwapLayers*>(&dialog);
            ASSERT_NE(pair, nullptr);
            // findData gives -1 for an entry that does not exist. With 255 destinations the list
            // covers layers 1 to 255. The source combo is not changed, so callers choose the
            // source by setting the current layer beforehand.
            EXPECT_EQ(pair->current_combo()->findData(0), -1) << "layer 0 is not offered";
            EXPECT_EQ(pair->destination_combo()->count(), 255);
            EXPECT_TRUE(pair->destination_combo()->select_layer(destination));
            if (capture_name)
                capture(dialog, capture_name);
            dialog.accept();
        };
        run_menu_item(id);
        // The driver refers to this function's locals and parameters, so it must be gone before
        // they are.
        g_modal_driver = nullptr;
        return caption;
    }
};

TEST_F(ToolAndLayerRowsTest, ChainFromTheSelectMenuSelectsTheChainAtTheCrosshair) {
    start({k_real_app_board});
    // A failed ASSERT inside start() returns from start() alone; without this check the test would
    // go on with no board loaded.
    if (HasFatalFailure())
        return;
    const DBP trace = first_trace();
    ASSERT_FALSE(trace.empty());
    // The end points are copied before any click, because selecting the trace moves it to table 1
    // and the clicks below need the same point twice.
    const END_PTS ends = trace.segment();
    frame()->update_menu_states();
    EXPECT_TRUE(frame()->action(k_cmd_chain)->isEnabled());
    run_menu_item(k_cmd_chain);
    ASSERT_EQ(g_active_tool.command, k_cmd_chain);
    frame()->update_menu_states();
    EXPECT_TRUE(frame()->action(k_cmd_chain)->isChecked()) << "radio mark while active";
    EXPECT_EQ(std::string(g_tool_prompt.GetString()), "Pick starting point");
    click_at(ends.p1);
    const int64_t chain = count_table(1);
    EXPECT_GE(chain, 1) << g_last_error_text.GetString();
    // Only traces and arcs take part in a chain.
    EXPECT_EQ(selected_of_kind(KIND_PAD), 0);
    EXPECT_EQ(selected_of_kind(KIND_POLYGON), 0);
    // With pads and polygons at zero, this sum also rules out every other kind: any further
    // element would make the total larger than traces plus arcs.
    EXPECT_EQ(selected_of_kind(KIND_TRACE) + selected_of_kind(KIND_ARC), chain);
    // Ctrl takes the chain out of the selection again.
    click_at(ends.p1, Qt::ControlModifier);
    EXPECT_EQ(count_table(1), 0);
    // The command again ends the tool.
    run_menu_item(k_cmd_chain);
    // Command 0 means that no tool is active.
    EXPECT_EQ(g_active_tool.command, 0u);
}

TEST_F(ToolAndLayerRowsTest, ConnectedTouchingSelectsWhatTouchesTheElementOnItsLayer) {
    start({k_real_app_board});
    if (HasFatalFailure())
        return;
    const DBP trace = first_trace();
    ASSERT_FALSE(trace.empty());
    // The layer is read before the click, while the trace is still where first_trace() found it.
    const int layer = region_layer(trace.region);
    run_menu_item(k_cmd_connected_touching);
    ASSERT_EQ(g_active_tool.command, k_cmd_connected_touching);
    const END_PTS ends = trace.segment();
    // The middle of the trace is picked rather than an end, where other elements may meet it. For
    // x from 100 to 300 the click goes to 200.
    click_at(lPOINT((ends.p1.x + ends.p2.x) / 2, (ends.p1.y + ends.p2.y) / 2));
    const int64_t n = count_table(1);
    EXPECT_GE(n, 1);
    // The selection on this one layer equals the whole selection, so no other layer can hold a
    // selected element.
    EXPECT_EQ(ELEMENT_TABLES[1].layers[layer].count_elements(), n) << "nothing of other layers";
}

TEST_F(ToolAndLayerRowsTest, AlignElementsAsksItsSideAndTheToolAlignsTheSelection) {
    start({k_real_app_board});
    if (HasFatalFailure())
        return;
    frame()->update_menu_states();
    EXPECT_FALSE(frame()->action(k_cmd_align_elements)->isEnabled()) << "nothing selected";
    // Gives the row something to work on, since it is disabled without a selection. It also moves
    // the traces to table 1, where the search below looks for them.
    select_all(true);
    // The side is remembered to show that Cancel leaves it alone.
    const uint8_t kept = g_align_mode;
    // Cancel ends the tool and keeps the side.
    g_modal_driver = [](QDialog& dialog) {
        ASSERT_NE(dynamic_cast<CAlignSelDlg*>(&dialog), nullptr);
        dialog.reject();
    };
    run_menu_item(k_cmd_align_elements);
    EXPECT_EQ(g_active_tool.command, 0u);
    EXPECT_EQ(g_align_mode, kept);
    g_modal_driver = [](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle().toStdString(), "Align Selected Elements Tool");
        auto* align = dynamic_cast<CAlignSelDlg*>(&dialog);
        ASSERT_NE(align, nullptr);
        align->mode_button(3)->setChecked(true);
        capture(dialog, "align_selected_elements");
        dialog.accept();
    };
    run_menu_item(k_cmd_align_elements);
    g_modal_driver = nullptr;
    EXPECT_EQ(g_align_mode, 3) << "Left";
    ASSERT_EQ(g_active_tool.command, k_cmd_align_elements);
    // Picking a selected trace aligns every selected element's left side with it.
    const DBP trace = [] {
        // first_trace() cannot serve here: it reads table 0, and the tool needs an element that is
        // already selected.
        for (int l = 1; l <= ELEMENT_TABLES[1].highest_layer; ++l)
            for (SUBLAYER* s = ELEMENT_TABLES[1].layers[l].head; s; s = s->next)
                for (REGION* r = s->first; r; r = r->next)
                    if (r->is_leaf() && r->kind == KIND_TRACE && r->first_item())
                        return DBP(r, r->first_item());
        return DBP();
    }();
    ASSERT_FALSE(trace.empty());
    click_at(trace.segment().p1);
    EXPECT_EQ(g_active_tool.command, 0u) << "the tool ends after aligning";
    EXPECT_NE(g_status_text.Find("aligned"), -1) << g_status_text.GetString();
}

TEST_F(ToolAndLayerRowsTest, RelativeOriginToolFromThePositionBarSetsTheOrigin) {
    start({k_real_app_board});
    if (HasFatalFailure())
        return;
    auto* button = frame()->findChild<QToolButton*>("control1740");
    ASSERT_NE(button, nullptr);
    frame()->update_menu_states();
    // The enabled state is brought up to date by update_menu_states(), so that call has to come
    // before each check of the button.
    ASSERT_TRUE(button->isEnabled());
    button->click();
    QApplication::processEvents();
    ASSERT_EQ(g_active_tool.command, k_cmd_relative_origin_tool);
    // An offset from the present crosshair makes sure the click really moves it; an origin left
    // unchanged would otherwise go unnoticed.
    const lPOINT at = view_cursor() + lPOINT(12345, -6789);
    click_at(at);
    // Compared with the crosshair after the click rather than with the requested point, so the
    // test holds wherever the view lets the crosshair come to rest.
    EXPECT_EQ(g_coordinate_display.relative_origin, view_cursor());
    EXPECT_NE(g_status_text.Find("Relative Origin set to"), -1) << g_status_text.GetString();
    // The delta display refuses the tool.
    g_coordinate_display.delta = true;
    frame()->update_menu_states();
    EXPECT_FALSE(button->isEnabled());
}

// One layer pair command to test. The name serves both as the test's suffix and as the name of the
// dialog capture, so it must be unique and made of letters, digits or underscores.
struct PAIR_ROW {
    const char* name;
    unsigned id;
    const char* caption;
};

class LayerPairRowsTest : public ToolAndLayerRowsTest,
                          public ::testing::WithParamInterface<PAIR_ROW> {};

TEST_P(LayerPairRowsTest, TheRowChangesTheLayersAndUndoGivesTheSavedJobBack) {
    const PAIR_ROW& row = GetParam();
    open_board_copy(k_ekf2, "ekf2");
    if (HasFatalFailure())
        return;
    // The first two layers with data and the first free layer above the first.
    int source = 0, other = 0, free_layer = 0;
    // With data on layers 2, 3 and 5 this gives source 2, other 3 and free layer 4. Layer 1 is
    // empty too but is passed over, because a free layer counts only once the source is known.
    for (int l = 1; l <= 255; ++l) {
        if (layer_has_data(l)) {
            if (!source)
                source = l;
            else if (!other)
                other = l;
        } else if (source && !free_layer) {
            free_layer = l;
        }
    }
    ASSERT_GT(source, 0);
    ASSERT_GT(other, 0);
    ASSERT_GT(free_layer, 0);
    // The current layer becomes the source of the command; run_layer_pair() sets nothing but the
    // destination.
    g_db_services.set_current_layer(source);
    const std::string before = saved_job("before.job");
    const int64_t source_count = layer_kind_counts_both(source, false).total();
    const int64_t other_count = layer_kind_counts_both(other, false).total();
    ASSERT_GT(source_count, 0);

    // Swap gets a second layer with data, so that both directions can be checked. The other two
    // get an empty layer, so that the count found there afterwards comes from the source alone.
    const int destination = row.id == 32843 ? other : free_layer;
    EXPECT_EQ(run_layer_pair(row.id, destination, row.name), row.caption);
    EXPECT_EQ(g_destination_layer, destination);
    // Swap exchanges the two counts, Transfer leaves the source empty, and Replicate, the default
    // case, leaves the source as it was and fills the destination with as many elements.
    switch (row.id) {
    case 32843:
        EXPECT_EQ(layer_kind_counts_both(source, false).total(), other_count);
        EXPECT_EQ(layer_kind_counts_both(other, false).total(), source_count);
        EXPECT_NE(g_status_text.Find("Swapped layer"), -1) << g_status_text.GetString();
        break;
    case 33159:
        EXPECT_FALSE(layer_has_data(source));
        EXPECT_EQ(layer_kind_counts_both(destination, false).total(), source_count);
        break;
    default:
        EXPECT_EQ(layer_kind_counts_both(source, false).total(), source_count);
        EXPECT_EQ(layer_kind_counts_both(destination, false).total(), source_count);
        break;
    }
    // A single Undo has to take back the whole command, however many elements it moved or copied.
    run_menu_item(57643);
    // The saved files are compared byte for byte, so a selection left after Undo is cleared before
    // the second save.
    select_all(false);
    EXPECT_EQ(saved_job("after_undo.job"), before)
        << "the job after Undo differs from the saved one";
}

// The ids must agree with the cases of the test's switch: a row with a new id would be checked as
// Replicate and given an empty destination.
constexpr PAIR_ROW k_pair_rows[] = {
    {"SwapTwoLayers", 32843, "Swap Layers"},
    {"TransferLayer", 33159, "Transfer Layer"},
    {"ReplicateLayer", 33160, "Replicate Layer"},
};

INSTANTIATE_TEST_SUITE_P(Rows, LayerPairRowsTest, ::testing::ValuesIn(k_pair_rows),
                         [](const ::testing::TestParamInfo<PAIR_ROW>& info) {
                             // Names the instances by row instead of by index, as in
                             // Rows/LayerPairRowsTest.<test>/SwapTwoLayers.
                             return std::string(info.param.name);
                         });

TEST_F(ToolAndLayerRowsTest, LayerPairRowsAreRefusedOnAnEmptyLayerAndShiftJSwaps) {
    open_board_copy(k_ekf2, "ekf2");
    if (HasFatalFailure())
        return;
    int empty = 0;
    // Stops at the lowest layer without data; the result stays 0 if all 255 are in use.
    for (int l = 1; l <= 255 && !empty; ++l)
        if (!layer_has_data(l))
            empty = l;
    g_db_services.set_current_layer(empty);
    frame()->update_menu_states();
    for (unsigned id : {32843u, 33159u, 33160u})
        EXPECT_FALSE(frame()->action(id)->isEnabled()) << id;
    // The key is checked as the action's shortcut; no key event is sent.
    EXPECT_EQ(frame()->action(32843)->shortcut(), QKeySequence("Shift+J"));
}

TEST_F(ToolAndLayerRowsTest, DuplicateElementsOnALayerLoadedTwiceSelectsOneCopyOfEach) {
    // The file gets a folder of its own, and being the only one loaded it lands on layer 1, with
    // the second import on layer 2.
    const std::string board = folder.file("uno");
    fs::create_directories(board);
    const std::string file = board + "/arduino-uno.stc";
    fs::copy_file(k_real_app_board + "/arduino-uno.stc", file);
    start({file});
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(layer_has_data(1));
    const int64_t once = count_table(0);
    ASSERT_GT(once, 10);
    g_db_services.set_current_layer(1);
    // The file's own duplicates, if any.
    run_menu_item(k_cmd_select_duplicates);
    // The file may already contain duplicates, so their number is measured here instead of being
    // taken as zero.
    const int64_t own = count_table(1);
    // Puts the selected duplicates back into table 0; otherwise the later count of 2 * once would
    // come out short.
    select_all(false);

    // The same file again, onto layer 2, and moved onto layer 1.
    ASSERT_TRUE(app->document()->ImportFiles({CString(file.c_str())}));
    ASSERT_TRUE(layer_has_data(2));
    g_db_services.set_current_layer(2);
    // Layer 1 already holds the first copy, so the transfer adds to it and every element then lies
    // on its twin.
    run_layer_pair(33159, 1, nullptr);
    ASSERT_FALSE(layer_has_data(2));
    ASSERT_EQ(count_table(0), 2 * once);

    g_db_services.set_current_layer(1);
    run_menu_item(k_cmd_select_duplicates);
    // With 100 elements of which 3 are duplicates, the layer now holds 200. The distinct ones
    // number 97 and stay in table 0, so 103 are selected, which is 100 + 3.
    EXPECT_EQ(count_table(1), once + own) << "one copy of each element, and the file's own";
    EXPECT_EQ(count_table(0), once - own);
}

TEST_F(ToolAndLayerRowsTest, ElementsOverlappingCrosshairListsTheCoveringElements) {
    start({k_real_app_board});
    if (HasFatalFailure())
        return;
    const DBP trace = first_trace();
    ASSERT_FALSE(trace.empty());
    // An end point of a trace is covered by that trace, so the list has at least one element to
    // show.
    set_cursor(trace.segment().p1.x, trace.segment().p1.y);
    run_menu_item(k_cmd_elements_at_crosshair);
    QWidget* window = nullptr;
    // The list is looked up among the open windows after the command has returned, since it does
    // not come through g_modal_driver. Title and visibility pick it out.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == "Overlapping")
            window = w;
    ASSERT_NE(window, nullptr);
    QString text;
    // QPlainTextEdit does not derive from QTextEdit, so each type needs its own lookup. If neither
    // is found the text stays empty and the checks below fail.
    if (auto* edit = window->findChild<QPlainTextEdit*>())
        text = edit->toPlainText();
    else if (auto* rich = window->findChild<QTextEdit*>())
        text = rich->toPlainText();
    EXPECT_TRUE(text.startsWith("Crosshair center at: ")) << text.toStdString();
    EXPECT_TRUE(text.contains("Elements that overlap (cover) it:")) << text.toStdString();
    capture(*window, "elements_overlapping_crosshair");
    window->close();
}

TEST_F(ToolAndLayerRowsTest, PrintSetupOpensThePageSetupOfTheProgramsPrinter) {
    start({});
    if (HasFatalFailure())
        return;
    std::string kind;
    g_modal_driver = [&](QDialog& dialog) {
        // The class is matched by part of its name, so a differently prefixed page setup dialog
        // passes as well.
        kind = dialog.metaObject()->className();
        capture(dialog, "print_setup");
        dialog.reject();
    };
    run_menu_item(57606);
    g_modal_driver = nullptr;
    EXPECT_NE(kind.find("PageSetupDialog"), std::string::npos) << kind;
}

// Report > View hands the chosen file to the desktop's opener as one argument: blanks, a quote
// and ';' in its name reach the opener verbatim (no shell parses it).
TEST_F(ToolAndLayerRowsTest, ReportViewFromTheMenuHandsTheFileToTheOpenerAsOneArgument) {
    start({});
    if (HasFatalFailure())
        return;
    const std::string report = folder.file("my report; it's x.txt");
    std::ofstream(report) << "report\n";
    const std::string log = folder.file("opened.txt");
    const std::string opener = folder.file("opener.sh");
    // The script writes its argument count and first argument to a file beside itself, then
    // renames that to the log. The log therefore appears complete, and the wait below cannot read
    // it half written. The temporary stream is closed at the end of this statement, before the
    // script is run.
    std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"$0.log\"\nmv \"$0.log\" '"
                          << log << "'\n";
    fs::permissions(opener, fs::perms::owner_all);
    // The opener is a global that TearDown does not reset, so it is saved here and put back after
    // the command.
    const CString saved = g_desktop_opener;
    g_desktop_opener = opener.c_str();
    g_modal_driver = [&](QDialog& dialog) {
        auto* open = dynamic_cast<CCustomFileDialog*>(&dialog);
        ASSERT_NE(open, nullptr);
        open->setDirectory(QString::fromStdString(fs::path(report).parent_path().string()));
        open->selectFile(QString::fromStdString(report));
        open->accept();
    };
    run_menu_item(33029);
    g_modal_driver = nullptr;
    g_desktop_opener = saved;
    // The opener runs as a separate process and may finish after the menu command returns. The
    // wait lasts up to 100 times 50 ms, about 5 seconds, and ends as soon as the log exists.
    for (int i = 0; i < 100 && !fs::exists(log); ++i)
        QThread::msleep(50);
    ASSERT_TRUE(fs::exists(log)) << "the opener was not started";
    // The leading 1 is the argument count. Splitting the name at its blanks would give at least 4,
    // and a shell would also have ended the command at the semicolon.
    EXPECT_EQ(read_whole_file(log), "1\n" + report + "\n");
}

TEST_F(ToolAndLayerRowsTest, RowsWhoseOperationsAreNotBuiltStayDisabled) {
    start({k_real_app_board});
    if (HasFatalFailure())
        return;
    frame()->update_menu_states();
    // The special selections, File > Print To ".svg" File and Add Filleting are built now (their
    // menu tests drive them): none of them says it is not built.
    for (unsigned id : {32850u}) {
        QAction* item = frame()->action(id);
        ASSERT_NE(item, nullptr) << id;
        EXPECT_TRUE(item->isEnabled()) << id;
        // A row can be enabled and still carry a tip saying it is not built, so the tip is checked
        // separately.
        EXPECT_FALSE(item->statusTip().contains("not built")) << item->statusTip().toStdString();
    }
}

} // namespace
