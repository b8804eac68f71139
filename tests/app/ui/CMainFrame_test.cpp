/*
 * Drives the main frame with a test document, a command router and a recording view hook. Commands
 * enter through the router or a menu action and change settings, the auto save or a save counter.
 * Posted requests wait in the frame until run_requests handles them, and for view requests the
 * hook's answer decides whether they are done or tried again. Message boxes and status panes are
 * read back from the inherited sink. A second fixture starts with a modified document to test the
 * question asked before a job is given up.
 */
#include "app/CMainFrame.h"
#include "app/CTarnDoc.h"
#include "app/ShellHooks.h"
#include "app/app_state.h"
#include "app/document_services.h"
#include "app/frame_requests.h"
#include "foundation/APP_SETTINGS.h"
#include "foundation/BUSY_GUARD.h"
#include "foundation/log_file.h"
#include "foundation/messages.h"

#include "app/app_test_job.h"
#include "platform/ui/test_application.h"
#include "support/foundation_test_env.h"

#include <QAction>
#include <QApplication>

#include <gtest/gtest.h>

#include "support/checkout_paths.h"
#include <fstream>
#include <functional>
#include <iterator>

namespace {

class MainFrameTest : public FoundationTestEnv {
protected:
    void SetUp() override {
        // Qt needs its application object before any widget is made, so this comes ahead of the
        // frame.
        test_application();
        FoundationTestEnv::SetUp();
        job.install_foundation_hooks();
        // State 2 counts as started; in state 0 the frame holds its requests back.
        g_app_state = 2;
        g_app_mode = APP_MODE();
        // This handler counts the save but leaves the document modified, which the auto save and
        // SaveModified tests rely on.
        router.add(CommandRouter::Document, 57603, [this] { ++saves; });
        doc = std::make_unique<CTarnDoc>();
        frame = std::make_unique<CMainFrame>(router);
        // The call is recorded before the answer is given, so refused tries are counted in
        // view_requests as well.
        shell_hooks().view_request = [this](int kind, long argument) {
            view_requests.emplace_back(kind, argument);
            return view_ready;
        };
    }
    void TearDown() override {
        // The hook captures this fixture, so it is removed before anything it could reach is
        // destroyed.
        shell_hooks().view_request = nullptr;
        frame.reset();
        doc.reset();
        g_app_state = 0;
        FoundationTestEnv::TearDown();
    }
    void process_events() {
        // Handling one event can post another, so several rounds are run.
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }

    // The frame is built on the router, so the router is declared first and destroyed after it.
    TestJob job;
    CommandRouter router;
    std::unique_ptr<CTarnDoc> doc;
    std::unique_ptr<CMainFrame> frame;
    std::vector<std::pair<int, long>> view_requests;
    bool view_ready = true;
    int saves = 0;
};

TEST_F(MainFrameTest, MenusCarryTheirTextsShortcutsAndStates) {
    EXPECT_EQ(g_main_frame, frame.get());
    struct Item {
        unsigned id;
        const char* text;
        const char* shortcut;
    };
    for (const Item& item : {Item{57600, "&New", "Ctrl+N"}, Item{57601, "&Open...", "Ctrl+O"},
                             Item{57603, "&Save", "Ctrl+S"}, Item{33023, "&Revert To Saved", ""},
                             Item{33028, "&Revert To Milestone", ""}, Item{57665, "E&xit", ""}}) {
        QAction* action = frame->action(item.id);
        ASSERT_NE(action, nullptr) << item.id;
        EXPECT_EQ(action->text().toStdString(), item.text);
        EXPECT_EQ(action->shortcut().toString().toStdString(), item.shortcut);
    }
    // The enabled state follows the router: 57603 has the fixture's handler, while 57600 has none
    // and is greyed.
    frame->update_menu_states();
    EXPECT_TRUE(frame->action(57603)->isEnabled());
    EXPECT_FALSE(frame->action(57600)->isEnabled()) << "no application handler in this test";
    frame->action(57603)->trigger();
    EXPECT_EQ(saves, 1);
}

TEST_F(MainFrameTest, AutoSaveSavesOnlyAModifiedDocumentWithAPath) {
    EXPECT_FALSE(frame->autosave_running());
    EXPECT_EQ(frame->autosave_period(), 10);
    // The command is a toggle: the first dispatch starts the auto save, and the same one at the
    // end of the test stops it.
    router.dispatch(33216);
    EXPECT_TRUE(frame->autosave_running());
    EXPECT_EQ(router.update(33216).checked, 1);
    // A refused period leaves the old one in force, so 10 is still read back.
    frame->set_autosave_period(1);
    EXPECT_EQ(frame->autosave_period(), 10) << "periods below 2 minutes are refused";

    doc->SetModifiedFlag(true);
    // The timer's function is called directly, so the test need not wait for minutes. The events
    // are then processed before counting, so a save that is posted rather than made at once is
    // seen too.
    frame->on_autosave_timer();
    process_events();
    EXPECT_EQ(saves, 0) << "a job never saved has no file to save to";
    // The document is still modified from above, so the path is the only thing that changes
    // between the two timer calls.
    doc->SetPathName("/tmp/x.bin", false);
    frame->on_autosave_timer();
    process_events();
    EXPECT_EQ(saves, 1);
    router.dispatch(33216);
    EXPECT_FALSE(frame->autosave_running());
}

TEST_F(MainFrameTest, RequestsWaitUntilTheApplicationHasStarted) {
    g_app_state = 0;
    post_frame_app_message(k_request_set_view_active, 1);
    // A run in state 0 keeps the request rather than losing it, and the next run in state 2
    // delivers it.
    frame->run_requests();
    EXPECT_TRUE(view_requests.empty());
    EXPECT_EQ(frame->pending_requests(), 1u);
    g_app_state = 2;
    frame->run_requests();
    ASSERT_EQ(view_requests.size(), 1u);
    EXPECT_EQ(frame->pending_requests(), 0u);
}

TEST_F(MainFrameTest, ScrollRequestsMergeAndOthersStillRun) {
    // Arguments 0, 1 and 2 are posted, but a single scroll with argument 0 arrives, so the first
    // request stands for the later ones.
    for (int i = 0; i < 3; ++i)
        post_frame_app_message(k_request_scroll_view, i);
    post_frame_app_message(k_request_set_view_active, 1);
    frame->run_requests();
    const std::vector<std::pair<int, long>> expected{{k_request_scroll_view, 0},
                                                     {k_request_set_view_active, 1}};
    EXPECT_EQ(view_requests, expected);
}

TEST_F(MainFrameTest, RequestWhosePreconditionFailsIsRetried) {
    view_ready = false;
    post_frame_app_message(k_request_show_scroll_bars, 1);
    frame->run_requests();
    EXPECT_EQ(frame->pending_requests(), 1u);
    view_ready = true;
    frame->run_requests();
    EXPECT_EQ(frame->pending_requests(), 0u);
    // Two calls were recorded: the refused one and the one that succeeded.
    EXPECT_EQ(view_requests.size(), 2u);
}

TEST_F(MainFrameTest, RequestWhosePreconditionNeverHoldsIsDroppedAfterItsTries) {
    // A scroll-bar request without a view used to be tried again every 300 ms for ever.
    set_log_folder(CString(QUILLON_TEST_BINARY_DIR));
    view_ready = false;
    post_frame_app_message(k_request_show_scroll_bars, 1);
    // Counting from 1 makes one run fewer than the limit, so the request is still pending here and
    // the single run after the loop uses up its last try.
    for (int i = 1; i < CMainFrame::k_request_retry_limit; ++i)
        frame->run_requests();
    EXPECT_EQ(frame->pending_requests(), 1u) << "still within its tries";
    frame->run_requests();
    EXPECT_EQ(frame->pending_requests(), 0u);
    EXPECT_EQ(view_requests.size(), size_t(CMainFrame::k_request_retry_limit));
    ASSERT_TRUE(is_log_open()) << "the dropped request is logged";
    std::ifstream log(log_file_path().GetString());
    const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    // The log line carries the request's kind and, in brackets, its argument, here the 1 posted
    // above.
    EXPECT_NE(text.find("Deferred request 7 (1) dropped"), std::string::npos) << text;
    // Requests behind it run again.
    view_ready = true;
    post_frame_app_message(k_request_show_scroll_bars, 0);
    frame->run_requests();
    EXPECT_EQ(frame->pending_requests(), 0u);
}

// The frame's option rows: what each command changes, and what it leaves alone.
struct OptionRowCase {
    // prepare sets the starting point, command is then dispatched through the router, and check
    // looks at the result.
    const char* name;
    std::function<void()> prepare;
    unsigned command;
    std::function<void()> check;
};

TEST_F(MainFrameTest, OptionRowsFollowTheirRules) {
    const auto set_size = [](int size) {
        g_app_settings.set(settings_field::toolbar_button_size, size);
    };
    const OptionRowCase cases[] = {
        {"SameButtonSizeShowsNoMessage", [&] { set_size(24); }, 33892,
         [this] {
             EXPECT_TRUE(sink.boxes.empty());
             EXPECT_EQ(g_app_settings.get(settings_field::toolbar_button_size), 24);
         }},
        {"OtherButtonSizeAsksForARestart", [&] { set_size(24); }, 33894,
         [this] {
             // A failed ASSERT leaves only this lambda: boxes[0] is never read from an empty list,
             // and the loop still goes on to restore the settings.
             ASSERT_EQ(sink.boxes.size(), 1u);
             EXPECT_NE(sink.boxes[0].text.str().find("You must restart"), std::string::npos);
             // The new size is stored at once, although the message asks for a restart.
             EXPECT_EQ(g_app_settings.get(settings_field::toolbar_button_size), 48);
         }},
        {"BackgroundKeepsTheViewsFromDrawing", [] { set_messages_mode(1); }, 33268,
         [this] {
             // Background is mode -1. It is kept both in the running verbosity and in the
             // settings, and it holds the drawing lock until another mode is chosen.
             EXPECT_EQ(g_verbosity, -1);
             EXPECT_NE(g_ui_lock, 0);
             EXPECT_EQ(g_app_settings.get(settings_field::messages_mode), -1);
             EXPECT_EQ(router.update(33268).checked, 1);
             EXPECT_TRUE(router.update(33268).radio);
             ASSERT_TRUE(router.dispatch(33187));
             EXPECT_EQ(g_ui_lock, 0) << "leaving Background lets the views draw again";
         }},
        {"SplashScreenIsCheckedWhileItsBitIsClear",
         [] { g_app_settings.image()[557] &= uint8_t(~0x40); }, 33617,
         [this] {
             // The bit has the opposite sense to the check mark: the command takes it from clear
             // to set, and the row goes from checked to unchecked.
             EXPECT_EQ(g_app_settings.image()[557] & 0x40, 0x40);
             EXPECT_EQ(router.update(33617).checked, 0);
         }},
        {"TranscodeReportIsARadioGroup", [] {}, 33828,
         [this] {
             EXPECT_EQ(g_app_settings.get(settings_field::transcode_report_mode), 2);
             EXPECT_EQ(router.update(33828).checked, 1);
             EXPECT_EQ(router.update(33826).checked, 0);
         }},
    };
    // The cases change the live settings, so both copies are taken before the loop runs the first
    // prepare.
    const APP_SETTINGS saved = g_app_settings;
    const signed char verbosity = g_verbosity;
    for (const OptionRowCase& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        // The lock and the boxes are reset after prepare, so what check finds comes from the
        // command alone.
        g_ui_lock = 0;
        sink.boxes.clear();
        ASSERT_TRUE(router.dispatch(c.command));
        c.check();
    }
    // The settings are put back last, so the saved copy has the final word over whatever the mode
    // change writes.
    set_messages_mode(verbosity);
    g_app_settings = saved;
}

TEST_F(MainFrameTest, StatusTextRequestAndUnknownKinds) {
    // Posting only queues the text; the pane shows it once the requests have run.
    post_status_text("Later text");
    frame->run_requests();
    EXPECT_STREQ(sink.panes[0], "Later text");
    // Kind 3 has no handling in the frame, so running it reports error 15 and does not pass
    // silently.
    post_frame_app_message(3, 0);
    frame->run_requests();
    EXPECT_EQ(g_last_error_code, 15);
}

TEST_F(MainFrameTest, JobNameRequestNamesTheDocument) {
    set_job_name("/boards/panel.gbr");
    // With true the job's extension is replaced, so panel.gbr becomes panel.bin. With false ".bin"
    // is added to the full name, giving panel.gbr.bin.
    post_job_name_request(true);
    frame->run_requests();
    EXPECT_STREQ(doc->GetPathName(), "/boards/panel.bin");
    post_job_name_request(false);
    frame->run_requests();
    EXPECT_STREQ(doc->GetPathName(), "/boards/panel.gbr.bin");
}

TEST_F(MainFrameTest, ReadyOnceTheBarLayoutIsApplied) {
    EXPECT_FALSE(frame->IsFrameReady());
    frame->RestoreToolbars();
    EXPECT_TRUE(frame->IsFrameReady());
    // Readiness needs both conditions: the layout is still applied, but state 1 alone makes the
    // frame not ready.
    g_app_state = 1;
    EXPECT_FALSE(frame->IsFrameReady());
}

} // namespace

namespace {

// Every test here starts with unsaved changes, the condition under which SaveModified has
// something to ask.
class SaveModifiedTest : public MainFrameTest {
protected:
    void SetUp() override {
        MainFrameTest::SetUp();
        doc->SetModifiedFlag(true);
    }
};

TEST_F(SaveModifiedTest, AnswersDecideWhetherTheJobMayGo) {
    // The save handler of the fixture counts but leaves the document modified: a failed save.
    sink.next_answer = IDYES;
    // A Yes is not enough: the job may go only if the document is no longer modified after the
    // save.
    EXPECT_FALSE(frame->SaveModified()) << "Yes with a failed save keeps the job";
    EXPECT_EQ(saves, 1);
    // Adding a handler for the same command replaces the fixture's, since the count goes from 1 to
    // 2 and not to 3. This one clears the flag, as a successful save would.
    router.add(CommandRouter::Document, 57603, [this] {
        ++saves;
        doc->SetModifiedFlag(false);
    });
    EXPECT_TRUE(frame->SaveModified());
    EXPECT_EQ(saves, 2);
    // The save just made cleared the flag, so it is set again for the No and Cancel answers.
    doc->SetModifiedFlag(true);
    sink.next_answer = IDNO;
    EXPECT_TRUE(frame->SaveModified());
    // No lets the job go without saving, so the count stays at 2.
    EXPECT_EQ(saves, 2);
    sink.next_answer = IDCANCEL;
    EXPECT_FALSE(frame->SaveModified());
    ASSERT_FALSE(sink.boxes.empty());
    // The document has no path in this test, so the question calls it Untitled.
    EXPECT_STREQ(sink.boxes.back().text, "Save changes to Untitled?");
}

} // namespace
