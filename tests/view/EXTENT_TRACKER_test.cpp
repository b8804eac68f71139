/*
 * Checks how the data extent's tracker comes and goes with its listeners, and how it finds changes
 * by a walk cut into small steps. The first listener creates the tracker and starts its timer;
 * removing the last one ends both. The tests put counters in place of the timer entries and call
 * run_extent_walk_steps by hand for each tick.
 */
#include "view/EXTENT_TRACKER.h"

#include "foundation/BUSY_GUARD.h"
#include "support/database_test_env.h"
#include "view/view_window_seam.h"

#include <gtest/gtest.h>

namespace {

int g_calls = 0;
lRECT g_seen;
void listener(EXTENT_TRACKER& t) {
    ++g_calls;
    g_seen = t.published();
}
void other_listener(EXTENT_TRACKER&) {}

int g_timer_starts = 0;
int g_timer_stops = 0;

class ExtentTrackerTest : public DatabaseTestEnv {
protected:
    void SetUp() override {
        DatabaseTestEnv::SetUp();
        g_calls = 0;
        g_timer_starts = g_timer_stops = 0;
        clear_timer_entries();
        g_view_window_seam.start_extent_timer = [] { ++g_timer_starts; };
        g_view_window_seam.stop_extent_timer = [] { ++g_timer_stops; };
        // The walk does nothing while this lock is set; TearDown sets it again.
        g_ui_lock = 0;
    }
    void TearDown() override {
        // The tracker outlives a test as long as a listener is left, so both are removed, whether
        // or not the test added them.
        remove_extent_listener(listener);
        remove_extent_listener(other_listener);
        clear_timer_entries();
        g_ui_lock = 1;
        DatabaseTestEnv::TearDown();
    }
    static void clear_timer_entries() {
        g_view_window_seam.start_extent_timer = nullptr;
        g_view_window_seam.stop_extent_timer = nullptr;
        g_view_window_seam.post_extent_walk = nullptr;
    }
    // Runs ticks until a walk has completed (bounded).
    static int run_walk() {
        // The first call came from adding the listener, so the second means a published change.
        // Without a change the loop ends only at 1000 ticks.
        int ticks = 0;
        do {
            run_extent_walk_steps();
            ++ticks;
        } while (ticks < 1000 && g_calls < 2);
        return ticks;
    }
};

TEST_F(ExtentTrackerTest, NoListenerNoTrackerNoTimer) {
    EXPECT_FALSE(extent_tracker_exists());
    EXPECT_EQ(get_data_extent(), lRECT(0, 0, 0, 0));
    run_extent_walk_steps();
    EXPECT_EQ(g_timer_starts, 0);
}

TEST_F(ExtentTrackerTest, ListenersAreCalledOnceAtOnceAndKeptOnce) {
    pad(0, 3, 1, 10, 1000, 2000);
    add_extent_listener(listener);
    EXPECT_EQ(g_calls, 1);
    EXPECT_TRUE(g_seen.contains(1000, 2000));
    add_extent_listener(listener);
    EXPECT_EQ(g_calls, 1);
    add_extent_listener(other_listener);
    // The second listener joins the running tracker, so the timer is not started again.
    EXPECT_EQ(g_timer_starts, 1);
    remove_extent_listener(listener);
    EXPECT_TRUE(extent_tracker_exists());
    remove_extent_listener(other_listener);
    EXPECT_FALSE(extent_tracker_exists());
    EXPECT_EQ(g_timer_stops, 1);
}

TEST_F(ExtentTrackerTest, WalksInSmallStepsAndPublishesChanges) {
    for (int layer = 1; layer <= 40; ++layer)
        pad(0, layer, 1, 10, layer * 1000, 0);
    add_extent_listener(listener);
    const lRECT initial = g_seen;
    // Data added after the tracker started shows after the next complete walk, which takes
    // several ticks for forty layers.
    pad(1, 50, 1, 10, -500000, 700000);
    const int ticks = run_walk();
    // More than three ticks show that the walk is really split up.
    EXPECT_GT(ticks, 3);
    EXPECT_EQ(g_calls, 2);
    EXPECT_TRUE(g_seen.contains(-500000, 700000));
    EXPECT_TRUE(g_seen.contains_rect(lRECT(1000, 0, 40000, 0)));
    EXPECT_NE(g_seen, initial);
    // An unchanged extent calls nobody.
    for (int i = 0; i < 50; ++i)
        run_extent_walk_steps();
    EXPECT_EQ(g_calls, 2);
}

TEST_F(ExtentTrackerTest, NothingRunsWhileLocked) {
    add_extent_listener(listener);
    // The pad comes after the listener, so an unlocked walk would have a change to publish; the
    // count stays at the one call made on adding.
    pad(0, 1, 1, 10, 77, 77);
    g_ui_lock = 1;
    for (int i = 0; i < 50; ++i)
        run_extent_walk_steps();
    EXPECT_EQ(g_calls, 1);
    g_ui_lock = 0;
}

} // namespace
