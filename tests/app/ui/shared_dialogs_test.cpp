// The shared prompts as the user meets them, offscreen: each dialog is opened, filled and ended
// through run_modal's driver and captured under build/tests/dialog_captures; a failed check keeps
// the dialog open on its field with the caller's values untouched; a resized dialog reopens where
// it was, kept on a smaller screen; the folder picker's checks; and, over the running program,
// the commands that open them from the menu: Setup > Units on a real board (there and back, and
// No), Max Undo Memory with the exceeded form, AutoSave Period and the file filters of File > Open.
#include "app/dialogs/CSelectFolderDialog.h"
#include "app/dialogs/CUndoMemoryDlg.h"
#include "app/dialogs/CUnitsAndResolutionDialog.h"
#include "app/dialogs/file_prompts.h"
#include "app/dialogs/numeric_dialogs.h"
#include "app/dialogs/picker_dialogs.h"
#include "app/dialogs/text_dialogs.h"
#include "app/dialogs/window_helpers.h"
#include "dialog_capture.h"

#include "app/CCustomFileDialog.h"
#include "app/dialog_commands.h"
#include "app/frame_requests.h"
#include "app/job_saving.h"
#include "platform/ui/test_application.h"
#include "real_app_env.h"
#include "support/database_coordinates.h"
#include "support/foundation_test_env.h"
#include "support/foundation_test_folder.h"
#include "support/foundation_units_scope.h"

#include "database/ELEMENT_TABLE.h"
#include "database/LAYER_CHOOSER_BASE.h"
#include "database/VIEW_WINDOW.h"
#include "database/database_units.h"
#include "database/db_units.h"
#include "database/dialog_validators.h"
#include "database/element_counts.h"
#include "database/undo_recording.h"
#include "foundation/paths.h"
#include "foundation/units.h"
#include "platform/CRegistry.h"
#include "platform/settings_folder.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

namespace {

// Gives null when the dialog is not a CExchangeDialog. Drivers that use the result without a check
// rely on having the right kind of dialog in front of them.
QLineEdit* edit_of(QDialog& dialog, int id) {
    auto* d = dynamic_cast<CExchangeDialog*>(&dialog);
    return d ? d->edit(id) : nullptr;
}

// Sets the field and presses OK, with a capture of the filled dialog.
std::function<void(QDialog&)> fill_and_accept(int id, const char* text, std::string shot) {
    // The closure copies shot but keeps only the pointer in text, so the text must outlive the
    // dialog; string literals do. The ASSERT leaves just the closure: with no such field the
    // dialog is neither filled nor accepted, and the calling test goes on.
    return [id, text, shot](QDialog& dialog) {
        QLineEdit* e = edit_of(dialog, id);
        ASSERT_NE(e, nullptr) << shot;
        e->setText(text);
        capture(dialog, shot);
        dialog.accept();
    };
}

// Gives each test an empty cfg folder and a profile key of its own, so stored dialog placements go
// under a test key. The driver in g_modal_driver plays the user and stays installed until it is
// replaced, so a test must set a fitting one before it opens a different kind of dialog.
class SharedDialogs : public FoundationTestEnv {
protected:
    void SetUp() override {
        test_application();
        FoundationTestEnv::SetUp();
        saved_cfg_ = g_cfg_folder;
        g_cfg_folder = folder.file("cfg").c_str();
        std::filesystem::create_directories(folder.file("cfg"));
        g_dialog_profile_key = "Software\\QuillonTest";
    }
    void TearDown() override {
        // Some drivers hold references to locals of the test that has just ended, so the driver is
        // dropped before anything else is torn down.
        g_modal_driver = nullptr;
        g_dialog_profile_key.Empty();
        g_cfg_folder = saved_cfg_;
        FoundationTestEnv::TearDown();
    }
    TestFolder folder;
    // Numbers typed without a unit are read as inches in these tests, and an inch is 10,000,000
    // database units: a typed 1.5 becomes 15000000.
    UnitsScope units{1000, k_unit_inch};
    CString saved_cfg_;
};

TEST_F(SharedDialogs, NumberPromptsTakeTypedLengthsAndUnits) {
    int32_t length = 10000000;
    // A typed unit wins over the current inch: 2 mm is 2 / 25.4 inch, which times 1e7 rounds to
    // 787402 units.
    g_modal_driver = fill_and_accept(k_id_number_edit, "2mm", "prompt_dimension");
    ASSERT_TRUE(prompt_dimension("Width", &length));
    EXPECT_EQ(length, std::lround(2 / 25.4 * 1e7));

    double angle = 45;
    g_modal_driver = [](QDialog& d) {
        EXPECT_EQ(d.windowTitle().toStdString(), "Degrees (CounterClockWise)");
        EXPECT_EQ(edit_of(d, k_id_number_edit)->text().toStdString(), "45");
        // A decimal comma is read like a point, so this gives -12.5 and not -12 or a refusal.
        edit_of(d, k_id_number_edit)->setText("-12,5");
        capture(d, "prompt_angle");
        d.accept();
    };
    ASSERT_TRUE(prompt_angle(&angle));
    EXPECT_EQ(angle, -12.5);

    // Half an inch to begin with. The prompt takes over the typed unit together with the number,
    // so the result is 0.2 in mm and is not converted back to the old unit.
    DIM_VALUE dim = DIM_VALUE::from_db_units(5000000);
    g_modal_driver = fill_and_accept(k_id_number_edit, "0.2 mm", "dim_value");
    ASSERT_TRUE(dim.prompt("Clearance", false));
    EXPECT_EQ(dim.unit, k_unit_mm);
    EXPECT_DOUBLE_EQ(dim.value, 0.2);

    VALUE_WITH_UNITS positive(1, k_unit_inch);
    g_modal_driver = fill_and_accept(k_id_text_edit, "3mil", "prompt_positive_value");
    ASSERT_TRUE(prompt_positive_value(positive, "Size"));
    EXPECT_EQ(positive.unit, k_unit_mil);
    // The driver presses OK once and returns with the dialog still refusing; run_modal then ends
    // without acceptance and the prompt gives false. The value keeps the mil unit from the prompt
    // before.
    g_modal_driver = fill_and_accept(k_id_text_edit, "-1", "prompt_positive_value_refused");
    EXPECT_FALSE(prompt_positive_value(positive, "Size"));
    EXPECT_EQ(box_texts().back(), "-1 is not a valid value");
    EXPECT_EQ(positive.unit, k_unit_mil);

    g_modal_driver = [](QDialog& d) { d.reject(); };
    int32_t kept = 77;
    EXPECT_FALSE(prompt_dimension("Width", &kept));
    EXPECT_EQ(kept, 77) << "Cancel changes nothing";
}

TEST_F(SharedDialogs, EndpointsKeepTheDialogOpenOnTheSecondXAndWriteNothing) {
    lPOINT first(1, 2), second(3, 4);
    // The dialog works on the caller's points through these pointers and may write them only after
    // its checks have passed. It is used without run_modal here, so accept() is called directly
    // and result() tells the outcome.
    CDialogEndpoints dialog("Coordinates", &first, &second);
    // The same text in all four fields makes both endpoints (1.5, 1.5), which is the case to be
    // refused.
    for (int id : {k_id_first_x, k_id_first_y, k_id_second_x, k_id_second_y})
        dialog.edit(id)->setText("1.5");
    capture(dialog, "endpoints");
    dialog.accept();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    ASSERT_FALSE(box_texts().empty());
    EXPECT_EQ(box_texts().back(), "The two endpoints must be different");
    QLineEdit* second_x = dialog.edit(k_id_second_x);
    EXPECT_EQ(second_x->selectedText(), second_x->text()) << "the offending field is selected";
    EXPECT_EQ(first, lPOINT(1, 2));
    EXPECT_EQ(second, lPOINT(3, 4));
    // One changed coordinate is enough to make the points differ: x is now 2 inches, 20000000
    // units, while both y values stay at 15000000.
    dialog.edit(k_id_second_x)->setText("2");
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(first, lPOINT(15000000, 15000000));
    EXPECT_EQ(second, lPOINT(20000000, 15000000));

    // A null second point is allowed and means that there is one point to ask for, so the second
    // pair of fields is disabled.
    lPOINT only(0, 0);
    CDialogEndpoints one("Coordinates", &only, nullptr);
    EXPECT_FALSE(one.edit(k_id_second_x)->isEnabled());
    EXPECT_FALSE(one.edit(k_id_second_y)->isEnabled());
}

TEST_F(SharedDialogs, EveryPromptOpensFillsAndEnds) {
    int32_t minutes = 10;
    CDialogInt autosave("Minutes To Repeat AutoSave", &minutes, 2, 120);
    // 121 is the first value above the upper limit. The refused dialog is not used up: the same
    // object is run again below with 30.
    autosave.edit(k_id_number_edit)->setText("121");
    autosave.accept();
    EXPECT_EQ(box_texts().back(), "Please enter an integer between 2 and 120.");
    g_modal_driver = fill_and_accept(k_id_number_edit, "30", "int_autosave");
    EXPECT_EQ(run_modal(autosave), QDialog::Accepted);
    EXPECT_EQ(minutes, 30);

    VALUE_WITH_UNITS a(1, k_unit_mm), b(2, k_unit_mm);
    CDialogTwoDims dims("Sizes", "Width", "Height", &a, &b);
    // The driver fills the second field alone, so b must take the mil unit without any input for
    // a.
    g_modal_driver = fill_and_accept(k_id_second_edit, "5mil", "two_dims");
    EXPECT_EQ(run_modal(dims), QDialog::Accepted);
    EXPECT_EQ(b.unit, k_unit_mil);

    CDialogTwoAreas areas("Areas", "Smallest", "Largest", "Areas of pads", &a, &b);
    // Zero itself is outside the range for an area; the message asks for more than 0.
    g_modal_driver = fill_and_accept(k_id_number_edit, "0", "two_areas_refused");
    EXPECT_NE(run_modal(areas), QDialog::Accepted);
    EXPECT_EQ(box_texts().back(), "Must be larger than 0");

    lPOINT p(0, 0);
    // The result is in whole units without the inch scale: 2.5 becomes 3 and -2.5 becomes -3,
    // halves going away from zero.
    CDialogXY xy("Offset", &p, 0);
    g_modal_driver = [](QDialog& d) {
        auto& dialog = dynamic_cast<CDialogXY&>(d);
        dialog.x_edit()->setText("2.5");
        dialog.y_edit()->setText("-2.5");
        capture(d, "dialog_xy");
        d.accept();
    };
    EXPECT_EQ(run_modal(xy), QDialog::Accepted);
    EXPECT_EQ(p, lPOINT(3, -3));

    CString name = "old";
    // OK with the text unchanged gives false just as a cancel would, so a caller can take false to
    // mean that there is nothing to do.
    g_modal_driver = fill_and_accept(k_id_text_edit, "old", "prompt_text_unchanged");
    EXPECT_FALSE(prompt_text_changed("Name", name));
    g_modal_driver = fill_and_accept(k_id_text_edit, "new", "prompt_text");
    EXPECT_TRUE(prompt_text_changed("Name", name));
    EXPECT_EQ(name.str(), "new");

    DIM_OR_PERCENT shrink;
    shrink.is_percent = true;
    shrink.percent = 50;
    // Refusal and correction happen within one opening: the first accept() leaves the dialog
    // running, so the driver can set a new text and press OK again. The percent sign in the text
    // keeps the value a percentage, 12.5.
    g_modal_driver = [](QDialog& d) {
        EXPECT_EQ(edit_of(d, k_id_text_edit)->text().toStdString(), "50%");
        edit_of(d, k_id_text_edit)->setText("x");
        d.accept();
        EXPECT_NE(d.result(), QDialog::Accepted) << "refused text keeps the prompt open";
        edit_of(d, k_id_text_edit)->setText("12.5%");
        capture(d, "dimension_or_percent");
        d.accept();
    };
    ASSERT_TRUE(prompt_dimension_or_percent(shrink, "Shrink"));
    EXPECT_EQ(box_texts().back(), "Not a valid value");
    EXPECT_DOUBLE_EQ(shrink.percent, 12.5);

    g_modal_driver = [](QDialog& d) {
        auto& viewer = dynamic_cast<CShowTextDialog&>(d);
        EXPECT_EQ(viewer.viewer()->blockCount(), 2) << "a single line feed starts a line";
        viewer.copy_to_clipboard();
        capture(d, "show_text");
        d.accept();
    };
    EXPECT_TRUE(show_text_modal("Report", "first\nsecond", nullptr));
}

TEST_F(SharedDialogs, PickersCutEntriesAtCommaBlank) {
    // After the cut the entries are 0 Top, 1 Bottom, 2 Inner and 3 Drill, so index 2 gives
    // "Inner", which was no entry of its own in the list passed in.
    std::list<CString> entries = {"Top", "Bottom, Inner", "Drill"};
    g_modal_driver = [](QDialog& d) {
        auto& combo = dynamic_cast<CComboBoxDlg&>(d);
        EXPECT_EQ(combo.combo()->count(), 4) << "an entry holding \", \" becomes two";
        combo.combo()->setCurrentIndex(2);
        capture(d, "choose_from_list");
        d.accept();
    };
    EXPECT_EQ(choose_from_list("Layer", entries).str(), "Inner");
    g_modal_driver = [](QDialog& d) { d.reject(); };
    EXPECT_EQ(choose_from_list("Layer", entries).str(), "") << "Cancel gives an empty text";

    // Starts at 1 and not 0, so that falling back to the first entry would show as a change.
    int32_t index = 1;
    CComboBoxDlg unmatched("Pick", "a, b, c", &index, nullptr);
    unmatched.combo()->setEditText("zzz");
    unmatched.accept();
    EXPECT_EQ(index, 1) << "a text that matches no entry leaves the index";

    index = 0;
    g_modal_driver = [](QDialog& d) {
        auto& list = dynamic_cast<CListBoxDlg&>(d);
        EXPECT_EQ(list.list()->count(), 3);
        list.list()->setCurrentRow(2);
        capture(d, "choose_list_entry");
        d.accept();
    };
    EXPECT_TRUE(choose_list_entry("Entry", "one, two, three", &index));
    EXPECT_EQ(index, 2);

    g_modal_driver = [](QDialog& d) {
        dynamic_cast<CDontAskAgainDlg&>(d).dont_ask_box()->setChecked(true);
        capture(d, "dont_ask_again");
        d.accept();
    };
    // The question is put to the user only when the verbosity is not 0. Yes with the box ticked
    // gives 3, closing gives 0, and the quiet mode below answers a plain Yes, 1, without a dialog.
    g_verbosity = 1;
    EXPECT_EQ(ask_dont_ask_again("Selected elements in visible layers will be deleted.\nAre you "
                                 "sure?"),
              3u);
    g_modal_driver = [](QDialog& d) { d.reject(); };
    EXPECT_EQ(ask_dont_ask_again("Sure?"), 0u) << "closing counts as No";
    g_verbosity = 0;
    g_modal_driver = [](QDialog&) { ADD_FAILURE() << "no dialog in quiet modes"; };
    EXPECT_EQ(ask_dont_ask_again("Sure?"), 1u);
}

TEST_F(SharedDialogs, ResizedDialogReopensWhereItWasKeptOnASmallerScreen) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    CString text = "a";
    {
        // Each dialog lives in a block of its own, so the one before is closed and destroyed
        // before the next is built and looks up the stored placement. A cancelled dialog must
        // store its placement too.
        CTextDialog first("Name", nullptr, &text);
        first.setGeometry(screen.left() + 40, screen.top() + 30, 420, 330);
        first.reject();
    }
    // 281 is the id under which CTextDialog keeps its placement; the key holds it as eight hex
    // digits, 0x00000119.
    const CString key = dialog_placement_key(281);
    EXPECT_EQ(key.str(), "Software\\QuillonTest\\WindowPositions\\ID=0x00000119");
    {
        CTextDialog second("Name", nullptr, &text);
        EXPECT_EQ(second.geometry(), QRect(screen.left() + 40, screen.top() + 30, 420, 330));
        capture(second, "text_dialog_reopened");
    }
    // A placement from a larger screen, and one too small to use.
    CRegistry registry;
    // Stores the four edges, not a width and height. A negative edge wraps in the unsigned value,
    // -3000 becoming 4294964296, so it has to be read back as a signed number.
    const auto store = [&](int l, int t, int r, int b) {
        registry.SetValue(key, "Left", REGISTRY_VALUE(uint32_t(l)));
        registry.SetValue(key, "Top", REGISTRY_VALUE(uint32_t(t)));
        registry.SetValue(key, "Right", REGISTRY_VALUE(uint32_t(r)));
        registry.SetValue(key, "Bottom", REGISTRY_VALUE(uint32_t(b)));
    };
    // These edges make a window 9000 wide and 7000 high that starts left of and above the screen,
    // so moving it is not enough: on a smaller screen it must shrink as well.
    store(-3000, -2000, 6000, 5000);
    {
        CTextDialog clamped("Name", nullptr, &text);
        EXPECT_TRUE(screen.contains(clamped.geometry())) << "kept on the screen";
    }
    // A window 10 by 10 in the lower right corner. Grown to the minimum of 300 by 300 from there
    // it would pass the screen's edge, so the final position has to take the enlarged size into
    // account.
    store(screen.right() - 20, screen.bottom() - 20, screen.right() - 10, screen.bottom() - 10);
    {
        CTextDialog tiny("Name", nullptr, &text);
        EXPECT_TRUE(screen.contains(tiny.geometry()));
        EXPECT_GE(tiny.geometry().width(), 300);
        EXPECT_GE(tiny.geometry().height(), 300);
    }
    // The sorted and unsorted list pickers keep their own placements.
    EXPECT_NE(dialog_placement_key(1802).str(), dialog_placement_key(1822).str());
}

TEST_F(SharedDialogs, FolderPickerTakesATypedFolderAndRefusesBadOnes) {
    std::filesystem::create_directories(folder.file("Data"));
    CString chosen = folder.file("").c_str();
    g_modal_driver = [&](QDialog& d) {
        auto& picker = dynamic_cast<CSelectFolderDialog&>(d);
        ASSERT_NE(picker.folder_edit(), nullptr);
        // The folder Data exists, so this refusal comes from the way the path is written and not
        // from a missing folder. The next text is the opposite case, well written but with no
        // folder behind it, and gets the other message.
        picker.folder_edit()->setText(QString::fromStdString(folder.file("") + "/Data"));
        picker.accept();
        EXPECT_NE(d.result(), QDialog::Accepted);
        EXPECT_EQ(box_texts().back(), "Invalid Folder");
        picker.folder_edit()->setText(QString::fromStdString(folder.file("Missing")));
        picker.accept();
        EXPECT_NE(d.result(), QDialog::Accepted);
        EXPECT_EQ(box_texts().back(), "Folder does not exist.");
        // A slash at the end is accepted, and the chosen path keeps it.
        picker.folder_edit()->setText(QString::fromStdString(folder.file("Data") + "/"));
        capture(d, "select_folder");
        picker.accept();
    };
    ASSERT_TRUE(select_folder(chosen, "Export Into Folder"));
    EXPECT_EQ(chosen.str(), folder.file("Data") + "/");
    // Taken after the successful choice, so the cancel is checked against a path that differs from
    // the one the test began with.
    const CString kept = chosen;
    g_modal_driver = [](QDialog& d) { d.reject(); };
    EXPECT_FALSE(select_folder(chosen, "Export Into Folder"));
    EXPECT_EQ(chosen.str(), kept.str());
}

// The running program: the commands reach their dialogs from the menu.
class DialogCommands : public RealAppEnv {
protected:
    void start_board() {
        start_program({k_real_app_board});
        // A fatal assertion inside start_program returns from that function alone, so the failure
        // has to be asked for here before app is used.
        if (HasFatalFailure())
            return;
        // Events run on both sides of OnIdle: first those left from the start, then those the idle
        // work has posted, so that a test begins with the program settled.
        QApplication::processEvents();
        app->OnIdle();
        QApplication::processEvents();
        // Boxes answered here, not by a window.
        previous_ = set_message_sink(&sink);
    }
    // Every test starts the program on the board.
    void SetUp() override {
        RealAppEnv::SetUp();
        if (!HasFatalFailure())
            start_board();
    }
    void TearDown() override {
        // The earlier sink goes back before the base teardown, the reverse of the order in which
        // start_board put the tests' sink in.
        if (previous_)
            set_message_sink(previous_);
        RealAppEnv::TearDown();
    }
    // Runs a command the way a click does. The menu states are brought up to date first, because
    // triggering a disabled action does nothing and the test would then check a command that never
    // ran. A modal dialog opens, is driven and ends inside trigger(), so its outcome can be
    // checked as soon as this returns.
    void run_menu(unsigned id) {
        QAction* action = app->main_frame()->action(id);
        ASSERT_NE(action, nullptr) << id;
        app->main_frame()->update_menu_states();
        ASSERT_TRUE(action->isEnabled()) << id;
        action->trigger();
        QApplication::processEvents();
    }
    // Setup > Units with the unit and resolution chosen; answer for "Convert existing data".
    void choose_units(int unit, bool fine, int answer, const char* shot = nullptr) {
        // Has to be set before the command runs, since the question comes up while the dialog is
        // being accepted or right after it.
        sink.next_answer = answer;
        int opened = 0;
        // This driver refers to locals of the current call but stays installed after it returns,
        // so a test must set another one before it opens a further dialog.
        g_modal_driver = [&](QDialog& d) {
            ++opened;
            auto& units = dynamic_cast<CUnitsAndResolutionDialog&>(d);
            // The unit constant serves directly as the row in the box, so the rows must stay in
            // the order of the constants.
            units.units_box()->setCurrentIndex(unit);
            units.resolution_button(fine ? 1 : 0)->setChecked(true);
            if (shot)
                capture(d, shot);
            d.accept();
        };
        run_menu(k_cmd_units);
        // Without this count a command that opened no dialog would pass in those tests that expect
        // nothing to change.
        EXPECT_EQ(opened, 1);
    }
    // The sink in place before the tests' own. It stays null when the start fails, which tells
    // TearDown that there is nothing to put back.
    IMessageSink* previous_ = nullptr;
};

TEST_F(DialogCommands, UnitsThereAndBackLeaveEveryCoordinateWithinOneUnit) {
    g_verbosity = 1;
    const int unit = current_user_unit();
    const int other = is_metric_unit(unit) ? k_unit_inch : k_unit_mm;
    // The comparison starts from coarse data. A board in fine resolution is converted first,
    // because its extra digits would be lost on the way back and would count as errors.
    if (is_fine_resolution())
        choose_units(unit, false, IDYES);
    ASSERT_FALSE(is_fine_resolution());
    const std::vector<int64_t> before = job_coordinates();
    // Guards against a nearly empty board, on which the comparison would prove little.
    ASSERT_GT(before.size(), 100u);
    // Compares by position in the list, so the counts must agree first. One unit of difference is
    // let through for rounding to whole units during a conversion.
    const auto expect_close = [&](const char* what) {
        const std::vector<int64_t> after = job_coordinates();
        ASSERT_EQ(after.size(), before.size()) << what;
        for (size_t i = 0; i < before.size(); ++i)
            ASSERT_LE(std::llabs(after[i] - before[i]), 1) << what << " at " << i;
    };
    choose_units(other, false, IDYES, "units_and_resolution");
    EXPECT_EQ(current_user_unit(), other);
    EXPECT_EQ(std::string(g_status_text), "Units changed");
    choose_units(unit, false, IDYES);
    EXPECT_EQ(current_user_unit(), unit);
    expect_close("unit there and back");
    choose_units(unit, true, IDYES);
    EXPECT_TRUE(is_fine_resolution());
    choose_units(unit, false, IDYES);
    EXPECT_FALSE(is_fine_resolution());
    // Still measured against the coordinates from before the first unit change, so the errors of
    // all four conversions together must stay within one unit.
    expect_close("coarse to fine to coarse");
}

TEST_F(DialogCommands, NoToConvertExistingDataIsACancel) {
    g_verbosity = 1;
    const int unit = current_user_unit();
    const bool fine = is_fine_resolution();
    const uint8_t metric = METRIC_UNITS;
    const std::vector<int64_t> before = job_coordinates();
    // Cleared so that a message left from earlier cannot be taken for one from this command.
    g_status_text = "";
    const size_t boxes = sink.boxes.size();
    // Asks for another unit and another resolution at once, so that a No which dropped only one of
    // the two would show.
    choose_units(is_metric_unit(unit) ? k_unit_inch : k_unit_mm, !fine, IDNO);
    ASSERT_EQ(sink.boxes.size(), boxes + 1);
    EXPECT_EQ(sink.boxes.back().text.str(), "Convert existing data?");
    EXPECT_EQ(current_user_unit(), unit);
    EXPECT_EQ(METRIC_UNITS, metric);
    EXPECT_EQ(is_fine_resolution(), fine) << "the resolution is not changed either";
    EXPECT_NE(std::string(g_status_text), "Units changed");
    EXPECT_EQ(job_coordinates(), before);

    // Cancel changes nothing at all.
    g_modal_driver = [](QDialog& d) { d.reject(); };
    run_menu(k_cmd_units);
    EXPECT_EQ(current_user_unit(), unit);
    EXPECT_EQ(is_fine_resolution(), fine);
}

TEST_F(DialogCommands, MaxUndoMemoryAndTheExceededForm) {
    // The field is in KB while the limit is kept in bytes: 100 gives 100 * 1024 = 102400.
    g_modal_driver = fill_and_accept(k_id_undo_limit, "100", "undo_memory");
    run_menu(k_cmd_max_undo_memory);
    EXPECT_EQ(undo_memory_limit(), 102400u);
    g_modal_driver = fill_and_accept(k_id_undo_limit, "2000000", "undo_memory_refused");
    run_menu(k_cmd_max_undo_memory);
    EXPECT_EQ(sink.boxes.back().text.str(), "Please enter a number between 0 and 1000000.");
    EXPECT_EQ(undo_memory_limit(), 102400u);
    g_modal_driver = [](QDialog& d) {
        auto& undo = dynamic_cast<CUndoMemoryDlg&>(d);
        EXPECT_FALSE(undo.exceeded());
        // Within the accepted range, but 900000 KB would be 921600000 bytes and the limit is held
        // at 838860800, which is 800 MB.
        undo.edit(k_id_undo_limit)->setText("900000");
        undo.prompt_box()->setChecked(true);
        d.accept();
    };
    run_menu(k_cmd_max_undo_memory);
    EXPECT_EQ(undo_memory_limit(), 838860800u);
    EXPECT_TRUE(g_undo_prompt_when_exceeded);

    // One operation over a 1 KB limit opens the exceeded form.
    set_undo_memory_limit(1024);
    int exceeded = 0;
    // The count matters more than the answer: one undo step over the limit must bring up the form
    // once, however much the step deletes.
    g_modal_driver = [&](QDialog& d) {
        auto& undo = dynamic_cast<CUndoMemoryDlg&>(d);
        EXPECT_TRUE(undo.exceeded());
        EXPECT_EQ(undo.note()->text().toStdString(),
                  "Limit has been exceeded. Current operation will not be undoable.");
        if (exceeded++ == 0)
            capture(d, "undo_memory_exceeded");
        d.reject();
    };
    // Finds the first layer from 1 to 255 with something on it, since deleting from an empty layer
    // would leave nothing to record. The bound is tested before the table is read, and the
    // assertion below stops the test when no layer has data.
    int layer = 1;
    while (layer <= 255 && !ELEMENT_TABLES[0].layers[layer].has_data())
        ++layer;
    ASSERT_LE(layer, 255);
    // The pair of undo_step calls brackets the deletion as one operation; the limit is passed
    // inside the bracket.
    undo_step(true);
    ELEMENT_TABLES[0].layers[layer].delete_elements(true);
    undo_step(false);
    EXPECT_EQ(exceeded, 1);
    // The flag is global, so it is switched off again for the tests that follow in the same
    // process.
    g_undo_prompt_when_exceeded = false;
}

TEST_F(DialogCommands, AutoSavePeriodAsksWithinTwoTo120Minutes) {
    g_modal_driver = [](QDialog& d) {
        auto* e = edit_of(d, k_id_number_edit);
        ASSERT_NE(e, nullptr);
        // 1 is the last value below the lower limit. The refused dialog stays open, and the same
        // field then takes 45.
        e->setText("1");
        d.accept();
        EXPECT_NE(d.result(), QDialog::Accepted);
        e->setText("45");
        capture(d, "autosave_period");
        d.accept();
    };
    run_menu(33217);
    EXPECT_EQ(app->main_frame()->autosave_period(), 45);
}

TEST_F(DialogCommands, FileOpenFiltersListUpperCaseBoardFiles) {
    QStringList filters;
    g_modal_driver = [&](QDialog& d) {
        filters = dynamic_cast<QFileDialog&>(d).nameFilters();
        capture(d, "file_open");
        d.reject();
    };
    run_menu(57601);
    ASSERT_GT(filters.size(), 2);
    for (const char* name : {"BOARD.GTL", "DRILL.DRL", "board.gtl"}) {
        bool listed = false;
        for (const QString& filter : filters) {
            // This filter would match every name and make the check empty.
            if (filter.startsWith("All Files"))
                continue;
            // Takes the text after the opening bracket and drops the closing one: "Boards (*.a
            // *.b)" leaves "*.a *.b", which is then split at the blanks.
            const QString patterns = filter.section('(', 1).chopped(1);
            // The match is case-sensitive, as regular expressions are by default, so BOARD.GTL
            // counts as listed only if some filter has a pattern for the upper-case ending.
            for (const QString& pattern : patterns.split(' ', Qt::SkipEmptyParts))
                if (QRegularExpression(QRegularExpression::wildcardToRegularExpression(pattern))
                        .match(name)
                        .hasMatch())
                    listed = true;
        }
        EXPECT_TRUE(listed) << name;
    }
}

TEST_F(DialogCommands, SaveByBoardLayerAsksTheBaseName) {
    const std::string base = folder.file("split");
    g_modal_driver = [&](QDialog& d) {
        auto& files = dynamic_cast<CCustomFileDialog&>(d);
        EXPECT_EQ(files.windowTitle().toStdString(), "Save By Board Layer: Base Name");
        files.setDirectory(QString::fromStdString(folder.file("")));
        // The extension is given on purpose: the base name kept afterwards must be the path
        // without ".bin".
        files.selectFile(QString::fromStdString(base + ".bin"));
        capture(d, "save_by_board_layer");
        files.accept();
    };
    run_menu(33040);
    EXPECT_EQ(std::string(g_base_name), base);
}

TEST_F(DialogCommands, ChooseOfTheMessagesAsksWithTheListPicker) {
    // The tests' sink would answer by itself, so the program's own sink is put back for this test;
    // its choose() is what opens the picker. Row 1 of the two entries is "b".
    set_message_sink(previous_);
    g_modal_driver = [](QDialog& d) {
        auto& combo = dynamic_cast<CComboBoxDlg&>(d);
        combo.combo()->setCurrentIndex(1);
        d.accept();
    };
    EXPECT_EQ(message_sink().choose("Pick", "a, b", {"a", "b"}).str(), "b");
    set_message_sink(&sink);
}

} // namespace

namespace {

TEST_F(DialogCommands, SetLevelTakesAZoomWithinTheViewsLimits) {
    g_modal_driver = [](QDialog& d) {
        EXPECT_EQ(d.windowTitle().toStdString(), "Zoom level");
        auto* e = edit_of(d, k_id_number_edit);
        ASSERT_NE(e, nullptr);
        // Zero lies outside the allowed zoom range. The refusal leaves the dialog open, so 2.5 can
        // be entered in the same run.
        e->setText("0");
        d.accept();
        EXPECT_NE(d.result(), QDialog::Accepted);
        e->setText("2.5");
        capture(d, "set_level");
        d.accept();
    };
    run_menu(k_cmd_set_level);
    // Just the first 40 characters are compared, up to the middle of the second line, so the rest
    // of the message is not tied down here.
    EXPECT_EQ(sink.boxes.back().text.Left(40).str(), "0 is not a valid value.\nEnter a value be");
    EXPECT_DOUBLE_EQ(g_view_window.zoom, 2.5);
    EXPECT_EQ(app->main_frame()->action(k_cmd_set_level)->shortcut(), QKeySequence("Shift+Z"));
}

TEST_F(DialogCommands, DrainingRequestsOfOneKindKeepsEveryOtherRequest) {
    CMainFrame* frame = app->main_frame();
    // Other requests may already be waiting after the start, so the later check is relative to
    // this number.
    const size_t before = frame->pending_requests();
    for (int kind : {k_request_refresh_overview, k_request_none_10, k_request_refresh_overview,
                     k_request_none_11, k_request_refresh_overview})
        post_frame_app_message(kind, 0);
    // The refresh requests are posted with others in between, so draining must pick them out of
    // the whole queue and not stop at the first request of another kind. The result is the number
    // removed.
    EXPECT_EQ(frame->drain_app_messages(k_request_refresh_overview), 3u);
    EXPECT_EQ(frame->pending_requests(), before + 2) << "the other requests stay queued";
    EXPECT_EQ(frame->drain_app_messages(k_request_refresh_overview), 0u);
    EXPECT_EQ(frame->drain_app_messages(k_request_none_10), 1u);
    EXPECT_EQ(frame->drain_app_messages(k_request_none_11), 1u);
}

} // namespace

namespace {

TEST_F(SharedDialogs, ItemTextReplacedAndPathsFittedToTheWindow) {
    CUnitsAndResolutionDialog units;
    // Item 2062 is the button of the fine resolution. Only the matching part of its text is
    // replaced; the words around it stay.
    replace_in_dialog_item_text(&units, 2062, "nanometer", "nm");
    EXPECT_EQ(units.resolution_button(1)->text().toStdString(), "0.1 microinch / 1 nm");
    replace_in_dialog_item_text(&units, 9999, "a", "b"); // no such item: nothing happens

    QLabel label;
    // Ten average characters and 2 pixels to spare: the remainder is too small for an eleventh, so
    // the count comes out as 10.
    label.resize(10 * label.fontMetrics().averageCharWidth() + 2, 20);
    EXPECT_EQ(chars_fitting_window(&label), 10);
    const CString path = "/very/long/folder/names/board.gtl";
    set_window_text_abbreviated(&label, path);
    EXPECT_LE(label.text().size(), 10);
    EXPECT_EQ(abbreviate_path(path, 10).str(), label.text().toStdString());
    QLabel narrow;
    narrow.resize(0, 20);
    EXPECT_EQ(abbreviate_path_to_window(path, &narrow).str(), path.str())
        << "no character fits: the path is kept";
}

TEST_F(SharedDialogs, FontDialogWritesTheChosenFontBack) {
    // Zeroed as a whole, because the structure is later compared byte by byte, including the part
    // of the name field behind the text.
    LOGFONT lf{};
    std::strcpy(lf.lfFaceName, "Sans");
    // A negative height is the character height in pixels, so -12 has to become a pixel size of 12
    // and come back with its sign.
    lf.lfHeight = -12;
    lf.lfWeight = 700;
    lf.lfItalic = 1;
    const QFont start = font_from_logfont(lf);
    EXPECT_EQ(start.family().toStdString(), "Sans");
    EXPECT_EQ(start.pixelSize(), 12);
    EXPECT_EQ(start.weight(), QFont::Bold);
    EXPECT_TRUE(start.italic());
    LOGFONT back{};
    logfont_from_font(start, back);
    EXPECT_EQ(back.lfHeight, -12);
    EXPECT_EQ(back.lfWeight, 700);
    EXPECT_EQ(back.lfItalic, 1);
    EXPECT_STREQ(back.lfFaceName, "Sans");

    QFont shown;
    // The expected font is read from the dialog and not taken from lf, since the dialog may show
    // another font when the machine lacks the one asked for.
    g_modal_driver = [&](QDialog& d) {
        shown = dynamic_cast<QFontDialog&>(d).currentFont();
        capture(d, "choose_font");
        d.accept();
    };
    ASSERT_TRUE(choose_font(lf));
    // Begins as a copy of the result, so fields that logfont_from_font does not write compare
    // equal, and the comparison is about those it does write.
    LOGFONT expected = lf;
    logfont_from_font(shown, expected);
    EXPECT_EQ(std::memcmp(&expected, &lf, sizeof lf), 0) << "the dialog's font is written back";
    const LOGFONT kept = lf;
    g_modal_driver = [](QDialog& d) { d.reject(); };
    EXPECT_FALSE(choose_font(lf));
    EXPECT_EQ(std::memcmp(&kept, &lf, sizeof lf), 0) << "Cancel changes nothing";
}

} // namespace

namespace {

// Global because take_until_second is a plain function and cannot capture; it has to be cleared
// before each run.
std::vector<std::string> g_seen_files;
// Gives true after the first path and false after the second, and false asks the dialog runner to
// stop.
bool take_until_second(const char* path) {
    g_seen_files.push_back(std::filesystem::path(path).filename().string());
    return g_seen_files.size() < 2;
}

TEST_F(SharedDialogs, SeveralChosenFilesGoToTheCallbackInOrderUntilOneRefuses) {
    for (const char* name : {"a.gbr", "b.gbr", "c.gbr"})
        std::ofstream(folder.file(name)) << "G04*\n";
    const auto choose_all = [&](QDialog& d) {
        auto& files = dynamic_cast<CCustomFileDialog&>(d);
        files.setDirectory(QString::fromStdString(folder.file("")));
        // fileNameEdit is the name field inside Qt's own file dialog, so this needs that dialog
        // and not the platform's. Several names are typed in quotes with blanks between them and
        // are looked up in the directory set just before.
        files.findChild<QLineEdit*>("fileNameEdit")->setText("\"a.gbr\" \"b.gbr\" \"c.gbr\"");
        capture(d, "browse_files");
        files.accept();
    };
    const std::filesystem::path cwd = std::filesystem::current_path();
    {
        // The null title makes the dialog fall back to "Browse Files".
        auto browse = make_file_browse(nullptr, nullptr, nullptr, nullptr, true, true);
        EXPECT_EQ(browse->windowTitle().toStdString(), "Browse Files");
        g_modal_driver = choose_all;
        g_seen_files.clear();
        // False because the callback refused: b.gbr is still handed over, c.gbr no longer is.
        EXPECT_FALSE(run_file_dialog(*browse, take_until_second, true));
        EXPECT_EQ(g_seen_files, (std::vector<std::string>{"a.gbr", "b.gbr"}));
        EXPECT_EQ(std::filesystem::current_path(), cwd) << "the current directory is kept";
    }
    {
        auto browse = make_file_browse("Import", nullptr, nullptr, nullptr, true, true);
        std::vector<std::string> each;
        // Opens with the driver left from the block above. This callback returns nothing and so
        // cannot refuse, which is why all three files arrive.
        EXPECT_TRUE(run_file_dialog_each(*browse, [&](CString path) {
            each.push_back(std::filesystem::path(path.str()).filename().string());
        }));
        EXPECT_EQ(each, (std::vector<std::string>{"a.gbr", "b.gbr", "c.gbr"}));
    }
    {
        CString text = folder.file("notes.txt").c_str();
        g_modal_driver = [&](QDialog& d) {
            auto& files = dynamic_cast<QFileDialog&>(d);
            EXPECT_TRUE(files.nameFilters().front().startsWith("Text Files (*.txt"));
            d.reject();
        };
        EXPECT_FALSE(browse_for_text_file(text, nullptr, false));
        EXPECT_EQ(text.str(), folder.file("notes.txt")) << "Cancel leaves the path";
    }
}

} // namespace
