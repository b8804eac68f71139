/*
 * Follows progress reports from the calls that make them to a callback, the status text or a
 * dialog, and aborts from the user back to the code that is working. Contexts form a stack whose
 * top receives the reports, and scopes add a busy state and an optional dialog that they take down
 * again when they end. An abort is first only noted; a later poll consumes it and may throw, and
 * run_guarded turns that exception into a false result. The throttle time, the stack top and the
 * pending abort are globals shared by these functions.
 */
#include "foundation/CAMUserMessages.h"
#include "foundation/exceptions.h"
#include "foundation/time_texts.h"
#include "support/foundation_test_env.h"

#include <stdexcept>

namespace {

using ProgressTest = FoundationTestEnv;

// Records every text its context shows.
std::vector<std::string> g_shown;
// Tests that use this callback clear the list first, because it outlives each of them.
bool recording_callback(const char* text) {
    g_shown.push_back(text);
    return true;
}

// Makes the next throttled report due at once.
void let_throttle_pass() {
    // Moves the last report back by more than ten intervals, 20001 ms at the usual 2000, so no
    // test has to sleep.
    g_progress_last_update = process_clock_ms() - 10 * g_progress_interval_ms - 1;
}

struct ComposeCase {
    const char* prefix;
    const char* detail;
    const char* expected;
};

class ComposeTest : public ::testing::TestWithParam<ComposeCase> {};

// The detail goes in parentheses after a plain prefix, but directly after one such as "Points: "
// that already leads up to it. A null detail adds nothing, not even empty parentheses, and the
// suffix follows in every case.
TEST_P(ComposeTest, Text) {
    PROGRESS_CONTEXT context;
    context.prefix = GetParam().prefix;
    context.suffix = " of 900";
    EXPECT_EQ(context.compose(GetParam().detail), CString(GetParam().expected) + " of 900");
}

INSTANTIATE_TEST_SUITE_P(Cases, ComposeTest,
                         ::testing::Values(ComposeCase{"Reading", "200", "Reading (200)"},
                                           ComposeCase{"Points: ", "200", "Points: 200"},
                                           ComposeCase{"", "200", "200"},
                                           ComposeCase{"Reading", nullptr, "Reading"},
                                           ComposeCase{"", nullptr, ""}));

// Reporting code may run with no context open: the calls return false or an empty prefix and leave
// the status text alone.
TEST_F(ProgressTest, NothingHappensWithoutAContext) {
    EXPECT_FALSE(progress_printf("Reading %d", 1));
    EXPECT_FALSE(progress_detail("x"));
    progress_set_prefix("Step");
    EXPECT_EQ(progress_swap_prefix("A"), "");
    EXPECT_EQ(g_status_text, "");
}

TEST_F(ProgressTest, ThrottleShowsOneReportPerInterval) {
    g_shown.clear();
    PROGRESS_CONTEXT context(recording_callback);
    EXPECT_EQ(g_progress_interval_ms, 2000);
    context.prefix = "Layer";
    let_throttle_pass();
    // The first count is shown and restarts the interval, so 64, coming right after it, is dropped
    // and not queued. The next text shown is the 96 after the throttle is moved again.
    progress_count_throttled(32);
    progress_count_throttled(64);
    EXPECT_EQ(g_shown, std::vector<std::string>{"Layer (32)"});
    let_throttle_pass();
    progress_count_throttled(96);
    EXPECT_EQ(g_shown.back(), "Layer (96)");
}

// A fast counting loop reads the clock only every few calls: a report that falls due while calls
// are skipped comes at most 16 calls late, never lost.
TEST_F(ProgressTest, AFastCountingLoopReportsAtMostSixteenCallsLate) {
    g_shown.clear();
    PROGRESS_CONTEXT context(recording_callback);
    context.prefix = "Walk";
    const int interval = g_progress_interval_ms;
    // With an interval of 1000 seconds none of the next 1000 calls can be due.
    g_progress_interval_ms = 1000000;
    for (int i = 1; i <= 1000; ++i)
        progress_count_throttled(32 * i);
    // Elapsed time is never below zero, so an interval of -1 is exceeded at every clock reading.
    // The calls still needed are therefore those that skip the clock. The limit of 100 ends the
    // loop if no report ever comes.
    EXPECT_TRUE(g_shown.empty());
    // Due from now on, without anyone moving the throttle.
    g_progress_interval_ms = -1;
    int calls = 0;
    while (g_shown.empty() && calls < 100)
        progress_count_throttled(32 * (1001 + calls++));
    EXPECT_GE(calls, 1);
    EXPECT_LE(calls, 16);
    // The interval is global and another test expects 2000, so it has to be put back.
    g_progress_interval_ms = interval;
}

TEST_F(ProgressTest, ContextsNestAndUnwind) {
    g_shown.clear();
    PROGRESS_CONTEXT outer(recording_callback);
    {
        // The inner context has no callback. It hides the outer one instead of passing reports up,
        // so "ignored" never reaches the list; its destructor makes the outer context the top
        // again.
        PROGRESS_CONTEXT inner;
        EXPECT_EQ(g_progress_top, &inner);
        EXPECT_FALSE(progress_detail("ignored"));
    }
    EXPECT_EQ(g_progress_top, &outer);
    progress_set_prefix("Pass %d", 2);
    // The swap hands back the old prefix for the caller to restore later. Setting and swapping
    // show their text at once, whereas restoring is silent, which is why the list below has two
    // entries and not three.
    CString old = progress_swap_prefix_count("Merging", 7);
    EXPECT_EQ(old, "Pass 2");
    progress_restore_prefix(old);
    EXPECT_EQ(g_shown, (std::vector<std::string>{"Pass 2", "Merging (7)"}));
    EXPECT_EQ(outer.prefix, "Pass 2");
}

TEST_F(ProgressTest, ShowProgressGoesToAContextWithADisplay) {
    g_shown.clear();
    PROGRESS_CONTEXT context(recording_callback);
    context.prefix = "Reading";
    show_progress("%d", 5);
    EXPECT_EQ(g_shown, std::vector<std::string>{"Reading (5)"});
    EXPECT_EQ(g_status_text, "");
}

// A throttled count looks for Esc when its report is due, so the throttle is moved first;
// otherwise the call could return without noticing the key.
TEST_F(ProgressTest, EscDuringAThrottledStatusReportThrows) {
    PROGRESS_SCOPE scope("Export", false, true);
    EXPECT_EQ(g_status_text, "Working...");
    EXPECT_TRUE(sink.wait_cursor);
    let_throttle_pass();
    sink.request_abort();
    EXPECT_THROW(progress_count_throttled(32), USER_CANCEL_EXCEPTION);
}

TEST_F(ProgressTest, PendingAbortIsConsumedByTheFirstPoll) {
    request_user_abort();
    EXPECT_TRUE(poll_user_abort());
    EXPECT_FALSE(poll_user_abort());
    // A new request is needed since the poll above used up the first. Throwing consumes it as
    // well, so the final poll finds nothing.
    request_user_abort();
    show_progress("Sorting");
    EXPECT_THROW(throw_if_aborted(), USER_CANCEL_EXCEPTION);
    EXPECT_EQ(g_status_text, "Aborted");
    EXPECT_EQ(poll_abort_and_report(), 0);
}

// The inner block ends the scope before the checks: the text, wait cursor, context stack and busy
// count must all be back in their idle state.
TEST_F(ProgressTest, ScopeWithoutDialogClearsItsTextAtTheEnd) {
    {
        PROGRESS_SCOPE scope("Fill", false, false);
        EXPECT_EQ(g_busy_mode, 2);
    }
    EXPECT_EQ(g_status_text, "");
    EXPECT_FALSE(sink.wait_cursor);
    EXPECT_EQ(g_progress_top, nullptr);
    EXPECT_EQ(g_busy_count, 0);
}

// Cancel is reported only through the false result of progress_printf, and the caller decides
// whether to stop. It leaves no pending abort behind for unrelated polls. The dialog text gets CR
// LF line ends and a trailing "...".
TEST_F(ProgressTest, DialogCancelWithoutThrowLeavesTheOperationRunning) {
    PROGRESS_SCOPE scope("Fill", true, 2, false, true);
    ASSERT_NE(sink.last_dialog, nullptr);
    EXPECT_EQ(sink.last_dialog->title(), "Fill");
    EXPECT_TRUE(progress_printf("Layer %d\nof 3", 1));
    EXPECT_EQ(sink.last_dialog->text(), "Layer 1\r\nof 3...");
    sink.last_dialog->press_cancel();
    EXPECT_FALSE(progress_printf("Layer 2"));
    EXPECT_FALSE(poll_user_abort());
}

TEST_F(ProgressTest, DialogCancelThrowsAtTheNextPollNotInTheDialog) {
    bool ok = run_guarded([this] {
        PROGRESS_SCOPE scope("Import", true, true);
        // The pointer is good only while the scope lives; after unwinding, the sink no longer has
        // a dialog.
        HeadlessProgressDialog* dialog = sink.last_dialog;
        show_progress("Reading");
        // The button press itself only marks the dialog.
        dialog->press_cancel();
        EXPECT_EQ(dialog->text(), "Aborting...");
        // This call polls, finds the marked dialog and throws through the scope into run_guarded.
        // No message box follows, as the user already knows about the cancel.
        progress_printf("Layer 2");
        ADD_FAILURE() << "the poll after Cancel returned";
    });
    EXPECT_FALSE(ok);
    EXPECT_EQ(g_status_text, "Aborted");
    EXPECT_TRUE(sink.boxes.empty());
    EXPECT_EQ(g_progress_dialog, nullptr);
    EXPECT_EQ(sink.last_dialog, nullptr);
}

using UserMessagesTest = FoundationTestEnv;

TEST_F(UserMessagesTest, WarningAsksEachKeyOnceAndNoEndsTheOperation) {
    sink.next_answer = IDNO;
    bool ok = run_guarded([] {
        CAMUserMessages messages("Import DXF", false);
        messages.Warning(true, "Splines found", "%d on layer %s", 3, "0");
    });
    EXPECT_FALSE(ok);
    ASSERT_EQ(sink.boxes.size(), 1u);
    EXPECT_EQ(sink.boxes[0].text, "Warning: Splines found.\n3 on layer 0.\nContinue?");
    // A declined prompt shows only "Aborted".
    EXPECT_EQ(g_status_text, "Aborted");

    CAMUserMessages messages("Import DXF", false);
    // An answer other than IDNO lets the operation go on. The key "Images" is then settled for
    // this object, so the IDNO prepared for the second call is never asked for and the count stays
    // at two boxes.
    sink.next_answer = 0;
    messages.Warning(true, "Images", nullptr);
    EXPECT_EQ(sink.boxes.back().text, "Warning: Images.\nContinue?");
    sink.next_answer = IDNO;
    messages.Warning(true, "Images", "%s", "again");
    EXPECT_EQ(sink.boxes.size(), 2u);
}

// At verbosity 0 no box appears and the first argument of Warning serves as the answer: true
// continues, false ends the operation with an exception.
TEST_F(UserMessagesTest, QuietRunTakesTheDefaultAndNoEnds) {
    g_verbosity = 0;
    CAMUserMessages messages("Import", false);
    EXPECT_NO_THROW(messages.Warning(true, "a", nullptr));
    EXPECT_THROW(messages.Warning(false, "b", nullptr), std::domain_error);
    EXPECT_TRUE(sink.boxes.empty());
}

TEST_F(UserMessagesTest, ErrorIsShownOnceAsAnAbort) {
    bool ok = run_guarded([] {
        CAMUserMessages messages("Export", false);
        // The percent sign in the file name arrives as an argument. Formatting the finished
        // message a second time on its way to the box or the last error text would damage it.
        messages.Error("Cannot open %s", "50%.dxf");
    });
    EXPECT_FALSE(ok);
    EXPECT_EQ(box_texts(), std::vector<std::string>{"Error:\nCannot open 50%.dxf"});
    EXPECT_EQ(g_status_text, "Aborted");
    EXPECT_EQ(g_last_error_text, "Error:\nCannot open 50%.dxf");
}

// Creating the messages object prepares a hidden dialog but already enters the busy state. The
// window becomes visible with the first progress text.
TEST_F(UserMessagesTest, DialogAppearsWithTheFirstProgress) {
    CAMUserMessages messages("Import ODB", true);
    IProgressDialog* dialog = messages.ProgressWindow();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->visible());
    EXPECT_EQ(g_busy_mode, 2);
    messages.Progress("Step %d", 1);
    EXPECT_TRUE(dialog->visible());
    EXPECT_EQ(dialog->text(), "Step 1...");
    sink.next_choice = "mm";
    EXPECT_EQ(messages.Choose("Units", {"inch", "mm"}), "mm");
}

} // namespace
