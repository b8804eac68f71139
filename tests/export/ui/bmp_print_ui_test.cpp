// File > Print To ".bmp" File in the main window over a real board (the arduino-uno Gerber files
// in layers 1 to 5): the commands with their dialogs driven through the modal-dialog hook, the
// frame options' range check, the board-layer list, and the files written.
#include "export/ui/CFrameToBMPOptionsDialog.h"
#include "export/ui/bmp_print_ui.h"

#include "app/CBoardLayersDialog.h"
#include "app/CFileSaveWOptionsDialog.h"
#include "app/CMainFrame.h"
#include "app/CTarnDoc.h"
#include "app/modal_dialogs.h"
#include "app/render_shell_hooks.h"
#include "database/LYDESC.h"
#include "export/bmp_print_commands.h"
#include "foundation/BUSY_GUARD.h"
#include "foundation/bmp_files.h"
#include "gerber_nc_import/IMPORT_OPTIONS.h"
#include "gerber_nc_import/import_dispatch.h"
#include "platform/ui/QtMessageSink.h"
#include "platform/ui/test_application.h"
#include "support/app_shell_hooks_env.h"
#include "support/export_bmp_checks.h"
#include "support/foundation_test_folder.h"
#include "support/foundation_units_scope.h"
#include "support/view_arduino_layers.h"
#include "view/VIEW_OVERLAYS.h"
#include "view/ui/CTarnView.h"
#include "view/view_rendering.h"
#include "view/view_window_ops.h"
#include "view/view_window_seam.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "support/checkout_paths.h"
#include <cmath>
#include <filesystem>

namespace {

// Creates the folder on demand; one that already exists is no error.
std::string capture_path(const char* name) {
    const std::filesystem::path folder =
        std::filesystem::path(QUILLON_TEST_BINARY_DIR) / "ui_captures";
    std::filesystem::create_directories(folder);
    return (folder / name).string();
}

// Sizes the widget to its contents and renders it into an image, which works for a dialog not yet
// shown. The picture is saved for viewing and compared with nothing. A failed save is recorded but
// does not stop the dialog's own checks.
void save_capture(QWidget& widget, const char* name) {
    widget.adjustSize();
    const QImage image = widget.grab().toImage();
    EXPECT_FALSE(image.isNull()) << name;
    EXPECT_TRUE(image.save(QString::fromStdString(capture_path(name)))) << name;
}

// The options of "Frame To Bitmap Options" alone: no job needed.
class FrameBmpOptionsTest : public FoundationTestEnv {
protected:
    void SetUp() override {
        // Qt widgets need the application object before the first one is built.
        test_application();
        FoundationTestEnv::SetUp();
    }
};

TEST_F(FrameBmpOptionsTest, ResolutionOutOfRangeKeepsTheDialogOpenAndTheStateUnchanged) {
    // For refused texts the stored value is not read, so those rows hold 0.
    struct Case {
        const char* text;
        bool accepted;
        double stored;
    };
    // Both bounds are inclusive: 1 and 200000 pass, 0.99 and 200000.01 fail. A decimal comma and
    // blanks around the number are accepted, while an exponent is refused although 1e3 would be in
    // range.
    const Case cases[] = {{"0.5", false, 0},    {"200000", true, 200000}, {"1", true, 1},
                          {"0.99", false, 0},   {"200000.01", false, 0},  {"", false, 0},
                          {"12abc", false, 0},  {"-300", false, 0},       {"254,5", true, 254.5},
                          {" 600 ", true, 600}, {"1e3", false, 0}};
    for (const Case& c : cases) {
        // A new state for each row, so an accepted row cannot influence the next one.
        BMP_OUTPUT_STATE state;
        state.resolution = 300;
        state.flags = k_bmp_black_and_white; // white on black
        CFrameToBMPOptionsDialog dialog(state, false);
        EXPECT_TRUE(dialog.white_on_black->isChecked());
        EXPECT_EQ(dialog.resolution->text().toStdString(), "300");
        // Both settings are changed before OK, so a refusal that stored the colours and then
        // stopped at the number would be caught.
        dialog.black_on_white->setChecked(true);
        dialog.resolution->setText(c.text);
        // The sink keeps the boxes of earlier rows, so the check is on the increase.
        const size_t boxes = sink.boxes.size();
        dialog.accept();
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted) << c.text;
        if (c.accepted) {
            EXPECT_EQ(state.resolution, c.stored) << c.text;
            EXPECT_EQ(state.flags, k_bmp_black_and_white | k_bmp_black_on_white) << c.text;
            EXPECT_EQ(sink.boxes.size(), boxes);
        } else {
            // A refusal leaves the caller's state as it was: 300 and white on black, though the
            // dialog's controls show other values.
            EXPECT_EQ(state.resolution, 300) << c.text;
            EXPECT_EQ(state.flags, k_bmp_black_and_white) << c.text;
            ASSERT_EQ(sink.boxes.size(), boxes + 1) << c.text;
            EXPECT_EQ(sink.boxes.back().text.str(), "Enter a number between 1 and 200000.");
        }
    }
}

// The dialog's second argument selects dots/cm when true and dpi when false. A default state
// starts with black on white.
TEST_F(FrameBmpOptionsTest, TextsFollowTheDatabaseUnitsAndTheRenderMode) {
    BMP_OUTPUT_STATE state;
    state.resolution = 118.11;
    {
        CFrameToBMPOptionsDialog dialog(state, true);
        EXPECT_EQ(dialog.windowTitle().toStdString(), "Frame To Bitmap Options");
        EXPECT_EQ(dialog.resolution_group->title().toStdString(), "Resolution (dots/cm)");
        EXPECT_EQ(dialog.white_on_black->text().toStdString(), "&White on Black");
        EXPECT_EQ(dialog.black_on_white->text().toStdString(), "&Black on White");
        EXPECT_TRUE(dialog.black_on_white->isChecked());
        EXPECT_EQ(dialog.resolution->text().toStdString(), "118.11");
        save_capture(dialog, "frame_to_bitmap_options.png");
        // Changed and then cancelled: the dialog may write to the state it was given on OK alone.
        dialog.white_on_black->setChecked(true);
        dialog.reject();
        EXPECT_TRUE(state.flags & k_bmp_black_on_white) << "Cancel changes nothing";
    }
    CFrameToBMPOptionsDialog dialog(state, false);
    EXPECT_EQ(dialog.resolution_group->title().toStdString(), "Resolution (dpi)");
}

// The window over the real board, with the print commands registered as the application does.
class BmpPrintUiTest : public ShellHooksEnv {
protected:
    void SetUp() override {
        test_application();
        ShellHooksEnv::SetUp();
        // The frame and the output state are globals. They are saved before anything here changes
        // them and put back in TearDown.
        saved_frame = job_frame();
        saved_state = g_bmp_output_state;
        import_arduino_layers();
        // A fatal failure inside the helper returns from the helper alone, so SetUp has to stop
        // itself.
        if (HasFatalFailure())
            return;
        draw_view_through_layers();
        doc = std::make_unique<CTarnDoc>();
        // The dialogs derive their proposal from this name: arduino.bin becomes arduino.bmp in the
        // same folder. The job file itself is not written, and the cancel test relies on the
        // folder staying empty.
        doc->SetPathName(folder.file("arduino.bin").c_str(), false);
        register_bmp_print_commands(router);
        main_frame = std::make_unique<CMainFrame>(router);
        view = qobject_cast<CTarnView*>(main_frame->view_area());
        ASSERT_NE(view, nullptr);
        main_frame->resize(900, 700);
        main_frame->show();
        // Delivers the pending show and resize events, so the view has its real size before the
        // job is fitted to it.
        QApplication::processEvents();
        view->show_all();
        ASSERT_TRUE(view->refresh_layer_image());
        // Starts each test from the default choices and an empty frame, whatever earlier tests
        // selected.
        g_bmp_output_state = BMP_OUTPUT_STATE();
        set_frame_rect(lRECT(0, 0, 0, 0));
    }
    void TearDown() override {
        // The driver holds references to locals of the test body, which are gone by now, so it is
        // cleared before the window closes.
        g_modal_driver = nullptr;
        main_frame.reset();
        doc.reset();
        g_view_window_seam.draw_view = nullptr;
        set_frame_rect(saved_frame);
        g_bmp_output_state = saved_state;
        // The tests rename, hide and retype layers, so every descriptor is reset for the tests
        // that follow.
        for (int layer = 0; layer < 256; ++layer)
            reset_layer_desc(layer);
        g_ui_lock = 1;
        ShellHooksEnv::TearDown();
    }
    // Runs the command through its menu item, as a click would.
    void trigger(unsigned id) {
        // The items' enabled state is brought up to date first, because triggering a disabled
        // action does nothing and the test would fail later with a less clear message.
        main_frame->update_menu_states();
        QAction* item = main_frame->action(id);
        ASSERT_NE(item, nullptr) << id;
        ASSERT_TRUE(item->isEnabled()) << id;
        item->trigger();
    }

    UnitsScope units{1000, k_unit_mil};
    TestFolder folder;
    lRECT saved_frame;
    BMP_OUTPUT_STATE saved_state;
    CommandRouter router;
    std::unique_ptr<CTarnDoc> doc;
    std::unique_ptr<CMainFrame> main_frame;
    // A widget of main_frame's window, not owned here; it is not valid once TearDown has reset
    // main_frame.
    CTarnView* view = nullptr;
};

// The texts are compared with their "&" mnemonics.
TEST_F(BmpPrintUiTest, MenuItemsCarryTheirTextsAndPrompts) {
    struct Item {
        unsigned id;
        const char* text;
        const char* prompt;
    };
    for (const Item& item :
         {Item{33276, "Print &View...", "Make a .bmp file of the current view"},
          Item{33277, "Print View By &Board Layer...",
               "One .bmp file per board layer as it appears in curernt view"},
          Item{33278, "Print &Frame...", "Make a .bmp file of the data inside the frame"},
          Item{33279, "Print Frame By Board &Layer...",
               "One .bmp file per board layer inside frame"}}) {
        QAction* action = main_frame->action(item.id);
        ASSERT_NE(action, nullptr) << item.id;
        EXPECT_EQ(action->text().toStdString(), item.text);
        EXPECT_EQ(action->statusTip().toStdString(), item.prompt);
    }
    clear_database(true, true);
    // The enabled state follows the job at this call, not at the moment the database is cleared.
    main_frame->update_menu_states();
    EXPECT_FALSE(main_frame->action(33276)->isEnabled()) << "nothing to print in an empty job";
}

// Print View: the save dialog proposes the job's name with ".bmp"; OK prints the view as the
// screen shows it, one pixel per view pixel, black on white by default.
TEST_F(BmpPrintUiTest, PrintViewWritesTheViewToTheProposedFile) {
    // Counts the driver's calls: it shows that the dialog appeared and that no second one, such as
    // an overwrite question, followed.
    int dialogs = 0;
    g_modal_driver = [&](QDialog& dialog) {
        ++dialogs;
        auto* save = dynamic_cast<CFileSaveWOptionsDialog*>(&dialog);
        ASSERT_NE(save, nullptr);
        EXPECT_EQ(save->windowTitle().toStdString(), "Print to .bmp");
        EXPECT_EQ(save->labelText(QFileDialog::Accept).toStdString(), "Print");
        EXPECT_EQ(save->options_button()->text().toStdString(), "&Colors");
        EXPECT_EQ(save->defaultSuffix().toStdString(), "bmp");
        save_capture(*save, "print_to_bmp_save_dialog.png");
        // Accepted without choosing a file, so the path checked below comes from the proposal
        // alone.
        save->accept();
    };
    trigger(33276);
    EXPECT_EQ(dialogs, 1);
    const std::string path = folder.file("arduino.bmp");
    ASSERT_TRUE(std::filesystem::exists(path)) << g_status_text.GetString();
    EXPECT_EQ(g_status_text, CString("View rendered to ") + path.c_str());
    EXPECT_EQ(g_bmp_output_state.bmp_mode(), 0);
    // OK remembers the folder as the current directory.
    EXPECT_EQ(std::filesystem::current_path(), folder.path());

    DibImage image;
    ASSERT_TRUE(load_bmp_file(path.c_str(), image, nullptr));
    // The two-colour choices need one bit per pixel; "Screen colors" gives 24.
    EXPECT_EQ(image.bits_per_pixel, 1);
    EXPECT_NEAR(image.width, view->width(), 2);
    EXPECT_NEAR(image.height, view->height(), 2);
    EXPECT_EQ(image.x_pels_per_meter, 0) << "a view has no resolution";
    const BmpFacts facts = export_bmp_facts(path);
    // Black on white: the board's elements are the dark pixels, a minority of the view.
    EXPECT_GT(facts.dark, 1000);
    EXPECT_LT(facts.dark, int64_t(image.width) * image.height / 2);
}

// The options button of Print View is the "Colors" list; "Screen colors" makes the file the
// view's own colour picture.
TEST_F(BmpPrintUiTest, ScreenColoursWriteTheViewsOwnPicture) {
    const std::string path = folder.file("screen.bmp");
    // Answers the list opened by the options button. It is set before the command runs, because
    // the click happens while the save dialog is open.
    sink.next_choice = "Screen colors";
    g_modal_driver = [&](QDialog& dialog) {
        auto& save = dynamic_cast<CFileSaveWOptionsDialog&>(dialog);
        // The colours are chosen before the dialog is accepted, since printing starts from the
        // state at that point.
        save.options_button()->click();
        save.selectFile(QString::fromStdString(path));
        save.accept();
    };
    trigger(33276);
    EXPECT_EQ(g_bmp_output_state.colour_choice(), 2);
    DibImage image;
    ASSERT_TRUE(load_bmp_file(path.c_str(), image, nullptr)) << g_last_error_text.GetString();
    EXPECT_EQ(image.bits_per_pixel, 24);
    const QImage& shown = view->layer_image();
    // The sizes must match exactly, otherwise the same x and y would mean different points in the
    // two pictures.
    ASSERT_EQ(image.width, shown.width());
    ASSERT_EQ(image.height, shown.height());
    // The file's pixels are the screen's.
    int differing = 0;
    // Every seventh pixel both ways, about one in 49, keeps the comparison quick.
    for (int y = 0; y < shown.height(); y += 7)
        for (int x = 0; x < shown.width(); x += 7) {
            const uint32_t bgr = dib_colour_at(image, x, y);
            const QRgb rgb = shown.pixel(x, y);
            // Red is in the lowest byte of the file colour: 0x0080FF reads as red 255, green 128,
            // blue 0. The joined comparison adds at most 1 for a pixel, however many channels
            // differ.
            differing += qRed(rgb) != int(bgr & 0xFF) || qGreen(rgb) != int(bgr >> 8 & 0xFF) ||
                         qBlue(rgb) != int(bgr >> 16 & 0xFF);
        }
    EXPECT_EQ(differing, 0);
}

// Print Frame By Board Layer: the board-layer list holds exactly the board layers of the visible
// layers with data; its options open the frame options, its file button the base name; OK writes
// one file per chosen board layer at the chosen resolution.
TEST_F(BmpPrintUiTest, FrameByBoardLayerWritesOneFilePerChosenBoardLayer) {
    // Layers 2 and 4 now share board layer 2 and layer 5 is hidden, so five imported layers leave
    // three rows. Board layer 2 is listed with the type and name of layer 2.
    LAYER_DESCRIPTORS[2].name = "Top copper";
    LAYER_DESCRIPTORS[4].bnum = 2; // shares board layer 2 with layer 2
    LAYER_DESCRIPTORS[5].state &= ~LAYER_VISIBLE;
    set_layer_type(1, k_lt_oth);
    // Two inches by one, which at the 100 dpi chosen below makes 200 by 100 pixels.
    const lRECT frame(0, 0, 2 * int32_t(db_units_per(k_unit_inch)),
                      int32_t(db_units_per(k_unit_inch)));
    ASSERT_TRUE(set_frame_rect(frame));
    const std::string base = folder.file("out/board");
    std::filesystem::create_directories(folder.path() / "out");

    // Records the order in which the dialogs open.
    std::vector<std::string> seen;
    // One driver serves three dialogs and is entered again while it runs: each button click in the
    // list opens a dialog, which is driven by a nested call before click() returns.
    g_modal_driver = [&](QDialog& dialog) {
        if (auto* layers = dynamic_cast<CBoardLayersDialog*>(&dialog)) {
            seen.push_back("layers");
            EXPECT_EQ(layers->windowTitle().toStdString(), "Board Layers");
            QTreeWidget* list = layers->list();
            // Fatal, because the loop below reads three rows and a missing one would be a null
            // item.
            ASSERT_EQ(list->topLevelItemCount(), 3);
            // Imported layers are named after their files and typed by their names.
            const char* const rows[3][3] = {{"1", "OTH", "arduino-uno.gko"},
                                            {"2", "CPU", "Top copper"},
                                            {"3", "CPL", "arduino-uno.sol"}};
            for (int r = 0; r < 3; ++r) {
                for (int c = 0; c < 3; ++c)
                    EXPECT_EQ(list->topLevelItem(r)->text(c).toStdString(), rows[r][c]) << r;
                EXPECT_TRUE(list->topLevelItem(r)->isSelected()) << r;
            }
            ASSERT_NE(layers->button1(), nullptr);
            ASSERT_NE(layers->button2(), nullptr);
            EXPECT_EQ(layers->button1()->text().toStdString(), "&Options");
            EXPECT_EQ(layers->button2()->text().toStdString(), "&File");
            save_capture(*layers, "board_layers_dialog.png");
            layers->button1()->click();
            layers->button2()->click();
            // The second row, board layer 2, is dropped after all rows were found selected, which
            // leaves board layers 1 and 3.
            list->topLevelItem(1)->setSelected(false);
            layers->accept();
        } else if (auto* options = dynamic_cast<CFrameToBMPOptionsDialog*>(&dialog)) {
            seen.push_back("options");
            options->white_on_black->setChecked(true);
            options->resolution->setText("100");
            options->accept();
        } else if (auto* files = dynamic_cast<CCustomFileDialog*>(&dialog)) {
            seen.push_back("file");
            EXPECT_EQ(files->selectedFiles().value(0).toStdString(), folder.file("arduino.bmp"));
            // The chosen name is a base: its ".bmp" goes and each file gets the board layer before
            // the suffix, as in board(L1).bmp.
            files->selectFile(QString::fromStdString(base + ".bmp"));
            files->accept();
        } else {
            ADD_FAILURE() << "unexpected dialog " << dialog.windowTitle().toStdString();
        }
    };
    trigger(33279);
    EXPECT_EQ(seen, (std::vector<std::string>{"layers", "options", "file"}));
    EXPECT_EQ(g_bmp_output_state.resolution, 100);
    // The 100 typed above therefore counts as dots per inch.
    EXPECT_EQ(g_bmp_output_state.per_centimetre, 0);
    EXPECT_EQ(g_bmp_output_state.board_layers.to_vector(), (std::vector<int>{1, 3}));
    for (int board : {1, 3}) {
        const std::string file = base + "(L" + std::to_string(board) + ").bmp";
        ASSERT_TRUE(std::filesystem::exists(file)) << file;
        const BmpFacts facts = export_bmp_facts(file);
        // One pixel of tolerance for rounding at the frame's edges.
        EXPECT_NEAR(facts.width, 200, 1) << file;
        EXPECT_NEAR(facts.height, 100, 1) << file;
        // The header stores whole pixels per metre: 100 / 0.0254 is 3937.008, so 3937.
        EXPECT_EQ(facts.x_pels_per_meter, std::lround(100 / 0.0254)) << file;
    }
    EXPECT_FALSE(std::filesystem::exists(base + "(L2).bmp"));
    EXPECT_EQ(g_status_text, CString("2 file(s) generated: ") + base.c_str() + "...bmp");
}

// A filter no layer passes lists nothing and OK leaves the set empty; a button without text is
// not there; the Type column sorts by text both ways.
TEST_F(BmpPrintUiTest, BoardLayerListFollowsTheFilterAndSorts) {
    {
        // The arguments pair a text with an action for each button. The second text is null here,
        // so that button does not exist.
        CBoardLayersDialog dialog("&Options", {}, nullptr, {}, [](int) { return false; });
        EXPECT_EQ(dialog.list()->topLevelItemCount(), 0);
        EXPECT_NE(dialog.button1(), nullptr);
        EXPECT_EQ(dialog.button2(), nullptr);
        dialog.accept();
        EXPECT_FALSE(dialog.board_layers().any());
    }
    // Makes the five types differ, so each sort direction has one correct order.
    set_layer_type(3, k_lt_oth);
    CBoardLayersDialog dialog(nullptr, {}, "&File", {});
    EXPECT_EQ(dialog.button1(), nullptr);
    QTreeWidget* list = dialog.list();
    ASSERT_EQ(list->topLevelItemCount(), 5);
    // Joins one column from top to bottom, with a blank after each text, so a whole order is
    // checked by one string.
    const auto column = [list](int c) {
        std::string texts;
        for (int r = 0; r < list->topLevelItemCount(); ++r)
            texts += list->topLevelItem(r)->text(c).toStdString() + " ";
        return texts;
    };
    EXPECT_EQ(column(0), "1 2 3 4 5 ");
    // The imported layers carry the types their file names give.
    list->sortByColumn(1, Qt::AscendingOrder);
    EXPECT_EQ(column(1), "BOL CPU MSU OTH SKU ");
    list->sortByColumn(1, Qt::DescendingOrder);
    EXPECT_EQ(column(1), "SKU OTH MSU CPU BOL ");
    list->sortByColumn(0, Qt::DescendingOrder);
    EXPECT_EQ(column(0), "5 4 3 2 1 ");
}

// Cancel in any dialog prints nothing.
TEST_F(BmpPrintUiTest, CancelWritesNothing) {
    for (unsigned id : {33276u, 33277u, 33278u, 33279u}) {
        // Rejects whichever dialog comes up first, the save dialog or the board-layer list.
        g_modal_driver = [](QDialog& dialog) { dialog.reject(); };
        trigger(id);
        // The command stores its mode before the dialog opens, so it stays set after Cancel: 33276
        // gives 0 and 33279 gives 3.
        EXPECT_EQ(g_bmp_output_state.bmp_mode(), int(id - 33276));
    }
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

// The "Colors" list is the shell's list dialog: captured once as the window shows it.
TEST_F(BmpPrintUiTest, ColoursListOffersTheThreeChoices) {
    QtMessageSink qt_sink;
    // The test sink answers lists by itself; the real one has to be in place for a dialog to
    // appear.
    IMessageSink* previous = set_message_sink(&qt_sink);
    QStringList offered;
    // The list blocks inside bmp_options with its own event loop, so it can be answered from a
    // timer that fires within that loop.
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, &offered] {
        // Found among the top-level windows: another window may hold the activation.
        QInputDialog* list = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* input = qobject_cast<QInputDialog*>(widget); input && input->isVisible())
                list = input;
        // Not open yet; the next tick looks again.
        if (!list)
            return;
        // Stopped before the dialog is touched, so no further tick can handle it twice. The timer
        // is deleted later because this code runs inside its own signal.
        timer->stop();
        timer->deleteLater();
        offered = list->comboBoxItems();
        EXPECT_EQ(list->windowTitle().toStdString(), "Colors");
        save_capture(*list, "bmp_colors_list.png");
        list->setTextValue("Black on White");
        list->accept();
    });
    timer->start();
    g_bmp_output_state.set_bmp_mode(0);
    // Starts from "Screen colors", so the 1 expected at the end can come only from the choice made
    // in the list.
    g_bmp_output_state.set_colour_choice(2);
    // Returns once the timer has accepted the list.
    bmp_options(main_frame.get());
    // qt_sink is a local, so the earlier sink must be back before the test returns.
    set_message_sink(previous);
    // The position in the list is the stored choice: 0 white on black, 1 black on white, 2 screen
    // colors.
    EXPECT_EQ(offered, (QStringList{"White on Black", "Black on White", "Screen colors"}));
    EXPECT_EQ(g_bmp_output_state.colour_choice(), 1);
}

} // namespace
