// The main window over the running program: every menu item runs or is disabled by its update
// rule, every built command is found in a menu with its key, Edit > Undo takes back an edit made
// through the element store, and the recent-file list survives a rebuilt window.
#include "app/CFileExport.h"
#include "app/CMainFrame.h"
#include "app/CTarnApp.h"
#include "app/CTarnDoc.h"
#include "app/ShellHooks.h"
#include "app/app_state.h"
#include "app/frame_option_commands.h"
#include "app/main_menu.h"
#include "app/modal_dialogs.h"

#include "platform/ui/test_application.h"
#include "real_app_env.h"
#include "support/app_shell_hooks_env.h"
#include "support/foundation_test_folder.h"

#include "database/ELEMENT_TABLE.h"
#include "database/LAYER_CHOOSER_BASE.h"
#include "database/LYDESC.h"
#include "database/VIEW_WINDOW.h"
#include "database/element_counts.h"
#include "database/layer_operations.h"
#include "foundation/APP_SETTINGS.h"
#include "foundation/BUSY_GUARD.h"
#include "foundation/messages.h"
#include "platform/CRegistry.h"
#include "platform/settings_folder.h"
#include "view/RenderState.h"
#include "view/ui/CTarnView.h"
#include "view/view_rendering.h"
#include "view/view_window_ops.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

#include "support/checkout_paths.h"
#include <filesystem>
#include <map>
#include <set>

namespace {

// Starts the program in-process and compares three accounts of its commands: the menu tables, the
// QAction objects of the window, and the command registry that answers update, has_handler and
// dispatch. The MainMenuTest cases start it first, act by trigger, key press or dispatch, let
// queued events run, and call update_menu_states before they read an action's enabled or checked
// state that the rules set. Program-wide state such as the modal driver, the screen size, the
// batch flag and the settings image outlives a single step, so several cases put it back
// themselves. The parameterised key cases and the option switch case at the end need no window and
// call the table functions directly.
const std::string& k_board = k_real_app_board;

class MainMenuTest : public RealAppEnv {
protected:
    // Looked up at each call, because stop and start build the window again; a pointer or
    // reference taken before a restart must not be used after it.
    CMainFrame* frame() { return app->main_frame(); }

    // Every item of the menu bar with the path of popups that leads to it.
    struct FoundItem {
        // Borrowed from the window's menus, so an entry is good only while that window lives.
        QAction* action;
        // Texts keep their ampersands and are joined with " > ", as in "&Insert > Co&mponent...".
        std::string path;
    };
    // Walks the popups with an explicit stack and keys the result by command id. A command with
    // rows in two menus therefore yields one entry, and its path is that of whichever row was
    // visited last.
    std::map<unsigned, FoundItem> menu_items() {
        std::map<unsigned, FoundItem> items;
        std::vector<std::pair<QMenu*, std::string>> todo;
        // The menus stay empty until first opened; without this call the walk would find popups
        // with no items in them.
        frame()->fill_menus();
        for (QAction* top : frame()->menuBar()->actions())
            if (top->menu())
                todo.emplace_back(top->menu(), top->text().toStdString());
        while (!todo.empty()) {
            // Taken by value on purpose: pop_back destroys the element, so references into the
            // vector would dangle while the loop below still uses menu and path.
            auto [menu, path] = todo.back();
            todo.pop_back();
            for (QAction* a : menu->actions()) {
                if (a->menu())
                    todo.emplace_back(a->menu(), path + " > " + a->text().toStdString());
                else if (!a->isSeparator())
                    items[a->data().toUInt()] =
                        FoundItem{a, path + " > " + a->text().toStdString()};
            }
        }
        return items;
    }
    // Renders the widget into a picture for people to look at; the test checks only that the file
    // could be written. The name needs its extension, since Qt picks the image format from it.
    void save_capture(QWidget* widget, const char* name) {
        const std::filesystem::path shots =
            std::filesystem::path(QUILLON_TEST_BINARY_DIR) / "ui_captures";
        // Saving a picture does not make folders, and this call does no harm when the folder is
        // already there from an earlier capture.
        std::filesystem::create_directories(shots);
        EXPECT_TRUE(widget->grab().save(QString::fromStdString((shots / name).string()))) << name;
    }
};

// The built commands and their keys; every one must be in a menu with exactly that key.
struct BuiltCommand {
    unsigned id;
    // Compared as text with QKeySequence::toString, which spells keys in Qt's portable form. Page
    // Down is thus "PgDown" here although a menu row writes "PgDn", and the modifiers must stand
    // in Qt's order, as in "Ctrl+Shift+=".
    const char* key;
};

// Checked in one direction: each row here must be found in the menus, but a menu command absent
// from this table is not reported by that loop. A key changed in the menu table has to be changed
// here too.
const BuiltCommand k_built[] = {
    // The view's commands.
    {32808, "PgUp"},
    {32809, "PgDown"},
    {32811, "Home"},
    {33310, ""},
    {34078, "Ctrl+Shift+Home"},
    {33034, "-"},
    {33033, "Shift+-"},
    {33097, "End"},
    {33004, "Shift+End"},
    {32894, ""},
    {32896, ""},
    {32898, ""},
    {32899, ""},
    {32930, "Shift+F"},
    {32931, "Shift+N"},
    {33830, ""},
    {32802, "Shift+P"},
    {32803, "Shift+T"},
    {33221, "Shift+I"},
    {32804, "Shift+S"},
    {32805, "Shift+U"},
    {32797, "Shift+="},
    {32798, "Shift+Backspace"},
    {33262, "Ctrl+Shift+="},
    {33263, "Ctrl+Shift+Backspace"},
    {33589, ""},
    {32806, ""},
    {33462, ""},
    {33081, ""},
    {33082, ""},
    {33083, ""},
    {33084, ""},
    {33226, ""},
    {33363, ""},
    {32792, ""},
    {33086, ""},
    {32990, "M"},
    {32997, "H"},
    {32789, "G"},
    {32790, ""},
    {32914, ""},
    {32915, ""},
    {32916, ""},
    {32917, ""},
    {1287, "Shift+G"},
    {1288, "Ctrl+G"},
    {33710, ""},
    {59407, "Shift+F12"},
    {33360, ""},
    // Edit, printing to bitmaps, the job and its milestones.
    {57643, "Ctrl+Z"},
    {33829, ""},
    {33276, ""},
    {33277, ""},
    {33278, ""},
    {33279, ""},
    {57600, "Ctrl+N"},
    {57601, "Ctrl+O"},
    {57603, "Ctrl+S"},
    {57604, ""},
    {33040, ""},
    {33023, ""},
    {33922, ""},
    {33027, ""},
    {33028, ""},
    {33408, ""},
    {33216, ""},
    {33217, ""},
    {57665, ""},
    // The frame's rows.
    {32901, "Ctrl+Home"},
    {57667, "F1"},
    {33396, ""},
    {33606, ""},
    {33624, ""},
    {33399, ""},
    {33642, ""},
    {33572, ""},
    {33617, ""},
    {33997, ""},
    {33805, ""},
    {33214, ""},
    {33149, ""},
    {34098, ""},
    {34117, ""},
    {34122, ""},
    {33268, ""},
    {33186, ""},
    {33187, ""},
    {33188, ""},
    {33826, ""},
    {33827, ""},
    {33828, ""},
    {34052, ""},
    {34053, ""},
    {34054, ""},
    {33891, ""},
    {33892, ""},
    {33893, ""},
    {33894, ""},
    {59393, ""},
    {33825, ""},
    {33090, ""},
    {57664, ""},
    // Go, frame corners, favourites, plotter resolution, start-up directory, links.
    {1726, "Ctrl+PgUp"},
    {33148, "Ctrl+E"},
    {33252, ""},
    {33255, ""},
    {33605, "Shift+R"},
    {33061, "W"},
    {33095, "Ctrl+Shift+W"},
    {33629, ""},
    {33630, ""},
    {33631, ""},
    {33632, ""},
    {33633, ""},
    {33634, ""},
    {33274, ""},
    {33361, ""},
    {33245, ""},
    {33246, ""},
    {33247, ""},
    {33248, ""},
    {33249, ""},
    {33250, ""},
    {33251, ""},
    {33211, ""},
    {33212, ""},
    {33213, ""},
    {33319, ""},
    {33231, ""},
    {33232, ""},
    {33233, ""},
    {33234, ""},
    {33235, ""},
    {33236, ""},
    {33237, ""},
    {33238, ""},
    {33239, ""},
    {34059, ""},
    {33259, ""},
    {33039, ""},
    {33767, ""},
    // Help > Get a PCB Quote, Check For Updates, Update Reminder, and the Tools programs.
    {33789, ""},
    {33358, ""},
    {33984, ""},
    {34201, ""},
    {33842, ""},
    {33875, ""},
    {33883, ""},
    // File path options, confirmations and the layer moves.
    {33548, ""},
    {33612, ""},
    {33627, ""},
    {32928, "Shift+C"},
    {32842, "Shift+Q"},
    {32841, "Ctrl+Q"},
    {33746, ""},
    // The D-code rows.
    {33012, "Shift+D"},
    {32807, "Shift+H"},
    {33820, ""},
    {32782, "F5"},
    {32783, "Shift+F5"},
    {33841, "Ctrl+Shift+F5"},
    {33840, ""},
    {34016, "Ctrl+Shift+T"},
    // File > Import and its option sheets.
    {32869, "F2"},
    {32772, "Shift+F2"},
    {33402, "F4"},
    {33021, "Ctrl+F2"},
    {33225, "Ctrl+F4"},
    {33230, ""},
    {33161, ""},
    {32773, ""},
    {33022, "F3"},
    {33823, ""},
    // Align, Auto-Snap, the exclusion zones (blankouts) and the screen calibration.
    {32938, "A"},
    {33285, ""},
    {33155, ""},
    {33156, ""},
    {33154, ""},
    {33151, ""},
    {33153, ""},
    {33157, ""},
    {33189, ""},
    // Edit > Edit Selection > Polygons.
    {34136, ""},
    {34137, ""},
    // The selection's edits: Center To Frame, Change Coordinates, Match Two Points, and the
    // component selection by name.
    {33165, "Ctrl+Shift+C"},
    {33544, ""},
    {34129, ""},
    {34028, ""},
    {34128, ""},
    {33308, ""},
    {33530, ""},
    {33976, ""},
    {33222, ""},
    {33288, ""},
    {33294, ""},
    {33995, ""},
    {34033, ""},
    {33431, ""},
    {33623, ""},
    {33432, ""},
    {33092, ""},
    {32840, "Q"},
    {33182, ""},
    {33657, ""},
    {33678, ""},
};

TEST_F(MainMenuTest, EveryBuiltCommandIsInAMenuWithItsKey) {
    start({});
    // A fatal assertion leaves only the function it stands in, so a failure inside start returns
    // here as usual; without this test the code below would go on with a window that may not
    // exist.
    if (HasFatalFailure())
        return;
    const auto items = menu_items();
    std::set<unsigned> view_ids;
    for (const BuiltCommand& c : k_built) {
        // Looked up before it is used: the ASSERT ends the whole test at the first id missing from
        // the menus, as the lines after it dereference the iterator.
        const auto it = items.find(c.id);
        ASSERT_NE(it, items.end()) << c.id << " is in no menu";
        EXPECT_EQ(it->second.action->shortcut().toString().toStdString(), c.key) << it->second.path;
        EXPECT_TRUE(app->commands().has_handler(c.id)) << c.id << " " << it->second.path;
    }
    // The table of the menus and the built menu agree, row for row; only the commands that the
    // Components menu shares with another menu are there twice.
    std::map<unsigned, int> times;
    // Counts only rows of kind Item, the same rows the walk keeps when it passes over popups and
    // separators.
    for (const MENU_ITEM& item : main_menu_items())
        if (item.kind == MENU_ITEM::Item)
            ++times[item.id];
    // An id may occur once, or exactly twice if it is 33937 or 34117. A third row of either, or a
    // second row of another command, fails.
    for (const auto& [id, n] : times)
        if (n > 1)
            EXPECT_TRUE((id == 33937 || id == 34117) && n == 2)
                << id << " appears " << n << " times in the menus";
    // Both maps are keyed by id, so a command with two rows counts once on each side. The sizes
    // are compared, not the ids themselves.
    EXPECT_EQ(items.size(), times.size());
}

TEST_F(MainMenuTest, ACommandInTwoMenusRunsFromBothWithOneState) {
    start({});
    if (HasFatalFailure())
        return;
    // The items of a command with their paths.
    const auto rows_of = [&](unsigned id) {
        // Keyed by path rather than id, unlike menu_items, so that both rows of one command
        // survive the walk.
        std::map<std::string, QAction*> rows;
        std::vector<std::pair<QMenu*, std::string>> todo;
        frame()->fill_menus();
        for (QAction* top : frame()->menuBar()->actions())
            if (top->menu())
                todo.emplace_back(top->menu(), top->text().toStdString());
        while (!todo.empty()) {
            auto [menu, path] = todo.back();
            todo.pop_back();
            for (QAction* a : menu->actions())
                if (a->menu())
                    todo.emplace_back(a->menu(), path + " > " + a->text().toStdString());
                else if (!a->isSeparator() && a->data().toUInt() == id)
                    rows[path + " > " + a->text().toStdString()] = a;
        }
        return rows;
    };
    // Insert > Component... and Components > Insert Component...: both enabled by the one
    // update rule (while the job has components or packages).
    frame()->update_menu_states();
    // Read after fill_menus has run inside the lambda, so both rows exist as actions; the at()
    // calls below throw if a menu text changes, ampersands included.
    const auto insert = rows_of(33937);
    ASSERT_EQ(insert.size(), 2u);
    QAction* first = insert.at("&Insert > Co&mponent...");
    QAction* other = insert.at("C&omponents > I&nsert Component...");
    EXPECT_EQ(frame()->action(33937), first) << "the first row takes the updates";
    // The rule's own answer is the expected value, so the check holds whether or not this job lets
    // a component be inserted.
    const bool enabled = app->commands().update(33937).enabled;
    EXPECT_EQ(first->isEnabled(), enabled);
    EXPECT_EQ(other->isEnabled(), enabled);
    EXPECT_EQ(other->statusTip().toStdString(), "Insert a component");
    // Sets the first row by hand, against the rule. Equal states after an update could come from
    // both rows being updated separately; only a link between the two actions makes the other row
    // change here.
    first->setEnabled(!enabled);
    EXPECT_EQ(other->isEnabled(), !enabled) << "the other row follows";
    // Brings the rule's value back to both rows after the forced one.
    frame()->update_menu_states();
    EXPECT_EQ(other->isEnabled(), enabled);

    // Show Text Horizontally under Setup > Preferences and Components: one check mark, flipped
    // from either row.
    const auto level = rows_of(34117);
    ASSERT_EQ(level.size(), 2u);
    QAction* components_row = level.at("C&omponents > Show &Text Horizontally");
    EXPECT_EQ(components_row->statusTip().toStdString(), "Ignore component rotate and mirror");
    QAction* setup_row = frame()->action(34117);
    // If both names meant the same action, the comparisons below would hold without showing
    // anything about two rows.
    ASSERT_NE(setup_row, components_row);
    // The starting mark is read, not assumed, so the case works from either setting: a start of
    // true must go to false and back to true.
    const bool checked = setup_row->isChecked();
    EXPECT_TRUE(components_row->isCheckable());
    EXPECT_EQ(components_row->isChecked(), checked);
    // Flips from the Components row. The events and the update that follow let the command finish
    // and carry its new state to the marks before they are read.
    components_row->trigger();
    QApplication::processEvents();
    frame()->update_menu_states();
    EXPECT_EQ(setup_row->isChecked(), !checked);
    EXPECT_EQ(components_row->isChecked(), !checked);
    // The second flip comes from the other row, which shows that both directions work and leaves
    // the option as the case found it.
    setup_row->trigger();
    QApplication::processEvents();
    frame()->update_menu_states();
    EXPECT_EQ(components_row->isChecked(), checked);
}

// The window's start builds the menu bar's menus empty: each is filled when it is first opened,
// while every item's keys act from the first frame, window keys and the view's typing keys alike.
TEST_F(MainMenuTest, MenusFillWhenFirstOpenedAndEveryKeyActsBefore) {
    start({});
    if (HasFatalFailure())
        return;
    frame()->show();
    // Qt matches shortcuts against the active window, so the simulated keys further down need the
    // frame shown and active.
    QApplication::setActiveWindow(frame());
    QApplication::processEvents();
    std::map<std::string, QMenu*> tops;
    for (QAction* top : frame()->menuBar()->actions())
        if (top->menu()) {
            tops[top->text().toStdString()] = top->menu();
            // Has to be looked at before anything calls fill_menus or opens a popup; the fixture's
            // menu_items would already spoil this check.
            EXPECT_TRUE(top->menu()->actions().isEmpty()) << top->text().toStdString();
        }
    ASSERT_TRUE(tops.count("&View"));
    int keyed = 0;
    for (const MENU_ITEM& row : main_menu_items()) {
        if (row.kind != MENU_ITEM::Item || menu_key_text(row.text).empty())
            continue;
        // The action must exist although no menu holds it yet, which is what lets its key work
        // before the first opening.
        QAction* a = frame()->action(row.id);
        ASSERT_NE(a, nullptr) << row.text;
        EXPECT_FALSE(a->shortcut().isEmpty()) << row.text;
        // A QAction's shortcut acts only when the action has been added to a widget. Window keys
        // may hang on the frame and typing keys on the view area, so either one is accepted.
        EXPECT_TRUE(frame()->actions().contains(a) || frame()->view_area()->actions().contains(a))
            << row.text << " belongs to no widget of the window";
        ++keyed;
    }
    // Keeps the loop from passing on a table in which few or no rows were recognised as having a
    // key.
    EXPECT_GT(keyed, 90);

    struct KeyCase {
        const char* key;
        unsigned id;
        // Chooses the widget that receives the key press: the view area for a typing key, the
        // frame for a window key.
        bool in_view;
    };
    const KeyCase keys[] = {{"Shift+F12", 59407, false}, {"G", 32789, true}};
    // Keys with widget context fire only while their own widget has the focus, so without this the
    // G case would do nothing.
    frame()->view_area()->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    for (const KeyCase& k : keys) {
        QWidget* target = k.in_view ? static_cast<QWidget*>(frame()->view_area()) : frame();
        const int before = app->commands().update(k.id).checked;
        // The command must report a mark of 0 or more, so that a change can be seen. With 1 at the
        // start, the first press must leave a value other than 1 and the second must bring 1 back.
        ASSERT_GE(before, 0) << k.key;
        QTest::keySequence(target, QKeySequence(k.key));
        QApplication::processEvents();
        EXPECT_NE(app->commands().update(k.id).checked, before) << k.key << " acted";
        // The same key again, both to show that it toggles and to leave the option unchanged for
        // the next key.
        QTest::keySequence(target, QKeySequence(k.key));
        QApplication::processEvents();
        EXPECT_EQ(app->commands().update(k.id).checked, before) << k.key;
    }
    for (const auto& [text, menu] : tops)
        EXPECT_TRUE(menu->actions().isEmpty()) << text << " filled by a key";

    // Opening View fills it, its popups with it, and no other menu.
    QMenu* view = tops.at("&View");
    // QMenu::popup returns at once, where exec would wait for a choice and hold up the test. Like
    // a click on the menu bar, it announces the menu before showing it.
    view->popup(frame()->mapToGlobal(QPoint(10, 10)));
    QApplication::processEvents();
    EXPECT_FALSE(view->actions().isEmpty());
    bool popup = false;
    for (QAction* a : view->actions())
        popup = popup || (a->menu() && !a->menu()->actions().isEmpty());
    EXPECT_TRUE(popup) << "View's popups are filled with it";
    bool grid_item = false;
    // Looks for the very action that the G key used earlier. A second action made while filling
    // the menu could carry the same text yet have its own shortcut and state.
    for (QAction* a : view->actions())
        if (a->menu() && a->text() == "&Grid")
            grid_item = a->menu()->actions().contains(frame()->action(32789));
    EXPECT_TRUE(grid_item) << "View > Grid holds the action its key used";
    // An open popup takes the mouse and keyboard input of the program, so it is closed before
    // going on.
    view->hide();
    for (const auto& [text, menu] : tops)
        if (menu != view)
            EXPECT_TRUE(menu->actions().isEmpty()) << text;
}

TEST_F(MainMenuTest, TypingKeysActOnlyInTheView) {
    start({});
    if (HasFatalFailure())
        return;
    // By the table above these are G, M, -, Shift+=, Shift+G and W: characters a user may type
    // into a text field. With window context they would start commands from there, so they are
    // tied to the view area.
    for (unsigned id : {32789u, 32990u, 33034u, 32797u, 1287u, 33061u}) {
        QAction* a = frame()->action(id);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->shortcutContext(), Qt::WidgetShortcut) << id;
        EXPECT_TRUE(frame()->view_area()->actions().contains(a)) << id;
    }
    // Ctrl+Z, PgUp, Ctrl+G and Shift+F12 act wherever the focus is in the window. G itself shows
    // the split: Shift+G, command 1287, is a typing key, and Ctrl+G, command 1288, is not.
    for (unsigned id : {57643u, 32808u, 1288u, 59407u})
        EXPECT_EQ(frame()->action(id)->shortcutContext(), Qt::WindowShortcut) << id;
}

// Items that would end the run or change the desktop's file associations are not run here;
// their own tests cover them.
const std::set<unsigned> k_not_run = {57665, 33825, 33090, 57667, 33772, 33268};

TEST_F(MainMenuTest, EveryItemRunsOrIsDisabledByItsRule) {
    // File > Save writes the job beside the folder it was opened from: the walk opens a copy, so
    // that the shared board folders stay as they are.
    const std::string board = folder.file("arduino-uno");
    // Without options, std::filesystem::copy takes the files directly in the folder and does not
    // descend into subfolders, so a board kept in nested folders would arrive incomplete.
    std::filesystem::copy(k_board, board);
    start({board});
    if (HasFatalFailure())
        return;
    // Every dialog the walk opens is cancelled.
    g_modal_driver = [](QDialog& dialog) { dialog.reject(); };
    // Serves modal widgets that do not go through the modal driver. A modal loop still delivers
    // timer events, so every 20 ms the one in front is asked to close; without it such a window
    // could hold up dispatch for ever.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    closer.start(20);
    // Pictures are taken before the walk, while no command has yet changed the window.
    save_capture(frame(), "main_window_all_on.png");
    for (QAction* top : frame()->menuBar()->actions()) {
        if (!top->menu())
            continue;
        top->menu()->popup(frame()->mapToGlobal(QPoint(10, 10)));
        QApplication::processEvents();
        // The ampersand is removed for the file name, so "&View" is stored as menu_View.png.
        save_capture(top->menu(),
                     ("menu_" + top->text().remove('&').toStdString() + ".png").c_str());
        top->menu()->hide();
    }
    int ran = 0;
    // The list is gathered once and walked in ascending order of id, not in menu order. Its action
    // pointers have to stay valid while the commands run.
    for (const auto& [id, item] : menu_items()) {
        // Repeated for each item, since the command before it may have changed what is enabled.
        frame()->update_menu_states();
        // Asks the rule directly, so that the state shown by the action is compared with its
        // source and not with itself.
        const CCmdUI ui = app->commands().update(id);
        EXPECT_EQ(item.action->isEnabled(), ui.enabled) << item.path;
        // A row whose command nobody handles must be greyed, and it is not dispatched.
        if (!app->commands().has_handler(id)) {
            EXPECT_FALSE(item.action->isEnabled()) << item.path << " has no handler";
            continue;
        }
        if (k_not_run.count(id) || !ui.enabled)
            continue;
        // Goes through the registry rather than the action, so a false result shows that no
        // handler took the command.
        EXPECT_TRUE(app->commands().dispatch(id)) << item.path;
        ++ran;
        QApplication::processEvents();
        ASSERT_EQ(app->main_frame(), frame()) << item.path;
        ASSERT_TRUE(frame()->isVisible()) << item.path << " closed the window";
    }
    // A floor on the commands really run; otherwise a fault that disabled most of the menu would
    // let the walk pass with little done.
    EXPECT_GT(ran, 80);
}

TEST_F(MainMenuTest, UndoTakesBackAStoreEditAndIsDisabledOnAnEmptyStack) {
    start({k_board});
    if (HasFatalFailure())
        return;
    // Empties whatever the start may have recorded, so that the step made below is the only one on
    // the stack and a single undo must empty it.
    clear_undo();
    frame()->update_menu_states();
    QAction* undo = frame()->action(57643);
    ASSERT_NE(undo, nullptr);
    EXPECT_EQ(undo->shortcut(), QKeySequence(QKeySequence::Undo));
    EXPECT_FALSE(undo->isEnabled()) << "nothing to undo yet";

    // Layers are searched from 1 to 255. The bound is tested before the index is used, and if no
    // layer has data the counter ends at 256 and the ASSERT below stops the case.
    int layer = 1;
    while (layer <= 255 && !ELEMENT_TABLES[0].layers[layer].has_data())
        ++layer;
    ASSERT_LE(layer, 255);
    const LAYER_CHOOSER_BASE one = LAYER_CHOOSER_BASE::range_of(layer, layer);
    const int before = count_layer_set(0, one);
    ASSERT_GT(before, 0);
    // Room for a whole layer of the board in one step.
    set_undo_memory_limit(k_undo_memory_ceiling);
    // The two calls bracket the edit: what is deleted between true and false forms one step. One
    // trigger of Undo must then restore the whole layer.
    undo_step(true);
    ELEMENT_TABLES[0].layers[layer].delete_elements(true);
    undo_step(false);
    EXPECT_EQ(count_layer_set(0, one), 0);
    frame()->update_menu_states();
    ASSERT_TRUE(undo->isEnabled());
    undo->trigger();
    QApplication::processEvents();
    // Adds the layer's elements in tables 0 and 1, so the total is right whichever of the two the
    // restored elements land in. It equals the earlier count, taken from table 0 alone, as long as
    // table 1 had none on this layer.
    EXPECT_EQ(count_layer_set(0, one) + count_layer_set(1, one), before)
        << "the deleted elements are back";
    frame()->update_menu_states();
    EXPECT_FALSE(undo->isEnabled()) << "the stack is empty again";
}

TEST_F(MainMenuTest, ABoardReopensFromTheRecentListOfARebuiltWindow) {
    start({k_board});
    if (HasFatalFailure())
        return;
    // Saved as a job, the board enters the list.
    const std::string job = folder.file("board.bin");
    ASSERT_TRUE(app->save_document_as(job.c_str()));
    // A reference, so the additions made below are seen through it. It belongs to the present
    // window, and after the restart the list is fetched again.
    const CRecentFileList& recent = frame()->recent_files();
    ASSERT_EQ(recent.size(), 1u);
    EXPECT_EQ(recent[0].str(), job);
    // Twelve more files: ten entries stay, newest first, and a repeated path moves to the top.
    for (int i = 0; i < 12; ++i)
        shell_hooks().add_recent_file(folder.file("job" + std::to_string(i) + ".bin").c_str());
    shell_hooks().add_recent_file(job.c_str());
    // Thirteen different paths have been added by now. Newest first, the ten that stay are
    // board.bin and then job11 down to job3.
    ASSERT_EQ(recent.size(), 10u);
    EXPECT_EQ(recent[0].str(), job);
    EXPECT_EQ(recent[1].str(), folder.file("job11.bin"));
    // The set drops equal paths, so ten members out of ten entries means that board.bin, added
    // twice, is listed once.
    std::set<std::string> unique;
    for (const CString& path : recent.paths())
        unique.insert(path.str());
    EXPECT_EQ(unique.size(), 10u);

    // The window is built again (as at the next start) and the board opens from its list.
    stop();
    // The element tables are global and do not go away with the window. They are emptied so that
    // layers found at the end can only have come from the reopened file.
    clear_database(true, false);
    start({});
    if (HasFatalFailure())
        return;
    ASSERT_EQ(frame()->recent_files().size(), 10u);
    EXPECT_EQ(frame()->recent_files()[0].str(), job);
    // Read after an update, as the recent-file row gets its text and visibility from the window's
    // list and not from the fixed menu table.
    frame()->update_menu_states();
    QAction* first = frame()->action(k_recent_file_first);
    ASSERT_TRUE(first->isVisible());
    EXPECT_TRUE(first->text().startsWith("&1 "));
    // Without this check on the empty job, the one after the trigger could pass on data that was
    // there before.
    EXPECT_FALSE(ELEMENT_TABLES[0].highest_layer > 0) << "the new job is empty";
    first->trigger();
    QApplication::processEvents();
    EXPECT_GT(ELEMENT_TABLES[0].highest_layer, 0) << "the board was opened from the list";
}

// The bars shown by each set of View > Toolbars, and the navigation view.
struct BarSetCase {
    const char* name;
    unsigned command;
    // The complete expected set: a bar of k_all_bars missing from it must be hidden, not merely
    // unmentioned.
    std::set<unsigned> shown;
    bool navigation_open;
};

// These twelve ids are the only ones shown_bars looks at, so a bar left out here can be on or off
// unnoticed. The same ids are the commands that switch the bars and carry their check marks.
const std::set<unsigned> k_all_bars = {59392, 59402, 59403, 59409, 59401, 59399,
                                       59404, 59413, 59398, 59400, 59411, 59412};
const std::set<unsigned> k_common_bars = {59392, 59402, 59401, 59399, 59413, 59398, 59412};

// Uses isVisibleTo, which tells whether a bar would show if the frame did, so the answer does not
// depend on the frame being on screen. A missing bar is reported with EXPECT, because ASSERT
// cannot be used in a function that returns a value, and is then skipped.
std::set<unsigned> shown_bars(CMainFrame* frame) {
    std::set<unsigned> shown;
    for (unsigned id : k_all_bars) {
        QWidget* bar = frame->bar(id);
        EXPECT_NE(bar, nullptr) << id;
        if (bar && bar->isVisibleTo(frame))
            shown.insert(id);
    }
    return shown;
}

TEST_F(MainMenuTest, ToolbarSetsShowTheirBars) {
    start({});
    if (HasFatalFailure())
        return;
    // The order matters, as the cases share one window: everything goes off from on, the common
    // set is built up from nothing, and the full set is then reached from a partial one.
    const BarSetCase cases[] = {
        {"AllOn", k_cmd_bars_all_on, k_all_bars, true},
        {"AllOff", k_cmd_bars_all_off, {}, false},
        {"Common", k_cmd_bars_common, k_common_bars, false},
        {"AllOnAgain", k_cmd_bars_all_on, k_all_bars, true},
    };
    for (const BarSetCase& c : cases) {
        ASSERT_TRUE(app->commands().dispatch(c.command)) << c.name;
        QApplication::processEvents();
        EXPECT_EQ(shown_bars(frame()), c.shown) << c.name;
        EXPECT_EQ(app->commands().update(59407).checked == 1, c.navigation_open) << c.name;
        // Goes through all twelve bars, not just the shown ones, so a check mark left on for a
        // hidden bar is caught as well.
        for (unsigned id : k_all_bars)
            EXPECT_EQ(app->commands().update(id).checked == 1, c.shown.count(id) == 1)
                << c.name << " " << id;
        if (std::string(c.name) == "AllOn")
            save_capture(frame(), "main_window_all_on_bars.png");
    }
    // The icon bars carry their buttons, the editing bar Undo among them.
    auto* editing = qobject_cast<QToolBar*>(frame()->bar(59399));
    ASSERT_NE(editing, nullptr);
    EXPECT_TRUE(editing->actions().contains(frame()->action(57643)));
    EXPECT_FALSE(frame()->action(57643)->icon().isNull());
}

TEST_F(MainMenuTest, LayoutIsKeptPerScreenSizeAndADamagedOneGivesTheDefault) {
    // Set before the start, because the window picks its stored layout by screen size while it is
    // being built.
    CMainFrame::set_screen_size(QSize(1920, 1080));
    start({});
    if (HasFatalFailure())
        return;
    EXPECT_EQ(shown_bars(frame()), k_common_bars) << "the first run at this size";
    save_capture(frame(), "main_window_first_run.png");
    // The user's layout: Insert on, Main off.
    ASSERT_TRUE(app->commands().dispatch(59404));
    // Each of these commands toggles its bar. 59404 is not in the common set and comes on, 59392
    // is in it and goes off, so seven bars are still shown but not the same seven.
    ASSERT_TRUE(app->commands().dispatch(59392));
    std::set<unsigned> users = k_common_bars;
    users.insert(59404);
    users.erase(59392);
    EXPECT_EQ(shown_bars(frame()), users);

    // The size is changed between stop and start. Layouts are filed by the current screen size, so
    // changing it sooner could store the old window's layout under the new size. A fatal failure
    // in here leaves only the lambda, which is why callers test for one after each restart.
    const auto restart = [this](QSize screen) {
        stop();
        CMainFrame::set_screen_size(screen);
        start({});
    };
    restart(QSize(1920, 1080));
    if (HasFatalFailure())
        return;
    EXPECT_EQ(shown_bars(frame()), users) << "the layout stored at 1920x1080 comes back";

    restart(QSize(1280, 1024));
    if (HasFatalFailure())
        return;
    EXPECT_EQ(shown_bars(frame()), k_common_bars) << "a new screen size gets the first-run set";

    restart(QSize(1920, 1080));
    if (HasFatalFailure())
        return;
    EXPECT_EQ(shown_bars(frame()), users) << "the other size's layout stayed stored";

    // A damaged stored layout loads as the default.
    const CString section =
        frame()->profile_key() + "\\" + CMainFrame::ToolbarsStateSection(QSize(1920, 1080));
    // Overwrites the layout under the key for 1920x1080 with the seven letters of the word,
    // without its closing null. Restoring must then fall back to the common set, not keep the
    // user's bars that are still on screen.
    ASSERT_TRUE(CRegistry().SetBinary(section, "State", "damaged", 7));
    frame()->RestoreToolbars();
    EXPECT_EQ(shown_bars(frame()), k_common_bars);
    // The size is static and would carry over into later cases; a default QSize is an invalid size
    // and so stands for none.
    CMainFrame::set_screen_size(QSize());
}

TEST_F(MainMenuTest, BatchRunsStoreNoLayout) {
    start({});
    if (HasFatalFailure())
        return;
    CMainFrame::set_screen_size(QSize(800, 600));
    // The name repeats how the layout's section is built, from profile key and screen size, with
    // "-Summary" added. A different name would make the batch check pass for the wrong reason,
    // which the second save rules out.
    const CString summary = frame()->profile_key() + "\\" +
                            CMainFrame::ToolbarsStateSection(QSize(800, 600)) + "-Summary";
    uint32_t cx = 0;
    // The batch save has to come first: an ordinary save writes ScreenCX, and its absence could no
    // longer be shown. The flag is global, so it is cleared before the ordinary save.
    g_app_mode.batch = true;
    frame()->SaveToolbars();
    EXPECT_FALSE(CRegistry().GetDword(summary, "ScreenCX", cx)) << "a batch run";
    g_app_mode.batch = false;
    frame()->SaveToolbars();
    EXPECT_TRUE(CRegistry().GetDword(summary, "ScreenCX", cx));
    EXPECT_EQ(cx, 800u);
    CMainFrame::set_screen_size(QSize());
}

TEST_F(MainMenuTest, GerberExportWritesFilesThatImportBackAlike) {
    start({k_board});
    if (HasFatalFailure())
        return;
    const std::string before = job_kind_counts();
    // Guards the comparison at the end, which an empty job would pass without a single element
    // exported.
    ASSERT_NE(before, "0 0 0 0 0 0 ");
    name_unnamed_layers();
    const std::string out = folder.file("gerber_out");
    std::filesystem::create_directories(out);
    std::vector<int> offered;
    // Called with the dialog that the trigger below opens. It captures the local variables by
    // reference, so it has to be removed before they go out of scope.
    g_modal_driver = [&](QDialog& dialog) {
        // The cast gives null for another kind of dialog. The ASSERT then leaves only this lambda,
        // with the dialog neither filled in nor accepted.
        auto* exporter = qobject_cast<CFileExport*>(&dialog);
        ASSERT_NE(exporter, nullptr);
        offered = exporter->offered_layers();
        exporter->set_method(0);
        exporter->set_path(out.c_str());
        dialog.accept();
    };
    frame()->update_menu_states();
    ASSERT_TRUE(frame()->action(33829)->isEnabled());
    // Triggering is synchronous: when it returns, the dialog has been answered and the list of
    // offered layers is filled.
    frame()->action(33829)->trigger();
    g_modal_driver = nullptr;
    size_t files = 0;
    // Adds one for each regular file directly in the output folder, so any extra file written
    // beside the layers breaks the equality below.
    for (const auto& entry : std::filesystem::directory_iterator(out))
        files += entry.is_regular_file();
    EXPECT_EQ(files, offered.size()) << "one file per layer; " << g_last_error_text.GetString()
                                     << " / " << g_status_text.GetString();

    // The files import back as a new job with the same counts per kind.
    app->document()->SetModifiedFlag(false);
    // The folder itself is opened and its files become one job. Equal counts show that no element
    // was lost, added or changed in kind; positions and sizes are not compared.
    ASSERT_TRUE(app->OpenDocumentFile(out.c_str()));
    QApplication::processEvents();
    EXPECT_EQ(job_kind_counts(), before);
}

struct KeyCase {
    const char* name;
    // A whole menu row: the label, a tab, and the key as the menu spells it. The row without a tab
    // covers commands that have no key.
    const char* text;
    const char* portable;
    bool typing;
};

class MenuKeyTest : public ::testing::TestWithParam<KeyCase> {};

// The key is first cut from the row and then spelt for Qt: "To &Reference\tMinus" must end as "-".
// The typing check gets the key as cut, before the second step, so it has to understand menu words
// such as Minus and PgDn by itself.
TEST_P(MenuKeyTest, KeysAreSpeltForTheWindowSystem) {
    const KeyCase& c = GetParam();
    const std::string key = menu_key_text(c.text);
    EXPECT_EQ(portable_key_text(key), c.portable);
    EXPECT_EQ(is_typing_key(key), c.typing);
}

// Letters and signs count as typing keys, alone or with Shift; Ctrl, paging and function keys do
// not, not even Shift+F12. The first field becomes part of the test's name, so it must be unique
// and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Keys, MenuKeyTest,
    ::testing::Values(KeyCase{"Letter", "Display &Grid\tG", "G", true},
                      KeyCase{"ShiftLetter", "&Pads\tShift+P", "Shift+P", true},
                      KeyCase{"Minus", "To &Reference\tMinus", "-", true},
                      KeyCase{"ShiftMinus", "&Set Reference\tShift+Minus", "Shift+-", true},
                      KeyCase{"CtrlShiftEqual", "Next\tCtrl+Shift+Equal", "Ctrl+Shift+=", false},
                      KeyCase{"PageDown", "Zoom &Down\tPgDn", "PgDown", false},
                      KeyCase{"CtrlLetter", "&Undo\tCtrl+Z", "Ctrl+Z", false},
                      KeyCase{"FunctionKey", "&Navigation\tShift+F12", "Shift+F12", false},
                      KeyCase{"NoKey", "Save &As...", "", false},
                      KeyCase{"MnemonicOnKey", "Last Marked Position\t&H", "H", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OptionSwitches, EachFlipsExactlyItsOwnBit) {
    for (const OPTION_SWITCH& row : option_switches()) {
        const uint8_t saved = g_app_settings.image()[row.offset];
        // The pattern 1010 0101 has both set and clear bits, so a switch that touches a
        // neighbouring bit shows in either direction. A mask of 0x04 must give 0xA1, and a mask of
        // 0x02 must give 0xA7.
        g_app_settings.image()[row.offset] = 0xA5;
        const bool on = option_switch_on(row);
        flip_option_switch(row);
        const uint8_t after = g_app_settings.image()[row.offset];
        // A row with a mask owns one part of the byte and leaves the rest alone. A row with mask 0
        // uses the whole byte, so the non-zero pattern counts as a set switch and must become 0.
        if (row.mask)
            EXPECT_EQ(after, uint8_t(0xA5 ^ row.mask)) << row.id;
        else
            EXPECT_EQ(after, 0) << row.id;
        // Checks the reading side as well: the state reported before the flip must be the opposite
        // of the one after it, whichever way round the row counts as on.
        EXPECT_NE(option_switch_on(row), on) << row.id;
        // The settings image is shared by the whole process. The checks above are EXPECTs, which
        // do not leave the loop, so the byte is put back even when one of them fails.
        g_app_settings.image()[row.offset] = saved;
    }
}

} // namespace
