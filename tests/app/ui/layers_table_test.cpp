// The Layers Table (F10) on a real board opened through the program: its edge cases as a table,
// the entries of its menu (Paint And Scratch, Setup VIA..., Font size), the Path... button, the
// colour command, naming layers from files, printing and the kept placement; and the layer bar
// entries Setup VIA Range..., Convert To Positive and Change Font.
#include "real_app_env.h"

#include "dialog_capture.h"

#include "app/CCustomFileDialog.h"
#include "app/dialogs/numeric_dialogs.h"
#include "database/layer_operations.h"
#include "database/layer_types.h"
#include "foundation/APP_SETTINGS.h"
#include "layers_dcodes/layer_data_ops.h"
#include "layers_dcodes/layers_table_rows.h"
#include "layers_dcodes/polarity_layers.h"
#include "layers_dcodes/ui/CLayerBarMenu.h"
#include "layers_dcodes/ui/CLayerColor.h"
#include "layers_dcodes/ui/CLayersListDialog.h"
#include "layers_dcodes/ui/CLayersToolbar.h"
#include "layers_dcodes/ui/CSetupLayers.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontDialog>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTimer>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>

namespace {

namespace fs = std::filesystem;

// The macro and the path after it are adjacent string literals which the compiler joins, so
// QUILLON_TESTDATA_DIR has to expand to a literal and not to a variable.
const std::string k_ekf2 = QUILLON_TESTDATA_DIR "/gerbv/example/ekf2";
const std::string k_vbat = QUILLON_TESTDATA_DIR "/gerbv/example/polarity/6_vbat.gbr";

// Shared steps of the tests below. Layers count from 1 and table rows from 0, so in the ordinary
// view row r shows layer r + 1; the tests convert by hand wherever both appear.
class LayersTableTest : public RealAppEnv {
protected:
    // An ASSERT in a helper leaves only the helper. A test therefore has to ask HasFatalFailure()
    // after this call, or it would go on without a board. More than 3 is demanded because the
    // tests rename, colour and select layers 1 to 3.
    void open_board() {
        open_board_copy(k_ekf2, "ekf2");
        if (!HasFatalFailure())
            ASSERT_GT(ELEMENT_TABLES[0].highest_layer, 3) << "the board did not open";
    }

    // F10 with `act` run on the open table; false when the table did not open. Further dialogs
    // go to `other` (none expected without it).
    bool with_table(const std::function<void(CSetupLayers&)>& act,
                    std::function<void(QDialog&)> other = {}) {
        // Set from inside the driver, which is the only proof that the command really brought up
        // the table.
        bool opened = false;
        // The driver is entered again for a dialog that `act` opens while the table is still up,
        // so the cast decides by type: the table goes to `act`, anything else to `other`.
        g_modal_driver = [&](QDialog& dialog) {
            if (auto* table = qobject_cast<CSetupLayers*>(&dialog)) {
                opened = true;
                act(*table);
                // Runs after `act` even when an ASSERT in it failed, because that returns only
                // from the lambda; the table's modal loop ends in either case. Through the base
                // class the call is public, and being virtual it still reaches an override.
                static_cast<QDialog*>(table)->accept();
                return;
            }
            if (other)
                other(dialog);
            else {
                // A dialog that no test asked for counts as a failure and is also rejected; left
                // open, it would keep the run waiting for a user.
                ADD_FAILURE() << "unexpected dialog " << dialog.windowTitle().toStdString();
                dialog.reject();
            }
        };
        // The driver has to be installed before the command runs, as the table opens within this
        // call.
        run_menu_item(32784);
        // The lambda holds references to the locals and arguments of this function, so it must not
        // stay installed after the return.
        g_modal_driver = nullptr;
        return opened;
    }

    static int highest() { return ELEMENT_TABLES[0].highest_layer; }

    // Both ends are included, and the result counts from 0: names(1, 30)[2] is the name of layer
    // 3.
    static std::vector<std::string> names(int first, int last) {
        std::vector<std::string> out;
        for (int l = first; l <= last; ++l)
            out.push_back(LAYER_DESCRIPTORS[l].name.str());
        return out;
    }
};

// The edge cases of the table, each on the ekf2 job: what is set up before F10, what is done
// in the table, and what must hold after it closes.
struct TableCase {
    // Serves as the suffix of the test's name, so it has to be unique and made of letters, digits
    // and underscores. The test body also searches it for the destination to type, so renaming a
    // transfer case can change what the case does.
    const char* name;
    // May be null. It runs before the names and the signature are recorded, so its changes belong
    // to the "before" state.
    std::function<void()> before;
    // Must be set: with_table() calls it without a check, and an empty std::function throws when
    // called.
    std::function<void(CSetupLayers&)> act;
    // May be null. It runs once the table has closed and compares with the recorded globals.
    std::function<void()> after;
    const char* error; // the error box's text; null: none
};

// Gives consecutive layers one base name and an extension each: first 3, base "old" and {"gto",
// "gtl"} make layer 3 "old.gto" and layer 4 "old.gtl".
void name_run(int first, const char* base, const std::vector<const char*>& extensions) {
    for (size_t i = 0; i < extensions.size(); ++i)
        rename_layer(first + int(i), (std::string(base) + "." + extensions[i]).c_str());
}

// Writes the text through the model with the edit role, as the cell's editor does when an edit is
// committed, so the model's own handling of a typed name is what gets tested. Layer 3 is row 2.
void type_name(CSetupLayers& table, int layer, const char* text) {
    QAbstractItemModel* model = table.table()->model();
    EXPECT_TRUE(model->setData(model->index(layer - 1, k_col_name), text, Qt::EditRole));
}

// Rows 0 to 2 are layers 1 to 3. The move asks for its destination in a dialog, which the test
// body answers according to the case's name.
void transfer_first_three(CSetupLayers& table) {
    table.select_rows({0, 1, 2});
    table.move_selected(0);
}

// Globals, because the lambdas of the case table are built at namespace scope and have no test
// object to capture. The test body refills both for each case, and g_before_names[i] belongs to
// layer i + 1.
std::vector<std::string> g_before_names;
std::vector<std::string> g_before_signature;

const TableCase k_table_cases[] = {
    {"BoardStarKeepsEachExtension",
     [] {
         const int h = ELEMENT_TABLES[0].highest_layer;
         std::vector<const char*> ext;
         // Layer l takes entry l - 3, so the 24 entries serve layers 3 to 26. They all differ,
         // which lets the check see that each layer kept its own extension.
         static const char* const k_ext[] = {"gto", "gtl", "gbl", "drl", "g1", "g2", "g3", "g4",
                                             "g5",  "g6",  "g7",  "g8",  "g9", "ga", "gb", "gc",
                                             "gd",  "ge",  "gf",  "gg",  "gh", "gi", "gj", "gk"};
         for (int l = 3; l <= h; ++l)
             ext.push_back(k_ext[l - 3]);
         name_run(3, "old", ext);
     },
     [](CSetupLayers& t) { type_name(t, 3, "board.*"); },
     [] {
         EXPECT_EQ(LAYER_DESCRIPTORS[3].name.str(), "board.gto");
         EXPECT_EQ(LAYER_DESCRIPTORS[4].name.str(), "board.gtl");
         EXPECT_EQ(LAYER_DESCRIPTORS[5].name.str(), "board.gbl");
         EXPECT_EQ(LAYER_DESCRIPTORS[6].name.str(), "board.drl");
         // The pattern was typed on layer 3 and works from there upwards, so the layer just below
         // it shows that the rename did not reach back.
         EXPECT_EQ(LAYER_DESCRIPTORS[2].name.str(), g_before_names[1]) << "layer 2 keeps its name";
     },
     nullptr},
    {"BoardStarNumbersARunOfOtherNames",
     [] {
         const int h = ELEMENT_TABLES[0].highest_layer;
         // Here the layers share one full name, so keeping the extensions would give them all the
         // same new name; the expected result is a number in place of the extension.
         for (int l = 3; l <= h; ++l)
             rename_layer(l, "old.gbr");
         // One differing base name and extension in the middle of the run: layer 5 has to come out
         // as "board.05" like its neighbours.
         rename_layer(5, "other.gbl");
     },
     [](CSetupLayers& t) { type_name(t, 3, "board.*"); },
     [] {
         const int h = ELEMENT_TABLES[0].highest_layer;
         for (int l = 3; l <= h; ++l) {
             char expected[32];
             // The number is the layer's own and not its place in the run, with at least two
             // digits: layer 3 gives "board.03", layer 12 gives "board.12".
             std::snprintf(expected, sizeof expected, "board.%02d", l);
             EXPECT_EQ(LAYER_DESCRIPTORS[l].name.str(), expected);
         }
     },
     nullptr},
    {"TransferOfThreeToTwenty", nullptr, transfer_first_three,
     [] {
         // Three layers sent to 20 fill 20, 21 and 22 in their old order.
         EXPECT_EQ(LAYER_DESCRIPTORS[20].name.str(), g_before_names[0]);
         EXPECT_EQ(LAYER_DESCRIPTORS[21].name.str(), g_before_names[1]);
         EXPECT_EQ(LAYER_DESCRIPTORS[22].name.str(), g_before_names[2]);
         // The names alone could have been copied; data on the last destination shows that the
         // contents moved too.
         EXPECT_TRUE(layer_has_data(22));
     },
     nullptr},
    {"TransferOfThreeTo254ExceedsTheLimits", nullptr, transfer_first_three,
     [] { EXPECT_EQ(layer_dcode_signature(), g_before_signature); },
     "Destination range 254-256 exceeds limits"},
    {"TransferOfThreeTo20To21IsTooSmall", nullptr, transfer_first_three,
     [] { EXPECT_EQ(layer_dcode_signature(), g_before_signature); },
     "Destination range 20-21 is too small"},
    {"BoardLayerRowsShowUnusedBoardLayers",
     [] {
         // Layer 2 joins layer 1 on board layer 1, which leaves board layer 2 without a layer. The
         // loop makes sure that no layer from 3 up claims it, since the "<Unused>" row depends on
         // that.
         set_board_layer(2, 1);
         for (int l = 3; l <= 255; ++l)
             ASSERT_NE(int(LAYER_DESCRIPTORS[l].bnum), 2);
     },
     [](CSetupLayers& t) {
         // Rows now stand for board layers: row 1 is headed "2" and is unused, while rows 0 and 2
         // still show the names of layers 1 and 3. With two layers on board layer 1, its row shows
         // the name of layer 1.
         t.set_by_board_layer(true);
         QAbstractItemModel* model = t.table()->model();
         EXPECT_EQ(model->headerData(1, Qt::Vertical).toString().toStdString(), "2");
         EXPECT_EQ(model->index(1, k_col_name).data().toString().toStdString(), "<Unused>");
         EXPECT_EQ(model->index(0, k_col_name).data().toString().toStdString(), g_before_names[0]);
         EXPECT_EQ(model->index(2, k_col_name).data().toString().toStdString(), g_before_names[2]);
         save_ui_capture(&t, "layers_table_board_layers.png");
         t.set_by_board_layer(false);
     },
     nullptr, nullptr},
    {"DeleteWithNoRowSelected", nullptr,
     [](CSetupLayers& t) {
         // An empty selection has to be a quiet no-op: 0 layers deleted, no error text and an
         // unchanged signature.
         t.select_no_rows();
         EXPECT_EQ(t.delete_selected(), 0);
     },
     [] { EXPECT_EQ(layer_dcode_signature(), g_before_signature); }, nullptr},
};

class LayersTableCases : public LayersTableTest, public ::testing::WithParamInterface<TableCase> {};

// The order matters: open the board, name the layers, apply the case's setup, record the state,
// then open the table. Recording any earlier would make the setup's own changes look like the work
// of the table.
TEST_P(LayersTableCases, OnTheBoardThroughF10) {
    const TableCase& c = GetParam();
    open_board();
    if (HasFatalFailure())
        return;
    // Comes before the case's setup, so that names given there are the last word.
    name_unnamed_layers();
    if (c.before)
        c.before();
    // The setup may contain ASSERTs, which leave only its lambda; without this check the table
    // would open on a board that is not as the case needs it.
    if (HasFatalFailure())
        return;
    g_before_names = names(1, 30);
    g_before_signature = layer_dcode_signature();
    // The text is global and outlives a test, so a message from an earlier case would otherwise be
    // taken for one of this case.
    g_last_error_text.Empty();
    const std::string name = c.name;
    // The second function is handed over for each case but is called only when the case opens a
    // further dialog, which here is the transfer prompt.
    const bool opened = with_table(c.act, [&](QDialog& dialog) {
        // The destination of a transfer.
        ASSERT_EQ(dialog.windowTitle().toStdString(), "Transfer Selected Layers To");
        auto* edit = dialog.findChild<QLineEdit*>();
        // Three layers are selected. "254" would need 254 to 256 and layers end at 255; "20-21"
        // has two places for three layers; "20" alone leaves the end open and gives 20 to 22.
        edit->setText(name.find("254") != std::string::npos      ? "254"
                      : name.find("20To21") != std::string::npos ? "20-21"
                                                                 : "20");
        dialog.accept();
    });
    ASSERT_TRUE(opened);
    // Both directions are checked: an expected message has to match word for word, and a case
    // without one must leave the text empty.
    if (c.error)
        EXPECT_EQ(std::string(g_last_error_text.GetString()), c.error);
    else
        EXPECT_TRUE(g_last_error_text.IsEmpty()) << g_last_error_text.GetString();
    if (c.after)
        c.after();
}

INSTANTIATE_TEST_SUITE_P(Cases, LayersTableCases, ::testing::ValuesIn(k_table_cases),
                         [](const ::testing::TestParamInfo<TableCase>& info) {
                             // Replaces the numeric suffix, so a failing case is reported by its
                             // name and can be picked with a test filter.
                             return std::string(info.param.name);
                         });

// Paint And Scratch of the table's menu separates the row's layer; Undo gives the parts back.
TEST_F(LayersTableTest, PaintAndScratchOfTheTablesMenuSeparatesTheRowsLayerAndUndoes) {
    const std::string file = folder.file("6_vbat.gbr");
    fs::copy(k_vbat, file);
    start({file});
    ASSERT_FALSE(HasFatalFailure());
    set_undo_memory_limit(k_undo_memory_ceiling);
    // Emptied after loading, so that the Undo further down finds no older step than the
    // separation.
    clear_undo();
    const int layer = 1;
    // Each switch starts one more part, so a layer with n switches becomes n + 1 layers: 2
    // switches on layer 1 give layers 1 to 3.
    const int switches = layer_switch_count(layer);
    ASSERT_GT(switches, 0) << "6_vbat has paint and scratch parts";
    // The signature is for the state after Undo, the element counts for the state after
    // separating, when the layers have changed but the elements must not have.
    const auto signature = layer_dcode_signature();
    const auto counts = job_kind_counts();
    ASSERT_TRUE(with_table([&](CSetupLayers& t) {
        // The caller owns the returned menu. It is never shown; its actions can be triggered
        // without that.
        std::unique_ptr<QMenu> menu(t.make_context_menu(layer - 1, k_col_name));
        auto* paint = menu->findChild<QMenu*>("paint_and_scratch");
        ASSERT_NE(paint, nullptr);
        QAction* separate = nullptr;
        // The entry is looked up by its command number, so a change of wording fails the text
        // check below and not the search.
        for (QAction* a : paint->actions())
            if (a->data().toUInt() == 33418)
                separate = a;
        ASSERT_NE(separate, nullptr);
        EXPECT_TRUE(separate->isEnabled());
        EXPECT_EQ(separate->text().toStdString(),
                  "&Separate Layer 1 Into 1-" + std::to_string(1 + switches));
        // The command has finished when this returns, so its result can be read in the next lines
        // while the table is still open.
        separate->trigger();
        EXPECT_EQ(layer_switch_count(layer), 0);
        EXPECT_TRUE(layer_has_data(1 + switches));
        // Row `switches` is layer switches + 1, the last of the new layers. Its cell has to be
        // filled already, which shows that the open table follows the change.
        EXPECT_EQ(t.table()->model()->index(switches, k_col_traces).data().toString().isEmpty(),
                  false);
    }));
    EXPECT_EQ(job_kind_counts(), counts) << "separating moves parts, it changes no element";
    // Undo runs on the main window after the table has closed, and one step has to bring the whole
    // separation back.
    run_menu_item(57643);
    deselect_all();
    EXPECT_EQ(layer_dcode_signature(), signature);
    EXPECT_EQ(layer_switch_count(layer), switches);
}

// The right button with Ctrl and Shift (not Alt) opens the grid's own menu in place of the layer
// menu; its Copy puts the column titles and the selected rows on the clipboard, and Select All
// selects every row. Without the keys, and with Alt too, the layer menu opens.
TEST_F(LayersTableTest, CtrlShiftRightButtonOpensTheGridsOwnMenu) {
    open_board();
    ASSERT_FALSE(HasFatalFailure());
    // Cleared first, so that text found later can only come from the menu's Copy.
    QApplication::clipboard()->clear();
    ASSERT_TRUE(with_table([&](CSetupLayers& t) {
        QWidget* viewport = t.table()->viewport();
        // The click lands on row 1, outside the selection of rows 0 and 2. The copied rows
        // therefore also show that opening the menu leaves the selection alone.
        const QRect first = t.table()->visualRect(t.table()->model()->index(1, k_col_name));
        // The menu that a right click with these keys opens, and nothing else open.
        const auto click = [&](Qt::KeyboardModifiers keys) -> QMenu* {
            // Menus of an earlier click are children of the table and would be counted again
            // below. findChildren() returns a list of its own, so deleting during the loop does
            // not disturb it.
            for (QMenu* m : t.findChildren<QMenu*>(Qt::FindDirectChildrenOnly))
                delete m;
            QContextMenuEvent event(QContextMenuEvent::Mouse, first.center(),
                                    viewport->mapToGlobal(first.center()), keys);
            // sendEvent() comes back only when the handler has returned, so the menu has to be
            // shown without a blocking loop for the test to go on.
            QApplication::sendEvent(viewport, &event);
            QApplication::processEvents();
            const QList<QMenu*> menus = t.findChildren<QMenu*>(Qt::FindDirectChildrenOnly);
            // Null for no menu and also for more than one, so a click that opened both menus fails
            // too.
            return menus.size() == 1 ? menus.front() : nullptr;
        };
        t.select_rows({0, 2});
        QMenu* menu = click(Qt::ControlModifier | Qt::ShiftModifier);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->objectName().toStdString(), "layers_grid_menu");
        save_ui_capture(menu, "layers_table_grid_menu.png");
        ASSERT_EQ(menu->actions().size(), 2);
        QAction* copy = menu->actions().at(0);
        EXPECT_EQ(copy->text().toStdString(), "&Copy");
        copy->trigger();
        // Skipping empty parts drops the piece after a closing line break; what remains is one
        // line of titles and two rows.
        const QStringList lines = QApplication::clipboard()->text().split('\n', Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 3);
        EXPECT_TRUE(lines[0].startsWith("L#\t"));
        // The row header comes first as "L#", so there is one cell more than there are columns and
        // exactly as many tabs as columns.
        EXPECT_EQ(lines[0].count('\t'), k_layers_table_columns);
        for (int row : {0, 2}) {
            const QStringList cells = lines[row == 0 ? 1 : 2].split('\t');
            ASSERT_EQ(cells.size(), k_layers_table_columns + 1);
            EXPECT_EQ(cells[0], t.table()->model()->headerData(row, Qt::Vertical).toString());
            // The leading row header shifts each column by one.
            EXPECT_EQ(cells[1 + k_col_name].toStdString(), LAYER_DESCRIPTORS[row + 1].name.str());
        }
        menu->actions().at(1)->trigger();
        EXPECT_EQ(int(t.selected_layers().size()), t.table()->model()->rowCount());

        // No keys, Shift alone, and Ctrl with Shift and Alt: close neighbours of the one
        // combination that opens the grid's menu.
        for (const Qt::KeyboardModifiers keys :
             {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::ShiftModifier),
              Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier}) {
            menu = click(keys);
            ASSERT_NE(menu, nullptr);
            EXPECT_EQ(menu->objectName().toStdString(), "layers_table_menu") << int(keys);
        }
        for (QMenu* m : t.findChildren<QMenu*>(Qt::FindDirectChildrenOnly))
            delete m;
    }));
}

// Setup VIA... of the table's menu: offered on a via layer only; the picked board layers are
// written in front of the name.
TEST_F(LayersTableTest, SetupViaWritesThePickedSpanInFrontOfTheName) {
    open_board();
    ASSERT_FALSE(HasFatalFailure());
    const int via = 2;
    // Has to happen before the menu is built, since the entry depends on the layer's type at that
    // time.
    change_layer_type(via, k_lt_via);
    rename_layer(via, "holes.drl");
    ASSERT_TRUE(with_table(
        [&](CSetupLayers& t) {
            std::unique_ptr<QMenu> menu(t.make_context_menu(0, k_col_name));
            for (QAction* a : menu->actions())
                EXPECT_NE(a->data().toUInt(), 33749u) << "layer 1 is not a via layer";
            // The new menu is built before reset() deletes the old one. Row via - 1 is the row of
            // the via layer.
            menu.reset(t.make_context_menu(via - 1, k_col_name));
            QAction* setup = nullptr;
            for (QAction* a : menu->actions())
                if (a->data().toUInt() == 33749)
                    setup = a;
            ASSERT_NE(setup, nullptr);
            // Opens the layer list inside this call; with_table() passes that dialog to the second
            // function.
            setup->trigger();
        },
        [&](QDialog& dialog) {
            auto* list = qobject_cast<CLayersListDialog*>(&dialog);
            ASSERT_NE(list, nullptr);
            EXPECT_EQ(dialog.windowTitle().toStdString(), "Pick range of board layers");
            LAYER_CHOOSER_BASE picked;
            // Only the two ends are marked, not 2 and 3; the lowest and the highest pick make the
            // span "L1L4".
            picked.set(1, true);
            picked.set(4, true);
            list->choose(picked);
            dialog.accept();
        }));
    EXPECT_EQ(LAYER_DESCRIPTORS[via].name.str(), "L1L4 holes.drl");
    // One board layer picked is no range.
    g_last_error_text.Empty();
    ASSERT_TRUE(with_table(
        [&](CSetupLayers& t) {
            std::unique_ptr<QMenu> menu(t.make_context_menu(via - 1, k_col_name));
            for (QAction* a : menu->actions())
                if (a->data().toUInt() == 33749)
                    a->trigger();
        },
        [&](QDialog& dialog) {
            auto* list = qobject_cast<CLayersListDialog*>(&dialog);
            ASSERT_NE(list, nullptr);
            // A range from 3 to 3 is a single layer. It has to be refused, and the name must keep
            // the prefix of the first run.
            list->choose(LAYER_CHOOSER_BASE::range_of(3, 3));
            dialog.accept();
        }));
    EXPECT_STREQ(g_last_error_text.GetString(), "You need to pick a range of board layers");
    EXPECT_EQ(LAYER_DESCRIPTORS[via].name.str(), "L1L4 holes.drl");
}

// Font size: "Font Points" 7 to 20 kept in the settings; the next opening uses it; other
// values are refused with the prompt kept open.
TEST_F(LayersTableTest, FontSizeIsKeptForTheNextOpening) {
    open_board();
    ASSERT_FALSE(HasFatalFailure());
    // The settings outlive the test, so the old size is put back at the end; otherwise later tests
    // would open the table with 14 points.
    const uint8_t kept = g_app_settings.get(settings_field::layers_table_font_points);
    int prompts = 0;
    // The refusals are real message boxes: each is read and closed as it shows.
    std::vector<std::string> boxes;
    QTimer closer;
    // A message box blocks inside dialog.accept() in its own event loop. The timer still fires in
    // that loop, finds the box as the active modal widget, notes its text and closes it, which
    // lets accept() return.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            boxes.push_back(box->text().toStdString());
            // One picture is enough, as the second box has the same text.
            if (boxes.size() == 1)
                save_ui_capture(box, "layers_table_font_points_refused.png");
            box->close();
        }
    });
    closer.start(20);
    ASSERT_TRUE(with_table(
        [&](CSetupLayers& t) {
            std::unique_ptr<QMenu> menu(t.make_context_menu(0, k_col_name));
            for (QAction* a : menu->actions())
                if (a->data().toUInt() == 33809)
                    a->trigger();
            // The command is posted to the main frame: it runs while the table is open.
            QApplication::processEvents();
        },
        [&](QDialog& dialog) {
            ++prompts;
            EXPECT_EQ(dialog.windowTitle().toStdString(), "Font Points");
            auto* edit = dialog.findChild<QLineEdit*>();
            ASSERT_NE(edit, nullptr);
            // Sizes outside 7 to 20 and text that is no number are refused by a message box,
            // and the prompt stays open.
            for (const char* refused : {"6", "21", "x"}) {
                edit->setText(refused);
                dialog.accept();
                EXPECT_NE(dialog.result(), QDialog::Accepted) << refused;
            }
            edit->setText("14");
            dialog.accept();
        }));
    closer.stop();
    // Four answers but one prompt: the three refusals kept the same dialog open and did not start
    // a new one.
    EXPECT_EQ(prompts, 1);
    // In the order typed: 6 and 21 are numbers outside the range, while "x" is no number and gets
    // the shorter text.
    EXPECT_EQ(boxes, (std::vector<std::string>{"Please enter an integer between 7 and 20.",
                                               "Please enter an integer between 7 and 20.",
                                               "Please enter an integer."}));
    EXPECT_EQ(g_app_settings.get(settings_field::layers_table_font_points), 14);
    EXPECT_STREQ(g_status_text.GetString(),
                 "You need to close this dialog and re-open for changes to take effect");
    // The table opened earlier keeps its font, as the status text says, so the new size is checked
    // on a second opening.
    ASSERT_TRUE(with_table([&](CSetupLayers& t) { EXPECT_EQ(t.table()->font().pointSize(), 14); }));
    g_app_settings.set(settings_field::layers_table_font_points, kept);
}

// Path...: error 93 without a selection; Strip path leaves the file names; Fill in full path
// puts the job folder in front of names without a folder.
TEST_F(LayersTableTest, PathButtonChangesTheSelectedLayersNames) {
    open_board();
    ASSERT_FALSE(HasFatalFailure());
    // Three shapes of name: a path with slashes, a path with a drive and backslashes, and a bare
    // file name that stripping must leave as it is.
    rename_layer(1, "/some/where/top.gbr");
    rename_layer(2, "C:\\boards\\bottom.gbr");
    rename_layer(3, "plain.gbr");
    g_last_error_text.Empty();
    // The lambda below captures this by reference, so changing it later makes the same lambda
    // press the other radio button.
    int choice = k_path_strip;
    const auto pick = [&](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle().toStdString(), "Manipulate layer name for selected layers");
        auto* group = dialog.findChild<QButtonGroup*>();
        ASSERT_NE(group, nullptr);
        group->button(choice)->setChecked(true);
        capture(dialog, "layers_table_path");
        dialog.accept();
    };
    ASSERT_TRUE(with_table(
        [&](CSetupLayers& t) {
            // The click is made with an empty selection first; the error text is compared by a
            // part of it only, since the message may hold more than these words.
            t.select_no_rows();
            t.findChild<QPushButton*>("path")->click();
            EXPECT_NE(std::string(g_last_error_text.GetString()).find("No layers selected"),
                      std::string::npos)
                << g_last_error_text.GetString();
            t.select_rows({0, 1, 2});
            t.findChild<QPushButton*>("path")->click();
        },
        pick));
    EXPECT_EQ(names(1, 3), (std::vector<std::string>{"top.gbr", "bottom.gbr", "plain.gbr"}));
    choice = k_path_fill_in;
    // Gives layer 1 a folder again, after the strip took it away, so that the fill-in meets one
    // name with a folder and one without.
    rename_layer(1, "/abs/top.gbr");
    ASSERT_TRUE(with_table(
        [&](CSetupLayers& t) {
            t.select_rows({0, 2});
            t.findChild<QPushButton*>("path")->click();
        },
        pick));
    EXPECT_EQ(LAYER_DESCRIPTORS[1].name.str(), "/abs/top.gbr");
    const std::string named = LAYER_DESCRIPTORS[3].name.str();
    // "/plain.gbr" is 10 characters long, so this compares exactly the end of the name, slash
    // included.
    EXPECT_EQ(named.substr(named.size() - 10), "/plain.gbr");
    // Searching backwards from position 0 looks at the first character only, so this asks whether
    // the name starts with a slash, that is, whether the path is absolute.
    EXPECT_EQ(named.rfind('/', 0), 0u) << named;
}

// The colour command on the Color cell (Space): the dialog's colour goes to every selected row.
TEST_F(LayersTableTest, ColourCommandGivesTheColourToTheSelectedRows) {
    open_board();
    ASSERT_FALSE(HasFatalFailure());
    // Three different colours, none of them 9, so a row that was missed or wrongly included shows
    // up.
    set_layer_colour(1, 3);
    set_layer_colour(2, 4);
    set_layer_colour(3, 5);
    ASSERT_TRUE(with_table(
        [&](CSetupLayers& t) {
            // Setting the current cell also changes the selection, so it has to come before
            // select_rows().
            t.table()->setCurrentIndex(t.table()->model()->index(0, k_col_colour));
            t.select_rows({0, 2});
            t.colour_command();
        },
        [&](QDialog& dialog) {
            auto* colour = qobject_cast<CLayerColor*>(&dialog);
            ASSERT_NE(colour, nullptr);
            colour->colour_list()->setCurrentRow(8); // colour index 9
            dialog.accept();
        }));
    EXPECT_EQ(int(LAYER_DESCRIPTORS[1].colour), 9);
    EXPECT_EQ(int(LAYER_DESCRIPTORS[3].colour), 9);
    EXPECT_EQ(int(LAYER_DESCRIPTORS[2].colour), 4) << "row 2 is not selected";
}

// The table's keys: V toggles the row's visibility off the Name column, Space on the Color cell
// opens the colour command, Ctrl+A selects every row.
TEST_F(LayersTableTest, KeysToggleBitsOpenTheColourCommandAndSelect) {
    open_board();
    ASSERT_FALSE(HasFatalFailure());
    set_layer_colour(1, 3);
    // Kept so that the test works whether the layer starts visible or hidden: the first V has to
    // flip it and the second has to restore it.
    const bool visible = LAYER_DESCRIPTORS[1].is_visible();
    bool coloured = false;
    ASSERT_TRUE(with_table(
        [&](CSetupLayers& t) {
            t.show();
            QApplication::processEvents();
            const auto key = [&](int k, Qt::KeyboardModifiers modifiers = {}) {
                // Sent straight to the table, so the test does not depend on which window has the
                // keyboard focus.
                QKeyEvent press(QEvent::KeyPress, k, modifiers);
                QApplication::sendEvent(t.table(), &press);
            };
            t.table()->setCurrentIndex(t.table()->model()->index(0, k_col_traces));
            key(Qt::Key_V);
            EXPECT_NE(LAYER_DESCRIPTORS[1].is_visible(), visible);
            key(Qt::Key_V);
            EXPECT_EQ(LAYER_DESCRIPTORS[1].is_visible(), visible);
            t.table()->setCurrentIndex(t.table()->model()->index(0, k_col_colour));
            key(Qt::Key_Space);
            // The dialog is opened and answered within the key event, so the flag is already set
            // when key() returns.
            EXPECT_TRUE(coloured);
            key(Qt::Key_A, Qt::ControlModifier);
            // One row for each of the layers 1 to 255, whether used or not.
            EXPECT_EQ(t.table()->selectionModel()->selectedRows().size(), 255);
        },
        [&](QDialog& dialog) {
            auto* colour = qobject_cast<CLayerColor*>(&dialog);
            ASSERT_NE(colour, nullptr);
            coloured = true;
            // List rows count from 0 and colours from 1, so row 6 is colour 7.
            colour->colour_list()->setCurrentRow(6);
            dialog.accept();
        }));
    EXPECT_EQ(int(LAYER_DESCRIPTORS[1].colour), 7);
}

// Space on the Name cell: the chosen file names the row's layer.
TEST_F(LayersTableTest, SpaceOnTheNameCellNamesTheLayerFromAFile) {
    open_board();
    ASSERT_FALSE(HasFatalFailure());
    const std::string chosen = folder.file("ekf2") + "/l3.grb";
    ASSERT_TRUE(fs::exists(chosen));
    ASSERT_TRUE(with_table(
        [&](CSetupLayers& t) {
            // Row 6 is layer 7. The current cell alone says which layer is named; no row is
            // selected for it. The call returns how many layers got a name.
            t.table()->setCurrentIndex(t.table()->model()->index(6, k_col_name));
            EXPECT_EQ(t.name_layers_from_files(), 1);
        },
        [&](QDialog& dialog) {
            auto* files = dynamic_cast<CCustomFileDialog*>(&dialog);
            ASSERT_NE(files, nullptr);
            EXPECT_EQ(dialog.windowTitle().toStdString(), "Layer Name(s)");
            // The directory is set first, so that the file being selected is in the folder the
            // dialog shows.
            files->setDirectory(QString::fromStdString(fs::path(chosen).parent_path().string()));
            files->selectFile(QString::fromStdString(chosen));
            files->accept();
        }));
    // Compared as paths, part by part, so doubled separators make no difference.
    EXPECT_EQ(fs::path(LAYER_DESCRIPTORS[7].name.str()), fs::path(chosen));
}

// While the table is open a layer setter refreshes its row: only the cells whose shown value
// changed are signalled (each signal costs the view a repaint of the cell), none when nothing
// changed; after the view has repainted, the next change of the same cell is signalled again.
TEST_F(LayersTableTest, SettersSignalOnlyTheCellsTheyChange) {
    open_board();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(layer_has_data(1));
    LAYER_CHOOSER_BASE first;
    first.set(1, true);
    struct SetterCase {
        const char* name;
        std::function<void()> change;
        std::set<int> columns; // of row 0 (layer 1)
    };
    // Gives a colour from 1 to 15 that differs from the present one: 3 becomes 4, and 15 wraps
    // round to 1. The same colour again would signal nothing.
    const int colour = LAYER_DESCRIPTORS[1].colour % 15 + 1;
    const int board_layer = LAYER_DESCRIPTORS[1].bnum + 7;
    // The order is part of the test: each case starts from the state the one before it left.
    // "Negative on again" expects silence only because the bit is already set, and "shown" takes
    // back "hidden".
    const std::vector<SetterCase> cases = {
        {"negative on",
         [&] { set_layer_state_bits(first, true, LAYER_NEGATIVE, true); },
         {k_col_negative}},
        {"negative on again", [&] { set_layer_state_bits(first, true, LAYER_NEGATIVE, true); }, {}},
        {"negative off",
         [&] { set_layer_state_bits(first, false, LAYER_NEGATIVE, true); },
         {k_col_negative}},
        {"colour", [&] { set_layer_colour(1, colour); }, {k_col_colour}},
        {"board layer", [&] { set_board_layer(1, board_layer); }, {k_col_board_layer}},
        // A hidden layer with data shows its name hatched.
        {"hidden",
         [&] { set_layer_state_bits(first, false, LAYER_VISIBLE, true); },
         {k_col_name, k_col_visible}},
        {"shown",
         [&] { set_layer_state_bits(first, true, LAYER_VISIBLE, true); },
         {k_col_name, k_col_visible}},
        {"refresh without a change", [] { refresh_layer_row(1); }, {}},
    };
    ASSERT_TRUE(with_table([&](CSetupLayers& t) {
        t.resize(900, 600);
        t.show();
        QAbstractItemModel* model = t.table()->model();
        // Layer 1's row in sight and painted: the view has asked for its cells.
        t.table()->scrollToTop();
        QApplication::processEvents();
        // repaint() paints at once, where update() would only ask for it, so the cells have been
        // read before the first case changes one.
        t.table()->viewport()->repaint();
        ASSERT_GE(t.table()->rowViewportPosition(0), 0);
        for (const SetterCase& c : cases) {
            SCOPED_TRACE(c.name);
            // A new spy for each case, so that its count starts at zero.
            QSignalSpy spy(model, &QAbstractItemModel::dataChanged);
            c.change();
            std::set<int> signalled;
            for (const QList<QVariant>& signal : spy) {
                // The first two arguments of dataChanged are the top left and bottom right cells;
                // when they are equal the signal covers a single cell.
                const QModelIndex a = signal[0].value<QModelIndex>();
                const QModelIndex b = signal[1].value<QModelIndex>();
                EXPECT_EQ(a, b) << "one cell per signal";
                EXPECT_EQ(a.row(), 0);
                signalled.insert(a.column());
            }
            EXPECT_EQ(signalled, c.columns);
            // The set swallows repeats: two signals for one column leave one entry in it but two
            // in the spy, so the count needs its own check.
            EXPECT_EQ(size_t(spy.size()), c.columns.size()) << "each cell signalled once";
            // The view repaints the signalled cells (and asks for their new values).
            t.table()->viewport()->repaint();
            QApplication::processEvents();
        }
        EXPECT_EQ(model->index(0, k_col_board_layer).data().toString().toStdString(),
                  std::to_string(board_layer));
    }));
}

// Print...: the rows go to the printer under "Layers" and the job's title.
TEST_F(LayersTableTest, PrintButtonPrintsTheRows) {
    open_board();
    ASSERT_FALSE(HasFatalFailure());
    name_unnamed_layers();
    rename_layer(1, "printed_top_layer.gbr");
    const std::string pdf = folder.file("layers.pdf");
    ASSERT_TRUE(
        with_table([&](CSetupLayers& t) { t.findChild<QPushButton*>("control1345")->click(); },
                   [&](QDialog& dialog) {
                       auto* print = dynamic_cast<QPrintDialog*>(&dialog);
                       ASSERT_NE(print, nullptr);
                       // Sent to a file, so the test needs no printer. The command prints with the
                       // dialog's own printer, so the settings must be made before the dialog
                       // closes.
                       print->printer()->setOutputFormat(QPrinter::PdfFormat);
                       print->printer()->setOutputFileName(QString::fromStdString(pdf));
                       // done() sets the result directly, without the dialog's own accept()
                       // handling, which could take up its input fields again.
                       dialog.done(QDialog::Accepted);
                   }));
    ASSERT_TRUE(fs::exists(pdf));
    const std::string text_file = folder.file("layers.txt");
    // Needs the pdftotext tool on the search path. The quotes keep a path with spaces in one piece
    // for the shell.
    ASSERT_EQ(std::system(("pdftotext '" + pdf + "' '" + text_file + "'").c_str()), 0);
    std::ifstream in(text_file);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(text.find("Layers"), std::string::npos);
    EXPECT_NE(text.find("printed_top_layer.gbr"), std::string::npos) << text.substr(0, 400);
    EXPECT_NE(text.find("Color"), std::string::npos);
}

// At the first opening every column is as wide as its texts: no layer name or header is cut
// short, however long the names are.
TEST_F(LayersTableTest, ColumnsFitTheirTextsAtTheFirstOpening) {
    open_board();
    ASSERT_FALSE(HasFatalFailure());
    // Renamed before the opening, because the widths under test are those the table chooses when
    // it first opens.
    rename_layer(1, "clockwise_edge_cuts_of_the_board_outline.gbr");
    ASSERT_TRUE(with_table([&](CSetupLayers& t) {
        QTableView* table = t.table();
        const QFontMetrics metrics(table->font());
        QAbstractItemModel* model = table->model();
        // Makes sure the loops below have rows to check; with an empty model they would pass
        // without testing a cell.
        ASSERT_GT(model->rowCount(), 3);
        for (int c = 0; c < model->columnCount(); ++c) {
            const QString header = model->headerData(c, Qt::Horizontal).toString();
            EXPECT_LE(metrics.horizontalAdvance(header), table->columnWidth(c))
                << header.toStdString();
            for (int r = 0; r < model->rowCount(); ++r) {
                const QString text = model->index(r, c).data().toString();
                // Strictly less, so a cell's text keeps at least a pixel to spare, while a header
                // may fill its column exactly.
                EXPECT_LT(metrics.horizontalAdvance(text), table->columnWidth(c))
                    << "row " << r << ": " << text.toStdString();
            }
        }
        static_cast<QDialog&>(t).accept();
    }));
}

// The placement and the column widths are kept between two openings; the table is at least 650
// pixels high where the desktop allows.
TEST_F(LayersTableTest, PlacementAndWidthsAreKept) {
    open_board();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(with_table([&](CSetupLayers& t) {
        // The height of 550 is deliberately below the minimum: the second opening has to keep the
        // width of 730 but come up 650 high.
        t.resize(730, 550);
        t.table()->setColumnWidth(k_col_name, 177);
        static_cast<QDialog&>(t).accept();
    }));
    ASSERT_TRUE(with_table([&](CSetupLayers& t) {
        EXPECT_EQ(t.size(), QSize(730, 650));
        EXPECT_EQ(t.table()->columnWidth(k_col_name), 177);
    }));
}

// The layer bar's Setup VIA Range..., Convert To Positive and Change Font.
TEST_F(LayersTableTest, LayerBarViaRangeConvertToPositiveAndChangeFont) {
    open_board();
    ASSERT_FALSE(HasFatalFailure());
    CLayersToolbar* bar = CLayersToolbar::current();
    ASSERT_NE(bar, nullptr);
    const int via = 2;
    change_layer_type(via, k_lt_via);
    rename_layer(via, "v.drl");
    bar->click_layer(via);
    // The bar's own menu for the layer, prepared as it is when it opens.
    const auto bar_menu = [&](int layer) {
        // Opens the menu through the bar's own handler. It becomes a child of the bar and is found
        // there by its object name.
        CLayersToolbar::context_menu()(layer, QPoint(10, 10));
        auto* menu = bar->findChild<CLayerBarMenu*>("layer_bar_menu");
        // EXPECT and not ASSERT, because the lambda returns a value and ASSERT needs a void
        // function.
        EXPECT_NE(menu, nullptr);
        if (menu)
            menu->prepare();
        return menu;
    };
    const auto choose = [&](CLayerBarMenu* menu, unsigned id) {
        QAction* action = menu->action(id);
        ASSERT_NE(action, nullptr) << id;
        ASSERT_TRUE(action->isEnabled()) << id;
        action->trigger();
        menu->close();
        // processEvents() does not by itself carry out deleteLater(), so deferred deletions are
        // sent explicitly. Otherwise the next bar_menu() could find the old menu under the same
        // name.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    };
    // The table is not open here, so the driver is set directly and with_table() is not used; it
    // has to be taken out again by hand.
    g_modal_driver = [&](QDialog& dialog) {
        auto* list = qobject_cast<CLayersListDialog*>(&dialog);
        ASSERT_NE(list, nullptr);
        LAYER_CHOOSER_BASE picked;
        picked.set(1, true);
        picked.set(2, true);
        list->choose(picked);
        dialog.accept();
    };
    choose(bar_menu(via), 33658);
    g_modal_driver = nullptr;
    EXPECT_EQ(LAYER_DESCRIPTORS[via].name.str(), "L1L2 v.drl");

    // Convert To Positive on a negative layer.
    const int negative = 1;
    // The range from 1 to 1 marks just this layer. The bit is set directly, so that there is a
    // negative layer to convert.
    set_layer_state_bits(LAYER_CHOOSER_BASE::range_of(negative, negative), true, LAYER_NEGATIVE,
                         true);
    bar->click_layer(negative);
    choose(bar_menu(negative), 33654);
    EXPECT_FALSE(LAYER_DESCRIPTORS[negative].is_negative());

    // Change Font: the bar takes the chosen font.
    const LOGFONT kept = g_app_settings.get(settings_field::layer_bar_font);
    // Measured before the change, since the test asks only that the rows grow, not by how much.
    const int height = bar->row_height();
    g_modal_driver = [&](QDialog& dialog) {
        auto* fonts = dynamic_cast<QFontDialog*>(&dialog);
        ASSERT_NE(fonts, nullptr);
        QFont big = fonts->currentFont();
        big.setPointSize(36);
        fonts->setCurrentFont(big);
        dialog.accept();
    };
    choose(bar_menu(negative), 33930);
    g_modal_driver = nullptr;
    EXPECT_GT(bar->row_height(), height);
    // lfHeight is negative when it gives the character height, so a bigger font has a smaller
    // value: -48 is less than -12.
    EXPECT_LT(g_app_settings.get(settings_field::layer_bar_font).lfHeight, kept.lfHeight);
    // Puts the setting back and then makes the bar take it up, so that later tests find the usual
    // row height.
    g_app_settings.set(settings_field::layer_bar_font, kept);
    bar->apply_font();
}

} // namespace
