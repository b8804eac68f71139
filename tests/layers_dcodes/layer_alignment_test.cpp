// The drill-to-pad alignment search: a shifted copy of the drill points is put back exactly,
// points within the tolerance pass, a point beyond it gives the closest-match reason, and an
// empty drill set has no pads to match. Distances here are in database units of 100 per mil.
#include "layers_dcodes/layer_alignment.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <string>

namespace {

constexpr int k_mil = 100;

// A pad field of a board: a grid of component pads with some holes among them.
struct FIELD {
    std::vector<lPOINT> pads;
    std::vector<lPOINT> drills;
};

FIELD make_field(unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> coord(0, 4000);
    FIELD f;
    for (int i = 0; i < 400; ++i)
        f.pads.emplace_back(coord(random) * 25 * k_mil / 10, coord(random) * 25 * k_mil / 10);
    for (size_t i = 0; i < f.pads.size(); i += 3)
        f.drills.push_back(f.pads[i]);
    return f;
}

std::vector<lPOINT> shifted(std::vector<lPOINT> points, int dx, int dy) {
    for (lPOINT& p : points)
        p = lPOINT(p.x + dx, p.y + dy);
    return points;
}

struct AlignCase {
    const char* name;
    int dx, dy;    // the drill layer's shift against the pads
    int wobble;    // one drill point moved further by this in x
    int tolerance; // database units
    bool found;
};

class AlignPointSets : public ::testing::TestWithParam<AlignCase> {};

TEST_P(AlignPointSets, FindsTheShiftBackOrSaysWhy) {
    const AlignCase& c = GetParam();
    const FIELD f = make_field(7);
    std::vector<lPOINT> drills = shifted(f.drills, c.dx, c.dy);
    drills[drills.size() / 2].x += c.wobble;
    CString message;
    const lPOINT d = align_point_sets(drills, f.pads, c.tolerance, &message);
    if (c.found) {
        EXPECT_EQ(d.x, -c.dx);
        EXPECT_EQ(d.y, -c.dy);
    } else {
        EXPECT_EQ(d.x, INT32_MAX);
        const std::string text = message.GetString();
        EXPECT_EQ(text.rfind("Closest match at ", 0), 0u) << text;
        EXPECT_NE(text.find(" is off by "), std::string::npos) << text;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AlignPointSets,
    ::testing::Values(
        AlignCase{"ShiftedBy13AndMinus7", 13 * k_mil, -7 * k_mil, 0, 2 * k_mil, true},
        AlignCase{"AlreadyAligned", 0, 0, 0, 2 * k_mil, true},
        AlignCase{"OneMilInsideTolerance", 13 * k_mil, -7 * k_mil, 1 * k_mil, 2 * k_mil, true},
        AlignCase{"FiveMilAgainstTwo", 13 * k_mil, -7 * k_mil, 5 * k_mil, 2 * k_mil, false},
        AlignCase{"FarAway", 400000 * k_mil, 0, 0, 2 * k_mil, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AlignPointSets, NoDrillsHasNoPadsToMatch) {
    CString message;
    const lPOINT d = align_point_sets({}, {lPOINT(0, 0)}, 10, &message);
    EXPECT_EQ(d.x, INT32_MAX);
    EXPECT_STREQ(message.GetString(), "There are no pads to match");
}

TEST(AlignPointSets, MoreDrillsThanPadsFindsNothing) {
    CString message;
    const lPOINT d = align_point_sets({lPOINT(0, 0), lPOINT(5, 5)}, {lPOINT(0, 0)}, 10, &message);
    EXPECT_EQ(d.x, INT32_MAX);
}

} // namespace
