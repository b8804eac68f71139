// The layer commands of the Edit menu and the layer bar on a real board opened through the
// program: what they delete, combine or move, Edit > Undo after them, and the job saved and
// opened again.
#include "real_app_env.h"

#include "app/dialogs/numeric_dialogs.h"
#include "database/DCODE_TABLE.h"
#include "database/layer_names.h"
#include "database/layer_operations.h"
#include "database/layer_sets.h"
#include "database/layer_types.h"
#include "database/selection_moves.h"
#include "database/undo_recording.h"
#include "layers_dcodes/COLOR_SCHEME.h"
#include "layers_dcodes/layer_bar_menu.h"
#include "layers_dcodes/layer_bar_rows.h"
#include "layers_dcodes/layer_data_ops.h"
#include "layers_dcodes/polarity_layers.h"
#include "layers_dcodes/ui/CLayerBarMenu.h"
#include "layers_dcodes/ui/CLayerColor.h"
#include "layers_dcodes/ui/CLayersToolbar.h"
#include "layers_dcodes/ui/CSetupLayers.h"
#include "view/LayerPipeline.h"

#include <QAction>
#include <QColorDialog>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>
#include <QUrl>

#include "support/checkout_paths.h"
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

namespace {

namespace fs = std::filesystem;

// The folder macro has to expand to a string literal, because the path is joined to it by literal
// concatenation.
const std::string k_ekf2 = QUILLON_TESTDATA_DIR "/gerbv/example/ekf2";

// Reads in binary mode so that no line end is translated and the size is that of the file on disk.
// A file that cannot be opened gives an empty string, which is why keep_job checks for one.
std::string file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // The stream buffer iterators copy bytes without skipping white space; the empty braces stand
    // for the end iterator.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Base of the fixtures here. The database, the layer descriptions and the undo list are globals,
// so a test first opens its board, then brings the layers into the state it needs, keeps an image,
// runs the command by its menu id and lets expect_undo_gives_back compare. An image kept before
// the preparation is finished would not match what one Undo gives back.
class LayerDataCommandsTest : public RealAppEnv {
protected:
    // Asked for anew at each use, so that a test holds no frame pointer across the restart in
    // expect_undo_gives_back.
    CMainFrame* frame() { return app->main_frame(); }

    // Opens a copy of the ekf2 board folder (the shared folder is never written beside).
    void open_board() {
        // Without copy options the standard library creates the target folder and copies the files
        // directly inside the source, but not the contents of its subfolders.
        board_ = folder.file("ekf2");
        fs::copy(k_ekf2, board_);
        start({board_});
        // An ASSERT that fails inside start() leaves only start(). The check here, and the same
        // one after open_board() in the tests, carries the stop outwards; without it the test
        // would go on with no board.
        if (HasFatalFailure())
            return;
        ASSERT_GT(ELEMENT_TABLES[0].highest_layer, 1) << "the board did not open";
        // The limit goes to its ceiling to give the undo steps as much room as the program allows.
        // The list is then emptied, so that later checks of its size or of undo_available() speak
        // of the tested command alone.
        set_undo_memory_limit(k_undo_memory_ceiling);
        clear_undo();
    }

    void trigger(unsigned id) { run_menu_item(id); }

    // The first layer that holds elements of the kind (-1: any).
    static int layer_holding(int kind) {
        // Walks upwards, so the lowest matching layer wins. Layers count from 1, which leaves 0
        // free to mean that none was found; callers assert a result above 0.
        for (int l = 1; l <= 255; ++l) {
            const ELEMENT_COUNTS c = layer_kind_counts_both(l, false);
            // The conditional chooses between two whole comparisons: kind 1 asks whether n[1] is
            // above 0, kind -1 whether the sum over the kinds is.
            if (kind < 0 ? c.total() > 0 : c.n[kind] > 0)
                return l;
        }
        return 0;
    }

    // What Undo after a command must give back: the groups with their layers, names and D codes,
    // the layer names, the counts and the saved job.
    struct JOB_IMAGE {
        std::vector<std::string> signature;
        // The whole saved file is kept in memory, since the save after Undo writes over the same
        // path.
        std::string names, counts, saved;
    };

    // The names of layers 1 to 40 in one text.
    static std::string layer_names() {
        // The number and the semicolon keep empty names apart: layer 3 named a.gbr adds
        // "3=a.gbr;", an unnamed one "3=;". A name changed above layer 40 does not show in this
        // text.
        std::string text;
        for (int l = 1; l <= 40; ++l)
            text += std::to_string(l) + "=" + layer_desc(l).name.str() + ";";
        return text;
    }

    // Saves the job as it is now.
    JOB_IMAGE keep_job() {
        // The braces fill the members in their declared order, so reordering JOB_IMAGE would mix
        // up names and counts, which are both strings. The file's bytes follow once the job has
        // been written.
        JOB_IMAGE image{layer_dcode_signature(), layer_names(), job_kind_counts(), {}};
        EXPECT_TRUE(app->save_document_as(job_path().c_str()));
        image.saved = file_bytes(job_path());
        // Catches a job that was written empty as well as one that could not be read back;
        // otherwise two empty files would later agree in size.
        EXPECT_FALSE(image.saved.empty());
        return image;
    }

    // Edit > Undo; the elements come back selected, and deselected the job holds what was saved
    // before (the same size: Undo may give a group its elements back in another order). Saved
    // and opened again, it has the same layers, names and D codes.
    void expect_undo_gives_back(const JOB_IMAGE& image) {
        // Runs Undo exactly once. The command under test must therefore have recorded a single
        // step, or the test must have undone the later steps itself, as the paint and scratch test
        // does.
        trigger(57643);
        deselect_all();
        EXPECT_EQ(layer_dcode_signature(), image.signature);
        EXPECT_EQ(layer_names(), image.names) << "undo gives the layer names back";
        EXPECT_EQ(job_kind_counts(), image.counts);
        // A failed save ends the helper here; the size compared next would otherwise be that of
        // the file keep_job left at the same path.
        ASSERT_TRUE(app->save_document_as(job_path().c_str()));
        EXPECT_EQ(file_bytes(job_path()).size(), image.saved.size())
            << "the job saved after Undo differs";
        // The program is stopped and the global tables are emptied before the job is opened again,
        // so that the last comparison reads layers that came from the file and not ones left in
        // memory.
        stop();
        clear_database(true, false);
        start({job_path()});
        if (HasFatalFailure())
            return;
        EXPECT_EQ(layer_dcode_signature(), image.signature);
    }

    // Each layer's counters agree with a recount.
    static void expect_counts_true() {
        // Compares the running counters, which commands have to keep up to date, with a fresh
        // count of the elements. ASSERT ends the loop at the first layer that disagrees instead of
        // reporting up to 255 of them; it leaves this helper only, not the calling test.
        for (int l = 1; l <= 255; ++l)
            ASSERT_EQ(g_layer_element_counts[l].total(), layer_kind_counts_both(l, false).total())
                << "layer " << l;
    }

    // One fixed name in the test's own folder, so a second save replaces the first.
    std::string job_path() const { return folder.file("job.bin"); }

    // The copied folder, set by open_board and empty before that. Tests build paths to single
    // board files from it.
    std::string board_;
};

// One delete command and what it must remove. The kind is used directly as an index into
// ELEMENT_COUNTS::n, so it has to be a valid index or -1.
struct DeleteRow {
    const char* name;
    unsigned id;
    int kind; // the element kind that must be gone; -1 everything
};

class DeleteCurrentLayerTest : public LayerDataCommandsTest,
                               public ::testing::WithParamInterface<DeleteRow> {};

// Picks a layer that really holds the kind to delete, deletes it through the menu, and checks the
// recount, the kept name, the counters and the Undo.
TEST_P(DeleteCurrentLayerTest, DeletesFromTheMenuUndoesAndSavesTheSameJob) {
    const DeleteRow& row = GetParam();
    open_board();
    if (HasFatalFailure())
        return;
    // Done before the name and the image are taken, so that the later comparisons work on the
    // names the layers have from here on.
    name_unnamed_layers();
    // A layer without the kind would let the check for zero pass although nothing was deleted.
    const int layer = layer_holding(row.kind);
    ASSERT_GT(layer, 0);
    g_db_services.set_current_layer(layer);
    const std::string name = layer_desc(layer).name.str();
    const JOB_IMAGE image = keep_job();

    trigger(row.id);
    // Counted from the elements themselves, so the result does not depend on the counters that
    // expect_counts_true checks afterwards.
    const ELEMENT_COUNTS after = layer_kind_counts_both(layer, false);
    if (row.kind < 0) {
        EXPECT_EQ(after.total(), 0);
    } else {
        EXPECT_EQ(after.n[row.kind], 0);
        // Arcs are index 2. The traces command has to clear them too, although its row names only
        // kind 1.
        if (row.kind == 1) {
            EXPECT_EQ(after.n[2], 0) << "traces take the arcs with them";
        }
    }
    EXPECT_EQ(layer_desc(layer).name.str(), name) << "the name stays";
    expect_counts_true();
    expect_undo_gives_back(image);
}

// The lambda turns the row's name into the last part of the test name, for example ".../All".
// GoogleTest needs these names to be unique and without spaces or dashes.
INSTANTIATE_TEST_SUITE_P(Rows, DeleteCurrentLayerTest,
                         ::testing::Values(DeleteRow{"All", 33066, -1},
                                           DeleteRow{"TracesOnly", 33109, 1},
                                           DeleteRow{"PadsOnly", 33110, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Builds one pair of layers that belong together, runs the combine and its Undo, then makes the
// pair disagree in polarity and expects the same command to change nothing.
TEST_F(LayerDataCommandsTest, CombineByBoardNumberJoinsLayersOfOneBoardLayerAndUndoes) {
    open_board();
    if (HasFatalFailure())
        return;
    int first = 0, second = 0;
    // The conditional is the target of the assignment: the first active layer found goes to first,
    // the next one to second, and a non-zero second ends the loop. With data on 2 and 5 the pair
    // is 2 and 5.
    for (int l = 1; l <= 255 && !second; ++l)
        if (is_layer_active_with_data(l))
            (first ? second : first) = l;
    ASSERT_GT(second, 0);
    // Two layers put on one board layer, every other layer on a board layer of its own.
    for (int l = 1; l <= 255; ++l)
        layer_desc(l).bnum = static_cast<uint8_t>(l);
    // The shared board number is what makes the two a pair. The state is copied as well so that
    // both have the same polarity; the second half of the test shows that a difference there stops
    // the combine.
    layer_desc(second).bnum = layer_desc(first).bnum;
    layer_desc(second).state = layer_desc(first).state;
    const auto before = layer_dcode_signature();
    // The sum of both layers, because the first one must hold the elements of both afterwards.
    // Nothing may be lost or counted twice.
    const int64_t total = layer_kind_counts_both(first, false).total() +
                          layer_kind_counts_both(second, false).total();

    trigger(33774);
    EXPECT_FALSE(layer_has_data(second));
    EXPECT_EQ(layer_kind_counts_both(first, false).total(), total);
    trigger(57643);
    EXPECT_EQ(layer_dcode_signature(), before);

    // A negative second layer: nothing is combined, the error is shown.
    layer_desc(second).state |= LAYER_NEGATIVE;
    // Clearing the flag on the first layer makes the mismatch certain, whatever polarity the pair
    // had before.
    layer_desc(first).state &= ~LAYER_NEGATIVE;
    // Empties the list so that undo_available() at the end is false only if the refused command
    // recorded nothing.
    clear_undo();
    trigger(33774);
    EXPECT_TRUE(layer_has_data(second));
    EXPECT_EQ(layer_dcode_signature(), before);
    EXPECT_FALSE(undo_available());
}

// Checks the enabling of the menu items, not the commands: no item is triggered here.
TEST_F(LayerDataCommandsTest, DeleteRowsAreDisabledWithoutACurrentLayerWithData) {
    open_board();
    if (HasFatalFailure())
        return;
    // Layer 200 lies far above the layers this board fills, so the current layer has nothing to
    // delete.
    g_db_services.set_current_layer(200);
    // The actions keep their enabled state until it is worked out again; without this call the
    // loop would read the state from before the change of layer.
    frame()->update_menu_states();
    for (unsigned id : {33066u, 33109u, 33110u, 33220u})
        EXPECT_FALSE(frame()->action(id)->isEnabled()) << id;
}

// Drives the layer bar through Qt events sent to its list, so the bar's own event handling is
// tested along with the commands. List rows count from 0 and layers from 1, hence the layer - 1
// throughout.
class LayerBarTest : public LayerDataCommandsTest {
protected:
    // Gives null when the frame holds no bar; the dock test asserts this before it uses the
    // pointer.
    CLayersToolbar* bar() { return frame()->findChild<CLayersToolbar*>(); }
    QRect row_rect(int layer) {
        QListView* list = bar()->list();
        const QModelIndex index = bar()->model()->index(layer - 1, 0);
        // Scrolling comes first because visualRect answers in viewport coordinates: the rectangle
        // of a row that is out of view would put the event outside the visible list.
        list->scrollTo(index);
        return list->visualRect(index);
    }
    // Sends one mouse event to the centre of the layer's row. The event goes to the viewport,
    // since that is the widget whose coordinates visualRect uses.
    void mouse(QEvent::Type type, int layer, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        const QPointF at = row_rect(layer).center();
        // Qt's buttons argument holds the buttons that are down after the event, so a release has
        // to say NoButton while a press or a double click still holds the left one.
        QMouseEvent event(type, at, bar()->list()->viewport()->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                          modifiers);
        // sendEvent returns after the event has been handled; processEvents then runs what the
        // handling has posted.
        QApplication::sendEvent(bar()->list()->viewport(), &event);
        QApplication::processEvents();
    }
    void click(int layer) {
        mouse(QEvent::MouseButtonPress, layer);
        mouse(QEvent::MouseButtonRelease, layer);
    }
    // As the window system delivers it: press, release, double click, release.
    void double_click(int layer, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // The first press and release count as a click of their own, so the row has already become
        // the current layer when the double click arrives. The range tests rely on this, because
        // that click also moves the anchor.
        mouse(QEvent::MouseButtonPress, layer, modifiers);
        mouse(QEvent::MouseButtonRelease, layer, modifiers);
        mouse(QEvent::MouseButtonDblClick, layer, modifiers);
        mouse(QEvent::MouseButtonRelease, layer, modifiers);
    }
    // A key typed while the bar's list has the keyboard focus (the view's own letter keys then
    // stay with the view).
    void key(int k) {
        // The list can take the keyboard focus only in an active window, so the order is activate,
        // focus, let the events run, then check.
        frame()->activateWindow();
        QApplication::setActiveWindow(frame());
        bar()->list()->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
        // Fails here rather than at some later expectation if the focus went elsewhere. It leaves
        // key() only; the test itself goes on.
        ASSERT_EQ(QApplication::focusWidget(), bar()->list());
        QKeyEvent event(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(bar()->list(), &event);
        QApplication::processEvents();
    }
    // The right button on a row.
    void right_click(int layer) {
        // The context menu event is sent as such, without a right button press before it. The
        // position is needed twice, in viewport and in screen coordinates.
        const QPoint at = row_rect(layer).center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at,
                                bar()->list()->viewport()->mapToGlobal(at));
        QApplication::sendEvent(bar()->list()->viewport(), &event);
        QApplication::processEvents();
    }
    // Finds the menu by its object name below the bar, and gives null when none is there.
    CLayerBarMenu* open_bar_menu() { return bar()->findChild<CLayerBarMenu*>("layer_bar_menu"); }
    static void close_bar_menu(CLayerBarMenu* menu) {
        // processEvents does not by itself carry out deletions put off with deleteLater, so they
        // are sent explicitly. A closed menu would otherwise stay a child of the bar and
        // open_bar_menu could find it instead of the next one. The pointer must not be used after
        // this call.
        menu->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
    // Chooses an entry of the open menu as the user does; the posted command runs once the
    // menu has closed.
    void choose(CLayerBarMenu* menu, unsigned id) {
        // Asserts that the entry exists and is enabled before it is triggered, as trigger() does
        // nothing on a disabled action and the test would then fail at a less telling place.
        QAction* entry = menu->action(id);
        ASSERT_NE(entry, nullptr) << id;
        ASSERT_TRUE(entry->isEnabled()) << id;
        entry->trigger();
        close_bar_menu(menu);
        // This round of events is the one that carries out the command, so the caller can check
        // its effect as soon as choose() returns.
        QApplication::processEvents();
    }
    // The visible layers among 1..20 as one text.
    static std::string visible_layers() {
        // A space follows each number, the last one too, so the expected texts end in a space as
        // in "4 5 6 ".
        std::string text;
        for (int l = 1; l <= 20; ++l)
            if (layer_desc(l).is_visible())
                text += std::to_string(l) + " ";
        return text;
    }
};

TEST_F(LayerBarTest, TheLayersDockIsTheLayerBarWith255Rows) {
    open_board();
    if (HasFatalFailure())
        return;
    ASSERT_NE(bar(), nullptr) << "the Layers dock holds the layer bar";
    EXPECT_TRUE(bar()->isVisible());
    // The object name carries the same number as the menu command that hides and shows the bar.
    EXPECT_EQ(bar()->objectName(), "bar59401");
    EXPECT_EQ(bar()->model()->rowCount(), 255);
    // Row 6 is layer 7; the padding around the number is part of the text.
    EXPECT_EQ(bar()->model()->index(6, 0).data().toString(), "   7  ");
    const int loaded = layer_holding(-1);
    ASSERT_GT(loaded, 0);
    // The tooltip is the layer's name followed by the short form of its type in brackets.
    EXPECT_EQ(bar()->model()->index(loaded - 1, 0).data(Qt::ToolTipRole).toString().toStdString(),
              layer_desc(loaded).name.str() + " (" +
                  layer_type_abbrev(layer_desc(loaded).type).str() + ")");
    // View > Toolbars > Layers hides and shows it.
    run_menu_item(59401);
    EXPECT_FALSE(bar()->isVisible());
    run_menu_item(59401);
    EXPECT_TRUE(bar()->isVisible());
}

// The steps build on one another: the anchor, the visibility and the current row left by one group
// are the start of the next, so moving a block changes what the later ones expect.
TEST_F(LayerBarTest, ClicksKeysAndDoubleClicksChangeLayersAndTheRowsShowIt) {
    open_board();
    if (HasFatalFailure())
        return;
    name_unnamed_layers();
    const auto before = layer_dcode_signature();
    click(3);
    EXPECT_EQ(g_db_services.current_layer(), 3);
    click(5);
    EXPECT_EQ(g_db_services.current_layer(), 5);
    // The anchor is the layer that was current before the last click: 3 was clicked first, then 5.
    EXPECT_EQ(bar()->anchor_layer(), 3);

    // A double click hides the layer: its swatch turns to a cross hatch.
    ASSERT_TRUE(layer_has_data(5));
    double_click(5);
    EXPECT_FALSE(layer_desc(5).is_visible());
    EXPECT_EQ(layer_swatch(5), SWATCH_HATCH);
    // Shift+double click switches on the range from the anchor.
    set_all_layers_visible(0);
    // Clicking 2, then 6, then double clicking 4 leaves 6 as the anchor and 4 as the current
    // layer. The range is 4 to 6; layer 2 stays hidden because it was clicked before the anchor.
    click(2);
    click(6);
    double_click(4, Qt::ShiftModifier);
    EXPECT_EQ(visible_layers(), "4 5 6 ");
    // Shift+Ctrl: exactly the range is visible.
    set_all_layers_visible(1);
    // From anchor 8 to layer 3 gives 3 to 8. Layers start out visible here, so the expected text
    // also proves that those outside the range were switched off.
    click(8);
    double_click(3, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(visible_layers(), "3 4 5 6 7 8 ");

    // N, S and V on the current row; nothing with the shortcuts off.
    set_all_layers_visible(1);
    click(4);
    // N acts on the board layer, not just on the row, so the loop below looks at the layers that
    // share this number.
    const int board = layer_desc(4).bnum;
    key(Qt::Key_N);
    for (int l = 1; l <= 255; ++l) {
        if (layer_desc(l).bnum == board) {
            EXPECT_TRUE(layer_desc(l).is_negative()) << l;
        }
    }
    // The second N takes the negative state back before the other keys are tried.
    key(Qt::Key_N);
    EXPECT_FALSE(layer_desc(4).is_negative());
    key(Qt::Key_V);
    EXPECT_FALSE(layer_desc(4).is_visible());
    // Return brings back the layer that V has just hidden.
    key(Qt::Key_Return);
    EXPECT_TRUE(layer_desc(4).is_visible());
    key(Qt::Key_S);
    EXPECT_TRUE(layer_desc(4).state & LAYER_SCRATCH);
    key(Qt::Key_S);
    EXPECT_FALSE(layer_desc(4).state & LAYER_SCRATCH);
    // A global switch, so it is set back below; left off, the keys would do nothing in later tests
    // of the same process.
    g_layer_bar_shortcuts = false;
    key(Qt::Key_V);
    EXPECT_TRUE(layer_desc(4).is_visible());
    g_layer_bar_shortcuts = true;
    // Space opens the bar's menu on the current row.
    key(Qt::Key_Space);
    CLayerBarMenu* menu = open_bar_menu();
    ASSERT_NE(menu, nullptr);
    // No mouse position is involved: the menu takes its layer from the current row.
    EXPECT_EQ(menu->layer(), 4);
    close_bar_menu(menu);

    EXPECT_EQ(layer_dcode_signature(), before) << "no key changed the layers' data";
    // A screenshot of the bar with its swatches and markers.
    double_click(2);
    g_stay_visible_layers.set(6, true);
    // The marker set was changed directly and not through the bar, so the bar is told to look at
    // its rows again.
    bar()->check_rows();
    QApplication::processEvents();
    const std::filesystem::path shots =
        std::filesystem::path(QUILLON_TEST_BINARY_DIR) / "app_screenshots";
    // Creates missing folders and accepts ones that exist, so the tests that save pictures can run
    // in any order.
    std::filesystem::create_directories(shots);
    EXPECT_TRUE(bar()->grab().save(QString::fromStdString((shots / "layer_bar.png").string())));
    // Puts the global set back to its empty default, as it outlives this test.
    g_stay_visible_layers = LAYER_CHOOSER_BASE();
}

TEST_F(LayerBarTest, DraggingALayerOntoAnotherMovesItAndUndoPutsItBack) {
    open_board();
    if (HasFatalFailure())
        return;
    name_unnamed_layers();
    ASSERT_TRUE(layer_has_data(5));
    // The names of two layers are needed: the dragged one and its upper neighbour, which has to
    // slide down into the freed place.
    const std::string five = layer_desc(5).name.str();
    const std::string six = layer_desc(6).name.str();
    const JOB_IMAGE image = keep_job();

    QAbstractItemModel* model = bar()->model();
    // mimeData() hands its object to the caller, so the test has to delete it; row 4 is layer 5.
    std::unique_ptr<QMimeData> dragged(model->mimeData({model->index(4, 0)}));
    ASSERT_TRUE(dragged);
    // Row and column -1 tell the model that the drop is on the given item and not between two. The
    // item is row 8, layer 9. Taking layer 5 out moves 6 to 8 down to 5 to 7, so the dragged layer
    // comes to rest at 8, just below number 9.
    model->dropMimeData(dragged.get(), Qt::MoveAction, -1, -1, model->index(8, 0));
    EXPECT_EQ(layer_desc(8).name.str(), five) << "lands just above the row dropped on";
    EXPECT_EQ(layer_desc(5).name.str(), six);
    EXPECT_EQ(job_kind_counts(), image.counts);
    expect_counts_true();
    // Only the start of the tooltip is compared, because the type follows the name there. Row 7 is
    // layer 8.
    EXPECT_EQ(
        model->index(7, 0).data(Qt::ToolTipRole).toString().toStdString().substr(0, five.size()),
        five);
    expect_undo_gives_back(image);
}

// Three files are dropped together with the unknown one in the middle, which shows both that the
// files before it are kept and that those after it are not read.
TEST_F(LayerBarTest, FilesDroppedOnARowAreImportedFromThatLayerOn) {
    open_board();
    if (HasFatalFailure())
        return;
    const std::string a = board_ + "/l1.grb";
    ASSERT_TRUE(std::filesystem::exists(a)) << a;
    const std::string unknown = folder.file("notes.txt");
    { std::ofstream(unknown) << "not a board file\n"; }
    const std::string b = board_ + "/l2.grb";
    QMimeData files;
    // The order of the list is the order of the import, and the checks below depend on it.
    files.setUrls({QUrl::fromLocalFile(QString::fromStdString(a)),
                   QUrl::fromLocalFile(QString::fromStdString(unknown)),
                   QUrl::fromLocalFile(QString::fromStdString(b))});
    // Layer 40 must be empty beforehand, or finding data on it would say nothing about the import.
    ASSERT_FALSE(layer_has_data(40));
    bar()->model()->dropMimeData(&files, Qt::CopyAction, -1, -1, bar()->model()->index(39, 0));
    EXPECT_EQ(g_db_services.current_layer(), 40);
    EXPECT_TRUE(layer_has_data(40)) << "the file before the unknown one is read";
    // Layer 41 is where the third file would have gone.
    EXPECT_FALSE(layer_has_data(41)) << "the walk stops at the file of no known kind";
}

// One move command with its starting layer, which must hold data, and the text for its prompt.
struct MoveRow {
    const char* name;
    unsigned id;
    int current;
    const char* entry; // typed into the prompt; null: no prompt
};

class LayerMoveRowsTest : public LayerDataCommandsTest,
                          public ::testing::WithParamInterface<MoveRow> {};

TEST_P(LayerMoveRowsTest, MovesFromTheMenuUndoesAndSavesTheSameJob) {
    const MoveRow& row = GetParam();
    open_board();
    if (HasFatalFailure())
        return;
    name_unnamed_layers();
    ASSERT_TRUE(layer_has_data(row.current));
    g_db_services.set_current_layer(row.current);
    const JOB_IMAGE image = keep_job();

    std::string caption;
    // The driver is called with a modal dialog while the command waits in it, and plays the user.
    // An ASSERT that fails in it leaves only the lambda, so the dialog is then not accepted.
    g_modal_driver = [&](QDialog& dialog) {
        caption = dialog.windowTitle().toStdString();
        auto* edit = dialog.findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        edit->setText(row.entry);
        dialog.accept();
    };
    trigger(row.id);
    // The lambda refers to local variables of this test, so it must not stay installed after they
    // are gone.
    g_modal_driver = nullptr;
    // The prompt must name the layer it is about. The row without an entry opens no prompt and
    // leaves the caption empty.
    if (row.entry) {
        EXPECT_NE(caption.find(std::to_string(row.current)), std::string::npos) << caption;
    }
    // Without this check a command that did nothing would pass, since Undo would then have nothing
    // to give back.
    EXPECT_NE(layer_dcode_signature(), image.signature) << "the command changed the layers";
    expect_counts_true();
    expect_undo_gives_back(image);
}

// A destination can be one layer or a range: "10-11" puts copies of layer 4 on two layers.
INSTANTIATE_TEST_SUITE_P(Rows, LayerMoveRowsTest,
                         ::testing::Values(MoveRow{"TransferTwoToNine", 33069, 2, "9"},
                                           MoveRow{"ReplicateFourOntoTenEleven", 33068, 4, "10-11"},
                                           MoveRow{"SwapThreeAndSeven", 33067, 3, "7"},
                                           MoveRow{"MoveLayersDown", 33412, 1, nullptr}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LayerDataCommandsTest, ColoursGoToAFileAndComeBackAndTheLayerColourDialogSetsOne) {
    open_board();
    if (HasFatalFailure())
        return;
    g_db_services.set_current_layer(3);
    const std::string path = folder.file("colors.txt");
    // A copy of the current colours taken before anything changes; the last line of the test
    // compares the restored colours with it.
    const COLOR_SCHEME start(COLOR_SCHEME::CURRENT);
    g_modal_driver = [&](QDialog& dialog) {
        // "fileNameEdit" is the object name of the input line in Qt's own file dialog, so this
        // needs that dialog and not the one of the platform.
        dialog.findChild<QLineEdit*>("fileNameEdit")->setText(QString::fromStdString(path));
        dialog.accept();
    };
    trigger(33600);
    ASSERT_TRUE(std::filesystem::exists(path)) << g_last_error_text.GetString();

    // The dialog: colour 5 for layer 3 and a new unselected grey.
    g_modal_driver = [&](QDialog& dialog) {
        // The driver is entered a second time while the first call is still running: redefine(16)
        // below opens the colour chooser, and this branch answers it.
        if (auto* chooser = qobject_cast<QColorDialog*>(&dialog)) {
            chooser->setCurrentColor(QColor(10, 20, 30));
            dialog.accept();
            return;
        }
        auto* colours = qobject_cast<CLayerColor*>(&dialog);
        ASSERT_NE(colours, nullptr);
        EXPECT_EQ(dialog.windowTitle().toStdString(), "Set Layer 3 Color");
        colours->redefine(16);
        // The list counts from 0 and the colours from 1, so row 4 is colour 5.
        colours->colour_list()->setCurrentRow(4);
        const std::filesystem::path shots =
            std::filesystem::path(QUILLON_TEST_BINARY_DIR) / "app_screenshots";
        std::filesystem::create_directories(shots);
        dialog.grab().save(QString::fromStdString((shots / "layer_colour.png").string()));
        dialog.accept();
    };
    trigger(33466);
    EXPECT_EQ(layer_desc(3).colour, 5);
    // Red is in the lowest byte: 10 is 0x0A, 20 is 0x14 and 30 is 0x1E, which gives 0x1E140A.
    EXPECT_EQ(g_unselected_gray, 0x1E140Au);

    // Restored from the file: the colours saved before come back.
    g_modal_driver = [&](QDialog& dialog) {
        dialog.findChild<QLineEdit*>("fileNameEdit")->setText(QString::fromStdString(path));
        dialog.accept();
    };
    trigger(33601);
    g_modal_driver = nullptr;
    // The texts are compared because they cover what the file stores, not just the two colours
    // changed above.
    EXPECT_EQ(COLOR_SCHEME(COLOR_SCHEME::CURRENT).file_text().str(), start.file_text().str());
}

TEST_F(LayerBarTest, TheBarsMenuNamesAndEnablesItsEntriesForTheLayer) {
    open_board();
    if (HasFatalFailure())
        return;
    name_unnamed_layers();
    // A visible layer with pads only (the drill file).
    int pads_only = 0;
    // The first layer with pads and without traces, arcs or polygons. This mix gives the menu both
    // entries to enable and entries to grey.
    for (int l = 1; l <= 255 && !pads_only; ++l) {
        const ELEMENT_COUNTS c = layer_kind_counts_both(l, false);
        if (c.n[KIND_PAD] > 0 && c.n[KIND_TRACE] + c.n[KIND_ARC] + c.n[KIND_POLYGON] == 0)
            pads_only = l;
    }
    ASSERT_GT(pads_only, 0) << "the board has a layer of pads only";
    // Set by hand so that the text of the board layer entry is known.
    layer_desc(pads_only).bnum = 9;

    right_click(pads_only);
    CLayerBarMenu* menu = open_bar_menu();
    ASSERT_NE(menu, nullptr) << "the right button opens the bar's menu";
    // The right button also makes the row the current layer, which the commands of the menu then
    // work on.
    EXPECT_EQ(g_db_services.current_layer(), pads_only);
    EXPECT_EQ(menu->action(32925)->text().toStdString(),
              std::to_string(pads_only) + ": " + layer_name(pads_only).str() + "...");
    EXPECT_EQ(menu->action(32924)->text().toStdString(),
              layer_type_abbrev(layer_desc(pads_only).type).str() + "...");
    EXPECT_EQ(menu->action(33184)->text().toStdString(), "&Board Layer #9...");
    EXPECT_TRUE(menu->action(32919)->isChecked()) << "the layer is visible";
    for (unsigned id : {33480u, 33109u, 33482u, 33220u, 33483u})
        EXPECT_FALSE(menu->action(id)->isEnabled()) << id << " names a kind the layer lacks";
    for (unsigned id : {33481u, 33110u, 33479u, 33140u, 10u})
        EXPECT_TRUE(menu->action(id)->isEnabled()) << id;
    EXPECT_TRUE(menu->popup_menu("Se&lect")->menuAction()->isEnabled());
    EXPECT_FALSE(menu->action(33654)->isEnabled()) << "the layer is not negative";
    const std::filesystem::path shots =
        std::filesystem::path(QUILLON_TEST_BINARY_DIR) / "app_screenshots";
    std::filesystem::create_directories(shots);
    EXPECT_TRUE(menu->grab().save(QString::fromStdString((shots / "layer_bar_menu.png").string())));

    // Negative from the menu: the command runs after the menu has closed.
    choose(menu, 32921);
    EXPECT_TRUE(layer_desc(pads_only).state & LAYER_NEGATIVE);

    // Select > Pads selects the layer's pads and nothing else.
    right_click(pads_only);
    // Counted before the selection, as the number that the table of selected elements must reach.
    const int64_t pads = layer_kind_counts_both(pads_only, false).n[KIND_PAD];
    choose(open_bar_menu(), 33481);
    // Table 1 receives the selected elements. The loop after this makes sure that no other layer
    // has put anything there.
    EXPECT_EQ(layer_kind_counts(ELEMENT_TABLES[1].layers[pads_only], false).n[KIND_PAD], pads);
    for (int l = 1; l <= 255; ++l) {
        if (l != pads_only) {
            ASSERT_FALSE(ELEMENT_TABLES[1].layers[l].has_data()) << l;
        }
    }

    // An empty layer: its pop-ups and Properties are greyed.
    right_click(200);
    // The earlier pointer went stale when choose() closed the menu, so the new menu is looked up
    // again.
    menu = open_bar_menu();
    ASSERT_NE(menu, nullptr);
    for (const char* popup : {"Se&lect", "&Edit", "&Paint And Scratch"})
        EXPECT_FALSE(menu->popup_menu(popup)->menuAction()->isEnabled()) << popup;
    EXPECT_FALSE(menu->action(10)->isEnabled());
    // A layer without a name gets a placeholder text in the menu instead of an empty one.
    EXPECT_EQ(menu->action(32925)->text().toStdString(), "200: <Unnamed>...");
    close_bar_menu(menu);
}

// Every entry of the bar's menu, opened with the right button on a row, is in the menu and has
// its command in the program (an entry without one would stay greyed whatever the layer holds).
TEST_F(LayerBarTest, EveryEntryOfTheBarsMenuHasItsCommand) {
    open_board();
    if (HasFatalFailure())
        return;
    int layer = 0;
    for (int l = 1; l <= 255 && !layer; ++l)
        if (layer_has_data(l))
            layer = l;
    ASSERT_GT(layer, 0);
    right_click(layer);
    CLayerBarMenu* menu = open_bar_menu();
    ASSERT_NE(menu, nullptr);
    int items = 0;
    for (const LAYER_BAR_MENU_ROW& row : layer_bar_menu_rows()) {
        // Rows of other kinds are passed over, as only the items are checked for a command here.
        if (row.kind != LAYER_BAR_MENU_ROW::Item)
            continue;
        ++items;
        EXPECT_NE(menu->action(row.id), nullptr) << row.id << " " << row.text;
        EXPECT_TRUE(app->commands().has_handler(row.id)) << row.id << " " << row.text;
    }
    // A fixed count, so that the loop cannot pass on an empty or shortened table. Adding or
    // removing a menu item means changing this number.
    EXPECT_EQ(items, 40);
    close_bar_menu(menu);
}

TEST_F(LayerBarTest, TheBarsMenuNamesTypesAndBoardLayersThroughItsDialogs) {
    open_board();
    if (HasFatalFailure())
        return;
    const int layer = layer_holding(-1);
    ASSERT_GT(layer, 0);
    // The menu is opened anew before each choice, because choose() closes and deletes it.
    right_click(layer);
    // Installed before choose(), since the dialog opens and closes inside that call.
    g_modal_driver = [&](QDialog& dialog) {
        ASSERT_EQ(dialog.windowTitle().toStdString(), "Set Layer Name");
        dialog.findChild<QLineEdit*>()->setText("renamed.gbr");
        dialog.accept();
    };
    choose(open_bar_menu(), 32925);
    EXPECT_EQ(layer_desc(layer).name.str(), "renamed.gbr");

    right_click(layer);
    g_modal_driver = [&](QDialog& dialog) {
        ASSERT_EQ(dialog.windowTitle().toStdString(),
                  "Set Layer " + std::to_string(layer) + " Type");
        auto* combo = dialog.findChild<QComboBox*>();
        // Chosen by text, so the test does not depend on the order of the types in the list.
        combo->setCurrentIndex(combo->findText("BOL"));
        dialog.accept();
    };
    choose(open_bar_menu(), 32924);
    EXPECT_EQ(layer_desc(layer).type, k_lt_bol);

    right_click(layer);
    g_modal_driver = [&](QDialog& dialog) {
        ASSERT_EQ(dialog.windowTitle().toStdString(), "Board Layer Number");
        auto* combo = dialog.findChild<QComboBox*>();
        combo->setCurrentIndex(combo->findText("42"));
        dialog.accept();
    };
    choose(open_bar_menu(), 33184);
    g_modal_driver = nullptr;
    EXPECT_EQ(layer_desc(layer).bnum, 42);
}

// One command with two function pointers, so the lambdas in the table must capture nothing. Both
// are given the highest layer as it was before prepare ran.
struct ReorganiseRow {
    const char* name;
    unsigned id;
    // Puts the job in the state that the command changes.
    void (*prepare)(int highest);
    // Whether the job after the command is what it does.
    bool (*holds)(int highest);
};

// Every loaded layer 1 to highest, counted.
int loaded_layers(int highest) {
    // When this count equals the highest layer in use, there is no gap below it.
    int n = 0;
    for (int l = 1; l <= highest; ++l)
        n += layer_has_data(l) ? 1 : 0;
    return n;
}

class LayerReorganiseMenuTest : public LayerDataCommandsTest,
                                public ::testing::WithParamInterface<ReorganiseRow> {};

// Prepares the layers, runs the command, then checks its result, the counters, the single undo
// step and the Undo itself.
TEST_P(LayerReorganiseMenuTest, RunsFromTheMenuAsOneStepThatUndoesToTheSavedJob) {
    const ReorganiseRow& row = GetParam();
    open_board();
    if (HasFatalFailure())
        return;
    name_unnamed_layers();
    const int highest = highest_layer_in_use();
    // With at least three loaded layers, taking the second one out leaves a gap between others,
    // and an order can be wrong in more than one place.
    ASSERT_GT(loaded_layers(highest), 2);
    // Preparation comes before clear_undo() and the image, so that the image shows the prepared
    // state and whatever the preparation recorded cannot be taken for the command's step.
    row.prepare(highest);
    clear_undo();
    const JOB_IMAGE image = keep_job();

    trigger(row.id);
    EXPECT_TRUE(row.holds(highest));
    expect_counts_true();
    EXPECT_TRUE(undo_available());
    // expect_undo_gives_back undoes once, so a second step would leave the job half restored.
    ASSERT_EQ(g_undo.nodes.size(), 1u) << "one undo step";
    expect_undo_gives_back(image);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, LayerReorganiseMenuTest,
    ::testing::Values(
        // The second loaded layer moved far up leaves a gap that Compact closes.
        ReorganiseRow{"Compact", 33413,
                      [](int highest) {
                          int second = 0;
                          for (int l = 1, seen = 0; l <= highest && !second; ++l)
                              if (layer_has_data(l) && ++seen == 2)
                                  second = l;
                          // The destination comes first. With highest 10 and second 2, layer 2
                          // goes to 15 and leaves a gap at 2 and at 11 to 14.
                          relocate_layer(highest + 5, second);
                      },
                      [](int) {
                          // The highest layer is read again, because it was moved up by the
                          // preparation and comes down through the command.
                          const int high = highest_layer_in_use();
                          return loaded_layers(high) == high;
                      }},
        // Board layers in reverse: the layers come out reversed.
        ReorganiseRow{"OrderByBoardLayer", 33227,
                      [](int highest) {
                          // Layer 1 gets 99, layer 2 gets 98 and so on, a falling order that the
                          // command must turn round. This needs a highest layer below 100, or the
                          // numbers would reach 0.
                          for (int l = 1; l <= highest; ++l)
                              layer_desc(l).bnum = static_cast<uint8_t>(100 - l);
                      },
                      [](int highest) {
                          // Starts at 0 and demands a strict rise, so a board number of 0 or one
                          // that appears twice fails too.
                          int last = 0;
                          for (int l = 1; l <= highest; ++l) {
                              if (layer_desc(l).bnum <= last)
                                  return false;
                              last = layer_desc(l).bnum;
                          }
                          return true;
                      }},
        // Every layer on one board layer: each gets its own number back.
        ReorganiseRow{"RenumberBoardLayers", 33141,
                      [](int highest) {
                          for (int l = 1; l <= highest; ++l)
                              layer_desc(l).bnum = 50;
                      },
                      [](int) {
                          // Goes over the 255 layers, although only those up to the highest in use
                          // were changed beforehand.
                          for (int l = 1; l <= 255; ++l)
                              if (layer_desc(l).bnum != l)
                                  return false;
                          return true;
                      }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LayerDataCommandsTest, LayerNamesFileStoresAndLoadsFromTheMenu) {
    open_board();
    if (HasFatalFailure())
        return;
    name_unnamed_layers();
    const std::string names = layer_names();
    const std::string path = folder.file("LayerNames.txt");
    const auto file_dialog = [&](const std::string& file) {
        // Captures the path by value: the driver is kept and called after file_dialog has
        // returned, when the reference to its argument may no longer be valid.
        g_modal_driver = [file](QDialog& dialog) {
            dialog.findChild<QLineEdit*>("fileNameEdit")->setText(QString::fromStdString(file));
            dialog.accept();
        };
    };
    // The same driver answers both dialogs, first the one that stores and then the one that loads.
    file_dialog(path);
    trigger(33783);
    // The names are wiped first, so that the comparison after loading can succeed only with names
    // from the file.
    for (int l = 1; l <= 40; ++l)
        layer_desc(l).name = "";
    trigger(33784);
    EXPECT_EQ(layer_names(), names);

    // A bad line: nothing of the file is applied, the line is named.
    std::ofstream(path) << "1) first.gbr\n12 top copper\n";
    // The second line of this file lacks the bracket after the number, while the first is well
    // formed. That the first name is not taken over either shows that the file is applied as a
    // whole or not at all.
    file_dialog(path);
    trigger(33784);
    g_modal_driver = nullptr;
    EXPECT_EQ(layer_names(), names);
    EXPECT_NE(g_last_error_text.Find("12 top copper is not a valid line"), -1)
        << g_last_error_text.GetString();
}

TEST_F(LayerDataCommandsTest, AllLayersVisibleAndToggleAllFromTheViewMenu) {
    open_board();
    if (HasFatalFailure())
        return;
    // Hides one layer so that the first command has something to change.
    layer_desc(3).state &= ~LAYER_VISIBLE;
    trigger(1261);
    for (int l = 1; l <= 255; ++l)
        ASSERT_TRUE(layer_desc(l).is_visible()) << l;
    // With the layers visible from the step before, the toggle must hide them.
    trigger(1260);
    for (int l = 1; l <= 255; ++l)
        ASSERT_FALSE(layer_desc(l).is_visible()) << l;
    EXPECT_EQ(frame()->action(1261)->shortcut(), QKeySequence("Ctrl+0"));
}

TEST_F(LayerDataCommandsTest, ColoursSaveAsDefaultAndRestoreFromDefault) {
    open_board();
    if (HasFatalFailure())
        return;
    const int layer = layer_holding(-1);
    ASSERT_GT(layer, 0);
    g_db_services.set_current_layer(layer);
    // Gives a colour from 1 to 15 that differs from the one before: 4 becomes 5, and 15 wraps
    // round to 1.
    set_layer_colour(layer, layer_desc(layer).colour % 15 + 1);
    frame()->update_menu_states();
    ASSERT_TRUE(frame()->action(33552)->isEnabled()) << "the colours differ from the default";
    const int saved = layer_desc(layer).colour;
    trigger(33552);
    // Once saved, the current colours equal the default, so there is nothing left to save or to
    // restore and both items must be off.
    frame()->update_menu_states();
    EXPECT_FALSE(frame()->action(33552)->isEnabled());
    EXPECT_FALSE(frame()->action(33553)->isEnabled());

    // Moves away from the saved colour again, or the restore would have nothing to show.
    set_layer_colour(layer, saved % 15 + 1);
    trigger(33553);
    EXPECT_EQ(layer_desc(layer).colour, saved) << "the default colour comes back";

    // Factory settings: the built-in colours become default and current.
    trigger(33554);
    EXPECT_TRUE(
        COLOR_SCHEME(COLOR_SCHEME::CURRENT).same_as(COLOR_SCHEME(COLOR_SCHEME::BUILT_IN), true));
    EXPECT_TRUE(
        COLOR_SCHEME(COLOR_SCHEME::DEFAULT).same_as(COLOR_SCHEME(COLOR_SCHEME::BUILT_IN), true));
}

TEST_F(LayerDataCommandsTest, F10OpensTheLayersTableWhoseCellsAndButtonsChangeLayers) {
    open_board();
    if (HasFatalFailure())
        return;
    name_unnamed_layers();
    EXPECT_EQ(frame()->action(32784)->shortcut(), QKeySequence("F10"));
    std::vector<int> loaded;
    for (int l = 1; l <= 255; ++l)
        if (layer_has_data(l))
            loaded.push_back(l);
    ASSERT_GE(loaded.size(), 3u);
    const std::vector<int> sources(loaded.begin(), loaded.begin() + 3);
    // Taken now because the layers are about to move, and their names are how they are recognised
    // at 20 to 22.
    std::vector<std::string> source_names;
    for (const int l : sources)
        source_names.push_back(layer_desc(l).name.str());
    const auto before = layer_dcode_signature();
    clear_undo();

    bool opened = false;
    // Serves two dialogs: the table itself, and the prompt that move_selected opens while the
    // table's own call is still running.
    g_modal_driver = [&](QDialog& dialog) {
        auto* table = qobject_cast<CSetupLayers*>(&dialog);
        if (!table) {
            // The destination of the transfer.
            ASSERT_EQ(dialog.windowTitle().toStdString(), "Transfer Selected Layers To");
            auto* edit = dialog.findChild<QLineEdit*>();
            // The prompt proposes the layer after the last selected one, for example 4 when 1, 2
            // and 3 are selected.
            EXPECT_EQ(edit->text().toStdString(), std::to_string(sources.back() + 1));
            edit->setText("20");
            dialog.accept();
            return;
        }
        opened = true;
        QAbstractItemModel* model = table->table()->model();
        EXPECT_EQ(model->rowCount(), 255);
        EXPECT_EQ(model->columnCount(), 11);
        EXPECT_EQ(table->row_header_title().toStdString(), "L#");
        const int first = sources[0];
        EXPECT_EQ(model->index(first - 1, 1).data().toString().toStdString(), source_names[0]);
        EXPECT_EQ(model->headerData(6, Qt::Horizontal).toString().toStdString(), "Color");

        // Delete with no row selected deletes nothing.
        table->select_no_rows();
        // The return value is the number of layers deleted.
        EXPECT_EQ(table->delete_selected(), 0);

        // Hidden through its Vis box, then shown again.
        EXPECT_TRUE(model->setData(model->index(first - 1, 7), Qt::Unchecked, Qt::CheckStateRole));
        EXPECT_FALSE(layer_desc(first).is_visible());
        EXPECT_TRUE(model->setData(model->index(first - 1, 7), Qt::Checked, Qt::CheckStateRole));
        EXPECT_TRUE(layer_desc(first).is_visible());
        // A type that is not one is refused; a type is taken.
        EXPECT_FALSE(model->setData(model->index(first - 1, 2), "XYZ", Qt::EditRole));
        const std::filesystem::path shots =
            std::filesystem::path(QUILLON_TEST_BINARY_DIR) / "app_screenshots";
        std::filesystem::create_directories(shots);
        EXPECT_TRUE(
            table->grab().save(QString::fromStdString((shots / "layers_table.png").string())));

        // Three rows transferred to 20.
        table->select_rows({sources[0] - 1, sources[1] - 1, sources[2] - 1});
        table->move_selected(0);

        // Board-layer rows.
        table->set_by_board_layer(true);
        EXPECT_EQ(table->row_header_title().toStdString(), "BL#");
        EXPECT_FALSE(table->findChild<QPushButton*>("transfer")->isEnabled());
        // Switched back before the dialog is accepted, so that the table closes in the mode it was
        // opened in.
        table->set_by_board_layer(false);
        dialog.accept();
    };
    trigger(32784);
    g_modal_driver = nullptr;
    ASSERT_TRUE(opened) << "F10 opens the Layers Table";
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(layer_desc(20 + i).name.str(), source_names[static_cast<size_t>(i)]);
        // A source layer must be empty afterwards unless its number is 20 or more, since such a
        // layer could itself be a destination.
        EXPECT_FALSE(layer_has_data(sources[static_cast<size_t>(i)]) &&
                     sources[static_cast<size_t>(i)] < 20);
    }
    expect_counts_true();
    // Undo gives every layer its place back.
    trigger(57643);
    deselect_all();
    EXPECT_EQ(layer_dcode_signature(), before);
}

TEST_F(LayerDataCommandsTest, LayersTableMenuOrdersAndCompactsTheRowsLayers) {
    open_board();
    if (HasFatalFailure())
        return;
    bool opened = false;
    g_modal_driver = [&](QDialog& dialog) {
        auto* table = qobject_cast<CSetupLayers*>(&dialog);
        ASSERT_NE(table, nullptr);
        opened = true;
        // On a loaded row: Move Up and Move Down name the loaded run; Insert Selection needs
        // selected rows.
        const int layer = layer_holding(-1);
        table->select_no_rows();
        // The menu is built without being shown and belongs to the caller, which lets its entries
        // be read without blocking in a pop-up.
        std::unique_ptr<QMenu> menu(table->make_context_menu(layer - 1, 1));
        QStringList texts;
        for (QAction* a : menu->actions())
            if (!a->isSeparator())
                texts << a->text();
        EXPECT_TRUE(texts.contains("&Compact"));
        EXPECT_FALSE(texts.contains("&Insert Selection"));
        EXPECT_TRUE(texts.contains("&Edit\tF2")) << "the Name column edits";
        bool named_run = false;
        // Only the start is compared, since the rest of the text depends on how far the run of
        // loaded layers reaches.
        for (const QString& t : texts)
            named_run = named_run || t.startsWith("Move &Down " + QString::number(layer));
        EXPECT_TRUE(named_run) << texts.join("|").toStdString();
        // On the Traces column the Edit entry goes; in board-layer mode the layer moves go.
        menu.reset(table->make_context_menu(layer - 1, 3));
        for (QAction* a : menu->actions())
            EXPECT_NE(a->text().toStdString(), "&Edit\tF2");
        table->set_by_board_layer(true);
        menu.reset(table->make_context_menu(0, 1));
        for (QAction* a : menu->actions())
            EXPECT_FALSE(a->text().startsWith("Move &") || a->text() == "&Order layers by B Layer")
                << a->text().toStdString();
        table->set_by_board_layer(false);
        dialog.accept();
    };
    trigger(32784);
    g_modal_driver = nullptr;
    // The checks above run only inside the driver; if no dialog opened, they would be skipped
    // unnoticed without this one.
    EXPECT_TRUE(opened);
}

TEST_F(LayerBarTest, PaintAndScratchSeparateAndCombineFromTheMenusUndoToTheSavedJob) {
    const std::string file = folder.file("6_vbat.gbr");
    fs::copy(QUILLON_TESTDATA_DIR "/gerbv/example/polarity/6_vbat.gbr", file);
    // This test opens a single file instead of the board, so it has to repeat the undo preparation
    // that open_board does otherwise.
    start({file});
    if (HasFatalFailure())
        return;
    set_undo_memory_limit(k_undo_memory_ceiling);
    clear_undo();
    // Each switch of polarity starts a new part, so n switches give n + 1 layers: with 2 the
    // separation fills layers 1 to 3.
    const int switches = layer_switch_count(1);
    ASSERT_GT(switches, 0) << "the file changes polarity";
    g_db_services.set_current_layer(1);
    const JOB_IMAGE image = keep_job();

    // The bar's menu names the separation.
    right_click(1);
    CLayerBarMenu* menu = open_bar_menu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->action(33414)->text().toStdString(),
              "&Separate Layer 1 Into 1-" + std::to_string(1 + switches));
    EXPECT_TRUE(menu->popup_menu("&Paint And Scratch")->menuAction()->isEnabled());
    choose(menu, 33414);
    // After the separation none of the resulting layers may contain a change of polarity any more.
    for (int l = 1; l <= 1 + switches; ++l)
        EXPECT_EQ(layer_switch_count(l), 0) << l;
    EXPECT_TRUE(layer_has_data(1 + switches));
    expect_counts_true();

    // Combined again from the Edit menu: one layer of the same parts.
    g_db_services.set_current_layer(1);
    frame()->update_menu_states();
    EXPECT_EQ(frame()->action(33420)->text().toStdString(),
              "&Combine Layers 1-" + std::to_string(1 + switches));
    trigger(33420);
    EXPECT_FALSE(layer_has_data(2));
    // The same number of switches as at the start shows that the parts were put back as separate
    // parts and not merged into one.
    EXPECT_EQ(layer_switch_count(1), switches);
    ASSERT_EQ(g_undo.nodes.size(), 2u) << "one step each";
    // Undo of the combine gives the separated layers back, undo of the separation the file.
    trigger(57643);
    // After the first Undo the top separated layer is filled again; the helper then undoes the
    // separation as the second step.
    EXPECT_TRUE(layer_has_data(1 + switches));
    expect_undo_gives_back(image);
}

TEST_F(LayerDataCommandsTest, CombineAllAndSeparateAllOnTheBoardUndo) {
    open_board();
    if (HasFatalFailure())
        return;
    name_unnamed_layers();
    const int highest = highest_layer_in_use();
    // The first two loaded layers on one board layer, the others on their own.
    std::vector<int> loaded;
    // Layers up to the highest get a board number of their own, so the pair made below is the only
    // one to combine.
    for (int l = 1; l <= highest; ++l) {
        layer_desc(l).bnum = static_cast<uint8_t>(l);
        if (layer_has_data(l))
            loaded.push_back(l);
    }
    ASSERT_GE(loaded.size(), 2u);
    ASSERT_EQ(loaded[1], loaded[0] + 1) << "neighbours";
    layer_desc(loaded[1]).bnum = layer_desc(loaded[0]).bnum;
    layer_desc(loaded[1]).state = layer_desc(loaded[0]).state;
    clear_undo();
    const JOB_IMAGE image = keep_job();
    trigger(33422);
    // One layer fewer at the top: the combined layer leaves no gap, because those above it move
    // down.
    EXPECT_EQ(highest_layer_in_use(), highest - 1);
    expect_counts_true();
    expect_undo_gives_back(image);
}

TEST_F(LayerDataCommandsTest, MoveLayersByDisplacementMovesTheChosenLayersAndUndoes) {
    open_board();
    if (HasFatalFailure())
        return;
    name_unnamed_layers();
    const int moved = layer_holding(-1);
    // Called on the spot so that kept can be const. It finds the next loaded layer, or 0 if there
    // is none, which the assertion then catches.
    const int kept = [&] {
        for (int l = moved + 1; l <= 255; ++l)
            if (layer_has_data(l))
                return l;
        return 0;
    }();
    ASSERT_GT(kept, 0);
    const lRECT before_moved = extent_all_tables(false, false, true, moved);
    const lRECT before_kept = extent_all_tables(false, false, true, kept);
    clear_undo();
    const JOB_IMAGE image = keep_job();

    lPOINT typed;
    int dialogs = 0;
    // Tells the two dialogs apart by type, so it does not matter which one comes first; their
    // number is checked afterwards.
    g_modal_driver = [&](QDialog& dialog) {
        ++dialogs;
        if (auto* xy = qobject_cast<CDialogXY*>(&dialog)) {
            xy->x_edit()->setText("13");
            xy->y_edit()->setText("-7");
        } else {
            EXPECT_EQ(dialog.windowTitle().toStdString(), "Move Layers");
            dialog.findChild<QLineEdit*>()->setText(QString::number(moved));
        }
        dialog.accept();
    };
    trigger(33101);
    g_modal_driver = nullptr;
    EXPECT_EQ(dialogs, 2);
    const lRECT after_moved = extent_all_tables(false, false, true, moved);
    // The displacement is measured on the board, as the test does not assume how many database
    // units one typed unit has.
    typed = lPOINT(after_moved.xmin - before_moved.xmin, after_moved.ymin - before_moved.ymin);
    EXPECT_GT(typed.x, 0);
    EXPECT_LT(typed.y, 0);
    // Multiplying before dividing keeps the integer result exact: with 1000 database units to one
    // typed unit, y is -7000 and 7000 * 13 / 7 is 13000.
    EXPECT_EQ(typed.x, -typed.y * 13 / 7) << "13 and -7 of one unit";
    // The right edge has moved as far as the left one, so the layer was shifted and not stretched.
    EXPECT_EQ(after_moved.xmax - before_moved.xmax, typed.x);
    const lRECT after_kept = extent_all_tables(false, false, true, kept);
    EXPECT_EQ(after_kept.xmin, before_kept.xmin) << "a layer not named stays";
    expect_undo_gives_back(image);
    EXPECT_EQ(extent_all_tables(false, false, true, moved).xmin, before_moved.xmin);
}

TEST_F(LayerDataCommandsTest, MoveLayersByZeroIsRefused) {
    open_board();
    if (HasFatalFailure())
        return;
    const auto before = layer_dcode_signature();
    g_modal_driver = [&](QDialog& dialog) {
        // Only the displacement is filled in; any other dialog is accepted as it stands.
        if (auto* xy = qobject_cast<CDialogXY*>(&dialog)) {
            xy->x_edit()->setText("0");
            xy->y_edit()->setText("0");
        }
        dialog.accept();
    };
    trigger(33101);
    g_modal_driver = nullptr;
    EXPECT_NE(g_last_error_text.Find("Move by 0"), -1) << g_last_error_text.GetString();
    EXPECT_EQ(layer_dcode_signature(), before);
    // A refused move must not leave an empty step in the undo list.
    EXPECT_FALSE(undo_available());
}

} // namespace
