/*
 * Each table row becomes a const ring whose repaired_orientation result is compared with the
 * expected success and turn. The source words are saved beforehand and compared afterwards,
 * because the repair must write to the output ring and leave its source alone.
 */
#include "geometry/lPOLY.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct OrientationCase {
    std::string name;
    std::vector<lPOINT> points;
    bool ok;
    // Not compared when ok is false.
    bool clockwise;
};

class RepairedOrientation : public ::testing::TestWithParam<OrientationCase> {};

} // namespace

TEST_P(RepairedOrientation, RepairsACopyAndReadsItsTurn) {
    const OrientationCase& c = GetParam();
    const lPOLY source(c.points.data(), int(c.points.size()));
    const std::vector<int32_t> before(source.coords, source.coords + source.used);
    lPOLY out;
    // Starts as the opposite of the expected turn, so a successful call that never writes the flag
    // fails the comparison below.
    bool clockwise = !c.clockwise;
    EXPECT_EQ(source.repaired_orientation(out, clockwise), c.ok);
    if (c.ok) {
        EXPECT_EQ(clockwise, c.clockwise);
    }
    EXPECT_EQ(std::vector<int32_t>(source.coords, source.coords + source.used), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RepairedOrientation,
    ::testing::Values(
        OrientationCase{
            "CounterClockwiseSquare", {{0, 0}, {100, 0}, {100, 100}, {0, 100}}, true, false},
        OrientationCase{"ClockwiseSquare", {{0, 0}, {0, 100}, {100, 100}, {100, 0}}, true, true},
        OrientationCase{
            "TinySquareIsRepairedAway", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, false, false},
        OrientationCase{"TwoVertexSliver", {{0, 0}, {100, 0}}, false, false}),
    [](const auto& info) { return info.param.name; });
