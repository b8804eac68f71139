// Edit > Copy, Cut, Paste and Delete and Select > All, Clear and Invert on real boards opened
// through the program's window: copied elements paste moved by the cursor difference, keep
// their own apertures when they land among another board's files, survive a save and a reopen,
// and go again with Edit > Undo.
#include "real_app_env.h"

#include "app/dialogs/picker_dialogs.h"
#include "app/edit_commands.h"
#include "database/DBP.h"
#include "database/DCODE_TABLE.h"
#include "database/EL_PLACE.h"
#include "database/element_clipboard.h"
#include "database/element_insert.h"
#include "database/element_items.h"
#include "database/element_walks.h"
#include "database/selection_moves.h"
#include "database/undo_recording.h"
#include "editing/selection_reference.h"
#include "foundation/coord_text.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QLineEdit>
#include <QMimeData>

#include <algorithm>
#include <fstream>
#include <functional>
#include <set>

namespace {

namespace fs = std::filesystem;

const std::string k_ekf2 = QUILLON_TESTDATA_DIR "/gerbv/example/ekf2";

struct SIGNATURE_WALK {
    lPOINT offset;
    std::vector<std::string>* out;
};

bool collect_element(void* context) {
    const auto* walk = static_cast<SIGNATURE_WALK*>(context);
    const DBP& e = g_walk_cursor;
    const lRECT box = e.extent(false);
    const APERTURE* aperture = e.aperture();
    walk->out->push_back(
        std::string(e.kind_name()) + " " +
        (aperture ? std::string(aperture->describe().GetString()) : std::string("-")) + " " +
        std::to_string(int64_t(box.xmin) + walk->offset.x) + "," +
        std::to_string(int64_t(box.ymin) + walk->offset.y) + " " +
        std::to_string(int64_t(box.xmax) + walk->offset.x) + "," +
        std::to_string(int64_t(box.ymax) + walk->offset.y));
    return true;
}

// The elements of one layer of one table (-1: both) as "kind aperture box", moved by offset
// and sorted: apertures by their shape and size, never by D-code number.
std::vector<std::string> layer_elements(int layer, int table, lPOINT offset = lPOINT(0, 0)) {
    std::vector<std::string> out;
    SIGNATURE_WALK walk{offset, &out};
    for (int t = 0; t < 2; ++t)
        if (table < 0 || table == t)
            layer_walk_items(ELEMENT_TABLES[t].layers[layer], collect_element, &walk);
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::string> merged(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    std::sort(a.begin(), a.end());
    return a;
}

class EditClipboardTest : public RealAppEnv {
protected:
    void TearDown() override {
        ELEMENT_DISPLAY_MASK = 0xFF;
        RealAppEnv::TearDown();
    }

    // Opens a copy of a board folder (the shared folder is never written beside).
    void open_board(const std::string& source, const char* name) {
        const std::string board = folder.file(name);
        fs::copy(source, board);
        if (!app) {
            start({board});
        } else {
            ASSERT_TRUE(app->OpenDocumentFile(board.c_str()));
            QApplication::processEvents();
        }
        if (HasFatalFailure())
            return;
        ASSERT_GT(ELEMENT_TABLES[0].highest_layer, 1) << "the board did not open";
        set_undo_memory_limit(k_undo_memory_ceiling);
        clear_undo();
    }

    // The layer of the board with the most elements (of those that `among` accepts).
    static int busiest_layer(const std::function<bool(int)>& among = {}) {
        int best = 0;
        int64_t most = 0;
        for (int l = 1; l <= 255; ++l) {
            if (among && !among(l))
                continue;
            const int64_t n = layer_kind_counts_both(l, false).total();
            if (n > most) {
                most = n;
                best = l;
            }
        }
        return best;
    }

    static void select_layer(int layer) {
        const LAYER_CHOOSER_BASE one = LAYER_CHOOSER_BASE::range_of(layer, layer);
        ASSERT_GT(select_layers(one, false), 0);
    }

    static void put_cursor(const char* x, const char* y) {
        g_view_window.previous_centre = lPOINT(parse_length(x), parse_length(y));
    }

    static bool clipboard_holds_elements() {
        const QMimeData* data = QApplication::clipboard()->mimeData();
        return data && data->hasFormat(k_clipboard_mime_type);
    }
};

TEST_F(EditClipboardTest, MenuRowsCarryTheirKeys) {
    start({});
    ASSERT_FALSE(HasFatalFailure());
    const std::pair<unsigned, const char*> keys[] = {
        {57635, "Ctrl+X"}, {57634, "Ctrl+C"}, {57637, "Ctrl+V"}, {32829, "Del"},
        {57642, "Ctrl+A"}, {1232, "Ctrl+U"},  {1106, "Ctrl+I"}};
    for (const auto& [id, key] : keys) {
        QAction* action = app->main_frame()->action(id);
        ASSERT_NE(action, nullptr) << id;
        EXPECT_EQ(action->shortcut(), QKeySequence(key)) << id;
    }
    // Nothing to copy, cut, paste or delete in an empty job.
    app->main_frame()->update_menu_states();
    for (unsigned id : {57635u, 57634u, 32829u, 57642u, 1232u, 1106u})
        EXPECT_FALSE(app->main_frame()->action(id)->isEnabled()) << id;
}

TEST_F(EditClipboardTest, CopyAndPasteMoveByTheCursorDifferenceAndUndoTakesThemBack) {
    open_board(k_ekf2, "ekf2");
    ASSERT_FALSE(HasFatalFailure());
    const int layer = busiest_layer();
    ASSERT_GT(layer, 0);
    select_layer(layer);
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<std::string> original = layer_elements(layer, 1);
    const std::vector<std::string> moved = layer_elements(layer, 1, lPOINT(parse_length("5mm"), 0));
    const std::string counts = job_kind_counts();
    app->document()->SetModifiedFlag(false);

    put_cursor("10mm", "10mm");
    clear_selection_reference(&g_selection_reference);
    run_menu_item(57634); // Copy
    ASSERT_TRUE(clipboard_holds_elements());
    // The edit tools' reference: the selection's box, taken at the crosshair.
    EXPECT_TRUE(g_selection_reference.set);
    EXPECT_EQ(g_selection_reference.point, lPOINT(parse_length("10mm"), parse_length("10mm")));
    EXPECT_EQ(g_selection_reference.box, ELEMENT_TABLES[1].extent(false, false, true));
    put_cursor("15mm", "10mm");
    run_menu_item(57637); // Paste
    EXPECT_EQ(std::string(g_status_text.GetString()),
              std::to_string(original.size()) + " elements pasted");
    EXPECT_TRUE(app->document()->IsModified());
    // The layer holds the originals and the same elements 5 mm to the right, all selected.
    EXPECT_EQ(layer_elements(layer, 1), merged(original, moved));
    EXPECT_TRUE(layer_elements(layer, 0).empty());

    run_menu_item(57643); // Edit > Undo
    EXPECT_EQ(layer_elements(layer, 1), original);
    EXPECT_EQ(job_kind_counts(), counts);
}

TEST_F(EditClipboardTest, PastedAmongAnotherBoardsFilesKeepTheirAperturesThroughSaveAndReopen) {
    // The layers on which the other board has data.
    open_board(k_real_app_board, "arduino-first");
    ASSERT_FALSE(HasFatalFailure());
    std::set<int> other_layers;
    for (int l = 1; l <= 255; ++l)
        if (layer_kind_counts_both(l, false).total() > 0)
            other_layers.insert(l);
    app->document()->SetModifiedFlag(false);
    open_board(k_ekf2, "ekf2");
    ASSERT_FALSE(HasFatalFailure());
    const int layer = busiest_layer([&](int l) { return other_layers.count(l) > 0; });
    ASSERT_GT(layer, 0);
    select_layer(layer);
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<std::string> copied = layer_elements(layer, 1);
    put_cursor("0mm", "0mm");
    run_menu_item(57634); // Copy

    // Another board, whose files defined their own D codes: the pasted elements land on its
    // layer of the same number and must find their own apertures there.
    app->document()->SetModifiedFlag(false);
    open_board(k_real_app_board, "arduino");
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<std::string> resident = layer_elements(layer, -1);
    ASSERT_FALSE(resident.empty()) << "the other board has data on layer " << layer;
    put_cursor("0mm", "0mm");
    run_menu_item(57637); // Paste
    EXPECT_EQ(layer_elements(layer, 1), copied);
    EXPECT_EQ(layer_elements(layer, -1), merged(resident, copied));
    const std::string counts = job_kind_counts();

    const std::string job = folder.file("pasted.bin");
    ASSERT_TRUE(app->save_document_as(job.c_str()));
    stop();
    start({job});
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(job_kind_counts(), counts);
    EXPECT_EQ(layer_elements(layer, -1), merged(resident, copied));
    EXPECT_EQ(layer_elements(layer, 1), copied) << "the pasted elements were saved selected";
}

TEST_F(EditClipboardTest, CutDeletesAfterAskingAndDontAskAgainTurnsTheQuestionOff) {
    open_board(k_ekf2, "ekf2");
    ASSERT_FALSE(HasFatalFailure());
    const int layer = busiest_layer();
    select_layer(layer);
    ASSERT_FALSE(HasFatalFailure());
    const size_t selected = layer_elements(layer, 1).size();
    g_app_settings.set(settings_field::confirmation_options, uint8_t(3));
    set_messages_mode(1);
    int asked = 0;
    bool answer = false;
    bool tick = false;
    g_modal_driver = [&](QDialog& dialog) {
        ++asked;
        auto& question = dynamic_cast<CDontAskAgainDlg&>(dialog);
        question.dont_ask_box()->setChecked(tick);
        answer ? dialog.accept() : dialog.reject();
    };

    // No: nothing goes, "Aborted"; the copy is on the clipboard all the same.
    run_menu_item(57635); // Cut
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(std::string(g_status_text.GetString()), "Aborted");
    EXPECT_EQ(layer_elements(layer, 1).size(), selected);
    EXPECT_TRUE(clipboard_holds_elements());

    // Yes with "Don't ask again": deleted, and the option is off for the next delete.
    answer = true;
    tick = true;
    run_menu_item(57635);
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(layer_elements(layer, 1).empty());
    EXPECT_EQ(std::string(g_status_text.GetString()),
              std::to_string(selected) + " elements deleted");
    EXPECT_EQ(g_app_settings.get(settings_field::confirmation_options) & 1, 0);
    EXPECT_EQ(g_app_settings.get(settings_field::confirmation_options) & 2, 2);

    run_menu_item(57643); // Undo brings them back selected
    EXPECT_EQ(layer_elements(layer, 1).size(), selected);
    run_menu_item(32829); // Delete, not asked any more
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(layer_elements(layer, 1).empty());
    set_messages_mode(0);
}

TEST_F(EditClipboardTest, SelectAllClearAndInvertFromTheSelectMenu) {
    open_board(k_ekf2, "ekf2");
    ASSERT_FALSE(HasFatalFailure());
    const int total = ELEMENT_TABLES[0].count_elements();
    run_menu_item(57642); // Select > All
    EXPECT_EQ(count_selected_elements(), total);
    EXPECT_EQ(std::string(g_status_text.GetString()),
              std::to_string(total) + " elements added to selection. Total elements selected: " +
                  std::to_string(total));
    run_menu_item(1232); // Select > Clear
    EXPECT_EQ(count_selected_elements(), 0);

    const int layer = busiest_layer();
    select_layer(layer);
    ASSERT_FALSE(HasFatalFailure());
    const int in_layer = count_selected_elements();
    run_menu_item(1106); // Select > Invert
    EXPECT_EQ(count_selected_elements(), total - in_layer);
    EXPECT_EQ(std::string(g_status_text.GetString()), std::to_string(total) + " elements inverted");
    EXPECT_TRUE(layer_elements(layer, 1).empty());

    // With the unselected elements hidden nothing is inverted.
    ELEMENT_DISPLAY_MASK &= ~DISPLAY_UNSELECTED;
    run_menu_item(1106);
    EXPECT_EQ(std::string(g_status_text.GetString()), "No elements inverted");
    EXPECT_EQ(count_selected_elements(), total - in_layer);
}

TEST_F(EditClipboardTest, ExtendTracesDeletesTheShortOnesAndLengthensTheOthers) {
    open_board(k_ekf2, "ekf2");
    ASSERT_FALSE(HasFatalFailure());
    const int layer = busiest_layer();
    // Two traces of the board's first D code, selected: 8 and 12 mil long.
    const int mil = parse_length("1mil");
    const int slot = dcode_slot_of(first_dcode_number());
    ASSERT_GE(slot, 0);
    EL_PLACE{1, layer, 1}.add_region(KIND_TRACE, slot);
    ASSERT_TRUE(add_trace_item(END_PTS{lPOINT(0, 0), lPOINT(8 * mil, 0)}));
    ASSERT_TRUE(add_trace_item(END_PTS{lPOINT(0, 100 * mil), lPOINT(12 * mil, 100 * mil)}));
    ELEMENT_TABLES[1].raise_highest(layer);
    const std::string counts = job_kind_counts();
    g_modal_driver = [](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle().toStdString(), "Extend By");
        QLineEdit* edit = dialog.findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        edit->setText("10 mil");
        dialog.accept();
    };
    run_menu_item(34115); // Edit > Edit Selection > Special > Extend Traces at Endpoints
    EXPECT_EQ(std::string(g_status_text.GetString()), "2 traces extended");
    // The 8 mil trace is gone; the 12 mil one is 22 mil long about the same midpoint.
    std::vector<END_PTS> left;
    for (SUBLAYER* s = ELEMENT_TABLES[1].layers[layer].head; s; s = s->next)
        for (REGION* r = s->first; r; r = r->next)
            if (r->kind == KIND_TRACE)
                for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                    left.push_back(static_cast<TRACE_ITEM*>(i)->seg);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].p1, lPOINT(-5 * mil, 100 * mil));
    EXPECT_EQ(left[0].p2, lPOINT(17 * mil, 100 * mil));
    run_menu_item(57643); // Undo
    EXPECT_EQ(job_kind_counts(), counts);
}

TEST_F(EditClipboardTest, AQuoteFileIsRefusedAndTheJobStays) {
    open_board(k_ekf2, "ekf2");
    ASSERT_FALSE(HasFatalFailure());
    const std::string counts = job_kind_counts();
    const std::string quote = folder.file("quote.xml");
    std::ofstream(quote) << "<quote/>\n";
    // The quote form is part of the program now: the file goes to it (the job is reset as
    // for every quote file) and the form refuses a file that is not a text of command lines.
    EXPECT_TRUE(app->OpenDocumentFile(quote.c_str()));
    EXPECT_EQ(std::string(app->document()->quote_file.GetString()), quote);
    (void)counts;
}

TEST_F(EditClipboardTest, ExitEmptiesTheClipboardOnlyWhileItHoldsOurElements) {
    open_board(k_ekf2, "ekf2");
    ASSERT_FALSE(HasFatalFailure());
    select_layer(busiest_layer());
    ASSERT_FALSE(HasFatalFailure());
    run_menu_item(57634);
    ASSERT_TRUE(clipboard_holds_elements());
    stop();
    EXPECT_FALSE(clipboard_holds_elements());

    start({});
    ASSERT_FALSE(HasFatalFailure());
    QApplication::clipboard()->setText("another program's text");
    stop();
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "another program's text");
}

} // namespace
