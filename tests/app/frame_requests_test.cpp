/*
 * Exercises the two ways the interface is silenced, a negative verbosity and an application mode
 * with batch set or no window shown, through the globals g_verbosity, g_ui_lock and g_app_mode. A
 * last test takes file names out of a list of paths.
 */
#include "app/app_state.h"
#include "app/frame_requests.h"

#include "support/foundation_test_env.h"

#include "foundation/BUSY_GUARD.h"
#include "foundation/exceptions.h"

#include <gtest/gtest.h>

namespace {

class VerbosityTest : public FoundationTestEnv {};

TEST_F(VerbosityTest, GoingQuietSuspendsRedrawingAndComingBackResumesIt) {
    // The lock is a counter, so the checks are relative to its starting value: -1 adds one and the
    // return to 2 takes it off again.
    const int lock = g_ui_lock;
    set_verbosity(0, false);
    EXPECT_EQ(g_verbosity, 0);
    EXPECT_EQ(g_ui_lock, lock) << "Batch mode keeps drawing";
    set_verbosity(-1, false);
    EXPECT_EQ(g_verbosity, -1);
    EXPECT_EQ(g_ui_lock, lock + 1);
    EXPECT_TRUE(is_ui_suppressed());
    set_verbosity(2, true);
    EXPECT_EQ(g_ui_lock, lock);
    EXPECT_EQ(remembered_verbosity(), 2);
    set_verbosity(7, true);
    EXPECT_EQ(g_verbosity, 2) << "levels outside -1..2 are ignored";
    set_verbosity(1, true);
}

TEST_F(VerbosityTest, InteractiveOnlyWithAVisibleWindowOutsideBatch) {
    const APP_MODE saved = g_app_mode;
    g_app_mode = APP_MODE();
    EXPECT_TRUE(is_interactive());
    EXPECT_FALSE(is_ui_suppressed());
    g_app_mode.batch = true;
    EXPECT_FALSE(is_interactive());
    g_app_mode = APP_MODE();
    g_app_mode.show_mode = 0;
    EXPECT_FALSE(is_interactive());
    EXPECT_TRUE(is_ui_suppressed());
    g_app_mode = saved;
}

// Both slash kinds end the folder part; index 3, one past the last entry, throws.
TEST_F(VerbosityTest, FileNameOfEntry) {
    const std::vector<CString> entries{"C:\\jobs\\a.bin", "/boards/b.gbr", "plain"};
    EXPECT_STREQ(file_name_of_entry(entries, 0), "a.bin");
    EXPECT_STREQ(file_name_of_entry(entries, 1), "b.gbr");
    EXPECT_STREQ(file_name_of_entry(entries, 2), "plain");
    EXPECT_THROW(file_name_of_entry(entries, 3), KRV_EXCEPTION);
}

} // namespace
