/*
 * Checks that SetSelectInside and SetSelectCrossing write to the global window mode and the
 * application settings, and that current_selection_options reads the same state back.
 */
#include "view/selection_options.h"

#include "database/selection_frame.h"
#include "foundation/APP_SETTINGS.h"

#include <gtest/gtest.h>

namespace {

class FrameSelectionOptions : public ::testing::Test {
protected:
    void SetUp() override {
        // Both values are global, so TearDown puts them back and later tests see what was there
        // before.
        inside_ = g_select_inside;
        flags_ = g_app_settings.get(settings_field::select_flags);
    }
    void TearDown() override {
        g_select_inside = inside_;
        g_app_settings.set(settings_field::select_flags, flags_);
    }
    uint8_t inside_ = 0, flags_ = 0;
};

TEST_F(FrameSelectionOptions, InsideSetsTheWindowModeBothWays) {
    SetSelectInside(false);
    EXPECT_EQ(g_select_inside, 0);
    EXPECT_FALSE(current_selection_options().inside);
    SetSelectInside(true);
    EXPECT_EQ(g_select_inside, 1);
    EXPECT_TRUE(current_selection_options().inside);
}

// The crossing option is one bit of a byte that holds other selection flags: they stay.
TEST_F(FrameSelectionOptions, CrossingChangesItsBitOnly) {
    // 0x15 leaves bit 0x80 clear: setting crossing gives 0x15 | 0x80 = 0x95, and clearing it gives
    // 0x15 again.
    g_app_settings.set(settings_field::select_flags, uint8_t(0x15));
    SetSelectCrossing(true);
    EXPECT_EQ(g_app_settings.get(settings_field::select_flags), 0x95);
    EXPECT_TRUE(current_selection_options().crossing);
    SetSelectCrossing(false);
    EXPECT_EQ(g_app_settings.get(settings_field::select_flags), 0x15);
    EXPECT_FALSE(current_selection_options().crossing);
}

} // namespace
