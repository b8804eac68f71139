// The layer pickers as the commands open them, offscreen from the menus on real boards: the
// layer-choice dialog with its "<" list and board-layer mode, the one-layer picker refusing a
// bad entry, Replicate's choice; the file-path and confirmation switches; the frame dialog's
// To Default; Select > Special thresholds kept in the settings file; Auto-Align Drill Layers on
// the ekf2 job. Each dialog is captured under build/tests/ui_captures.
#include "tests/app/ui/real_app_env.h"

#include "app/CCustomFileDialog.h"
#include "app/dialog_exchange.h"
#include "app/dialogs/frame_dialogs.h"
#include "app/edit_commands.h"
#include "app/layer_bar_commands.h"
#include "app/layer_view_commands.h"
#include "app/selection_commands.h"
#include "database/APERTURE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/LYDESC.h"
#include "database/element_counts.h"
#include "database/kind_actions.h"
#include "database/layer_operations.h"
#include "database/layer_sets.h"
#include "database/layer_types.h"
#include "database/undo_recording.h"
#include "foundation/APP_SETTINGS.h"
#include "foundation/coord_text.h"
#include "foundation/messages.h"
#include "foundation/point_text.h"
#include "layers_dcodes/layer_alignment.h"
#include "layers_dcodes/layer_moves.h"
#include "layers_dcodes/ui/CAlignLayersPg1.h"
#include "layers_dcodes/ui/CAlignLayersPg2.h"
#include "layers_dcodes/ui/CLayerBarMenu.h"
#include "layers_dcodes/ui/CLayersChooseDialog.h"
#include "layers_dcodes/ui/CLayersCombo.h"
#include "layers_dcodes/ui/CLayersListDialog.h"
#include "layers_dcodes/ui/CLayersSelect.h"
#include "layers_dcodes/ui/CLayersToolbar.h"
#include "layers_dcodes/ui/CPickDrillLayerDlg.h"
#include "layers_dcodes/ui/CPickLayerDlg.h"
#include "layers_dcodes/ui/CPickTwoLayersDlg.h"
#include "layers_dcodes/ui/CSetupLayers.h"
#include "platform/ui/CListBoxWSel.h"
#include "view/VIEW_OVERLAYS.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <climits>
#include <filesystem>

namespace {

const std::string k_ekf2 = QUILLON_TESTDATA_DIR "/gerbv/example/ekf2";

// Fixture for tests that drive the program through its menus. A test installs g_modal_driver, a
// callback handed each dialog as it opens, then calls run_menu_item, which returns once the
// dialogs are done, so results can be checked on the next line. Expectations inside the driver run
// while the dialog is still open.
class LayerPickersMenuTest : public RealAppEnv {
protected:
    // The drivers capture locals of the test body by reference, and those are gone by now, so the
    // driver is dropped before the base class shuts the program down. The remembered choices are
    // globals that would otherwise preset the dialogs of the next test.
    void TearDown() override {
        g_modal_driver = nullptr;
        g_remembered_layer_text.Empty();
        g_remembered_board_layer_text.Empty();
        g_remembered_board_mode = false;
        RealAppEnv::TearDown();
    }
    // Finds a layer by part of its name and returns the lowest match. Layers count from 1, so 0
    // means no match and callers assert a result above 0 before using it as an index.
    int layer_named(const char* file) {
        for (int l = 1; l <= 255; ++l)
            if (LAYER_DESCRIPTORS[l].name.Find(file) >= 0)
                return l;
        return 0;
    }
    // Opens a job from a copy in the test's own folder, for tests that move or add elements. The
    // copy has no recursive option, so for a folder it takes the files directly inside it and
    // leaves out subfolders. A failed copy throws and fails the test before start.
    void open_copy(const std::string& board, const char* name) {
        const std::string copy = folder.file(name);
        std::filesystem::copy(board, copy);
        start({copy});
    }
};

TEST_F(LayerPickersMenuTest, ToggleVisibilityUsesTheChoiceDialogAndItsList) {
    start({k_real_app_board});
    ASSERT_FALSE(HasFatalFailure());
    std::vector<std::string> titles;
    // One driver serves both dialogs: the choice dialog's "<" opens the list while this callback
    // is still running, so it is entered a second time. That nesting gives the expected order,
    // dialog479 before dialog474.
    g_modal_driver = [&](QDialog& d) {
        titles.push_back(d.objectName().toStdString());
        if (auto* choose = qobject_cast<CLayersChooseDialog*>(&d)) {
            EXPECT_EQ(choose->board_check(), nullptr);
            save_ui_capture(&d, "layers_choose_dialog.png");
            // "<" opens the list on the typed set; its choice comes back as text.
            choose->text_field()->setText("2");
            // This returns only after the nested call has accepted the list, so the field can be
            // read straight away.
            choose->list_button()->click();
            EXPECT_EQ(choose->text_field()->text().toStdString(), "2-3");
            d.accept();
        } else if (auto* list = qobject_cast<CLayersListDialog*>(&d)) {
            EXPECT_EQ(list->windowTitle().toStdString(), "Layers");
            EXPECT_EQ(list->list()->count(), 255);
            EXPECT_EQ(list->chosen().to_vector(), std::vector<int>{2});
            LAYER_CHOOSER_BASE two_three = LAYER_CHOOSER_BASE::range_of(2, 3);
            // Replaces the preset {2} by 2 and 3, which the choice dialog then shows as "2-3".
            list->choose(two_three);
            save_ui_capture(&d, "layers_list_dialog.png");
            d.accept();
        }
    };
    const bool visible2 = LAYER_DESCRIPTORS[2].is_visible();
    const bool visible3 = LAYER_DESCRIPTORS[3].is_visible();
    run_menu_item(33036);
    EXPECT_EQ(titles, (std::vector<std::string>{"dialog479", "dialog474"}));
    // The command flips visibility, so each layer is compared with its own state from before,
    // whatever the board opened with.
    EXPECT_NE(LAYER_DESCRIPTORS[2].is_visible(), visible2);
    EXPECT_NE(LAYER_DESCRIPTORS[3].is_visible(), visible3);
}

TEST_F(LayerPickersMenuTest, AChoiceThatNamesNoLayerKeepsTheDialogOpen) {
    start({k_real_app_board});
    ASSERT_FALSE(HasFatalFailure());
    const bool visible1 = LAYER_DESCRIPTORS[1].is_visible();
    // Starts at neither Accepted nor Rejected, so a driver that is never called cannot pass for a
    // refused choice.
    int accepted = -1;
    g_modal_driver = [&](QDialog& d) {
        // The range runs backwards and so names no layer. accept() then leaves the result at
        // Rejected, and layer 1 is checked afterwards to show the command changed nothing.
        d.findChild<QLineEdit*>("control1299")->setText("5-3");
        d.accept();
        accepted = d.result();
    };
    run_menu_item(33036);
    EXPECT_EQ(accepted, QDialog::Rejected);
    EXPECT_EQ(LAYER_DESCRIPTORS[1].is_visible(), visible1);
}

TEST_F(LayerPickersMenuTest, BoardLayerModeWidensToEveryLayerOfTheNumbers) {
    start({k_real_app_board});
    ASSERT_FALSE(HasFatalFailure());
    // Gives the layers one common board number first, so the list has a known content: 100 for the
    // rest and, after the next two lines, 7 for layers 2 and 5. That makes two rows, with 7 ahead
    // of 100.
    for (int l = 1; l <= 255; ++l)
        LAYER_DESCRIPTORS[l].bnum = 100;
    LAYER_DESCRIPTORS[2].bnum = 7;
    LAYER_DESCRIPTORS[5].bnum = 7;
    g_modal_driver = [&](QDialog& d) {
        auto* choose = qobject_cast<CLayersChooseDialog*>(&d);
        if (!choose) {
            // The board-layer list of "<".
            auto* list = qobject_cast<CLayersListDialog*>(&d);
            ASSERT_NE(list, nullptr);
            EXPECT_EQ(list->windowTitle().toStdString(), "Board Layers");
            ASSERT_EQ(list->list()->count(), 2);
            EXPECT_EQ(list->list()->item(0)->text().left(3).toStdString(), "7) ");
            save_ui_capture(&d, "board_layers_list.png");
            // Leaving the list by reject hands control back to the choice dialog's driver call,
            // which then types the number itself.
            d.reject();
            return;
        }
        ASSERT_NE(choose->board_check(), nullptr);
        choose->board_check()->setChecked(true);
        choose->list_button()->click();
        // In board-layer mode the text is a board number, not a layer number: "7" stands for
        // layers 2 and 5 here, and these are the two that must be hidden afterwards.
        choose->text_field()->setText("7");
        d.accept();
    };
    run_menu_item(33357);
    EXPECT_FALSE(LAYER_DESCRIPTORS[2].is_visible());
    EXPECT_FALSE(LAYER_DESCRIPTORS[5].is_visible());
    EXPECT_TRUE(g_remembered_board_mode);
    EXPECT_STREQ(g_remembered_board_layer_text.GetString(), "7");
    // The next choice starts in board-layer mode with the number chosen last.
    std::string offered;
    bool ticked = false;
    g_modal_driver = [&](QDialog& d) {
        auto* choose = qobject_cast<CLayersChooseDialog*>(&d);
        offered = choose->text_field()->text().toStdString();
        ticked = choose->board_check()->isChecked();
        d.reject();
    };
    // A different command from the one above, so this also shows that the remembered mode and text
    // are shared between commands. The driver only reads them and rejects, which leaves the layers
    // alone.
    run_menu_item(33356);
    EXPECT_EQ(offered, "7");
    EXPECT_TRUE(ticked);
}

TEST_F(LayerPickersMenuTest, CurrentLayerPickerRefusesABadEntry) {
    start({k_real_app_board});
    ASSERT_FALSE(HasFatalFailure());
    std::string name;
    g_modal_driver = [&](QDialog& d) {
        name = d.objectName().toStdString();
        auto* combo = d.findChild<QComboBox*>("control1212");
        ASSERT_NE(combo, nullptr);
        EXPECT_EQ(combo->count(), 255);
        save_ui_capture(&d, "pick_layer_dialog.png");
        // The combo box is editable, so text that is no layer number can be typed. The first
        // accept() must leave the dialog open with its result at Rejected; the same dialog then
        // takes "4" without being opened again.
        combo->setEditText("top");
        d.accept();
        EXPECT_EQ(d.result(), QDialog::Rejected);
        combo->setEditText("4");
        d.accept();
    };
    run_menu_item(33035);
    EXPECT_EQ(name, "dialog343");
    EXPECT_EQ(g_db_services.current_layer(), 4);
}

TEST_F(LayerPickersMenuTest, ReplicateChoosesTargetsInTheChoiceDialog) {
    open_copy(k_real_app_board, "arduino");
    ASSERT_FALSE(HasFatalFailure());
    // The current layer is the source of the copy, and its number appears in the dialog title
    // checked below.
    g_db_services.set_current_layer(1);
    const int before = layer_kind_counts_both(1, false).total();
    // An empty source would make the later comparisons hold as 0 equals 0 even if nothing were
    // copied.
    ASSERT_GT(before, 0);
    std::string title;
    g_modal_driver = [&](QDialog& d) {
        title = d.windowTitle().toStdString();
        ASSERT_NE(qobject_cast<CLayersChooseDialog*>(&d), nullptr);
        d.findChild<QLineEdit*>("control1299")->setText("40-41");
        d.accept();
    };
    run_menu_item(33068);
    EXPECT_EQ(title, "Replicate Layer 1 To");
    EXPECT_EQ(layer_kind_counts_both(40, false).total(), before);
    EXPECT_EQ(layer_kind_counts_both(41, false).total(), before);
}

TEST_F(LayerPickersMenuTest, TwoLayerAndDrillPickers) {
    start({k_real_app_board});
    ASSERT_FALSE(HasFatalFailure());
    // The dialog offers the layers of this set and starts on its first two, 3 and 4.
    LAYER_CHOOSER_BASE set = LAYER_CHOOSER_BASE::range_of(3, 5);
    CPickTwoLayersDlg two("Pick Layers", "Target layer:", "Other layer:", set);
    EXPECT_EQ(two.first_layer(), 3);
    EXPECT_EQ(two.second_layer(), 4);
    // Both boxes now name layer 3. Two equal layers are refused, so accept() leaves the result at
    // Rejected.
    two.second_combo()->select_layer(3);
    two.accept();
    EXPECT_EQ(two.result(), QDialog::Rejected);
    save_ui_capture(&two, "pick_two_layers.png");
    // Takes the drill type from the whole board, so the picker has nothing to offer and shows its
    // message as a single row. The list is disabled so that the row cannot be chosen as if it were
    // a layer.
    for (int l = 1; l <= 255; ++l)
        LAYER_DESCRIPTORS[l].type = k_lt_sig;
    CPickDrillLayerDlg none(nullptr, true);
    ASSERT_EQ(none.list()->count(), 1);
    EXPECT_EQ(none.list()->item(0)->text().toStdString(), "There are no available drill layers");
    EXPECT_FALSE(none.list()->isEnabled());
    save_ui_capture(&none, "pick_drill_layer_none.png");
    LAYER_DESCRIPTORS[2].type = k_lt_dri;
    LAYER_CHOOSER_BASE out;
    // Accepted untouched: the only drill layer, 2, comes back without having been clicked.
    g_modal_driver = [](QDialog& d) { d.accept(); };
    EXPECT_TRUE(pick_drill_layers("Pick Drill Layer", &out, true));
    EXPECT_EQ(out.to_vector(), std::vector<int>{2});
    g_modal_driver = [](QDialog& d) { d.reject(); };
    // The set still holds layer 2 from the call above, so the empty set checked next shows that a
    // cancelled pick also clears the caller's set.
    EXPECT_FALSE(pick_drill_layers("Pick Drill Layer", &out, false));
    EXPECT_FALSE(out.any());
}

TEST_F(LayerPickersMenuTest, LayerListBoxKeepsTheCallersSetEqualToItsSelection) {
    start({k_real_app_board});
    ASSERT_FALSE(HasFatalFailure());
    LAYER_CHOOSER_BASE set = LAYER_CHOOSER_BASE::range_of(2, 5);
    // The list keeps a pointer to the caller's set and writes its selection back into it, so the
    // set must outlive the list. Layer 4, the last argument, gets a row but starts unselected:
    // four rows, and the set shrinks from 2-5 to 2, 3 and 5.
    CLayersSelect list(&set, 0, 4);
    list.fill();
    ASSERT_EQ(list.count(), 4);
    EXPECT_EQ(set.to_vector(), (std::vector<int>{2, 3, 5}));
    // Layer 4 was left out only at the start; selecting everything brings it back into the set.
    list.select_all_items();
    EXPECT_EQ(set.to_vector(), (std::vector<int>{2, 3, 4, 5}));
    // With every row selected, inverting leaves none, and the caller's set must become empty with
    // it.
    list.invert_selection();
    EXPECT_FALSE(set.any());
    save_ui_capture(&list, "layers_select_list.png");
}

TEST_F(LayerPickersMenuTest, TablePrintOpensThePrintDialog) {
    start({k_real_app_board});
    ASSERT_FALSE(HasFatalFailure());
    // The table is built on its own with default Services, and its Print button must still open
    // the print dialog.
    CSetupLayers table(CSetupLayers::Services{});
    auto* print = table.findChild<QPushButton*>("control1345");
    ASSERT_NE(print, nullptr);
    // Emptied first, so that the check at the end speaks only of errors raised by the button.
    g_last_error_text.Empty();
    std::string title;
    g_modal_driver = [&](QDialog& dialog) {
        title = dialog.windowTitle().toStdString();
        dialog.reject();
    };
    print->click();
    g_modal_driver = nullptr;
    EXPECT_EQ(title, "Print Layers");
    EXPECT_TRUE(g_last_error_text.IsEmpty()) << g_last_error_text.GetString();
}

TEST_F(LayerPickersMenuTest, FilePathAndConfirmationSwitches) {
    start({k_real_app_board});
    ASSERT_FALSE(HasFatalFailure());
    CMainFrame* frame = app->main_frame();
    // The settings are shared by the whole program, so both bytes are kept here and put back at
    // the end.
    const uint8_t flags = g_app_settings.get(settings_field::view_flags);
    const uint8_t confirm = g_app_settings.get(settings_field::confirmation_options);
    // Discard Path In Layer Names: names set from then on keep only the file part.
    g_app_settings.set(settings_field::view_flags, uint8_t(flags & ~0x28));
    // The mask 0x28 above is 0x20 plus 0x08, so both switches of this byte start off and running a
    // command once turns its switch on. A bit left on would make the same run turn it off.
    run_menu_item(33548);
    frame->update_menu_states();
    EXPECT_TRUE(frame->action(33548)->isChecked());
    LAYER_DESCRIPTORS[9].set_name("/some/folder/top.gbr");
    EXPECT_STREQ(LAYER_DESCRIPTORS[9].name.GetString(), "top.gbr");
    run_menu_item(33548);
    LAYER_DESCRIPTORS[9].set_name("/some/folder/top.gbr");
    EXPECT_STREQ(LAYER_DESCRIPTORS[9].name.GetString(), "/some/folder/top.gbr");
    // Current Directory Is Set On Import: the bit the import reads.
    run_menu_item(33612);
    frame->update_menu_states();
    EXPECT_TRUE(frame->action(33612)->isChecked());
    EXPECT_TRUE(g_app_settings.get(settings_field::view_flags) & 0x20);
    // Drag And Drop Layers: a declined question leaves the layers where they are.
    g_app_settings.set(settings_field::confirmation_options, uint8_t(confirm & ~2));
    // Bit 2 was cleared just above for the same reason: this one run has to switch the question
    // on.
    run_menu_item(33627);
    frame->update_menu_states();
    EXPECT_TRUE(frame->action(33627)->isChecked());
    ASSERT_TRUE(CLayersToolbar::confirm_layer_drop());
    set_messages_mode(1);
    std::string question;
    g_modal_driver = [&](QDialog& d) {
        // The text becomes "asked" only if a dialog opens and contains a label, so the check below
        // covers both.
        question = d.findChild<QLabel*>() ? "asked" : "";
        d.reject();
    };
    // Calls the bar's drop hook directly, without a mouse drag. False tells the bar not to carry
    // out the drop.
    EXPECT_FALSE(CLayersToolbar::confirm_layer_drop()(3, 1));
    EXPECT_EQ(question, "asked");
    set_messages_mode(0);
    g_app_settings.set(settings_field::view_flags, flags);
    g_app_settings.set(settings_field::confirmation_options, confirm);
}

TEST_F(LayerPickersMenuTest, CurrentDirectoryFollowsAnImportWhileSwitchedOn) {
    start({});
    ASSERT_FALSE(HasFatalFailure());
    const QString before = QDir::currentPath();
    const uint8_t flags = g_app_settings.get(settings_field::view_flags);
    const std::string copy = folder.file("import-here");
    std::filesystem::copy(k_real_app_board, copy);
    // Runs the import on a folder rather than a file: the dialog is set to the parent directory
    // and the folder itself is selected in it. The driver accepts no other kind of dialog, so any
    // other question fails the test.
    const auto import_folder = [&] {
        g_modal_driver = [&](QDialog& dialog) {
            auto* open = dynamic_cast<CCustomFileDialog*>(&dialog);
            ASSERT_NE(open, nullptr);
            open->setDirectory(
                QString::fromStdString(std::filesystem::path(copy).parent_path().string()));
            open->selectFile(QString::fromStdString(copy));
            open->accept();
        };
        run_menu_item(33225);
        g_modal_driver = nullptr;
    };
    // Off: the import leaves the current directory alone.
    g_app_settings.set(settings_field::view_flags, uint8_t(flags & ~0x20));
    import_folder();
    EXPECT_EQ(QDir::currentPath(), before);
    // Shows that the import did load something; otherwise an unchanged directory would prove
    // nothing.
    EXPECT_GT(highest_layer_in_use(), 0);
    g_app_settings.set(settings_field::view_flags, uint8_t(flags | 0x20));
    // The first import has filled the job. Clearing its modified mark keeps a question about
    // saving from reaching the driver, which expects only the file dialog.
    app->document()->SetModifiedFlag(false);
    import_folder();
    // Both sides are made canonical because the system may report the current directory with
    // symbolic links resolved.
    EXPECT_EQ(std::filesystem::canonical(QDir::currentPath().toStdString()),
              std::filesystem::canonical(copy));
    // The current directory belongs to the whole process, so leaving it in the test's folder would
    // affect relative paths in later tests.
    QDir::setCurrent(before);
    g_app_settings.set(settings_field::view_flags, flags);
}

TEST_F(LayerPickersMenuTest, FrameCornersToDefault) {
    start({k_real_app_board});
    ASSERT_FALSE(HasFatalFailure());
    std::vector<std::string> texts;
    g_modal_driver = [&](QDialog& d) {
        auto* corners = qobject_cast<CSetupFrameCorners*>(&d);
        ASSERT_NE(corners, nullptr);
        corners->to_default()->click();
        // Relies on the four ids being consecutive in the order x1, y1, x2, y2, the order in which
        // the expected values are listed below.
        for (int id = k_id_corner_x1; id <= k_id_corner_y2; ++id)
            texts.push_back(corners->edit(id)->text().toStdString());
        save_ui_capture(&d, "frame_corners_to_default.png");
        d.accept();
    };
    run_menu_item(33106);
    // Stops here if the driver did not run to its end, since texts is indexed from 0 to 3 below.
    ASSERT_EQ(texts.size(), 4u);
    // The texts show the default frame in the display unit; OK makes it the job frame.
    const StoredRect f = g_app_settings.default_job_frame();
    const int32_t shown[4] = {f.x1, f.y1, f.x2, f.y2};
    // The default goes through the same text conversion before comparing, because a displayed
    // length is rounded and may not parse back to the exact stored coordinate.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(parse_length(CString(texts[i].c_str())), parse_length(db_length_text(shown[i])))
            << i;
    const StoredRect now = g_app_settings.get(settings_field::job_frame);
    EXPECT_EQ(now.x2, parse_length(db_length_text(f.x2)));
    EXPECT_EQ(now.y2, parse_length(db_length_text(f.y2)));
}

TEST_F(LayerPickersMenuTest, SpecialThresholdsAreKeptInTheSettingsFile) {
    start({k_real_app_board});
    ASSERT_FALSE(HasFatalFailure());
    g_modal_driver = [](QDialog& d) {
        d.findChildren<QLineEdit*>().at(0)->setText("0.07in");
        d.accept();
    };
    run_menu_item(33620);
    const int32_t kept = g_app_settings.get(settings_field::select_larger_than);
    EXPECT_EQ(kept, parse_length("0.07in"));
    // The settings file written at exit gives the value back at the next start.
    stop();
    // Overwrites the value in memory after the file has been written, so that the old value can
    // come back only by being read from the file.
    g_app_settings.set(settings_field::select_larger_than, 0);
    start({});
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(g_app_settings.get(settings_field::select_larger_than), kept);
    std::string offered;
    g_modal_driver = [&](QDialog& d) {
        offered = d.findChildren<QLineEdit*>().at(0)->text().toStdString();
        d.reject();
    };
    run_menu_item(33620);
    // Compared as lengths and not as text, since the dialog need not repeat the wording "0.07in"
    // that was typed.
    EXPECT_EQ(parse_length(offered.c_str()), kept);
}

TEST_F(LayerPickersMenuTest, AutoAlignPutsAShiftedDrillLayerBack) {
    open_copy(k_ekf2, "ekf2");
    ASSERT_FALSE(HasFatalFailure());
    const int drill = layer_named("drill0");
    const int copper = layer_named("l0.grb");
    ASSERT_GT(drill, 0);
    ASSERT_GT(copper, 0);
    // Hides the other drill layers, so the command has a single drill layer to align and one
    // result to report.
    for (int l = 1; l <= 255; ++l)
        if (l != drill && l != copper && is_drill_type(LAYER_DESCRIPTORS[l].type))
            LAYER_DESCRIPTORS[l].state &= ~LAYER_VISIBLE;
    // Sets both types outright, so the test does not depend on how opening the job classified
    // these files.
    LAYER_DESCRIPTORS[drill].type = k_lt_dri;
    LAYER_DESCRIPTORS[copper].type = k_lt_cpu;
    // Alignment works from hole positions, so a drill layer without any would make the test
    // meaningless.
    ASSERT_FALSE(plated_drill_positions(drill).empty());
    const lRECT original = ELEMENT_TABLES[0].layers[drill].extent(false, false, true);
    const int mil = parse_length("1mil");
    // Off by 13 mil right and 7 mil down, so the correction expected below is the opposite: -13
    // mil in x and +7 mil in y.
    move_layers_by(13 * mil, -7 * mil, LAYER_CHOOSER_BASE::range_of(drill, drill));
    std::string results;
    // The command opens two dialogs one after the other: first the tolerance, then the results.
    // The early return keeps the first from being checked as the second.
    g_modal_driver = [&](QDialog& d) {
        if (d.windowTitle() == "Tolerance") {
            d.findChildren<QLineEdit*>().at(0)->setText("2mil");
            d.accept();
            return;
        }
        EXPECT_EQ(d.windowTitle().toStdString(), "Alignment Results");
        if (auto* text = d.findChild<QPlainTextEdit*>())
            results = text->toPlainText().toStdString();
        save_ui_capture(&d, "alignment_results.png");
        d.accept();
    };
    run_menu_item(33746);
    EXPECT_EQ(g_last_alignment.x, -13 * mil);
    EXPECT_EQ(g_last_alignment.y, 7 * mil);
    const lRECT back = ELEMENT_TABLES[0].layers[drill].extent(false, false, true);
    EXPECT_EQ(back.xmin, original.xmin);
    EXPECT_EQ(back.ymin, original.ymin);
    EXPECT_NE(results.find("moved by"), std::string::npos) << results;
    // 5 mil off one hole against 2 mil of tolerance: the closest match is reported.
    CString message;
    std::vector<lPOINT> holes = plated_drill_positions(drill);
    // One hole moves while the others stay on their pads, so no single offset suits them all: even
    // sharing out the 5 mil leaves 2.5 mil on each side, over the 2 mil allowed.
    holes[holes.size() / 2].x += 5 * mil;
    const lPOINT none = align_point_sets(holes, paint_flash_positions(copper), 2 * mil, &message);
    // An x of INT32_MAX marks that no offset was found, so callers must test for it before moving
    // anything by the result.
    EXPECT_EQ(none.x, INT32_MAX);
    EXPECT_EQ(std::string(message.GetString()).rfind("Closest match at ", 0), 0u);
}

} // namespace

namespace {

// Adds the extent helper for tests that move whole layers; the set-up, clean-up and copying of
// boards come from the base fixture.
class LayerMovesMenuTest : public LayerPickersMenuTest {
protected:
    static lRECT layer_box(int layer) { return extent_all_tables(false, false, true, layer); }
};

TEST_F(LayerMovesMenuTest, CenterToLayersAndToFrame) {
    open_copy(k_real_app_board, "arduino");
    ASSERT_FALSE(HasFatalFailure());
    CMainFrame* frame = app->main_frame();
    EXPECT_EQ(frame->action(32928)->shortcut(), QKeySequence("Shift+C"));
    EXPECT_EQ(frame->action(32842)->shortcut(), QKeySequence("Shift+Q"));
    const bool all_layers_mode = ALL_LAYERS_MODE;
    g_db_services.set_current_layer(2);
    // The layers that the command centres onto: visible ones with data, without the current layer
    // 2. Layer 2 is left out, so the target box stays valid after layer 2 is moved.
    LAYER_CHOOSER_BASE others;
    for (int l = 1; l <= 255; ++l)
        others.set(l, l != 2 && layer_has_data(l) && LAYER_DESCRIPTORS[l].is_visible());
    ASSERT_TRUE(others.any());
    const lRECT target = extent_unselected_selected(false, false, true, &others);
    // The sum is taken in 64 bits because two large 32-bit coordinates can overflow. Halving drops
    // the remainder, hence the tolerance of 1 unit in the checks.
    const auto centre_x = [](const lRECT& r) { return (int64_t(r.xmin) + r.xmax) / 2; };
    const auto centre_y = [](const lRECT& r) { return (int64_t(r.ymin) + r.ymax) / 2; };
    // Pushes layer 2 away first, so that the command has a real move to make.
    move_layers_by(parse_length("3mm"), parse_length("-2mm"), LAYER_CHOOSER_BASE::range_of(2, 2));
    run_menu_item(32842);
    const lRECT after = layer_box(2);
    // Over the other layers' centre, within the rounding of the two midpoints.
    EXPECT_LE(std::abs(centre_x(after) - centre_x(target)), 1);
    EXPECT_LE(std::abs(centre_y(after) - centre_y(target)), 1);
    run_menu_item(32842);
    // Compares just the first 33 characters, the length of the expected sentence, and leaves open
    // what follows it.
    EXPECT_EQ(g_status_text.Left(33), "Current layer is already centered");
    // Center To Frame of the current layer alone asks nothing and puts its centre on the
    // frame's.
    ALL_LAYERS_MODE = false;
    int asked = 0;
    // Counts instead of failing, so a wrongly opened dialog is still closed and then shows up as
    // asked being 1.
    g_modal_driver = [&](QDialog& d) {
        ++asked;
        d.reject();
    };
    run_menu_item(32928);
    EXPECT_EQ(asked, 0);
    const lRECT f = job_frame();
    const lRECT centred = layer_box(2);
    EXPECT_LE(std::abs(centre_x(centred) - centre_x(f)), 1);
    EXPECT_LE(std::abs(centre_y(centred) - centre_y(f)), 1);
    // Undo puts it back where Center To Layers left it.
    run_menu_item(57643);
    // This is also the starting point for the next step, where the offset of layer 2 is measured
    // from this box.
    EXPECT_EQ(layer_box(2).xmin, after.xmin);
    // Several layers ask "Center Layers In Frame"; Together moves them all by one offset.
    ALL_LAYERS_MODE = true;
    const lRECT layer1 = layer_box(1);
    g_modal_driver = [&](QDialog& d) {
        ++asked;
        EXPECT_EQ(d.windowTitle().toStdString(), "Center Layers In Frame");
        save_ui_capture(&d, "center_layers_in_frame.png");
        d.accept();
    };
    run_menu_item(32928);
    EXPECT_EQ(asked, 1);
    const lRECT moved1 = layer_box(1), moved2 = layer_box(2);
    // The dialog was accepted as it opened. Equal shifts of layers 1 and 2 show one common offset;
    // centring each layer by itself would generally give different ones.
    EXPECT_EQ(moved1.xmin - layer1.xmin, moved2.xmin - after.xmin);
    ALL_LAYERS_MODE = all_layers_mode;
}

TEST_F(LayerMovesMenuTest, ExposeScratchFromTheLayerBarMenu) {
    open_copy(k_real_app_board, "arduino");
    ASSERT_FALSE(HasFatalFailure());
    const int layer = 2;
    SUBLAYER* first = ELEMENT_TABLES[0].layers[layer].head;
    ASSERT_NE(first, nullptr);
    // With just one sublayer, renumbering it turns all of the layer's content in this table into
    // scratch.
    ASSERT_EQ(first->next, nullptr);
    first->number = 2; // the layer now starts with scratch
    g_db_services.set_current_layer(layer);
    const int polygons = layer_kind_counts_both(layer, false).n[3];
    const lRECT box = ELEMENT_TABLES[0].layers[layer].extent(true, false, true);
    ASSERT_TRUE(CLayersToolbar::context_menu());
    // Calls the hook that opens the menu for a layer, with no right click needed. The menu is a
    // child of the bar and is found there by its object name.
    CLayersToolbar::context_menu()(layer, QPoint(10, 10));
    auto* menu = CLayersToolbar::current()->findChild<CLayerBarMenu*>("layer_bar_menu");
    ASSERT_NE(menu, nullptr);
    QAction* entry = menu->action(33419);
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(entry->isEnabled());
    entry->trigger();
    menu->close();
    // Processing events does not by itself guarantee that objects waiting for deletion go, so
    // those deletions are delivered explicitly. A closed menu left under the bar could be found by
    // name in a later lookup.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    EXPECT_EQ(layer_kind_counts_both(layer, false).n[3], polygons + 1);
    EXPECT_EQ(g_status_text, format_string("Exposed layer %d", layer));
    // The head is read again because the new paint sublayer, number 1, now comes before the
    // scratch.
    const SUBLAYER* paint = ELEMENT_TABLES[0].layers[layer].head;
    ASSERT_NE(paint, nullptr);
    EXPECT_EQ(paint->number, 1);
    // The added polygon reaches 10 mil beyond the old box, so its left edge lies 10 mil lower in x
    // and its top edge 10 mil higher in y.
    const lRECT grown = paint->first->extent(false, false);
    EXPECT_EQ(grown.xmin, box.xmin - parse_length("10mil"));
    EXPECT_EQ(grown.ymax, box.ymax + parse_length("10mil"));
    run_menu_item(57643);
    EXPECT_EQ(layer_kind_counts_both(layer, false).n[3], polygons);
}

} // namespace

namespace {

TEST_F(LayerMovesMenuTest, AlignVisibleLayersMovesTheCopyBackOntoTheCurrentLayer) {
    open_copy(k_real_app_board, "arduino");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(app->main_frame()->action(32841)->shortcut(), QKeySequence("Ctrl+Q"));
    g_db_services.set_current_layer(1);
    // Layer 40 receives an exact copy of layer 1, so after the shift below the one correct
    // alignment is known in advance.
    g_modal_driver = [](QDialog& d) {
        d.findChild<QLineEdit*>("control1299")->setText("40");
        d.accept();
    };
    run_menu_item(33068);
    const int mil = parse_length("1mil");
    move_layers_by(10 * mil, 0, LAYER_CHOOSER_BASE::range_of(40, 40));
    // Leaves only layers 1 and 40 visible, so layer 40 is the only one that can be moved onto the
    // current layer.
    for (int l = 1; l <= 255; ++l)
        if (l != 1 && l != 40)
            LAYER_DESCRIPTORS[l].state &= ~LAYER_VISIBLE;
    // The current layer is the one that stays, so it has to be 1 for layer 40 to be the one moved,
    // by -10 mil in x.
    g_db_services.set_current_layer(1);
    std::string title;
    g_modal_driver = [&](QDialog& d) {
        title = d.windowTitle().toStdString();
        ASSERT_NE(d.findChild<CAlignLayersPg1*>(), nullptr);
        ASSERT_NE(d.findChild<CAlignLayersPg2*>(), nullptr);
        save_ui_capture(&d, "align_visible_layers.png");
        d.accept();
    };
    run_menu_item(32841);
    EXPECT_EQ(title, "Align Visible Layers");
    EXPECT_EQ(extent_all_tables(false, false, true, 40).xmin,
              extent_all_tables(false, false, true, 1).xmin);
    // The status gives the distance moved, not the earlier error: the copy was 10 mil too far
    // right, so it reads -10 mil.
    EXPECT_EQ(g_status_text, format_string("Layer 40 moved by %s",
                                           point_paren_text(lPOINT(-10 * mil, 0)).GetString()));
    // Only one layer visible: the error, nothing moves.
    LAYER_DESCRIPTORS[40].state &= ~LAYER_VISIBLE;
    g_last_error_text.Empty();
    run_menu_item(32841);
    EXPECT_STREQ(g_last_error_text.GetString(), "At least 2 layers need to be visible");
}

} // namespace

namespace {

const std::string k_orcad = QUILLON_TESTDATA_DIR "/gerbv/example/orcad";

TEST_F(LayerMovesMenuTest, OrcadFilesDroppedOnTheBarLandOnConsecutiveLayers) {
    start({});
    ASSERT_FALSE(HasFatalFailure());
    CLayersToolbar* bar = CLayersToolbar::current();
    ASSERT_NE(bar, nullptr);
    QStringList files;
    for (const char* name :
         {"rs232_cm.asb", "rs232_cm.ast", "rs232_cm.bot", "rs232_cm.drd", "rs232_cm.smb",
          "rs232_cm.smt", "rs232_cm.ssb", "rs232_cm.sst", "rs232_cm.top", "thruhole.tap"})
        files << QString::fromStdString(k_orcad + "/" + name);
    // File number i, counted from 0, goes to layer 7 + i, so the ten files fill layers 7 to 16.
    // Their order in the list decides the layers.
    bar->drop_files(7, files);
    for (int l = 7; l <= 16; ++l) {
        EXPECT_TRUE(layer_has_data(l)) << l;
        // Searched for within the name, because a layer name can also carry the folder.
        EXPECT_NE(
            LAYER_DESCRIPTORS[l].name.Find(QFileInfo(files[l - 7]).fileName().toUtf8().constData()),
            -1)
            << l;
    }
    // The neighbours on both sides must stay empty, which shows that the walk neither starts early
    // nor runs on.
    EXPECT_FALSE(layer_has_data(6));
    EXPECT_FALSE(layer_has_data(17));
    // The .drd file is fourth in the list, index 3, and so lands on layer 7 + 3 = 10.
    EXPECT_TRUE(is_drill_type(LAYER_DESCRIPTORS[10].type)) << "rs232_cm.drd";
    // A file of no known kind stops the walk with error 97; the files before it stay.
    g_last_error_text.Empty();
    // The unreadable kind sits between two good files: the first goes to layer 30, the walk ends
    // at the second, and an empty layer 31 shows that the third did not take its place.
    bar->drop_files(30, {QString::fromStdString(k_orcad + "/rs232_cm.top"),
                         QString::fromStdString(k_orcad + "/README.txt"),
                         QString::fromStdString(k_orcad + "/rs232_cm.bot")});
    EXPECT_TRUE(layer_has_data(30));
    EXPECT_FALSE(layer_has_data(31));
    EXPECT_NE(std::string(g_last_error_text.GetString()).find("README.txt"), std::string::npos)
        << g_last_error_text.GetString();
}

} // namespace
