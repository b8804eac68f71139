// The mask file of the blankout areas: the format's edge cases as a table, write-read round
// trips at the finest resolution, the areas kept when a file is bad, and the areas meeting the
// view that the delete tool chooses from.
#include "view/mask_file.h"

#include "database/LIMITS_ARRAY.h"
#include "foundation/units.h"
#include "support/foundation_test_env.h"
#include "support/foundation_test_folder.h"
#include "support/foundation_units_scope.h"
#include "view/blankout_areas.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

class MaskFileTest : public FoundationTestEnv {
protected:
    void SetUp() override {
        FoundationTestEnv::SetUp();
        // The areas and their shown flag are global, so they are cleared on both sides of a test;
        // the flag starts false so that a test can see the reader switch it on.
        g_limits.clear();
        g_blankouts_shown = false;
        // At this resolution one inch is 10000000 units in an inch database, and one centimetre is
        // 10000000 units in a metric one.
        RESOLUTION = 1000;
        METRIC_UNITS = 0;
    }
    void TearDown() override {
        g_limits.clear();
        g_blankouts_shown = false;
        FoundationTestEnv::TearDown();
    }
    std::string write(const std::string& name, const std::string& text) {
        const std::string path = folder.file(name);
        // Binary mode writes the line ends as given. The stream is a temporary, closed at the end
        // of this statement, so the file is complete before its path is returned.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // As a member it is constructed before SetUp assigns the resolution and the unit system, and
    // destroyed after TearDown.
    UnitsSnapshot units;
    TestFolder folder;
};

struct PARSE_CASE {
    const char* name;
    const char* text;
    bool metric; // the database's unit system
    bool ok;
    // Checked for failing texts too, where it holds the areas read before the error.
    std::vector<LIMITS> areas;
};

class MaskFileParse : public ::testing::TestWithParam<PARSE_CASE> {};

TEST_P(MaskFileParse, ReadsAsTheFormatSays) {
    const PARSE_CASE& c = GetParam();
    std::vector<LIMITS> areas;
    // On failure the output may already hold areas, so a caller must look at the result before it
    // uses them.
    EXPECT_EQ(parse_mask_text(c.text, c.metric, 1000, areas), c.ok);
    EXPECT_EQ(areas, c.areas);
}

// The first two lines of a good file; the tests below add the count and the areas.
const char* const k_head = "Korvath mask file V1\nUnits=inch\n";

// Units convert as 1 inch = 2.54 cm: an inch in a metric database is 25400000 units, and 1 cm in
// an inch database is 10000000 / 2.54 = 3937007.87, rounded to 3937008. A skipped area still uses
// up one of the count, and an item that is missing or no number reads as 0. 200 inches would be
// 2000000000 units, which fits 32 bits but is beyond the coordinate limits. A count larger than
// the lines that follow fails, however large it is.
INSTANTIATE_TEST_SUITE_P(
    Cases, MaskFileParse,
    ::testing::Values(
        PARSE_CASE{
            "CountZero", "Korvath mask file V1\nUnits=inch\nNumber of masks=0\n", false, true, {}},
        PARSE_CASE{"OneArea",
                   "Korvath mask file V1\r\nUnits=inch\r\nNumber of masks=1\r\n"
                   "0.5 0.25 1.75 1\r\n",
                   false,
                   true,
                   {{5000000, 2500000, 17500000, 10000000}}},
        PARSE_CASE{"AnyVersionAndBlankLines",
                   "\n  Korvath mask file V7 \n\nUnits = INCH\n\nNumber of masks=2\n\n"
                   "0 0 1 1\n\n\n   0.1   0.1  0.2 0.2  extra\n",
                   false,
                   true,
                   {{0, 0, 10000000, 10000000}, {1000000, 1000000, 2000000, 2000000}}},
        PARSE_CASE{"DegenerateAreaSkipped",
                   "Korvath mask file V1\nUnits=inch\nNumber of masks=2\n"
                   "0.3 0.3 0.3 0.3\n0 0 0.1 0.2\n",
                   false,
                   true,
                   {{0, 0, 1000000, 2000000}}},
        PARSE_CASE{"MissingItemReadsAsZero",
                   "Korvath mask file V1\nUnits=inch\nNumber of masks=1\n"
                   "-0.1 -0.2 x\n",
                   false,
                   true,
                   {{-1000000, -2000000, 0, 0}}},
        PARSE_CASE{"InchFileIntoMetricDatabase",
                   "Korvath mask file V1\nUnits=inch\nNumber of masks=1\n0 0 1 0.5\n",
                   true,
                   true,
                   {{0, 0, 25400000, 12700000}}},
        PARSE_CASE{"CentimetreFileIntoEnglishDatabase",
                   "Korvath mask file V1\nUnits=cm\nNumber of masks=1\n0 0 2.54 1\n",
                   false,
                   true,
                   {{0, 0, 10000000, 3937008}}},
        PARSE_CASE{"FirstCornerRightOfSecond",
                   "Korvath mask file V1\nUnits=inch\n"
                   "Number of masks=1\n0.2 0 0.1 0.1\n",
                   false,
                   false,
                   {}},
        PARSE_CASE{"MillimetresRefused",
                   "Korvath mask file V1\nUnits=mm\nNumber of masks=0\n",
                   true,
                   false,
                   {}},
        PARSE_CASE{
            "WrongHeader", "Mask file V1\nUnits=inch\nNumber of masks=0\n", false, false, {}},
        PARSE_CASE{"HeaderWithoutVersion",
                   "Korvath mask file V\nUnits=inch\nNumber of masks=0\n",
                   false,
                   false,
                   {}},
        PARSE_CASE{"NegativeCount",
                   "Korvath mask file V1\nUnits=inch\nNumber of masks=-1\n",
                   false,
                   false,
                   {}},
        PARSE_CASE{"MissingCount",
                   "Korvath mask file V1\nUnits=inch\nNumber of masks=\n",
                   false,
                   false,
                   {}},
        PARSE_CASE{"FileEndsBeforeTheLastArea",
                   "Korvath mask file V1\nUnits=inch\n"
                   "Number of masks=3\n0 0 0.1 0.1\n",
                   false,
                   false,
                   {{0, 0, 1000000, 1000000}}},
        PARSE_CASE{"BeyondTheCoordinateLimits",
                   "Korvath mask file V1\nUnits=inch\n"
                   "Number of masks=1\n0 0 200 1\n",
                   false,
                   false,
                   {}},
        PARSE_CASE{"HugeCountOfAShortFile",
                   "Korvath mask file V1\nUnits=inch\n"
                   "Number of masks=2147483647\n",
                   false,
                   false,
                   {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MaskFileTest, TheWriterGivesTheExampleLine) {
    // The numbers carry no trailing zeros, so 1 inch is written as 1. This is the text that the
    // OneArea row parses back into the same area.
    const std::string text = mask_file_text({{5000000, 2500000, 17500000, 10000000}}, false, 1000);
    EXPECT_EQ(text,
              "Korvath mask file V1\r\nUnits=inch\r\nNumber of masks=1\r\n0.5 0.25 1.75 1\r\n");
    // Without areas the three head lines are still written, with a count of 0, which the parser
    // accepts.
    EXPECT_EQ(mask_file_text({}, true, 100),
              "Korvath mask file V1\r\nUnits=cm\r\nNumber of masks=0\r\n");
}

// Six decimals moved areas by up to 5 units at resolution 1000: every unit must come back.
TEST_F(MaskFileTest, RoundTripsAtTheFinestResolutionGiveIdenticalAreas) {
    for (const bool metric : {false, true}) {
        METRIC_UNITS = metric;
        // Fixed seeds give the same areas on every run, so a failure can be repeated.
        std::mt19937 rng(metric ? 7 : 5);
        std::uniform_int_distribution<int32_t> coord(-999999999, 999999999);
        // Areas a few units wide, some across the origin, where losing a single unit shows at
        // once.
        std::vector<LIMITS> areas = {{5, -5, 15, 7}, {-1, -3, 1, 3}, {0, 0, 1, 1}};
        for (int i = 0; i < 200; ++i) {
            int32_t a = coord(rng), b = coord(rng), c = coord(rng), d = coord(rng);
            // The corners are sorted because the parser refuses a first corner right of the
            // second. The added 1 keeps the width above zero even when a equals b, so no area
            // shrinks to a point and is skipped; the largest value, 1000000000, still fits 32
            // bits.
            areas.push_back({std::min(a, b), std::min(c, d), std::max(a, b) + 1, std::max(c, d)});
        }
        g_limits.replace(areas);
        const std::string path = folder.file(metric ? "metric.msk" : "inch.msk");
        ASSERT_TRUE(write_mask_file(path.c_str()));
        // Emptied between writing and reading, so the areas compared below can only come from the
        // file.
        g_limits.clear();
        ASSERT_TRUE(read_mask_file(path.c_str())) << g_last_error_text.GetString();
        EXPECT_EQ(g_limits.frames(), areas) << (metric ? "metric" : "inch");
        // The 3 fixed areas and the 200 random ones make 203.
        EXPECT_EQ(g_status_text.str(), "203 blankout areas read from file " + path);
    }
}

TEST_F(MaskFileTest, SixDecimalFilesStillRead) {
    // A file of the older writer: a unit of 0.000001 inch is 10 database units.
    const std::string path =
        write("old.msk", std::string(k_head) + "Number of masks=1\n0.000001 0 0.000002 0.5\n");
    ASSERT_TRUE(read_mask_file(path.c_str()));
    // The areas scale by 10000000 units to the inch: 0.000002 gives 20 and 0.5 gives 5000000.
    EXPECT_EQ(g_limits.frames(), (std::vector<LIMITS>{{10, 0, 20, 5000000}}));
}

// A bad file reports error 33 with its path and leaves the areas the user had.
TEST_F(MaskFileTest, ABadFileKeepsTheOldAreas) {
    const std::vector<LIMITS> old = {{0, 0, 100, 100}, {200, 200, 300, 400}};
    g_limits.replace(old);
    const std::string path =
        write("bad.msk", std::string(k_head) + "Number of masks=2\n0 0 0.1 0.1\n0.5 0 0.1 0.1\n");
    // The first area of the file is good and the second has 0.5 left of 0.1. The error comes after
    // an area was already read, so the old list may be replaced only once the whole file has
    // parsed.
    EXPECT_FALSE(read_mask_file(path.c_str()));
    EXPECT_EQ(g_limits.frames(), old);
    ASSERT_EQ(box_texts().size(), 1u);
    EXPECT_EQ(box_texts()[0], "Error 33:\nSyntax error in file '" + path + "'");
    // The old areas are shown even though the read failed, unlike the case of a file that cannot
    // be opened.
    EXPECT_TRUE(g_blankouts_shown);
}

TEST_F(MaskFileTest, AFileThatCannotBeReadChangesNothing) {
    g_limits.replace({{0, 0, 100, 100}});
    // Nothing creates this file, so the read ends before any parsing: the areas and the shown flag
    // stay as they were, and one message appears.
    EXPECT_FALSE(read_mask_file(folder.file("missing.msk").c_str()));
    EXPECT_EQ(g_limits.size(), 1u);
    EXPECT_FALSE(g_blankouts_shown);
    EXPECT_EQ(box_texts().size(), 1u);
}

TEST_F(MaskFileTest, AWriteIntoAMissingFolderSaysSo) {
    g_limits.replace({{0, 0, 100, 100}});
    // The writer does not create folders; it returns false and shows one message.
    EXPECT_FALSE(write_mask_file(folder.file("no/such/folder/x.msk").c_str()));
    EXPECT_EQ(box_texts().size(), 1u);
}

struct NEAREST_CASE {
    const char* name;
    lPOINT cursor;
    // Areas that do not meet this window are no candidates, however near the cursor they are.
    lRECT visible;
    bool removed;
    // The remaining areas in their stored order, with corners sorted.
    std::vector<LIMITS> left;
};

class LimitsNearest : public ::testing::TestWithParam<NEAREST_CASE> {};

TEST_P(LimitsNearest, RemovesTheAreaNearestTheCursorAmongThoseInView) {
    const NEAREST_CASE& c = GetParam();
    LIMITS_ARRAY limits;
    limits.add_frame({0, 0, 100, 100});
    // Stored as 200, 0, 300, 100, which is why the expected lists show two equal boxes.
    limits.add_frame({300, 0, 200, 100}); // corners given in any order
    limits.add_frame({200, 0, 300, 100}); // the same box again: the first one wins a tie
    EXPECT_EQ(limits.remove_nearest_frame(c.cursor, c.visible), c.removed);
    EXPECT_EQ(limits.frames(), c.left);
}

// From 500, 50 both equal boxes are 200 away and the first box 400, so one of the equal pair goes.
// In OnlyThoseInView the cursor lies inside the equal boxes, but the window ends at 150 and they
// start at 200, so the box at the origin goes instead. With no box in view the call returns false
// and the list is unchanged.
INSTANTIATE_TEST_SUITE_P(
    Cases, LimitsNearest,
    ::testing::Values(NEAREST_CASE{"CursorInside",
                                   {50, 50},
                                   {-1000, -1000, 1000, 1000},
                                   true,
                                   {{200, 0, 300, 100}, {200, 0, 300, 100}}},
                      NEAREST_CASE{"NearestOfTwoEquals",
                                   {500, 50},
                                   {-1000, -1000, 1000, 1000},
                                   true,
                                   {{0, 0, 100, 100}, {200, 0, 300, 100}}},
                      NEAREST_CASE{"OnlyThoseInView",
                                   {250, 50},
                                   {-50, -50, 150, 150},
                                   true,
                                   {{200, 0, 300, 100}, {200, 0, 300, 100}}},
                      NEAREST_CASE{"NoneInView",
                                   {50, 50},
                                   {2000, 2000, 3000, 3000},
                                   false,
                                   {{0, 0, 100, 100}, {200, 0, 300, 100}, {200, 0, 300, 100}}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
