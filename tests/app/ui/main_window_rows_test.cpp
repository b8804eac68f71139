// The main window's Go and Setup rows, its bar boxes and links over the running program, each
// driven from its menu item, key or bar control: frame corners, favourite positions and
// directories, plotter resolution, start-up directory, the zoom box, the units combo, the D code
// and layer boxes, Ctrl+PgUp to the navigation window, the help links, the window placement on a
// vanished screen, a status bar that cannot be made, the start-up folder and favourites chosen
// in the folder picker, the remembered import and export folders, the undo prompt kept between
// runs, and the Current bar's net box and Only switches.
#include "app/CCmdCustomToolBar.h"
#include "app/CCustomFileDialog.h"
#include "app/CFileExport.h"
#include "app/coordinate_entry.h"
#include "app/dialogs/CExchangeDialog.h"
#include "app/dialogs/CMenuPicker.h"
#include "app/dialogs/CMoveToPolarDlg.h"
#include "app/dialogs/CSelectFolderDialog.h"
#include "app/dialogs/CUndoMemoryDlg.h"
#include "app/frame_display_switches.h"
#include "app/frame_go_commands.h"
#include "app/main_menu.h"
#include "app/remembered_folders.h"
#include "app/sibling_programs.h"
#include "foundation/paths.h"

#include "real_app_env.h"
#include "support/zip_entries.h"

#include "database/element_counts.h"

#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/aperture_text.h"
#include "database/db_services.h"
#include "database/job_file.h"
#include "database/layer_sets.h"
#include "database/selection_frame.h"
#include "database/undo_recording.h"
#include "export/zip_folder.h"
#include "foundation/APP_SETTINGS.h"
#include "foundation/CFolderUtils.h"
#include "foundation/coord_text.h"
#include "foundation/units.h"
#include "platform/CRegistry.h"
#include "view/RenderState.h"
#include "view/VIEW_OVERLAYS.h"
#include "view/coordinate_display.h"
#include "view/selection_state.h"
#include "view/view_window_ops.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <map>

#include <cstdlib>

#include "support/checkout_paths.h"
#include <filesystem>
#include <fstream>
#include <functional>

namespace {

namespace fs = std::filesystem;

// Tests here start the real application through the base fixture and then act as the user would:
// they trigger menu items by id or bar controls by object name, and read the outcome from the
// window and the program's globals. Modal dialogs are answered by a function placed in
// g_modal_driver before the command that opens them. Those globals and the current directory
// belong to the process and not to one run, so a test that changes them may have to put them back
// itself.
class MainWindowRowsTest : public RealAppEnv {
protected:
    // Asks the application on each call, because a restart builds a new window and a pointer kept
    // from before it would dangle.
    CMainFrame* frame() { return app->main_frame(); }
    // Triggers the item as the menu does, after the menu's update.
    void run(unsigned id) { run_menu_item(id); }
    // Ends the run and begins another with no job file. Pointers to the old window, its actions
    // and its bar controls are invalid afterwards and have to be fetched again.
    void restart() {
        stop();
        start({});
    }
    // Finds a bar control by its object name, "control" followed by the id, so 1739 is looked up
    // as "control1739". The result is null when no child has that name or when it has it but is
    // not a W, which is why callers check it before use.
    template <class W> W* control(unsigned id) {
        return frame()->findChild<W*>(QString("control%1").arg(id));
    }
};

TEST_F(MainWindowRowsTest, FrameCornerKeysMoveTheCursorAndGrabCorners) {
    start({k_real_app_board});
    // A fatal assertion inside a called function returns only from that function, so the test has
    // to look for it and leave by itself; otherwise it would go on with an application that did
    // not start.
    if (HasFatalFailure())
        return;
    QAction* corner = frame()->action(33148);
    ASSERT_NE(corner, nullptr);
    EXPECT_EQ(corner->shortcut(), QKeySequence("Ctrl+E"));
    const lRECT f = job_frame();
    // The cursor is put exactly on a corner, so that the command has a definite corner to jump
    // from.
    set_cursor(f.xmin, f.ymin);
    run(33148);
    EXPECT_EQ(view_cursor(), lPOINT(f.xmax, f.ymax)) << "from the lower left to the upper right";
    run(33148);
    EXPECT_EQ(view_cursor(), lPOINT(f.xmin, f.ymin)) << "and back";

    // W grabs the lower-left corner, a second W lets it go; Ctrl+Shift+W the upper right.
    EXPECT_EQ(frame()->action(33061)->shortcut(), QKeySequence("W"));
    EXPECT_EQ(frame()->action(33095)->shortcut(), QKeySequence("Ctrl+Shift+W"));
    run(33061);
    // The grab state is one number: 255 while the lower left corner is held, 1 for the upper
    // right, 0 for none.
    EXPECT_EQ(g_view_overlays.frame_grab, 255);
    // Check marks are brought up to date by this call, so it comes before isChecked() is read.
    frame()->update_menu_states();
    EXPECT_TRUE(frame()->action(33061)->isChecked());
    // The other corner's key pressed during a grab changes the corner instead of letting go: 255
    // becomes 1. The same key once more then takes 1 to 0.
    run(33095);
    EXPECT_EQ(g_view_overlays.frame_grab, 1);
    run(33095);
    EXPECT_EQ(g_view_overlays.frame_grab, 0);
}

TEST_F(MainWindowRowsTest, FavouritePositionsComeBackFromGoMenuAndAcrossARebuiltWindow) {
    start({k_real_app_board});
    if (HasFatalFailure())
        return;
    // Cursor and zoom are noted before the position is added, as the values the favourite has to
    // bring back.
    const lPOINT where = view_cursor();
    const double zoom = g_view_window.zoom;
    run(33274);
    EXPECT_NE(g_status_text.Find("Added: "), -1) << g_status_text.GetString();
    ASSERT_EQ(frame()->favourite_positions().size(), 1u);
    frame()->update_menu_states();
    // The favourite entries have consecutive ids: 33629 is the first and 33630 the second, which
    // stays hidden while the list holds one position.
    QAction* first = frame()->action(33629);
    ASSERT_TRUE(first->isVisible());
    EXPECT_TRUE(first->text().startsWith("&1 ")) << first->text().toStdString();
    EXPECT_FALSE(frame()->action(33630)->isVisible()) << "unused entries are not shown";

    // Moves well away from the stored place, to four times the zoom and 100000 units off in x and
    // y. Without this the recall below would pass even if it did nothing.
    ASSERT_TRUE(set_view(zoom * 4, where.x + 100000, where.y - 100000, true, true));
    run(33629);
    // The cursor may come back up to 2 database units off, and the zoom within a billionth of its
    // value, so rounding in the stored position does not fail the test.
    EXPECT_NEAR(view_cursor().x, where.x, 2);
    EXPECT_NEAR(view_cursor().y, where.y, 2);
    EXPECT_NEAR(g_view_window.zoom, zoom, zoom * 1e-9);

    // The list is kept with the profile.
    app->document()->SetModifiedFlag(false);
    restart();
    if (HasFatalFailure())
        return;
    ASSERT_EQ(frame()->favourite_positions().size(), 1u);
    // Removes the one stored position, so the count goes from 1 to 0 and the next menu update has
    // to disable the item.
    run(33361);
    EXPECT_EQ(frame()->favourite_positions().size(), 0u);
    frame()->update_menu_states();
    EXPECT_FALSE(frame()->action(33361)->isEnabled()) << "nothing left to remove";
}

TEST_F(MainWindowRowsTest, FavouriteDirectoriesChangeTheCurrentDirectory) {
    start({});
    if (HasFatalFailure())
        return;
    // The current directory is shared by the whole process; it is noted here and set back at the
    // end, so that later tests start from the same place.
    const fs::path saved = fs::current_path();
    const fs::path a = folder.file("a"), b = folder.file("b");
    fs::create_directories(a);
    fs::create_directories(b);
    fs::current_path(a);
    // The item's text contains the current directory, so the menu is updated after the change to a
    // and before the text is read.
    frame()->update_menu_states();
    EXPECT_EQ(frame()->action(33250)->text().toStdString(),
              "&Add '" + a.string() + "' As Favorite");
    run(33250);
    // Goes to another directory first, so that arriving in a can only be the work of the favourite
    // entry.
    fs::current_path(b);
    run(33245);
    EXPECT_EQ(fs::current_path(), a);
    fs::current_path(saved);
}

TEST_F(MainWindowRowsTest, StartupDirectoryLastUsedIsTheDirectoryOfTheLastExit) {
    start({});
    if (HasFatalFailure())
        return;
    const fs::path saved = fs::current_path();
    // Choosing this item takes the check mark from 33211, as both belong to one choice of start-up
    // directory.
    run(33212);
    frame()->update_menu_states();
    EXPECT_TRUE(frame()->action(33212)->isChecked());
    EXPECT_FALSE(frame()->action(33211)->isChecked());
    const fs::path last = folder.file("last");
    fs::create_directories(last);
    // The directory has to be current when stop() runs, since that is the one the next start
    // should return to.
    fs::current_path(last);
    stop();
    // Steps back out between the two runs; if the process stayed in the folder, the check after
    // start() would prove nothing.
    fs::current_path(saved);
    start({});
    if (HasFatalFailure())
        return;
    EXPECT_EQ(fs::current_path(), last);
    // System Default leaves the directory the program was started in.
    run(33211);
    fs::current_path(saved);
    restart();
    if (HasFatalFailure())
        return;
    // The earlier exit from the other folder must no longer matter: the new run stays where the
    // process already was.
    EXPECT_EQ(fs::current_path(), saved);
}

TEST_F(MainWindowRowsTest, PlotterResolutionMarksTheJobOnlyWhenItChanges) {
    start({k_real_app_board});
    if (HasFatalFailure())
        return;
    // Zero means that the job holds no choice. The menu then checks 33231, and picking that item
    // must not count as a change.
    g_job_setup.plotter_resolution = 0;
    app->document()->SetModifiedFlag(false);
    frame()->update_menu_states();
    EXPECT_TRUE(frame()->action(33231)->isChecked()) << "a job that never chose does not care";
    run(33231);
    EXPECT_FALSE(app->document()->IsModified()) << "the resolution in use";
    run(33234);
    // The setting is stored as the character '4', not as the number 4, so comparisons with it need
    // the quotes.
    EXPECT_EQ(g_job_setup.plotter_resolution, '4');
    EXPECT_TRUE(app->document()->IsModified());
    frame()->update_menu_states();
    EXPECT_TRUE(frame()->action(33234)->isChecked());
    EXPECT_FALSE(frame()->action(33231)->isChecked());
    app->document()->SetModifiedFlag(false);
    // Choosing the resolution that is already set has to leave the job unmodified, which is why
    // the flag is cleared just before.
    run(33234);
    EXPECT_FALSE(app->document()->IsModified());
    // Puts the global back to "no choice" for tests that run later in this process.
    g_job_setup.plotter_resolution = 0;
}

TEST_F(MainWindowRowsTest, TheZoomBoxAppliesATypedZoomAndRefusesText) {
    start({k_real_app_board});
    if (HasFatalFailure())
        return;
    auto* box = control<QLineEdit>(1739);
    ASSERT_NE(box, nullptr);
    // The bar is shown before its box is read, and the events are then processed so that the box
    // gets its text.
    frame()->bar(59413)->show();
    frame()->update_menu_states();
    QTimer::singleShot(0, [] {}); // let the bar timer's first pass run
    QApplication::processEvents();
    EXPECT_EQ(box->text().toStdString(), zoom_box_text(g_view_window.zoom).str());
    box->setText("2.5");
    // setText() does not emit editingFinished, so the signal is sent by hand to stand for Enter or
    // leaving the box.
    emit box->editingFinished();
    EXPECT_DOUBLE_EQ(g_view_window.zoom, 2.5);
    EXPECT_EQ(box->text().toStdString(), "2.5");
    // Text that is no number is refused in three visible ways: the zoom stays at 2.5, the box goes
    // back to "2.5" and the error text names the zoom level.
    box->setText("big");
    emit box->editingFinished();
    EXPECT_DOUBLE_EQ(g_view_window.zoom, 2.5) << "the view stays";
    EXPECT_EQ(box->text().toStdString(), "2.5") << "the box shows the zoom in force";
    EXPECT_NE(g_last_error_text.Find("Zoom level"), -1) << g_last_error_text.GetString();
}

TEST_F(MainWindowRowsTest, TheUnitsComboConvertsTheJob) {
    start({k_real_app_board});
    if (HasFatalFailure())
        return;
    auto* units = control<QComboBox>(32934);
    ASSERT_NE(units, nullptr);
    ASSERT_EQ(units->count(), 5);
    frame()->bar(59413)->show();
    const int before = current_user_unit();
    // Picks a unit from the other system, for example mil when the job uses mm. A change within
    // one system would not have to alter the stored coordinates, and the extent check below relies
    // on that.
    const int other = is_metric_unit(before) ? k_unit_mil : k_unit_mm;
    const lRECT extent_before = ELEMENT_TABLES[0].extent(false, false, true);
    // The unit constant itself is sent as the combo index, so the order of the combo's entries has
    // to match the unit numbers.
    emit units->activated(other);
    EXPECT_EQ(current_user_unit(), other);
    EXPECT_EQ(g_status_text.str(), "Units changed");
    EXPECT_NE(ELEMENT_TABLES[0].extent(false, false, true).xmax, extent_before.xmax)
        << "the job changed its unit system with the unit";
    // Going back to the first unit shows that the combo works in both directions.
    emit units->activated(before);
    EXPECT_EQ(current_user_unit(), before);
}

TEST_F(MainWindowRowsTest, TheCurrentBarShowsAndTakesTheLayerAndDCode) {
    start({k_real_app_board});
    if (HasFatalFailure())
        return;
    frame()->bar(59402)->show();
    shell_hooks().refresh_layers_ui();
    auto* layers = control<QComboBox>(1248);
    auto* dcode = control<QLineEdit>(1249);
    auto* shape = control<QLabel>(1302);
    ASSERT_TRUE(layers && dcode && shape);
    int with_data = 0;
    // layer_has_data() adds 1 for each layer that holds something, and the combo must offer
    // exactly that many entries.
    for (int layer = 1; layer <= 255; ++layer)
        with_data += layer_has_data(layer);
    // At least two entries are needed, because the test picks the one at index 1.
    ASSERT_GT(with_data, 1);
    EXPECT_EQ(layers->count(), with_data);
    emit layers->activated(1);
    // An entry's text begins with the layer number followed by a space, so the part before the
    // first space is the number to compare with. The index cannot serve for that, as layers
    // without data are left out of the list.
    EXPECT_EQ(g_db_services.current_layer(), layers->itemText(1).section(' ', 0, 0).toInt());

    DcodeIter it;
    dcode_iter_seek(it, 0);
    // Takes the first D code that the job really uses, so the test does not depend on a fixed
    // number being in the board.
    ASSERT_TRUE(dcode_iter_next_used(it));
    const int number = it.entry->number;
    dcode->setText(QString::number(number));
    emit dcode->editingFinished();
    EXPECT_EQ(g_active_dcode.number, number);
    EXPECT_EQ(shape->text().toStdString(), aperture_text(number, false).str());
    dcode->setText("D?");
    emit dcode->editingFinished();
    EXPECT_EQ(g_active_dcode.number, number) << "text that is no number changes nothing";
    // After the refusal the box shows the D code in force again, so the rejected text does not
    // stay there.
    EXPECT_EQ(dcode->text().toInt(), number);
}

TEST_F(MainWindowRowsTest, CtrlPageUpSwitchesBetweenTheNavigationWindowAndTheView) {
    start({k_real_app_board});
    if (HasFatalFailure())
        return;
    frame()->show();
    frame()->activateWindow();
    // Keyboard focus exists only inside the active window. The frame is made active here
    // explicitly, so that hasFocus() has a meaning even where no window manager does it.
    QApplication::setActiveWindow(frame());
    frame()->view_area()->setFocus();
    QApplication::processEvents();
    QAction* item = frame()->action(1726);
    ASSERT_NE(item, nullptr);
    ASSERT_EQ(item->shortcuts().size(), 2);
    EXPECT_EQ(item->shortcuts()[0], QKeySequence("Ctrl+PgUp"));
    EXPECT_EQ(item->shortcuts()[1], QKeySequence("Ctrl+PgDown"));
    // No result window: the focus stays in the view.
    run(1726);
    // With no navigation window to go to, the command must not lose the focus or send it
    // elsewhere.
    EXPECT_TRUE(frame()->view_area()->hasFocus());
    run(59407);
    auto* navigation = frame()->findChild<QDockWidget*>("navigationBar");
    ASSERT_NE(navigation, nullptr);
    // Opening the navigation window may move the focus, so it is set back to the view. The next
    // command then starts from a known side.
    frame()->view_area()->setFocus();
    QApplication::processEvents();
    run(1726);
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    // The focus usually lands on a child of the dock and not on the dock itself, so the test asks
    // whether the dock contains the focused widget.
    EXPECT_TRUE(navigation->isAncestorOf(focus)) << "the navigation window has the focus";
    run(1726);
    EXPECT_TRUE(frame()->view_area()->hasFocus()) << "and gives it back to the view";
}

TEST_F(MainWindowRowsTest, HelpLinksOpenTheirAddressesAndTheDocumentationItsFolder) {
    start({});
    if (HasFatalFailure())
        return;
    run(33039);
    run(33767);
    // Nothing is opened on the desktop as far as the test can see: the addresses arrive in
    // opened_urls in the order of the commands, and the documentation folder becomes the third
    // entry.
    ASSERT_EQ(opened_urls.size(), 2u);
    EXPECT_EQ(opened_urls[0], k_product_website_url);
    EXPECT_EQ(opened_urls[1], k_product_forum_url);
    // The manual is built into the program's data folder, where Documentation finds it.
    g_last_error_text.Empty();
    run(34059);
    EXPECT_TRUE(g_last_error_text.IsEmpty()) << g_last_error_text.GetString();
    ASSERT_EQ(opened_urls.size(), 3u);
    EXPECT_EQ(opened_urls[2], documentation_folder().str());
    EXPECT_TRUE(std::filesystem::is_regular_file(opened_urls[2] + "/index.html"));
}

TEST_F(MainWindowRowsTest, APlacementOnAVanishedScreenOpensVisibly) {
    start({});
    if (HasFatalFailure())
        return;
    // The section name has to be spelled exactly as here, since it is the key under which the
    // window looks for its placement.
    const CString section = frame()->profile_key() + "\\Persistance";
    CRegistry registry;
    ASSERT_TRUE(registry.SetDword(section, "showCmd", 1));
    // The stored corners are (3000, 2000) and (4100, 2750), which gives a size of 4100 - 3000 =
    // 1100 by 2750 - 2000 = 750. The top left lies outside the 1280 by 1024 screen set below, so
    // the window must move to (0, 0) and keep its size.
    ASSERT_TRUE(registry.SetDword(section, "x1", 3000));
    ASSERT_TRUE(registry.SetDword(section, "y1", 2000));
    ASSERT_TRUE(registry.SetDword(section, "x2", 4100));
    ASSERT_TRUE(registry.SetDword(section, "y2", 2750));
    CMainFrame::set_screen_size(QSize(1280, 1024));
    ASSERT_TRUE(frame()->restore_window_placement());
    const QRect placed = frame()->geometry();
    EXPECT_EQ(placed.topLeft(), QPoint(0, 0));
    EXPECT_EQ(placed.size(), QSize(1100, 750)) << "with its stored size";
    // What the window stores at exit comes back in its next run.
    frame()->setGeometry(QRect(40, 30, 1150, 900));
    frame()->save_window_placement();
    ASSERT_TRUE(frame()->restore_window_placement());
    EXPECT_EQ(frame()->geometry(), QRect(40, 30, 1150, 900));
    // The screen size is a static of the class and would outlast this test, so the
    // default-constructed size is set again.
    CMainFrame::set_screen_size(QSize());
}

TEST_F(MainWindowRowsTest, VisibilityAndSelectionBarButtonsSwitchTheDisplay) {
    start({k_real_app_board});
    if (HasFatalFailure())
        return;
    run(k_cmd_bars_all_on);
    // Clicks a bar button as a user could. The states are updated first, because click() does
    // nothing on a disabled button, and again afterwards, so that the check marks read by the
    // caller are current. A missing button is reported with its id and skipped.
    const auto click = [this](unsigned id) {
        frame()->update_menu_states();
        auto* button = control<QToolButton>(id);
        EXPECT_NE(button, nullptr) << id;
        if (!button)
            return;
        EXPECT_TRUE(button->isEnabled()) << id;
        button->click();
        QApplication::processEvents();
        frame()->update_menu_states();
    };
    // Both switches start from a known off state, since earlier tests in this process may have
    // left them on.
    g_view_display_flags = 0;
    g_pad_outlines_follow_traces = false;
    frame()->update_menu_states();
    // The two buttons depend on each other: 32879 can be used only while the outlines flag is on,
    // so 32878 has to be clicked first.
    EXPECT_FALSE(control<QToolButton>(32879)->isEnabled()) << "pads outlined needs zero width";
    click(32878);
    EXPECT_TRUE(g_view_display_flags & k_display_outlines);
    EXPECT_TRUE(control<QToolButton>(32878)->isChecked());
    click(32879);
    EXPECT_TRUE(g_pad_outlines_follow_traces);
    click(32878);
    EXPECT_FALSE(g_view_display_flags & k_display_outlines);

    // Pads contrast: on, off, and refused while a layer holds scratch elements.
    g_pad_contrast_setting = false;
    click(1335);
    EXPECT_TRUE(g_pad_contrast_setting);
    click(1335);
    EXPECT_FALSE(g_pad_contrast_setting);
    // Looks for the first layer with data. The loop stops at 256 when there is none, and the
    // assertion after it then keeps the test from using a layer number out of range.
    int layer = 1;
    while (layer <= 255 && !layer_has_data(layer))
        ++layer;
    ASSERT_LE(layer, 255);
    // Flips the scratch bit on a layer that has data. The same flip after the check puts the layer
    // back as it was.
    layer_desc(layer).state ^= LAYER_SCRATCH;
    click(1335);
    EXPECT_FALSE(g_pad_contrast_setting);
    EXPECT_NE(g_status_text.Find("Pads contrast cannot be activated"), -1)
        << g_status_text.GetString();
    layer_desc(layer).state ^= LAYER_SCRATCH;

    // All Visible brings back what was hidden and then has nothing left to do.
    run(32802);
    // The complement is computed as an int, so it is cast back to the byte width of the state
    // before the bit is cleared.
    layer_desc(layer).state &= uint8_t(~LAYER_VISIBLE);
    run(33259);
    EXPECT_TRUE(everything_visible());
    EXPECT_TRUE(layer_desc(layer).is_visible());
    frame()->update_menu_states();
    EXPECT_FALSE(frame()->action(33259)->isEnabled());

    // The Selection bar's switches.
    const uint8_t inside = g_select_inside;
    // The starting value may differ from one profile to another, so the test compares with the
    // value read before. The second click puts it back.
    click(1110);
    EXPECT_NE(g_select_inside, inside);
    click(1110);
    // Reads one bit, 0x80 of byte 557 in the settings image, directly. The button must flip that
    // bit and a second click must flip it back.
    const uint8_t crossing = g_app_settings.image()[557] & 0x80;
    click(1331);
    EXPECT_NE(g_app_settings.image()[557] & 0x80, crossing);
    click(1331);
}

TEST_F(MainWindowRowsTest, GerberExportIntoOneZipFileImportsBackAlike) {
    start({k_real_app_board});
    if (HasFatalFailure())
        return;
    // The counts are taken before the export and compared with those of the job read back, so
    // elements lost or turned into another kind on the way show up.
    const std::string before = job_kind_counts();
    name_unnamed_layers();
    const std::string zip = folder.file("board.zip");
    std::vector<int> offered;
    // The lambda works on the locals by reference, which holds because the driver is cleared right
    // after the command has run.
    g_modal_driver = [&](QDialog& dialog) {
        auto* exporter = qobject_cast<CFileExport*>(&dialog);
        ASSERT_NE(exporter, nullptr);
        offered = exporter->offered_layers();
        // Method 1 is set first on purpose of the check: switching the zip option on must bring
        // the method back to 0.
        exporter->set_method(1);
        exporter->set_zip(true);
        EXPECT_EQ(exporter->method(), 0) << "a zip file holds the files of Layer by layer";
        exporter->set_path(zip.c_str());
        dialog.accept();
    };
    run(33829);
    g_modal_driver = nullptr;
    EXPECT_EQ(g_status_text.str(), "Wrote file " + zip);
    std::string why;
    const auto entries = read_zip_entries(zip, &why);
    // Layer by layer writes one file per layer, so the archive must have as many entries as the
    // dialog offered layers. On a mismatch the message shows what the zip reader reported.
    ASSERT_EQ(entries.size(), offered.size()) << why;

    // The archive's files, unpacked, import back as a job with the same counts per kind.
    const std::string unpacked = folder.file("unpacked");
    fs::create_directories(unpacked);
    // Each temporary stream is destroyed at the end of its statement, so the file is closed and
    // complete before the import reads it.
    for (const auto& [name, bytes] : entries)
        std::ofstream(unpacked + "/" + name, std::ios::binary) << bytes;
    app->document()->SetModifiedFlag(false);
    ASSERT_TRUE(app->OpenDocumentFile(unpacked.c_str()));
    QApplication::processEvents();
    EXPECT_EQ(job_kind_counts(), before);
}

TEST_F(MainWindowRowsTest, AZipExportRefusesANameThatIsNoZipFile) {
    // A temporary root of this test's own (when this process has not fixed one yet), so that the
    // zip exports of tests running beside it leave no working folder here.
    const std::string own_tmp = folder.file("tmp");
    fs::create_directories(own_tmp);
    const char* was = std::getenv("TMPDIR");
    // Copies the value, because the pointer from getenv() may no longer be valid once the variable
    // is set again.
    const std::string previous = was ? was : "";
    ::setenv("TMPDIR", own_tmp.c_str(), 1);
    // Puts TMPDIR back however the test ends, including the early return of a failed assertion.
    // The flag tells a variable that was not set from one that was set but empty. The struct only
    // refers to the string, which is declared before it and so destroyed after it.
    struct Restore {
        const std::string& previous;
        bool had;
        ~Restore() { had ? ::setenv("TMPDIR", previous.c_str(), 1) : ::unsetenv("TMPDIR"); }
    } restore{previous, was != nullptr};
    // The application starts after TMPDIR is set, since a temporary root fixed earlier would not
    // follow the change.
    start({k_real_app_board});
    if (HasFatalFailure())
        return;
    const std::string target = folder.file("board.gbr");
    g_modal_driver = [&](QDialog& dialog) {
        auto* exporter = qobject_cast<CFileExport*>(&dialog);
        ASSERT_NE(exporter, nullptr);
        // A zip export is asked for with a path that ends in .gbr. The refusal must quote the
        // whole path and write no file under that name.
        exporter->set_zip(true);
        exporter->set_path(target.c_str());
        dialog.accept();
    };
    run(33829);
    g_modal_driver = nullptr;
    EXPECT_EQ(g_last_error_text.str(), "Please enter a zip file name. Got \"" + target + "\"");
    EXPECT_FALSE(fs::exists(target));
    // The temporary root may hold things from elsewhere, so an empty root passes at once and
    // otherwise only names that begin with "Zipped" count as leftovers.
    EXPECT_TRUE(fs::is_empty(CFolderUtils::TempRoot()) ||
                std::none_of(fs::directory_iterator(CFolderUtils::TempRoot()),
                             fs::directory_iterator(),
                             [](const fs::directory_entry& e) {
                                 // Searching backwards from position 0 can match only at the
                                 // start, so this is a test for the prefix.
                                 return e.path().filename().string().rfind("Zipped", 0) == 0;
                             }))
        << "no working folder is left";
}

// Answers the folder picker with `chosen` (Cancel when empty) and keeps its title.
std::function<void(QDialog&)> pick_folder(const std::string& chosen, std::string* title) {
    // The folder is captured by value and outlives the call; the title is written through the
    // pointer, so the caller's string has to live as long as the driver is set.
    return [chosen, title](QDialog& dialog) {
        auto* picker = qobject_cast<CSelectFolderDialog*>(&dialog);
        // A failure here leaves only the lambda, not the test, and the dialog is then neither
        // accepted nor rejected by it.
        ASSERT_NE(picker, nullptr);
        *title = picker->windowTitle().toStdString();
        if (chosen.empty()) {
            dialog.reject();
            return;
        }
        picker->set_folder(chosen.c_str());
        picker->accept();
    };
}

TEST_F(MainWindowRowsTest, StartupDirectoryChooseTakesThePickedFolderForTheNextRuns) {
    start({});
    if (HasFatalFailure())
        return;
    const fs::path saved = fs::current_path();
    const fs::path chosen = folder.file("start");
    fs::create_directories(chosen);
    std::string title;
    g_modal_driver = pick_folder(chosen.string(), &title);
    // No folder has been chosen yet, so the title ends after the colon. Once one is stored, its
    // path follows there.
    run(33213);
    EXPECT_EQ(title, "Current startup directory: ");
    EXPECT_EQ(fs::current_path(), chosen);
    frame()->update_menu_states();
    EXPECT_TRUE(frame()->action(33213)->isChecked());
    EXPECT_FALSE(frame()->action(33211)->isChecked());

    // Cancel changes neither the folder nor the current directory.
    fs::current_path(saved);
    g_modal_driver = pick_folder("", &title);
    run(33213);
    EXPECT_EQ(fs::current_path(), saved);
    EXPECT_EQ(g_startup_directory.str(), chosen.string());

    restart();
    if (HasFatalFailure())
        return;
    EXPECT_EQ(fs::current_path(), chosen) << "the next run starts there";
    // The cancelling driver from before the restart is still set. It closes the picker without a
    // change and records the title, which now contains the stored folder.
    run(33213);
    EXPECT_EQ(title, "Current startup directory: " + chosen.string());
    g_modal_driver = nullptr;
    // The last step returns the process to the directory it was in when the test began.
    fs::current_path(saved);
}

TEST_F(MainWindowRowsTest, AddToFavoritesAddsThePickedFolder) {
    start({});
    if (HasFatalFailure())
        return;
    const fs::path saved = fs::current_path();
    const fs::path chosen = folder.file("favourite");
    fs::create_directories(chosen);
    std::string title;
    // Cancel is tried first, while the list is still empty, so that a count of 0 afterwards shows
    // that nothing was added.
    g_modal_driver = pick_folder("", &title);
    run(33251);
    EXPECT_EQ(title, "Add New Favorite");
    EXPECT_EQ(frame()->favourite_directories().size(), 0u) << "Cancel adds nothing";
    g_modal_driver = pick_folder(chosen.string(), &title);
    run(33251);
    g_modal_driver = nullptr;
    ASSERT_EQ(frame()->favourite_directories().size(), 1u);
    EXPECT_EQ(frame()->favourite_directories()[0].str(), chosen.string());
    EXPECT_EQ(g_status_text.str(), "Added directory '" + chosen.string() + "'");
    // The entry is also used: it has to change the current directory to the picked folder.
    run(33245);
    EXPECT_EQ(fs::current_path(), chosen);
    fs::current_path(saved);
}

TEST_F(MainWindowRowsTest, RememberDirectoriesKeepsTheImportAndExportFoldersForTheNextRun) {
    start({});
    if (HasFatalFailure())
        return;
    run(k_cmd_remember_directories);
    frame()->update_menu_states();
    EXPECT_TRUE(frame()->action(k_cmd_remember_directories)->isChecked());

    // An import from a zip archive records the archive's folder.
    const std::string zips = folder.file("zips");
    fs::create_directories(zips);
    const std::string archive = zips + "/arduino.zip";
    // Packs the board's folder into an archive in a folder of its own, so that the remembered
    // folder cannot be confused with the board's.
    ASSERT_TRUE(zip_folder(k_real_app_board.c_str(), archive.c_str()));
    g_modal_driver = [&](QDialog& dialog) {
        auto* open = dynamic_cast<CCustomFileDialog*>(&dialog);
        ASSERT_NE(open, nullptr);
        open->setDirectory(QString::fromStdString(zips));
        open->selectFile(QString::fromStdString(archive));
        open->accept();
    };
    run(33230);
    // A layer in use shows that the import really loaded something; the error text is printed if
    // it did not.
    ASSERT_GT(highest_layer_in_use(), 0) << g_last_error_text.GetString();
    EXPECT_EQ(import_dialog_folder().str(), zips);

    // A Gerber export into a folder records that folder.
    const std::string out = folder.file("out");
    fs::create_directories(out);
    name_unnamed_layers();
    g_modal_driver = [&](QDialog& dialog) {
        auto* exporter = qobject_cast<CFileExport*>(&dialog);
        ASSERT_NE(exporter, nullptr);
        // With method 0 and no zip file, the path is the folder that takes the files, so this
        // folder itself is what must be recorded.
        exporter->set_method(0);
        exporter->set_zip(false);
        exporter->set_path(out.c_str());
        dialog.accept();
    };
    run(33829);
    // Checked for null first, because the next line dereferences the pointer.
    ASSERT_NE(export_directory_or_null(), nullptr);
    EXPECT_EQ(export_directory_or_null()->str(), out);

    // The next run: the import dialog starts in the archive's folder, the export dialog offers
    // the export folder.
    stop();
    // restart() would open no job, so the run is ended and begun separately here in order to pass
    // the board.
    start({k_real_app_board});
    if (HasFatalFailure())
        return;
    frame()->update_menu_states();
    EXPECT_TRUE(frame()->action(k_cmd_remember_directories)->isChecked());
    std::string started, offered;
    // One driver serves both commands and tells the dialogs apart by type. It notes where each
    // would start and then rejects it, so neither an import nor an export takes place.
    g_modal_driver = [&](QDialog& dialog) {
        if (auto* open = dynamic_cast<CCustomFileDialog*>(&dialog))
            started = open->directory().absolutePath().toStdString();
        if (auto* exporter = qobject_cast<CFileExport*>(&dialog))
            offered = exporter->path().str();
        dialog.reject();
    };
    run(33230);
    run(33829);
    EXPECT_EQ(started, zips);
    EXPECT_EQ(offered, out);

    // Switched off, the next run starts without them; the dialogs still start where they were
    // used last.
    run(k_cmd_remember_directories);
    restart();
    if (HasFatalFailure())
        return;
    // With the option off, the import directory falls back to the current one and no export
    // directory is set, while the folder of the import dialog is still the archive's.
    EXPECT_EQ(import_directory().str(), current_directory(false).str());
    EXPECT_EQ(export_directory_or_null(), nullptr);
    EXPECT_EQ(import_dialog_folder().str(), zips);
    g_modal_driver = nullptr;
}

// With Remember Directories off (as at a first run), every file dialog still starts, after a
// restart, in the folder last used for its kind: the job dialogs where a job was saved, the
// import dialogs where a file was imported from, the export dialog and its Browse where the last
// export went.
TEST_F(MainWindowRowsTest, FileDialogsStartInTheFolderLastUsedForTheirKindAfterARestart) {
    start({});
    if (HasFatalFailure())
        return;
    frame()->update_menu_states();
    // The rest of the test is about the option being off, so a profile that has it on ends the
    // test here.
    ASSERT_FALSE(frame()->action(k_cmd_remember_directories)->isChecked());
    // Three separate folders, so that a dialog starting in the folder of another kind is noticed.
    const std::string zips = folder.file("zips"), jobs = folder.file("jobs"),
                      outs = folder.file("outs");
    for (const std::string& f : {zips, jobs, outs})
        fs::create_directories(f);
    const std::string archive = zips + "/arduino.zip";
    ASSERT_TRUE(zip_folder(k_real_app_board.c_str(), archive.c_str()));
    g_modal_driver = [&](QDialog& dialog) {
        auto* open = dynamic_cast<CCustomFileDialog*>(&dialog);
        ASSERT_NE(open, nullptr);
        open->selectFile(QString::fromStdString(archive));
        open->accept();
    };
    run(33230);
    ASSERT_GT(highest_layer_in_use(), 0) << g_last_error_text.GetString();
    name_unnamed_layers();
    g_modal_driver = [&](QDialog& dialog) {
        auto* save = dynamic_cast<CCustomFileDialog*>(&dialog);
        ASSERT_NE(save, nullptr);
        save->selectFile(QString::fromStdString(jobs + "/board.bin"));
        save->accept();
    };
    run(57604);
    ASSERT_TRUE(fs::exists(jobs + "/board.bin")) << g_last_error_text.GetString();
    // This driver is entered twice. For the export dialog it clicks Browse, which opens a file
    // dialog while that click is still running; the inner call chooses the file and returns, and
    // the outer call then accepts the export.
    g_modal_driver = [&](QDialog& dialog) {
        if (auto* file = dynamic_cast<CCustomFileDialog*>(&dialog)) {
            file->selectFile(QString::fromStdString(outs + "/all.gbr"));
            file->accept();
            return;
        }
        auto* exporter = qobject_cast<CFileExport*>(&dialog);
        ASSERT_NE(exporter, nullptr);
        exporter->set_zip(false);
        // Method 1 is set before Browse is clicked, so that Browse asks for a file and not for a
        // folder.
        exporter->set_method(1);
        exporter->findChild<QPushButton*>("browse")->click();
        dialog.accept();
    };
    run(33829);
    ASSERT_TRUE(fs::exists(outs + "/all.gbr")) << g_last_error_text.GetString();

    restart();
    if (HasFatalFailure())
        return;
    // The export dialog's remembered path lives for the process, which a real restart ends.
    reset_remembered_export_choices();
    // Maps a window title, or a label of the test's own, to the folder the dialog started in.
    std::map<std::string, std::string> started;
    g_modal_driver = [&](QDialog& dialog) {
        if (auto* file = dynamic_cast<CCustomFileDialog*>(&dialog)) {
            started[file->windowTitle().toStdString()] =
                file->directory().absolutePath().toStdString();
            // Rejecting leaves the remembered folders and the job as they were, so the following
            // commands see the same state.
            file->reject();
            return;
        }
        if (auto* exporter = qobject_cast<CFileExport*>(&dialog)) {
            started["export path"] = exporter->path().str();
            exporter->set_method(1);
            exporter->set_path("");
            exporter->findChild<QPushButton*>("browse")->click();
            dialog.reject();
            return;
        }
        dialog.reject();
    };
    run(57601);
    run(33230);
    g_modal_driver = nullptr;
    // The restart opened no job, so the one saved in the first run is loaded for the export. The
    // driver is cleared before that and a new one is set after it.
    ASSERT_TRUE(app->OpenDocumentFile((jobs + "/board.bin").c_str()));
    g_modal_driver = [&](QDialog& dialog) {
        if (auto* file = dynamic_cast<CCustomFileDialog*>(&dialog)) {
            started["export browse"] = file->directory().absolutePath().toStdString();
            file->reject();
            return;
        }
        auto* exporter = qobject_cast<CFileExport*>(&dialog);
        ASSERT_NE(exporter, nullptr);
        started["export path"] = exporter->path().str();
        exporter->set_method(1);
        // The path offered by the dialog is noted and then emptied, so that Browse cannot take its
        // start folder from the path field and has to use the remembered one.
        exporter->set_path("");
        exporter->findChild<QPushButton*>("browse")->click();
        dialog.reject();
    };
    run(33829);
    g_modal_driver = nullptr;
    // Reading a key that was never written yields an empty string, so a dialog that did not open
    // fails its comparison too.
    EXPECT_EQ(started["Open"], jobs);
    EXPECT_EQ(started["Import Zip File"], zips);
    // The first export wrote the file all.gbr, yet the offered path is its folder and not the
    // file.
    EXPECT_EQ(started["export path"], outs);
    EXPECT_EQ(started["export browse"], outs);
}

TEST_F(MainWindowRowsTest, ThePromptWhenUndoExceedsTheLimitIsKeptBetweenRuns) {
    start({});
    if (HasFatalFailure())
        return;
    // Builds a driver that notes the box's state as the dialog opens, then sets it to the given
    // answer and accepts. The pointer refers to a local of the test, so the driver is cleared at
    // the end.
    const auto answer = [](bool prompt, bool* shown) {
        return [prompt, shown](QDialog& dialog) {
            auto* undo = qobject_cast<CUndoMemoryDlg*>(&dialog);
            ASSERT_NE(undo, nullptr);
            *shown = undo->prompt_box()->isChecked();
            undo->prompt_box()->setChecked(prompt);
            dialog.accept();
        };
    };
    // Starts as true so that the check for false also proves that the dialog was opened. For the
    // second dialog the variable still holds false, which does the same for the check for true.
    bool shown = true;
    g_modal_driver = answer(true, &shown);
    run(33094);
    EXPECT_FALSE(shown) << "off at the first run";
    EXPECT_TRUE(g_undo_prompt_when_exceeded);
    stop();
    // The global would survive into the next run by itself. It is set to false between the runs,
    // so a true afterwards must come from the stored settings.
    g_undo_prompt_when_exceeded = false;
    start({});
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(g_undo_prompt_when_exceeded);
    g_modal_driver = answer(false, &shown);
    run(33094);
    EXPECT_TRUE(shown);
    restart();
    if (HasFatalFailure())
        return;
    EXPECT_FALSE(g_undo_prompt_when_exceeded);
    g_modal_driver = nullptr;
}

TEST_F(MainWindowRowsTest, TheCurrentBarTakesTheNetAndLimitsTheWorkToTheCurrentOnes) {
    start({k_real_app_board});
    if (HasFatalFailure())
        return;
    frame()->bar(59402)->show();
    frame()->update_menu_states();
    // Pairs a button's id with a question to the selection state, so that one loop can check the
    // three switches in the same way.
    struct Only {
        unsigned id;
        std::function<bool()> limited;
    };
    // The predicates turn the stored sense around: the state records "all", while a pressed Only
    // button means "not all".
    const Only switches[] = {
        {1251, [] { return !g_selection_state.all_layers(); }},
        {1252, [] { return !g_selection_state.all_dcodes(); }},
        {1253, [] { return g_selection_state.all_nets == 0; }},
    };
    // Their keys: 0 in the view, Ctrl+D and Ctrl+F in the whole window.
    EXPECT_EQ(frame()->action(1251)->shortcut(), QKeySequence("0"));
    EXPECT_TRUE(frame()->view_area()->actions().contains(frame()->action(1251)));
    EXPECT_EQ(frame()->action(1252)->shortcut(), QKeySequence("Ctrl+D"));
    EXPECT_EQ(frame()->action(1253)->shortcut(), QKeySequence("Ctrl+F"));
    EXPECT_TRUE(frame()->actions().contains(frame()->action(1253)));
    for (const Only& only : switches) {
        auto* button = control<QToolButton>(only.id);
        ASSERT_NE(button, nullptr) << only.id;
        // The switch has to be off at the start, since the first click is expected to limit the
        // work and the second to lift the limit.
        ASSERT_FALSE(only.limited()) << only.id;
        button->click();
        QApplication::processEvents();
        frame()->update_menu_states();
        EXPECT_TRUE(only.limited()) << only.id;
        EXPECT_TRUE(button->isChecked()) << only.id;
        button->click();
        EXPECT_FALSE(only.limited()) << only.id;
    }

    auto* net = control<QComboBox>(1250);
    ASSERT_NE(net, nullptr);
    ASSERT_TRUE(net->isEditable());
    EXPECT_EQ(net->itemText(0).toStdString(), "?");
    EXPECT_GE(net->count(), 3);
    // Setting the text alone does not apply it; the net is taken over when the line edit signals
    // that editing has finished.
    net->setEditText("N/C");
    emit net->lineEdit()->editingFinished();
    // Net values are multiples of 64 with marks in the lower bits. "N/C" gives -128 + 32 = -96,
    // "12 S/C" gives 12 * 64 + 16 = 784, and "?" is -64 with no mark.
    EXPECT_EQ(g_selection_state.net, -128 + 32);
    EXPECT_EQ(net->currentText().toStdString(), "N/C");
    net->setEditText("12 S/C");
    emit net->lineEdit()->editingFinished();
    EXPECT_EQ(g_selection_state.net, 12 * 64 + 16);
    EXPECT_EQ(net->currentText().toStdString(), "12 S/C");
    // A name that does not exist does not keep the previous net: the value goes from 784 to -64
    // and the box shows "?".
    net->setEditText("NOSUCH");
    emit net->lineEdit()->editingFinished();
    EXPECT_EQ(g_status_text.str(), "Net 'NOSUCH' does not exist");
    EXPECT_EQ(g_selection_state.net, -64);
    EXPECT_EQ(net->currentText().toStdString(), "?");
    // The refused name has already left -64 behind. A net is typed first, so that -64 after
    // choosing entry 0 can come from the choice.
    net->setEditText("7");
    emit net->lineEdit()->editingFinished();
    emit net->activated(0);
    EXPECT_EQ(g_selection_state.net, -64) << "the chosen entry is applied";
}

// The dialog as a picture beside the other captures of the window tests.
void save_dialog_capture(QDialog& dialog, const char* name) {
    const fs::path shots = fs::path(QUILLON_TEST_BINARY_DIR) / "ui_captures";
    fs::create_directories(shots);
    EXPECT_TRUE(dialog.grab().save(QString::fromStdString((shots / name).string()))) << name;
}

TEST_F(MainWindowRowsTest, ThePositionBarShowsRelativeAndPolarAndMovesToTypedCoordinates) {
    // The fields start absolute and cartesian, as in a new process (no setting keeps the modes;
    // an earlier test in the same process may have left them switched).
    g_coordinate_display = COORDINATE_DISPLAY();
    start({k_real_app_board});
    if (HasFatalFailure())
        return;
    frame()->bar(59413)->show();
    // Typed and shown numbers below are in mm, so the unit is fixed here and does not depend on
    // the profile.
    set_display_unit(k_unit_mm);
    // Brings button states and bar fields up to date: the menu update covers the first, and a pass
    // through the event queue lets the bar's timer fill in the second.
    const auto refresh = [this] {
        frame()->update_menu_states();
        QTimer::singleShot(0, [] {});
        QApplication::processEvents();
    };
    auto* x_label = control<QToolButton>(1278);
    auto* y_label = control<QToolButton>(1279);
    auto* x_field = control<QLineEdit>(1272);
    ASSERT_TRUE(x_label && y_label && x_field);
    EXPECT_EQ(x_label->text().toStdString(), "X:");
    // R is the view's key of Relative; Shift+R sets the relative origin.
    EXPECT_EQ(frame()->action(1271)->shortcut(), QKeySequence("R"));
    EXPECT_TRUE(frame()->view_area()->actions().contains(frame()->action(1271)));
    EXPECT_EQ(frame()->action(33605)->shortcut(), QKeySequence("Shift+R"));

    // The figures form a 3-4-5 triangle. From the origin (1, 2) to the cursor (4, 6) the
    // difference is 3 in x and 4 in y, so the cartesian field shows 3 and the polar distance is 5.
    const lPOINT origin = display_to_db_point(1, 2);
    set_cursor(origin.x, origin.y);
    run(33605);
    EXPECT_EQ(g_coordinate_display.relative_origin, origin);
    const lPOINT here = display_to_db_point(4, 6);
    set_cursor(here.x, here.y);
    control<QToolButton>(1271)->click();
    refresh();
    EXPECT_TRUE(g_coordinate_display.relative);
    EXPECT_TRUE(control<QToolButton>(1271)->isChecked());
    EXPECT_EQ(x_label->text().toStdString(), "dx:");
    EXPECT_EQ(x_field->text().toStdString(), "3") << "from the relative origin";
    control<QToolButton>(1738)->click();
    refresh();
    EXPECT_EQ(x_label->text().toStdString(), "dr:");
    EXPECT_EQ(y_label->text().toStdString(), "da:");
    EXPECT_EQ(x_field->text().toStdString(), "5");

    // The Y label in polar display asks for distance and angle, starting with the incremental
    // method of the relative mode.
    bool polar_form = false;
    g_modal_driver = [&](QDialog& dialog) {
        auto* move = qobject_cast<CMoveToDlg*>(&dialog);
        ASSERT_NE(move, nullptr);
        // The polar dialog also passes the cast to CMoveToDlg, so this second cast is what tells
        // the two apart.
        polar_form = qobject_cast<CMoveToPolarDlg*>(&dialog) != nullptr;
        EXPECT_EQ(move->method(), k_position_incremental);
        save_dialog_capture(dialog, "move_cursor_to_polar.png");
        // The same two fields serve both forms; here the first takes the distance 2 and the second
        // the angle 90. From (4, 6) that leads to (4, 8).
        move->edit(k_id_move_x)->setText("2");
        move->edit(k_id_move_y)->setText("90");
        dialog.accept();
    };
    y_label->click();
    EXPECT_TRUE(polar_form);
    EXPECT_EQ(view_cursor(), display_to_db_point(4, 8)) << "2 up from the cursor";

    // Go > Coordinates: always x and y; a value out of range keeps the dialog open, Relative
    // then counts from the relative origin.
    int tries = 0;
    g_modal_driver = [&](QDialog& dialog) {
        auto* move = qobject_cast<CMoveToDlg*>(&dialog);
        ASSERT_NE(move, nullptr);
        EXPECT_EQ(qobject_cast<CMoveToPolarDlg*>(&dialog), nullptr);
        EXPECT_EQ(dialog.windowTitle().toStdString(), "Move Cursor To (mm)");
        save_dialog_capture(dialog, "move_cursor_to.png");
        move->set_method(k_position_relative);
        // The first attempt is out of range, so accept() must not finish the dialog. The result is
        // read at once and counted as one refusal.
        move->edit(k_id_move_x)->setText("1e12");
        move->edit(k_id_move_y)->setText("1");
        dialog.accept();
        tries += dialog.result() != QDialog::Accepted;
        // The field takes a sum: "10-4" is 6. Only x is corrected and y keeps its 1, so from the
        // relative origin (1, 2) the cursor goes to (7, 3).
        move->edit(k_id_move_x)->setText("10-4");
        dialog.accept();
    };
    // The refusal's error box is closed as soon as it shows.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    closer.start(20);
    run(33252);
    // Stopped as soon as the command returns, so that it does not close a later dialog.
    closer.stop();
    EXPECT_EQ(tries, 1) << "the coordinate beyond the range was refused";
    EXPECT_EQ(view_cursor(), display_to_db_point(7, 3)) << "6 and 1 from the relative origin";
    EXPECT_EQ(current_position_method(), k_position_relative) << "kept for the relative mode";

    // Back to absolute: the origin returns to (0, 0).
    control<QToolButton>(1271)->click();
    control<QToolButton>(1738)->click();
    refresh();
    EXPECT_EQ(x_label->text().toStdString(), "X:");
    EXPECT_EQ(g_coordinate_display.relative_origin, lPOINT(0, 0));
    g_modal_driver = nullptr;
    g_coordinate_display = COORDINATE_DISPLAY();
    // The method chosen for the relative mode was changed above. It is set back to incremental,
    // which this test itself expects at its start.
    g_position_methods[1] = k_position_incremental;
}

TEST_F(MainWindowRowsTest, TheCustomPropertiesBarTakesThePropertyAndItsOnlySwitch) {
    start({k_real_app_board});
    if (HasFatalFailure())
        return;
    run(59409);
    ASSERT_TRUE(frame()->bar(59409)->isVisible());
    frame()->update_menu_states();
    auto* only = control<QToolButton>(1863);
    auto* box = control<QComboBox>(1865);
    auto* enter = control<QToolButton>(1864);
    ASSERT_TRUE(only && box && enter);
    EXPECT_TRUE(enter->isEnabled()) << "the \"<\" button opens the custom property dialog";
    only->click();
    frame()->update_menu_states();
    // The field says "all properties", so it is 0 while the Only switch is pressed and 1 when it
    // is released.
    EXPECT_EQ(g_selection_state.all_properties, 0);
    EXPECT_TRUE(only->isChecked());
    only->click();
    EXPECT_EQ(g_selection_state.all_properties, 1);

    box->setEditText("Colour=red");
    emit box->lineEdit()->editingFinished();
    EXPECT_EQ(g_selection_state.property.format(false).str(), "Colour=red");
    EXPECT_EQ(box->currentText().toStdString(), "Colour=red");
    // Without properties taken over from an element, the list offers the current text alone.
    box->showPopup();
    EXPECT_EQ(box->count(), 1);
    EXPECT_EQ(box->itemText(0).toStdString(), "Colour=red");
    box->hidePopup();
    // The property is part of the global selection state and would otherwise still be set in the
    // next test.
    g_selection_state.property.make_undefined();
}

// The AddOns bar's buttons and the Tools menu's programs start programs that sit beside this
// one; while such a program is not installed, its commands are disabled and the tooltip says
// which program is missing and where it was looked for, keeping the button's own text.
TEST_F(MainWindowRowsTest, LaunchersOfProgramsThatAreNotInstalledAreDisabledWithATooltip) {
    start({k_real_app_board});
    if (HasFatalFailure())
        return;
    frame()->bar(59412)->show();
    frame()->update_menu_states();
    const std::string missing = program_file_path(k_module_program).str();
    // The test makes sense only where the program is absent, so an installed one stops it here
    // instead of failing each check.
    ASSERT_FALSE(fs::exists(missing));
    for (unsigned id : {33852u, 33853u, 33854u}) {
        auto* button = control<QToolButton>(id);
        ASSERT_NE(button, nullptr) << id;
        EXPECT_FALSE(button->isEnabled()) << id;
        EXPECT_EQ(button->toolTip().toStdString(),
                  std::string(k_module_program) + " is not installed (looked for " + missing + ")")
            << id;
        // Cleared before each click, so that an error text found afterwards could only come from
        // this button.
        g_last_error_text.Empty();
        button->click();
        EXPECT_TRUE(g_last_error_text.IsEmpty()) << "a disabled button runs nothing";
    }
    for (const PROGRAM_COMMAND& tool : k_tool_programs) {
        QAction* item = frame()->action(tool.id);
        ASSERT_NE(item, nullptr) << tool.id;
        EXPECT_FALSE(item->isEnabled()) << tool.name;
        // Only the beginning of the tooltip is compared, with the program's own name; the place
        // searched is left open here.
        EXPECT_NE(item->toolTip().toStdString().find(std::string(tool.name) + " is not installed"),
                  std::string::npos)
            << item->toolTip().toStdString();
    }
}

// Chooses the item of the menu picker's tree at the path (texts from the top down).
std::function<void(QDialog&)> pick_menu_path(const QStringList& path) {
    // The path is captured by value, so the driver may be used for several dialogs after the
    // caller's list is gone.
    return [path](QDialog& dialog) {
        auto* picker = qobject_cast<CMenuPicker*>(&dialog);
        ASSERT_NE(picker, nullptr);
        EXPECT_EQ(dialog.windowTitle().toStdString(), "Pick a menu item");
        QTreeWidgetItem* item = nullptr;
        // Goes down one level per text: the first is searched among the top level items, the next
        // among the children of the item just found. For View, Zoom, To Show All that takes three
        // rounds, and a text that is not found ends the search with its name in the message.
        for (const QString& text : path) {
            QTreeWidgetItem* next = nullptr;
            const int n = item ? item->childCount() : picker->tree()->topLevelItemCount();
            for (int i = 0; i < n && !next; ++i) {
                QTreeWidgetItem* candidate =
                    item ? item->child(i) : picker->tree()->topLevelItem(i);
                if (candidate->text(0) == text)
                    next = candidate;
            }
            ASSERT_NE(next, nullptr) << text.toStdString();
            item = next;
        }
        picker->tree()->setCurrentItem(item);
        dialog.accept();
    };
}

TEST_F(MainWindowRowsTest, TheFavoritesBarRunsMenuPathsAndKeepsItsButtons) {
    // The bar's pictures live in the user's data folder: a scratch one here.
    const char* was = std::getenv("XDG_DATA_HOME");
    // Copied before the variable is set, as the pointer need not stay valid after that.
    const std::string previous = was ? was : "";
    ::setenv("XDG_DATA_HOME", folder.file("data").c_str(), 1);
    // Restores the user's data folder on every way out of the test. It stays in force across the
    // restart below, so both runs work with the same scratch folder.
    struct Restore {
        const std::string& previous;
        bool had;
        ~Restore() {
            had ? ::setenv("XDG_DATA_HOME", previous.c_str(), 1) : ::unsetenv("XDG_DATA_HOME");
        }
    } restore{previous, was != nullptr};
    start({k_real_app_board});
    if (HasFatalFailure())
        return;
    run(59411);
    CCmdCustomToolBar* bar = frame()->favorites_bar();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->isVisible());
    ASSERT_EQ(bar->buttons().size(), 1) << "the default button at the first run";
    // Button ids follow on from 33679, so button #1 has this id and #2 has 33680. The list itself
    // counts from 0, which makes #2 index 1.
    auto* first = control<QToolButton>(33679);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->text().toStdString(), "1");

    // The default button opens the Visibility and Display dialog through its menu path (the
    // view's dialog runs modally: it is closed as soon as it shows).
    std::string opened;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            opened = modal->windowTitle().toStdString();
            modal->close();
        }
    });
    closer.start(20);
    first->click();
    // The click only posts the command, so the events have to be processed until the dialog
    // appears. The short sleep gives the 20 ms timer time to become due, and after 50 rounds the
    // loop gives up, so a dialog that never opens cannot hang the test.
    for (int i = 0; i < 50 && opened.empty(); ++i) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    closer.stop();
    EXPECT_FALSE(opened.empty()) << "the posted command opened its dialog; "
                                 << g_last_error_text.GetString();

    // Add A New Button through the picker, then the same path again.
    g_modal_driver = pick_menu_path({"View", "Zoom", "To Show All"});
    bar->add_button();
    ASSERT_EQ(bar->buttons().size(), 2);
    EXPECT_NE(g_status_text.Find("Added button #2:"), -1) << g_status_text.GetString();
    // The same path is offered again. The bar must refuse it, keep two buttons and name the one
    // that already has it.
    bar->add_button();
    EXPECT_EQ(bar->buttons().size(), 2);
    EXPECT_EQ(g_last_error_text.str(),
              "\"View | Zoom | To Show All\"\nis already mapped to button #2");
    // Change Text #2.
    g_modal_driver = [](QDialog& dialog) {
        auto* prompt = dynamic_cast<CExchangeDialog*>(&dialog);
        ASSERT_NE(prompt, nullptr);
        prompt->edit(1299)->setText("All");
        dialog.accept();
    };
    bar->change_text(1);
    EXPECT_EQ(bar->buttons().display_text(1).str(), "All");
    // The new text has to reach both the stored list and the action shown on the bar.
    EXPECT_EQ(bar->actions().at(1)->text().toStdString(), "All");
    g_modal_driver = nullptr;

    // The right-click menu of button 2.
    QStringList entries;
    {
        // The caller owns the menu returned here. The texts are copied out before it is deleted at
        // the end of the block.
        std::unique_ptr<QMenu> menu(bar->make_context_menu(1));
        for (QAction* a : menu->actions())
            entries << a->text();
    }
    EXPECT_EQ(entries.join("|").toStdString(),
              "Info|Add A New Button|Change Button #2|Change Text #2|Change Image #2|"
              "Remove Button #2|Remove All|Close the toolbar");

    // Alt+2 runs button 2: To Show All.
    QAction* alt2 = nullptr;
    // Searches the window's own actions, as the key has to work in the whole window and not only
    // while the bar has the focus.
    for (QAction* a : frame()->actions())
        if (a->shortcut() == QKeySequence("Alt+2"))
            alt2 = a;
    ASSERT_NE(alt2, nullptr);
    // Zooms in by a factor of 8, so that showing everything has to lower the zoom.
    ASSERT_TRUE(set_view(g_view_window.zoom * 8, view_cursor().x, view_cursor().y, true, true));
    const double zoomed = g_view_window.zoom;
    alt2->trigger();
    // The triggered command is posted like a click on the button, so it runs only when the events
    // are processed.
    QApplication::processEvents();
    EXPECT_LT(g_view_window.zoom, zoomed) << "To Show All ran";

    // The buttons come back in the next run; a path the menu no longer has is named.
    restart();
    if (HasFatalFailure())
        return;
    // The restart built a new window, so the bar is fetched again; the earlier pointer belongs to
    // the old one.
    bar = frame()->favorites_bar();
    ASSERT_EQ(bar->buttons().size(), 2);
    EXPECT_EQ(bar->buttons().display_text(1).str(), "All");
    CString message;
    // Gives button #2 a path that is not in the menu. The list accepts it, and the mismatch shows
    // only when the button is run.
    ASSERT_TRUE(bar->buttons().change(1, "View | Nowhere", message));
    bar->RunButton(33680);
    EXPECT_EQ(g_last_error_text.str(), "Cannot execute:\n\"View | Nowhere\"");
}

TEST_F(MainWindowRowsTest, AStatusBarThatCannotBeMadeEndsTheStart) {
    // The factory is a static that replaces the making of the status bar. It is set before the
    // window is created and taken away again below, since any later start in this process would
    // fail with it too.
    CMainFrame::set_status_bar_factory([](QWidget*) { return nullptr; });
    // The error box is closed as soon as it shows.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    closer.start(20);
    std::vector<std::string> args = {"quillon", "/cfg", folder.file("cfg")};
    // The pointers refer to the characters of the strings in args, so that list is complete before
    // they are taken and must not change or go away while the application exists.
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    // The application keeps a reference to the count.
    static int argc = 0;
    argc = int(argv.size());
    app = std::make_unique<CTarnApp>(argc, argv.data());
    // The start has to report failure and leave no half-built window behind, neither in the
    // application nor in the global pointer.
    EXPECT_FALSE(app->InitInstance());
    CMainFrame::set_status_bar_factory(nullptr);
    EXPECT_EQ(app->main_frame(), nullptr);
    EXPECT_EQ(g_main_frame, nullptr);
    EXPECT_NE(g_last_error_text.Find("status bar"), -1) << g_last_error_text.GetString();
    app->ExitInstance();
    // The application is destroyed here, while the argument strings it was given are still alive.
    app.reset();
}

} // namespace
