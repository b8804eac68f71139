// The design-rule violation list: the violations file (both line ends, unit words, the limits
// of codes, layers and coordinates), loading and adding, the walk with its filter and board
// layers, navigation and its texts, and the short-circuit point files.
#include "analyses/drc/drc_violations.h"

#include "analyses/result_windows.h"
#include "database/LYDESC.h"
#include "foundation/units.h"
#include "support/database_layer_env.h"
#include "support/foundation_test_folder.h"
#include "support/foundation_units_scope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace {

// Each test starts from the same global state: an empty list, all filter bits set, method 0 and
// fresh result window hooks. The functions under test share that state through globals, so a test
// sets up its situation there and reads the outcome from the list, the status text or what its
// hooks recorded.
class DrcViolations : public LayerTestEnv {
protected:
    void SetUp() override {
        LayerTestEnv::SetUp();
        RESOLUTION = 100;
        set_display_unit(k_unit_mil);
        g_drc_violations.clear();
        g_drc_category_filter = 0xFFFF;
        g_drc_method = 0;
        result_windows() = RESULT_WINDOWS();
        // This is the path that head() writes in its Job line. The two must stay equal, or loads
        // through head() would run into the question about a different job.
        result_windows().job_path = [] { return CString("/boards/demo.bin"); };
        result_windows().set_drc_title = [this](const CString& t) { title = t.GetString(); };
    }
    void TearDown() override {
        g_drc_violations.clear();
        g_drc_category_filter = 0xFFFF;
        // By now the locals of the test body are gone, and hooks that captured them by reference
        // would dangle. Replacing the whole struct drops those hooks, and the title hook that
        // holds this fixture.
        result_windows() = RESULT_WINDOWS();
        LayerTestEnv::TearDown();
    }
    // Distance and coordinates go in as database units, so callers that think in mils multiply by
    // db_units_per(k_unit_mil) first. The second segment stays as CDRCViolation's own construction
    // leaves it.
    static CDRCViolation make(int code, int layer, int distance, int x1, int y1, int x2, int y2) {
        CDRCViolation v;
        v.code = code;
        v.board_layer = layer;
        v.distance = distance;
        v.x1 = x1;
        v.y1 = y1;
        v.x2 = x2;
        v.y2 = y2;
        return v;
    }
    // Ends right after the <Begin> line, so a test appends its record lines directly. The header
    // uses CRLF while many bodies use a bare LF, which makes those files a mix of both line ends.
    std::string head(const char* units) {
        return std::string("Korvath DRC Violations V1\r\nJob: /boards/demo.bin\r\nDate: x\r\n") +
               "Units: " + units + "\r\nFormat: ...\r\n<Begin>\r\n";
    }

    UnitsSnapshot units;
    TestFolder folder;
    std::string title;
};

// The body follows head(units). The record count is compared for valid files alone, so it carries
// no meaning in the refused rows.
struct FileCase {
    const char* name;
    const char* units;
    const char* body;
    bool valid;
    size_t records;
};

// A full record is a sequence number and seven values: code, board layer, distance and four
// coordinates. The "seven values" row counts the sequence number too, so it is one coordinate
// short. Limits are tested from both sides where it matters: code 19 loads and 20 does not. The
// "continuation" row repeats sequence number 1, so its two lines make one record, and the row with
// an empty body shows that <End> may be absent.
const FileCase k_file_cases[] = {
    {"two records, CRLF", "mil",
     "1) 1, 2, 5, 10, 20, 30, 40\r\n2) 3, 1, 6, 1, 2, 3, 4\r\n<End>\r\n", true, 2},
    {"continuation", "mil", "1) 1, 2, 5, 10, 20, 30, 40\n1) 1, 2, 5, 7, 8, 9, 10\n<End>\n", true,
     1},
    {"no records, no end", "mil", "", true, 0},
    {"unit m is mils", "m", "1) 1, 2, 5, 10, 20, 30, 40\n", true, 1},
    {"unit unknown", "parsec", "<End>\n", false, 0},
    {"seven values", "mil", "1) 1, 2, 5, 10, 20, 30\n", false, 0},
    {"code 19, the copper width", "mil", "1) 19, 2, 5, 10, 20, 30, 40\n", true, 1},
    {"code 20", "mil", "1) 20, 2, 5, 10, 20, 30, 40\n", false, 0},
    {"board layer 256", "mil", "1) 1, 256, 5, 10, 20, 30, 40\n", false, 0},
    {"board layer -1", "mil", "1) 1, -1, 5, 10, 20, 30, 40\n", false, 0},
    {"beyond the coordinate range", "inch", "1) 1, 1, 0, 100000, 0, 0, 0\n", false, 0},
    {"garbage after the values", "mil", "1) 1, 2, 5, 10, 20, 30, 40 x\n", false, 0},
};

TEST_F(DrcViolations, FileCasesAsATable) {
    for (const FileCase& c : k_file_cases) {
        SCOPED_TRACE(c.name);
        // A refused load leaves the list as it was, so without this the records of one row would
        // still be there in the next.
        g_drc_violations.clear();
        folder.write("e.txt", head(c.units) + c.body);
        EXPECT_EQ(read_drc_violations_file(folder.file("e.txt").c_str(), false), c.valid);
        if (c.valid) {
            EXPECT_EQ(g_drc_violations.size(), c.records);
        }
    }
}

TEST_F(DrcViolations, FileValuesAreScaledAndContinuationsAreSecondSegments) {
    folder.write("e.txt", head("mil") +
                              "1) 1, 2, 5, 10, 20, 30, 40\n1) 1, 2, 5, 7, 8, 9, 10\n"
                              "1) 1, 2, 5, 1, 1, 1, 1\n<End>\n");
    ASSERT_TRUE(read_drc_violations_file(folder.file("e.txt").c_str(), false));
    ASSERT_EQ(g_drc_violations.size(), 1u);
    const CDRCViolation& v = g_drc_violations.items[0];
    // Database units in one mil. The file says mil, so a 5 in it must arrive as 5 * mil in the
    // list.
    const int32_t mil = int32_t(db_units_per(k_unit_mil));
    EXPECT_EQ(v.distance, 5 * mil);
    EXPECT_EQ(v.x1, 10 * mil);
    EXPECT_EQ(v.y2, 40 * mil);
    // A third line overwrites the second segment again.
    EXPECT_EQ(v.has_second, 1);
    // The second line gave 7 for this coordinate and the third gave 1, so a result of 1 * mil
    // shows that the last line won.
    EXPECT_EQ(v.x1b, mil);
    EXPECT_EQ(v.y2b, mil);
}

// The first file lacks the Units line. The second has its units and markers in place and differs
// in the version, V2. The list is not checked here, just the result and the error text.
TEST_F(DrcViolations, MissingUnitsOrVersionAboveOneIsNotValid) {
    folder.write("a.txt", "Korvath DRC Violations V1\nJob: demo.bin\n<Begin>\n<End>\n");
    EXPECT_FALSE(read_drc_violations_file(folder.file("a.txt").c_str(), false));
    EXPECT_NE(g_last_error_text.Find("is not a valid DRC errors file"), -1);
    folder.write("b.txt", "Korvath DRC Violations V2\nUnits: mil\n<Begin>\n<End>\n");
    EXPECT_FALSE(read_drc_violations_file(folder.file("b.txt").c_str(), false));
}

// A failed load keeps the list it would have replaced; a failed add keeps what it appended. (The
// bad line's code is the first beyond the copper width's, the last code the files hold.)
TEST_F(DrcViolations, FailedLoadKeepsTheOldListAndFailedAddKeepsItsRecords) {
    // The distance of 10 is in raw database units and marks the old record, since the good line in
    // the file would give 5 mils instead.
    g_drc_violations.items.push_back(make(1, 1, 10, 0, 0, 1, 1));
    folder.write("bad.txt", head("mil") + "1) 1, 2, 5, 10, 20, 30, 40\n2) 20, 2, 5, 1, 2, 3, 4\n");
    EXPECT_FALSE(read_drc_violations_file(folder.file("bad.txt").c_str(), false));
    ASSERT_EQ(g_drc_violations.size(), 1u);
    EXPECT_EQ(g_drc_violations.items[0].distance, 10);
    // With true the file is added to the list. Its first line is good and is appended before the
    // second line fails, so the old record plus one makes 2.
    EXPECT_FALSE(read_drc_violations_file(folder.file("bad.txt").c_str(), true));
    EXPECT_EQ(g_drc_violations.size(), 2u);
}

// All values are whole mils, so writing them in mils and scaling them back loses nothing and an
// exact comparison is possible. The -20 covers negative coordinates, and the second record covers
// the two-segment form.
TEST_F(DrcViolations, SavedListLoadsBackUnchanged) {
    const int32_t mil = int32_t(db_units_per(k_unit_mil));
    g_drc_violations.items.push_back(make(3, 2, 50 * mil, 10 * mil, -20 * mil, 30 * mil, 40 * mil));
    CDRCViolation two = make(16, 4, 0, 1 * mil, 2 * mil, 3 * mil, 4 * mil);
    two.has_second = 1;
    two.x1b = 5 * mil;
    two.y1b = 6 * mil;
    two.x2b = 7 * mil;
    two.y2b = 8 * mil;
    g_drc_violations.items.push_back(two);
    const std::vector<CDRCViolation> before = g_drc_violations.items;
    const std::string path = folder.file("saved.txt");
    ASSERT_TRUE(DRCErrorsFile(0, path.c_str()));
    const std::string text = read_whole_file(path);
    // A record with a second segment is written as two lines under the same sequence number,
    // repeating code, layer and distance. That is the form the reader takes as a continuation.
    EXPECT_NE(text.find("2) 16, 4, 0, 1, 2, 3, 4\r\n2) 16, 4, 0, 5, 6, 7, 8\r\n<End>"),
              std::string::npos)
        << text;
    g_drc_violations.clear();
    ASSERT_TRUE(DRCErrorsFile(1, path.c_str()));
    ASSERT_EQ(g_drc_violations.size(), before.size());
    // Compares whole records byte by byte, so has_second and the second segment must match too,
    // also in the first record, where no second segment was set.
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(std::memcmp(&before[i], &g_drc_violations.items[i], sizeof(CDRCViolation)), 0)
            << i;
    // Mode 0 saved and mode 1 replaced the list; mode 2 adds to it, so the 2 records loaded before
    // and the 2 from the file make 4.
    ASSERT_TRUE(DRCErrorsFile(2, path.c_str()));
    EXPECT_EQ(g_drc_violations.size(), 4u);
    // A script's load opens no navigator; the command's does.
    int opened = 0;
    result_windows().open_drc_errors = [&] { ++opened; };
    ASSERT_TRUE(DRCErrorsFile(1, path.c_str()));
    EXPECT_EQ(opened, 0);
    ASSERT_TRUE(read_drc_violations_file(path.c_str(), false));
    EXPECT_EQ(opened, 1);
    result_windows().open_drc_errors = nullptr;
}

TEST_F(DrcViolations, EmptyListFileHasOnlyHeaderBeginAndEnd) {
    const std::string path = folder.file("empty.txt");
    ASSERT_TRUE(save_drc_violations(path.c_str()));
    const std::string text = read_whole_file(path);
    // A find anchored at position 0 tests the start of the text. The check stops at "Date: "
    // because the date changes from run to run.
    EXPECT_EQ(text.rfind("Korvath DRC Violations V1\r\nJob: /boards/demo.bin\r\nDate: ", 0), 0u);
    EXPECT_NE(text.find("Units: mil\r\nFormat: <seq #>) <violation code>, <board layer number>, "
                        "<distance>, <X1>, <Y1>, <X2>, <Y2>\r\n<Begin>\r\n<End>\r\n"),
              std::string::npos);
    // Gives the load something to remove: a valid file without records must replace the list with
    // an empty one, not leave it alone.
    g_drc_violations.items.push_back(make(1, 1, 0, 0, 0, 0, 0));
    EXPECT_TRUE(read_drc_violations_file(path.c_str(), false));
    EXPECT_TRUE(g_drc_violations.empty());
}

TEST_F(DrcViolations, ADifferentJobAsksWarning14AndNoStopsTheLoad) {
    const std::string body = "Korvath DRC Violations V1\nJob: /elsewhere/other.bin\nUnits: mil\n"
                             "<Begin>\n1) 1, 1, 1, 1, 1, 1, 1\n<End>\n";
    folder.write("o.txt", body);
    // The answer must be in place before the call, because the question comes up and is answered
    // inside the load.
    sink.next_answer = 7; // No
    EXPECT_FALSE(read_drc_violations_file(folder.file("o.txt").c_str(), false));
    EXPECT_TRUE(g_drc_violations.empty());
    sink.next_answer = 0;
    EXPECT_TRUE(read_drc_violations_file(folder.file("o.txt").c_str(), false));
    EXPECT_EQ(g_drc_violations.size(), 1u);
}

// The filter is a bit mask of categories, and a bit is not simply 1 shifted by the code less one.
// With that rule 0x07C0, bits 6 to 10, would match none of the codes 1, 3, 5 and 17 used here, yet
// it shows one record.
struct WalkCase {
    const char* name;
    uint16_t filter;
    int hidden_layer; // a layer made invisible (0 none)
    int shown;
};

TEST_F(DrcViolations, WalkFiltersByCategoryAndBoardLayer) {
    const WalkCase cases[] = {
        {"all shown", 0xFFFF, 0, 5},
        {"every category off", 0, 0, 0},
        {"trace to trace only", 1, 0, 2},
        {"annular rings only", 0x07C0, 0, 1},
        {"layer 2 hidden", 0xFFFF, 2, 3},
        {"layer 9 carries nothing", 0xFFFF, 9, 5},
    };
    // Six records, of which at most five show, as the last lies on board layer 200. Filter 1
    // therefore gives 2 although three records have code 1, and hiding layer 2 removes the second
    // and third record, 5 - 2 = 3.
    g_drc_violations.items = {make(1, 1, 1, 0, 0, 0, 0), make(3, 2, 1, 0, 0, 0, 0),
                              make(1, 2, 1, 0, 0, 0, 0), make(5, 3, 0, 0, 0, 0, 0),
                              make(17, 4, 0, 0, 0, 0, 0),
                              // board layer 200: no active layer carries it
                              make(1, 200, 0, 0, 0, 0, 0)};
    for (int l = 1; l <= 4; ++l)
        desc(l).state |= LAYER_VISIBLE;
    // Moves layer 200 to another board number, so that no layer answers to board layer 200 and the
    // last record has nowhere to show.
    desc(200).bnum = 201;
    for (const WalkCase& c : cases) {
        SCOPED_TRACE(c.name);
        g_drc_category_filter = c.filter;
        if (c.hidden_layer)
            desc(c.hidden_layer).state &= uint8_t(~LAYER_VISIBLE);
        EXPECT_EQ(g_drc_violations.count_shown(), c.shown);
        if (c.hidden_layer)
            desc(c.hidden_layer).state |= LAYER_VISIBLE;
    }
}

// The pen is selected when the colour changes, not for every record. Codes 1, 1, 5, 6, 3 give the
// selections 0, 4, 1: the second 1 needs no new one, and 5 and 6 share colour 4. The callback
// returns false, and the walk still reaches the last record. The restore comes once, after the
// walk.
TEST_F(DrcViolations, PenFollowsTheColourOfEachCode) {
    struct Pen : DRC_PEN {
        std::vector<int> selected;
        int restored = 0;
        void select_colour(int index, uint32_t) override { selected.push_back(index); }
        void restore() override { ++restored; }
    } pen;
    g_drc_violations.items = {make(1, 1, 1, 0, 0, 0, 0), make(1, 1, 1, 0, 0, 0, 0),
                              make(5, 1, 1, 0, 0, 0, 0), make(6, 1, 1, 0, 0, 0, 0),
                              make(3, 1, 1, 0, 0, 0, 0)};
    g_drc_violations.for_each_shown([](CDRCViolation&) { return false; }, &pen);
    EXPECT_EQ(pen.selected, (std::vector<int>{0, 4, 1}));
    EXPECT_EQ(pen.restored, 1);
}

TEST_F(DrcViolations, AllCategoriesOffNavigatesToNoErrors) {
    g_drc_violations.items = {make(1, 1, 1, 0, 0, 0, 0)};
    g_drc_category_filter = 0;
    navigate_drc_violations(3);
    EXPECT_EQ(std::string(g_status_text.GetString()), "No errors");
    EXPECT_EQ(g_drc_violations.shown_count, 0);
    EXPECT_EQ(sink.beeps.size(), 1u);
}

// The calls form one sequence and land on #1, #2, #3 and #2 in turn. Inserting a call in the
// middle can change what the later ones expect.
TEST_F(DrcViolations, NavigationStepsAndFindsTheClosest) {
    const int32_t mil = int32_t(db_units_per(k_unit_mil));
    g_drc_violations.items = {make(1, 1, 10 * mil, 0, 0, 0, 0),
                              make(2, 1, 7 * mil, 100 * mil, 0, 100 * mil, 5 * mil),
                              make(5, 1, 0, 200 * mil, 0, 200 * mil, 0)};
    std::vector<std::pair<int, int>> centred;
    std::vector<std::pair<bool, bool>> buttons;
    result_windows().centre_view = [&](int32_t x, int32_t y) { centred.emplace_back(x, y); };
    result_windows().drc_errors_open = [] { return true; };
    result_windows().enable_drc_buttons = [&](bool p, bool n) { buttons.emplace_back(p, n); };
    result_windows().cursor_position = [&](int32_t& x, int32_t& y) {
        x = 190 * mil;
        y = 3 * mil;
        return true;
    };
    navigate_drc_violations(1);
    EXPECT_EQ(title, "DRC Error: #1/3");
    EXPECT_EQ(std::string(g_status_text.GetString()),
              "Trace to trace gap violation, board layer 1 (10 mil)");
    navigate_drc_violations(3);
    EXPECT_EQ(std::string(g_status_text.GetString()),
              "Pad to pad gap violation, board layer 1 (7 mil)");
    navigate_drc_violations(2);
    EXPECT_EQ(title, "DRC Error: #3/3");
    EXPECT_EQ(centred.back(), std::make_pair(200 * mil, 0));
    // On the last of the three records the first flag is on and the second is off.
    EXPECT_EQ(buttons.back(), std::make_pair(true, false));
    navigate_drc_violations(4);
    EXPECT_EQ(title, "DRC Error: #2/3");
}

// Distances are in tenths of a mil so that an integer can express fractions: 15 stands for 1.5 mil
// and 55 for 5.5 mil.
struct TextCase {
    int method;
    int code;
    int distance_mil_tenths;
    const char* text;
};

TEST_F(DrcViolations, StatusTextsAsATable) {
    // A distance of 0 is printed as "(0 mil)" under method 0 but left out in the rows with methods
    // 1 and 2; a distance above 0 is printed under method 2 as well. Code 18 has no text of its
    // own, although it lies below the highest code a file may hold. Whole values carry no
    // decimals, as in "1 mil".
    const TextCase cases[] = {
        {1, 5, 0, "Annular ring (outer) violation, board layer 2"},
        {0, 5, 0, "Annular ring (outer) violation, board layer 2 (0 mil)"},
        {2, 14, 0, "Pad to pad contact violation, board layer 2"},
        {2, 14, 15, "Pad to pad contact violation, board layer 2 (1.5 mil)"},
        {0, 3, 55, "Trace to pad gap violation, board layer 2 (5.5 mil)"},
        {0, 18, 10, "Unknown violation, board layer 2 (1 mil)"},
    };
    const double tenth = db_units_per(k_unit_mil) / 10;
    for (const TextCase& c : cases) {
        // The text depends on this global as well as on the violation, so it has to be set before
        // the call.
        g_drc_method = c.method;
        const CDRCViolation v = make(c.code, 2, int32_t(c.distance_mil_tenths * tenth), 0, 0, 0, 0);
        EXPECT_EQ(std::string(drc_violation_text(v).GetString()), c.text);
    }
}

// Short-circuit points are inches whatever the database's unit system.
TEST_F(DrcViolations, ShortCircuitPointsAreInchesInMetricJobsToo) {
    // The title and the blank line are skipped, leading spaces are accepted, and the point at
    // 99999 inches is dropped, which leaves two points of the three.
    folder.write("job.sct", "Short circuits\r\n\r\n  1.5 -2\r\n0.25 0.5\r\n99999 0\r\n");
    std::vector<std::pair<int32_t, int32_t>> shown;
    for (int unit : {k_unit_mil, k_unit_mm}) {
        UnitsScope scope(100, unit);
        // Empties the result of the previous unit, so the second pass cannot succeed on points
        // left from the first.
        shown.clear();
        result_windows().show_points = [&](const std::vector<std::pair<int32_t, int32_t>>& p) {
            shown = p;
        };
        // The path names job.txt, which was never written; with true the points come from job.sct
        // beside it. With false, as further down, the given path is opened as it stands.
        EXPECT_TRUE(load_short_circuits(folder.file("job.txt").c_str(), true));
        // Must be computed inside the scope, while the resolution and unit of this pass are in
        // force.
        const double inch = db_units_per(k_unit_inch);
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_EQ(shown[0], std::make_pair(int32_t(std::lround(1.5 * inch)),
                                           int32_t(std::lround(-2 * inch))));
        EXPECT_EQ(shown[1].second, int32_t(std::lround(0.5 * inch)));
    }
    // At verbosity 0 the call with true gives false for the same file that loaded a moment ago,
    // while the call with false still loads it. An empty path and a file that does not exist give
    // false too.
    g_verbosity = 0;
    EXPECT_FALSE(load_short_circuits(folder.file("job.txt").c_str(), true));
    EXPECT_TRUE(load_short_circuits(folder.file("job.sct").c_str(), false));
    EXPECT_FALSE(load_short_circuits("", false));
    EXPECT_FALSE(load_short_circuits(folder.file("none.sct").c_str(), false));
}

} // namespace
