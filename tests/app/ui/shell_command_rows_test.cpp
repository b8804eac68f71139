// Rows of the main window that had no handler, driven offscreen through the real program on the
// arduino-uno board (and the KiCad ecc83 plots with their nets): Setup > Frame > Make Default
// and From Default, Ctrl+H (scratch contrast), Setup > Preferences > Render Drill Layers as
// Scratch and the same box of the viewing options, Alt+F7 (the Tools menu at the mouse),
// Ctrl+Shift+F3 and Ctrl+Shift+F12, Setup > Drop Path from Layer Names on a real import, the
// Selection bar's Align To Endpoints and its row of the view's menu, Ctrl+Space and Insert in
// the view, the Properties and Select Net tools, the prompts of tools without their own text,
// Step And Repeat > Recent, a point marker zoomed on the pad under it and To Show All putting
// the crosshair on the relative origin.
#include "tests/app/ui/chosen_file_driver.h"
#include "tests/app/ui/view_tool_env.h"

#include "app/main_menu.h"
#include "database/DBP.h"
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_VALUE.h"
#include "database/element_counts.h"
#include "database/element_items.h"
#include "database/layer_types.h"
#include "database/net_names.h"
#include "database/region_apertures.h"
#include "database/sr_blocks.h"
#include "editing/step_repeat.h"
#include "foundation/APP_SETTINGS.h"
#include "view/LayerPipeline.h"
#include "view/RenderState.h"
#include "view/VIEW_OVERLAYS.h"
#include "view/coordinate_display.h"
#include "view/markers.h"
#include "view/selection_engine.h"
#include "view/selection_state.h"
#include "view/tool_state.h"
#include "view/ui/CNavigateMarkersDlg.h"
#include "view/ui/CVisibilityDlg.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QToolBar>

#include "support/checkout_paths.h"
#include <fstream>
#include <string>

namespace {

// Each test starts the program on a board, fires a command the way a user would (menu id, key,
// toolbar button or click), and then reads the result from the globals the program itself uses:
// settings, status text, selection, active tool and view state. The fixture opens the job and puts
// those shared globals back afterwards, so the order of the tests does not matter to them. Menu
// states are not assumed to be current: update_menu_states() runs before checked, enabled or
// visible flags are read wherever a test depends on a refresh. Tests that need an element take a
// pad from first_pad() and use its position as both target and expected answer.
const std::string k_plots = std::string(QUILLON_SOURCE_DIR) + "/tests/app/data/kicad_ecc83";

class ShellCommandRowsTest : public ViewToolAppEnv {
protected:
    // The values reset here are globals that outlive one test, so a drill switch, pending tool or
    // recent grid left behind would change what the next test sees. An open popup is closed first,
    // while the program still exists; the base class is torn down last for the same reason.
    void TearDown() override {
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        g_picked_element.reset();
        g_marker_list.clear();
        g_drill_as_scratch = false;
        g_view_display_flags = 0;
        g_coordinate_display = COORDINATE_DISPLAY();
        g_active_tool.clear();
        g_pending_tool.clear();
        recent_sr_grids().clear();
        g_selection_state.set_layer_scope(true);
        RealAppEnv::TearDown();
    }
    void open(const std::string& path) {
        // start() reports problems with fatal assertions, which only return from the function they
        // occur in. Hence the check here before the view is used, and the same check in each test
        // right after open().
        start({path});
        if (HasFatalFailure())
            return;
        find_view();
        app->main_frame()->show();
        QApplication::processEvents();
    }
    // The window's key action of a command (a key of the window without a menu item).
    QAction* key_action(unsigned id) {
        // An action can carry the same command id without a shortcut, so the id alone is not
        // enough; the first match with a key wins, and null means the window has no such key.
        for (QAction* a : app->main_frame()->actions())
            if (a->data().toUInt() == id && !a->shortcut().isEmpty())
                return a;
        return nullptr;
    }
    std::string prompt_pane() {
        auto* pane = app->main_frame()->findChild<QLabel*>("promptPane");
        // A missing pane gives a text that no expected prompt equals, so the comparison fails with
        // a readable message instead of a null dereference.
        return pane ? pane->text().toStdString() : "<no prompt pane>";
    }
    static QMenu* open_popup() { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }
    static std::string popup_title(QMenu* menu) {
        return menu && menu->menuAction() ? menu->menuAction()->text().toStdString() : "";
    }
    // The first pad of a visible layer with data; its layer in `layer`.
    static DBP first_pad(int& layer) {
        // Searches the unselected table only (table 1 holds selected elements), lowest layer
        // number first and then list order, so the same board gives the same pad each time. With
        // no pad found, `layer` is left as it was and the result has a null item, which callers
        // must assert on.
        for (int l = 1; l <= 255; ++l) {
            if (!is_layer_active_with_data(l))
                continue;
            for (SUBLAYER* s = ELEMENT_TABLES[0].layers[l].head; s; s = s->next)
                for (REGION* r = s->first; r; r = r->next)
                    if (r->kind == KIND_PAD && r->first_item()) {
                        layer = l;
                        return DBP{r, r->first_item()};
                    }
        }
        return DBP{};
    }
};

TEST_F(ShellCommandRowsTest, FrameMakeDefaultIsWhatFromDefaultGivesBack) {
    open(k_real_app_board);
    ASSERT_FALSE(HasFatalFailure());
    // Three steps: store this frame as the default, replace it by a different one, then ask for
    // the default back. Without the different frame in between, a From Default that did nothing
    // would pass too.
    ASSERT_TRUE(set_frame_rect(lRECT(100000, 200000, 3000000, 2500000)));
    run_menu_item(33240);
    EXPECT_EQ(g_status_text.str(), "Done");
    const StoredRect kept = g_app_settings.get(settings_field::stored_frame);
    EXPECT_EQ(kept.x1, 100000);
    EXPECT_EQ(kept.y2, 2500000);
    ASSERT_TRUE(set_frame_rect(lRECT(0, 0, 500000, 400000)));
    run_menu_item(33576);
    EXPECT_EQ(job_frame(), lRECT(100000, 200000, 3000000, 2500000));
    // With no default made the frame goes back to the built-in one.
    g_app_settings.set(settings_field::stored_frame, StoredRect{0, 0, 0, 0});
    // The all-zero rectangle just stored counts as "no default made", so this run has to fall back
    // on default_job_frame().
    run_menu_item(33576);
    const StoredRect built_in = g_app_settings.default_job_frame();
    EXPECT_EQ(job_frame(), lRECT(built_in.x1, built_in.y1, built_in.x2, built_in.y2));
}

TEST_F(ShellCommandRowsTest, CtrlHSwitchesScratchContrast) {
    open(k_real_app_board);
    ASSERT_FALSE(HasFatalFailure());
    g_view_display_flags = 0;
    // The status text is emptied so that the search for "not built" below sees only what this key
    // press wrote.
    g_status_text.Empty();
    key(Qt::Key_H, Qt::ControlModifier);
    EXPECT_EQ(g_view_display_flags & k_display_scratch_contrast, k_display_scratch_contrast);
    EXPECT_EQ(g_status_text.str().find("not built"), std::string::npos) << g_status_text.str();
    key(Qt::Key_H, Qt::ControlModifier);
    EXPECT_EQ(g_view_display_flags & k_display_scratch_contrast, 0);
}

TEST_F(ShellCommandRowsTest, RenderDrillLayersAsScratchFromThePreferencesAndTheViewingOptions) {
    open(k_real_app_board);
    ASSERT_FALSE(HasFatalFailure());
    // The drill layer of the board, typed as plated holes.
    int drill = 0;
    // The `!drill` in the condition ends the loop at the first match, so the lowest active drill
    // layer is taken; 0 means none was found.
    for (int l = 1; l <= 255 && !drill; ++l)
        if (is_layer_active_with_data(l) && layer_desc(l).type == k_lt_dri)
            drill = l;
    ASSERT_GT(drill, 0);
    // The picture comparison needs a plated-hole layer, whose holes are cut through the copper
    // while the switch is off.
    LAYER_DESCRIPTORS[drill].type = k_lt_pth;
    ASSERT_FALSE(g_drill_as_scratch);
    // Draws the image with the new layer type before the reference copy is taken; otherwise the
    // later difference could come from the type change and not from the switch.
    view->refresh_layer_image();
    const QImage plain = view->composed_image();
    run_menu_item(34126);
    EXPECT_TRUE(app->main_frame()->action(34126)->isChecked());
    EXPECT_TRUE(g_drill_as_scratch);
    view->refresh_layer_image();
    EXPECT_NE(view->composed_image(), plain)
        << "the holes are cut through the copper; drill layers drawn as scratch: "
        << g_drill_scratch_set.size() << " of layer " << drill;
    // Switched off again so that the dialog below opens with its box clear and its accept() is the
    // only thing that can turn the switch on.
    run_menu_item(34126);
    EXPECT_FALSE(g_drill_as_scratch);
    // The box of the display options sets the same switch the drawing reads.
    CVisibilityDlg options;
    EXPECT_FALSE(options.drill_as_scratch->isChecked());
    options.drill_as_scratch->setChecked(true);
    // Ticking the box alone is not what is tested; the value has to reach the global through
    // accept().
    options.accept();
    EXPECT_TRUE(g_drill_as_scratch);
}

TEST_F(ShellCommandRowsTest, WindowKeysWithoutMenuItems) {
    open(k_real_app_board);
    ASSERT_FALSE(HasFatalFailure());
    // Walks the program's own key table, so a key added there is checked here without a change: it
    // needs a window action, the same shortcut and a registered handler.
    for (const FRAME_KEY& k : frame_keys()) {
        QAction* a = key_action(k.id);
        ASSERT_NE(a, nullptr) << k.id;
        EXPECT_EQ(a->shortcut(), QKeySequence(QString::fromStdString(portable_key_text(k.key))))
            << k.id;
        EXPECT_TRUE(app->commands().has_handler(k.id)) << k.id;
    }
    // Alt+F7: the Tools menu at the mouse.
    key_action(33139)->trigger();
    QApplication::processEvents();
    QMenu* tools = open_popup();
    ASSERT_NE(tools, nullptr);
    EXPECT_EQ(popup_title(tools), "&Tools");
    // Closed before the next command, since open_popup() reports whatever popup is active.
    tools->close();
    // Ctrl+Shift+F3: the view drawn again, the progress text gone.
    show_progress("%s", "Reading");
    // Proves there is a progress text to remove; show_progress() adds the dots to "Reading".
    // Without this the empty text expected below would prove nothing.
    ASSERT_EQ(g_status_text.str(), "Reading...");
    key_action(33584)->trigger();
    QApplication::processEvents();
    EXPECT_EQ(g_status_text.str(), "");
    // Ctrl+Shift+F12 is taken and changes nothing.
    const auto before = job_kind_counts();
    key_action(33799)->trigger();
    QApplication::processEvents();
    EXPECT_EQ(job_kind_counts(), before);
}

TEST_F(ShellCommandRowsTest, DropPathFromLayerNamesNamesAnImportedLayerByItsFile) {
    open(k_real_app_board);
    ASSERT_FALSE(HasFatalFailure());
    const uint8_t flags = g_app_settings.get(settings_field::view_flags);
    // Bit 0x08 is cleared first so that the menu item, which toggles, is sure to turn it on. For
    // example 0x0C becomes 0x04 here and 0x0C again after the command. The cast is needed because
    // ~ works on int.
    g_app_settings.set(settings_field::view_flags, uint8_t(flags & ~0x08));
    run_menu_item(33979);
    app->main_frame()->update_menu_states();
    EXPECT_TRUE(app->main_frame()->action(33979)->isChecked());
    EXPECT_TRUE(app->main_frame()->action(33548)->isChecked()) << "one setting, two rows";
    int top = 0;
    // There is no early exit, so `top` ends as the highest layer with data. The import is then
    // looked for above it, which separates the new layer from those of the board.
    for (int l = 1; l <= 255; ++l)
        if (layer_has_data(l))
            top = l;
    const std::string file = k_real_app_board + "/arduino-uno.cmp";
    ASSERT_TRUE(std::filesystem::exists(file)) << file;
    int dialogs = 0;
    // The chosen path includes its folder, so a layer name of just "arduino-uno.cmp" shows that
    // the path was dropped. The dialog count makes sure the file came through one file dialog.
    run_with_chosen_file(app->main_frame(), 32869, file, &dialogs);
    EXPECT_EQ(dialogs, 1);
    int added = 0;
    for (int l = top + 1; l <= 255 && !added; ++l)
        if (layer_has_data(l))
            added = l;
    ASSERT_GT(added, 0) << g_last_error_text.str();
    EXPECT_EQ(layer_desc(added).name.str(), "arduino-uno.cmp");
    run_menu_item(33979);
    EXPECT_EQ(g_app_settings.get(settings_field::view_flags) & 0x08, 0);
}

TEST_F(ShellCommandRowsTest, AlignToEndpointsFromTheSelectionBarAndTheViewMenu) {
    open(k_real_app_board);
    ASSERT_FALSE(HasFatalFailure());
    const uint8_t flags = g_app_settings.get(settings_field::pick_flags);
    // Clears bit 2, the one behind pick_ends_only(), so the click on the button must switch it on
    // whatever the stored setting was.
    g_app_settings.set(settings_field::pick_flags, uint8_t(flags & ~2));
    auto* bar = qobject_cast<QToolBar*>(app->main_frame()->bar(59403));
    ASSERT_NE(bar, nullptr);
    bar->show();
    // The bar's buttons are found by object name, "control" followed by the command id; the same
    // id identifies the row of the popup menu further down.
    auto* button = bar->findChild<QAbstractButton*>("control33609");
    ASSERT_NE(button, nullptr);
    app->main_frame()->update_menu_states();
    ASSERT_TRUE(button->isEnabled());
    button->click();
    QApplication::processEvents();
    EXPECT_TRUE(pick_ends_only());
    app->main_frame()->update_menu_states();
    EXPECT_TRUE(button->isChecked());
    // Ctrl+Space: the view's menu at the mouse, with the same switch.
    key(Qt::Key_Space, Qt::ControlModifier);
    QMenu* menu = open_popup();
    ASSERT_NE(menu, nullptr);
    QAction* row = nullptr;
    for (QAction* a : menu->actions())
        if (a->data().toUInt() == 33609)
            row = a;
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->isEnabled());
    EXPECT_TRUE(row->isChecked());
    // The row toggles the same switch the button set, so it goes from on to off here; it is
    // triggered while the menu is still open.
    row->trigger();
    menu->close();
    QApplication::processEvents();
    EXPECT_FALSE(pick_ends_only());
}

TEST_F(ShellCommandRowsTest, InsertKeyShowsTheInsertMenu) {
    open(k_real_app_board);
    ASSERT_FALSE(HasFatalFailure());
    key(Qt::Key_Insert);
    QMenu* menu = open_popup();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(popup_title(menu), "&Insert");
    menu->close();
}

TEST_F(ShellCommandRowsTest, PropertiesToolDescribesTheClosestElement) {
    open(k_real_app_board);
    ASSERT_FALSE(HasFatalFailure());
    int layer = 0;
    const DBP pad = first_pad(layer);
    ASSERT_NE(pad.item, nullptr);
    const lPOINT at = static_cast<PAD_ITEM*>(pad.item)->pos;
    // Emptied so that a kind other than KIND_NONE afterwards can only come from the click.
    g_picked_element.reset();
    run_menu_item(33210);
    ASSERT_EQ(g_active_tool.command, 33210u);
    EXPECT_EQ(prompt_pane(), "Click to align and view properties");
    // The click is deliberately off the pad's centre by (300, 200). The crosshair ending exactly
    // on `at` therefore shows that the tool aligned to the element and did not just take the mouse
    // position.
    click_at(at + lPOINT(300, 200));
    QApplication::processEvents();
    EXPECT_NE(g_picked_element.kind, KIND_NONE)
        << "the element is described: " << g_status_text.str() << " / " << g_last_error_text.str();
    EXPECT_EQ(view_cursor(), at) << "the crosshair is on the pad";
    EXPECT_EQ(g_active_tool.command, 33210u) << "the tool stays for the next click";
}

// Flashes and draws of a Gerber file made while the object attribute TO.N names `net`.
int net_operations(const std::string& path, const std::string& net) {
    std::ifstream in(path);
    EXPECT_TRUE(in) << path;
    std::string line, current;
    bool in_region = false;
    int count = 0;
    while (std::getline(in, line)) {
        // Cuts the six characters of "%TO.N," and the closing "*%". For "%TO.N,Net-(C1-Pad1)*%",
        // 21 characters, substr(6, 13) leaves "Net-(C1-Pad1)". The line must end in "*%" with
        // nothing after it.
        if (line.rfind("%TO.N,", 0) == 0)
            current = line.substr(6, line.size() - 6 - 2);
        else if (line.rfind("%TD", 0) == 0)
            current.clear();
        else if (line.rfind("G36", 0) == 0)
            in_region = true;
        else if (line.rfind("G37", 0) == 0)
            in_region = false;
        else if (!in_region && current == net &&
                 (line.find("D03*") != std::string::npos || line.find("D01*") != std::string::npos))
            ++count;
    }
    return count;
}

TEST_F(ShellCommandRowsTest, SelectNetToolSelectsTheNetOfTheClickedPad) {
    open(k_plots + "/ecc83-pp.gbrjob");
    ASSERT_FALSE(HasFatalFailure());
    const std::string net = "Net-(C1-Pad1)";
    // The expected number comes from the text of both copper files, independently of the importer
    // and the net tool, so an error in either shows as a mismatch.
    const int expected = net_operations(k_plots + "/ecc83-pp-F_Cu.gbr", net) +
                         net_operations(k_plots + "/ecc83-pp-B_Cu.gbr", net);
    // The net must have more elements than the clicked pad, or selecting that pad alone could
    // pass.
    ASSERT_GT(expected, 2);
    lPOINT at;
    bool found = false;
    // Looks for a pad of the net on layer 1; every loop tests `found`, so `at` keeps the position
    // of the first match.
    for (SUBLAYER* s = ELEMENT_TABLES[0].layers[1].head; s && !found; s = s->next)
        for (REGION* r = s->first; r && !found; r = r->next)
            if (r->kind == KIND_PAD)
                for (ITEM_LINK* i = r->first_item(); i && !found; i = i->next)
                    if (net_word_text(*item_net_word(KIND_PAD, i), false) == net.c_str()) {
                        at = static_cast<PAD_ITEM*>(i)->pos;
                        found = true;
                    }
    ASSERT_TRUE(found);
    app->main_frame()->update_menu_states();
    run_menu_item(33569);
    ASSERT_EQ(g_active_tool.command, 33569u);
    click_at(at);
    EXPECT_EQ(count_selected_elements(), expected);
    // Ctrl takes the net out of the selection again.
    g_view_window.previous_centre = at;
    // Enter acts at the crosshair, which was just placed on the pad, so this is the same pick as
    // the click but with Ctrl held.
    key(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(count_selected_elements(), 0);
}

TEST_F(ShellCommandRowsTest, AToolWithoutItsOwnPromptShowsItsMenuPrompt) {
    open(k_real_app_board);
    ASSERT_FALSE(HasFatalFailure());
    run_menu_item(32837);
    ASSERT_EQ(g_active_tool.command, 32837u);
    EXPECT_EQ(prompt_pane(), "Tool for clipping active traces and polygons");
    // The resource holds the prompt and the command's name, separated by a newline; the pane shows
    // only the part before it. An id without a resource gives an empty text.
    EXPECT_EQ(command_prompt_resource(32837),
              "Tool for clipping active traces and polygons\nBreak Traces And Clip Polygons");
    EXPECT_EQ(command_prompt_resource(1), "");
}

TEST_F(ShellCommandRowsTest, RecentStepAndRepeatRepeatsTheGridTakenOffWithOneUp) {
    open(k_real_app_board);
    ASSERT_FALSE(HasFatalFailure());
    int layer = 0;
    const DBP pad = first_pad(layer);
    ASSERT_NE(pad.item, nullptr);
    const lPOINT at = static_cast<PAD_ITEM*>(pad.item)->pos;
    ASSERT_GT(select_element_at_point(0, at, false), 0);
    // Builds the 3 by 2 grid with steps of 120000 and 50000 that the recent entry has to reproduce
    // at the end.
    const int id = step_and_repeat_selection(3, 2, 120000, 50000, SR_TO_ELEMENTS, false);
    ASSERT_GT(id, 0);
    app->main_frame()->update_menu_states();
    EXPECT_FALSE(app->main_frame()->action(33311)->isVisible()) << "nothing recent yet";
    // Taking the grid off is what records it: the list was empty, and its menu row hidden, while
    // the grid was still in place.
    run_menu_item(33173); // One-up
    ASSERT_EQ(recent_sr_grids().size(), 1u);
    app->main_frame()->update_menu_states();
    QAction* recent = app->main_frame()->action(33311);
    ASSERT_TRUE(recent->isVisible());
    // rfind(..., 0) == 0 tests for a prefix: shortcut number, then the counts. The rest of the
    // text, with the steps, is not compared here but through the block's dx and dy below.
    EXPECT_EQ(recent->text().toStdString().rfind("&1 3 X 2, ", 0), 0u)
        << recent->text().toStdString();
    EXPECT_FALSE(app->main_frame()->action(33312)->isVisible());
    // The pad is selected again and repeated by the recent grid.
    select_all(false);
    ASSERT_GT(select_element_at_point(0, at, false), 0);
    run_menu_item(33311);
    const SR_BLOCK* block = selected_sr_block();
    ASSERT_NE(block, nullptr) << g_last_error_text.str();
    EXPECT_EQ(block->nx, 3);
    EXPECT_EQ(block->ny, 2);
    EXPECT_EQ(block->dx, 120000);
    EXPECT_EQ(block->dy, 50000);
    // An entry that cannot be read says so and changes nothing.
    SR_PARAMS p;
    // A path before the counts, a negative step and a trailing ID are all accepted. The refused
    // texts that follow lack the second count, lack the second step, have a step that is no
    // number, and have a count of zero.
    EXPECT_TRUE(parse_sr_grid_text("C:\\jobs\\2 X 4, 1.5, -2 ID=7", p));
    EXPECT_EQ(p.nx, 2);
    EXPECT_EQ(p.ny, 4);
    EXPECT_FALSE(parse_sr_grid_text("2 X, 1, 1", p));
    EXPECT_FALSE(parse_sr_grid_text("2 X 2, 1", p));
    EXPECT_FALSE(parse_sr_grid_text("2 X 2, 1, abc", p));
    EXPECT_FALSE(parse_sr_grid_text("0 X 2, 1, 1", p));
}

TEST_F(ShellCommandRowsTest, APointMarkerZoomsOnThePadUnderIt) {
    open(k_real_app_board);
    ASSERT_FALSE(HasFatalFailure());
    int layer = 0;
    const DBP pad = first_pad(layer);
    ASSERT_NE(pad.item, nullptr);
    const lPOINT at = static_cast<PAD_ITEM*>(pad.item)->pos;
    // Starts as an empty box at the pad's centre and grows by the aperture, which gives the pad's
    // extents in board coordinates.
    lRECT pad_box(at.x, at.y, at.x, at.y);
    inflate_by_aperture(pad_box, g_dcode_table.entries[pad.region->slot].aperture);
    ASSERT_GT(pad_box.width(), 0);
    g_marker_list.clear();
    add_point_marker(g_marker_list, layer, 0, at);
    // Raised only around the opening of the dialog and lowered before the assertion, so a failure
    // there cannot leave it set for later tests.
    g_verbosity = 1;
    CNavigateMarkersDlg* nav = CNavigateMarkersDlg::open("Pad Check", "finding", true);
    g_verbosity = 0;
    ASSERT_NE(nav, nullptr);
    QApplication::processEvents();
    EXPECT_EQ(view_cursor(), at);
    // The pad takes about 8 % of the window's smaller side (within the zoom's 30 % tolerance).
    const lRECT& shown = g_view_state.view_box;
    // The larger of the two ratios is the one that limits the zoom. A pad 80 wide in a view 1000
    // wide gives 0.08; the accepted range is 0.08 plus or minus 0.024, that is 0.056 to 0.104.
    const double ratio = std::max(double(pad_box.width()) / shown.width(),
                                  double(pad_box.height()) / shown.height());
    EXPECT_NEAR(ratio, 0.08, 0.08 * 0.3) << shown.width();
    nav->close();
}

TEST_F(ShellCommandRowsTest, ToShowAllPutsTheCrosshairOnTheRelativeOrigin) {
    open(k_real_app_board);
    ASSERT_FALSE(HasFatalFailure());
    int layer = 0;
    const DBP pad = first_pad(layer);
    ASSERT_NE(pad.item, nullptr);
    const lPOINT at = static_cast<PAD_ITEM*>(pad.item)->pos;
    // The same command is run with the relative display on and then off. relative_origin keeps the
    // pad's position both times, so the second result, (0, 0), shows that the flag decides and not
    // the stored point.
    g_coordinate_display.relative = true;
    g_coordinate_display.relative_origin = at;
    run_menu_item(32811);
    EXPECT_EQ(view_cursor(), at);
    g_coordinate_display.relative = false;
    run_menu_item(32811);
    EXPECT_EQ(view_cursor(), lPOINT(0, 0)) << "the origin is in the picture of the whole board";
}

} // namespace
