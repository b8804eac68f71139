// The keyword-line readers of the footprint reader: the position behind a keyword, and a point
// with an optional angle read after it, scaled and rounded half away from zero.
#include "camcommon/dcodeangle.h"

#include "foundation/geometry_types.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

// One line of input with its outcome. When reads is true the point and angle are compared and
// error is ignored; when false only the error text counts.
struct KeywordCase {
    const char* name;
    const char* line;
    double scale;
    bool reads;
    int32_t x, y;
    double angle;
    const char* error; // the exception's text when it does not read
};

class KeywordReaders : public ::testing::TestWithParam<KeywordCase> {};

TEST_P(KeywordReaders, ReadThePointOrSayWhatIsMissing) {
    const KeywordCase& c = GetParam();
    KEYWORD_LINE reader;
    reader.line = c.line;
    reader.scale = c.scale;
    // No case expects (-1, -1), so a reader that returns without storing a point cannot pass.
    lPOINT p(-1, -1);
    if (!c.reads) {
        try {
            read_point_and_angle(reader, p, "Origin");
            FAIL() << "read";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), c.error);
        }
        return;
    }
    read_point_and_angle(reader, p, "Origin");
    EXPECT_EQ(p, lPOINT(c.x, c.y));
    // The reader keeps the scaled point and the angle itself, besides filling the lPOINT passed
    // in.
    EXPECT_EQ(reader.x, c.x);
    EXPECT_EQ(reader.y, c.y);
    EXPECT_DOUBLE_EQ(reader.angle, c.angle);
}

// The scale applies before rounding and to the coordinates only: 0.25 * 10 is 2.5 and becomes 3,
// while the angle 45.5 stays as written. A number too large for int32 counts as missing
// coordinates.
const KeywordCase k_keyword_cases[] = {
    {"TwoNumbersScaledAngleZero", "Origin 1.5 -2.25", 100.0, true, 150, -225, 0.0, ""},
    {"ThreeNumbersGiveTheAngle", "  Origin 1 2 45.5", 10.0, true, 10, 20, 45.5, ""},
    {"HalvesRoundAwayFromZero", "Origin 0.25 -0.25", 10.0, true, 3, -3, 0.0, ""},
    {"OneNumber", "Origin 1", 1.0, false, 0, 0, 0.0, "Expecting coordinates"},
    {"NoKeyword", "Centre 1 2", 1.0, false, 0, 0, 0.0, "Expecting Origin"},
    {"BeyondTheIntRange", "Origin 1e12 0", 1.0, false, 0, 0, 0.0, "Expecting coordinates"},
};

// The case name becomes part of the test name, so it must be unique and hold no spaces.
INSTANTIATE_TEST_SUITE_P(Lines, KeywordReaders, ::testing::ValuesIn(k_keyword_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(KeywordReadersPosition, ExpectKeywordGivesThePositionBehindIt) {
    KEYWORD_LINE reader;
    reader.line = "Pad Origin 3 4";
    // The keyword may stand anywhere in the line, and the blank behind it is kept.
    EXPECT_STREQ(expect_keyword(reader, "Origin"), " 3 4");
    EXPECT_THROW(expect_keyword(reader, "Angle"), std::runtime_error);
}

} // namespace
