// The window start's load of the system's font configuration on a thread of its own.

#include "app/start_font_config.h"
#include "platform/ui/test_application.h"

#include <gtest/gtest.h>

#include <QFontDatabase>

// It finds the library the toolkit brought into the process, loads the configuration once, and
// the toolkit's font database is filled from it afterwards as before.
TEST(StartFontConfigTest, LoadsTheToolkitsConfigurationOnce) {
    START_FONT_CONFIG fonts;
    ASSERT_TRUE(fonts.start());
    EXPECT_TRUE(fonts.join());
    EXPECT_TRUE(fonts.join());
    EXPECT_FALSE(fonts.start());
    test_application();
    EXPECT_FALSE(QFontDatabase::families().isEmpty());
}
