/*
 * Checks how nested busy guards lock redraw, disable the windows and minimise the main window, and
 * how they undo this. The fixture replaces the window hooks with lambdas that append a word to
 * log, so the cases can compare the order of effects as well as the end state. Mode 1 holds
 * redraw, mode 2 is used with disabled windows, and mode 3 also minimises.
 */
#include "foundation/BUSY_GUARD.h"
#include "foundation/exceptions.h"
#include "support/foundation_test_env.h"

#include <string>

namespace {

// Records what the guards do to the windows and the view.
class BusyGuardTest : public FoundationTestEnv {
protected:
    void SetUp() override {
        FoundationTestEnv::SetUp();
        // Set after the base SetUp so that a case starts with redraw unlocked; otherwise the last
        // release would not reach zero and no redraw would be logged.
        g_ui_lock = 0;
        g_main_window_state = 3;
        FoundationHooks& hooks = foundation_hooks();
        hooks.enable_registered_windows = [this](bool enable) {
            enabled = enable;
            log += enable ? "enable;" : "disable;";
        };
        hooks.main_window_minimised = [this] { return minimised; };
        hooks.set_main_window_minimised = [this](bool m) {
            minimised = m;
            log += m ? "minimise;" : "restore;";
        };
        hooks.view_exists = [] { return true; };
        hooks.redraw_view = [this] { log += "redraw;"; };
    }
    void TearDown() override {
        g_ui_lock = 1;
        FoundationTestEnv::TearDown();
    }

    bool enabled = true;
    bool minimised = false;
    std::string log;
};

TEST_F(BusyGuardTest, ModeOneOnlySuspendsRedraw) {
    {
        BUSY_GUARD guard(1);
        EXPECT_EQ(g_busy_flag, 1);
        EXPECT_EQ(g_ui_lock, 1);
        EXPECT_EQ(log, "");
    }
    EXPECT_EQ(g_busy_flag, 0);
    EXPECT_EQ(g_ui_lock, 0);
    EXPECT_EQ(g_busy_mode, 0);
    EXPECT_EQ(log, "redraw;");
}

TEST_F(BusyGuardTest, InnerLowerModeChangesNothing) {
    {
        BUSY_GUARD outer(3);
        // The effects are undone in reverse, with the redraw last, once the window is back and
        // enabled.
        EXPECT_EQ(log, "disable;minimise;");
        { BUSY_GUARD inner(1); }
        EXPECT_EQ(log, "disable;minimise;");
        EXPECT_EQ(g_busy_flag, 1);
    }
    EXPECT_EQ(log, "disable;minimise;restore;enable;redraw;");
    EXPECT_EQ(g_main_window_state, 3);
}

TEST_F(BusyGuardTest, InnerHigherModeLastsUntilTheOuterGuardEnds) {
    {
        BUSY_GUARD outer(1);
        {
            BUSY_GUARD inner(3);
            EXPECT_TRUE(minimised);
            EXPECT_FALSE(enabled);
        }
        // The inner guard raised the mode and has ended, yet its effects stay until the outermost
        // guard goes, which avoids flicker between nested steps.
        EXPECT_TRUE(minimised);
        EXPECT_FALSE(enabled);
    }
    EXPECT_FALSE(minimised);
    EXPECT_TRUE(enabled);
}

TEST_F(BusyGuardTest, WindowRestoredByTheUserKeepsItsPlacement) {
    {
        BUSY_GUARD guard(3);
        minimised = false;
        // After this note the guard must not restore the window itself, so "restore;" is missing
        // from the log.
        note_main_window_restored_by_user();
    }
    EXPECT_EQ(log, "disable;minimise;enable;redraw;");
}

TEST_F(BusyGuardTest, ExceptionInModeTwoLeavesTheWindowsEnabled) {
    // Unwinding runs the guard's destructor before run_guarded reports the error, so the count is
    // back at 0 and one message is shown.
    EXPECT_FALSE(run_guarded([] {
        BUSY_GUARD guard(2);
        throw_error("Bad layer");
    }));
    EXPECT_TRUE(enabled);
    EXPECT_EQ(g_busy_count, 0);
    EXPECT_EQ(sink.boxes.size(), 1u);
}

TEST_F(BusyGuardTest, GuardClearsAPendingAbort) {
    request_user_abort();
    BUSY_GUARD guard(1);
    EXPECT_FALSE(poll_user_abort());
}

TEST_F(BusyGuardTest, RedrawSuspensionNeverGoesBelowZero) {
    // A release without a matching lock is ignored: the count stays at 0 and no redraw follows.
    // count_redraw_lock changes the count without redrawing, even on return to 0.
    suspend_redraw(false);
    EXPECT_EQ(g_ui_lock, 0);
    EXPECT_EQ(log, "");
    count_redraw_lock(true);
    count_redraw_lock(false);
    EXPECT_EQ(log, "");
}

TEST_F(BusyGuardTest, AutomationDisablesOnce) {
    disable_application(true);
    // The repeated call is not counted, so the single disable_application(false) below is enough
    // to release everything.
    disable_application(true);
    EXPECT_EQ(g_busy_count, 1);
    EXPECT_FALSE(enabled);
    EXPECT_EQ(g_status_text, "Working...");
    EXPECT_TRUE(application_busy());
    disable_application(false);
    EXPECT_EQ(g_busy_count, 0);
    EXPECT_TRUE(enabled);
    EXPECT_EQ(g_status_text, "");
    EXPECT_FALSE(application_busy());
}

} // namespace
