#include "foundation/time_texts.h"
#include "support/comma_locale.h"

#include <clocale>

#include <gtest/gtest.h>

#include <thread>

namespace {

struct DurationCase {
    int seconds;
    const char* text;
};

class DurationTextTest : public ::testing::TestWithParam<DurationCase> {};

TEST_P(DurationTextTest, Text) {
    EXPECT_EQ(duration_text(GetParam().seconds), GetParam().text);
}

// A whole minute or hour is never written as 60 of the smaller unit.
INSTANTIATE_TEST_SUITE_P(
    Cases, DurationTextTest,
    ::testing::Values(DurationCase{0, "under 1 sec"}, DurationCase{1, "1sec"},
                      DurationCase{59, "59sec"}, DurationCase{60, "1min"},
                      DurationCase{61, "1min 1sec"}, DurationCase{3599, "59min 59sec"},
                      DurationCase{3600, "1hr"}, DurationCase{3660, "1hr 1min"},
                      DurationCase{3725, "1hr 2min 5sec"}, DurationCase{7200, "2hrs"},
                      DurationCase{7205, "2hrs 5sec"}));

TEST(TimeTexts, MillisecondTextsRoundToWholeSeconds) {
    EXPECT_EQ(duration_text_ms(400), "under 1 sec");
    EXPECT_EQ(duration_text_ms(499), "1sec");
    EXPECT_EQ(elapsed_text(400), "");
    EXPECT_EQ(elapsed_text(1500), " 2sec");
    EXPECT_EQ(elapsed_text(60000), " 1min");
}

TEST(TimeTexts, ByteSizes) {
    EXPECT_EQ(byte_size_text(0), "0 bytes");
    EXPECT_EQ(byte_size_text(1023), "1023 bytes");
    EXPECT_EQ(byte_size_text(1024), "1.00 KBytes");
    EXPECT_EQ(byte_size_text(1536), "1.50 KBytes");
    EXPECT_EQ(byte_size_text(3u << 20), "3.00 MBytes");
    EXPECT_EQ(byte_size_text(0xFFFFFFFFu), "4.00 GBytes");
}

TEST(TimeTexts, StopwatchExpiresAfterItsTimeout) {
    STOPWATCH watch;
    watch.start_ms(0);
    // Within the same millisecond a zero time-out has not expired yet; once a millisecond has
    // passed it has (the clock read on both sides, as the thread may be put aside between).
    const auto before = watch.elapsed_ms();
    const bool expired = watch.expired();
    const auto after = watch.elapsed_ms();
    if (before > 0)
        EXPECT_TRUE(expired);
    if (after == 0)
        EXPECT_FALSE(expired);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_TRUE(watch.expired());
    watch.start_seconds(3600.0);
    EXPECT_FALSE(watch.expired());
    EXPECT_EQ(watch.elapsed_text(), "under 1 sec");
}

TEST(TimeTexts, TimedStepReportsItsNameAndDuration) {
    CString reported;
    {
        TIMED_STEP step([&](const CString& text) { reported = text; }, "Import");
    }
    EXPECT_EQ(reported, "Import in under 1 sec");
}

} // namespace

namespace {

// The time stamps written into output files keep English names and ASCII under a user locale
// whose own names differ ("Mi Dez 30" in German, where strftime's %a %b follow the locale).
TEST(TimeTexts, ClockTimeTextIsEnglishUnderAnyLocale) {
    std::tm tm{};
    tm.tm_year = 2026 - 1900;
    tm.tm_mon = 11;
    tm.tm_mday = 5;
    tm.tm_wday = 6;
    tm.tm_hour = 9;
    tm.tm_min = 7;
    tm.tm_sec = 3;
    const char* previous = std::setlocale(LC_TIME, nullptr);
    const std::string saved = previous ? previous : "C";
    ASSERT_NE(std::setlocale(LC_TIME, comma_decimal_locale().c_str()), nullptr);
    char local[64];
    std::strftime(local, sizeof local, "%a %b", &tm);
    EXPECT_STRNE(local, "Sat Dec") << "the locale names days and months in its own language";
    EXPECT_EQ(clock_time_text(tm, false).str(), "Sat Dec 05 09:07:03 2026");
    EXPECT_EQ(clock_time_text(tm, true).str(), "Sat Dec  5 09:07:03 2026");
    std::setlocale(LC_TIME, saved.c_str());
}

} // namespace
