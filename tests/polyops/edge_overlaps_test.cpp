// Cancelling the shared stretches of collinear straight edges.

#include "geometry/EDGE_CHAIN.h"
#include "polyops/edge_overlaps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Checks that two collinear straight edges lose the stretch they share and keep what lies outside
// it. Each table row is built into a chain, passed through remove_overlaps and read back as sorted
// segments, so edge order and direction do not affect the comparison. Two separate tests check a
// chain that holds an arc, and the pieces overlap_pieces returns.
lPOLY_EDGE segment(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    lPOLY_EDGE e;
    e.start = {x1, y1};
    e.end = {x2, y2};
    return e;
}

// The chain's straight edges as ordered segments, sorted.
std::vector<END_PTS> segments_of(const EDGE_CHAIN& c) {
    std::vector<END_PTS> out;
    for (const lPOLY_EDGE& e : c.edges) {
        END_PTS s = e.end_points();
        if (s.p2 < s.p1)
            std::swap(s.p1, s.p2);
        out.push_back(s);
    }
    std::sort(out.begin(), out.end());
    return out;
}

struct OVERLAP_CASE {
    // Becomes the test name suffix, so it must be unique and made of letters, digits or
    // underscores.
    std::string name;
    std::vector<END_PTS> in;
    // When false, out is not read: the chain must equal its own state before the call.
    bool changed;
    std::vector<END_PTS> out; // sorted, each from its smaller end
};

class RemoveOverlaps : public ::testing::TestWithParam<OVERLAP_CASE> {};

TEST_P(RemoveOverlaps, CancelsSharedStretches) {
    const OVERLAP_CASE& c = GetParam();
    EDGE_CHAIN chain;
    for (const END_PTS& s : c.in)
        chain.push_back(segment(s.p1.x, s.p1.y, s.p2.x, s.p2.y));
    // Taken before the call because remove_overlaps edits the chain in place.
    const std::vector<END_PTS> before = segments_of(chain);
    EXPECT_EQ(remove_overlaps(chain), c.changed);
    std::vector<END_PTS> expected = c.out;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(segments_of(chain), c.changed ? expected : before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RemoveOverlaps,
    ::testing::Values(
        OVERLAP_CASE{"IdenticalEdgesBothGo", {{0, 0, 10, 0}, {10, 0, 0, 0}}, true, {}},
        OVERLAP_CASE{
            "PartialOverlap", {{0, 0, 10, 0}, {5, 0, 15, 0}}, true, {{0, 0, 5, 0}, {10, 0, 15, 0}}},
        OVERLAP_CASE{"ContainedEdge",
                     {{0, 0, 0, 30}, {0, 10, 0, 20}},
                     true,
                     {{0, 0, 0, 10}, {0, 20, 0, 30}}},
        OVERLAP_CASE{"EndToEndIsLeftAlone", {{0, 0, 5, 0}, {5, 0, 9, 0}}, false, {}},
        OVERLAP_CASE{"ParallelIsLeftAlone", {{0, 0, 10, 0}, {0, 1, 10, 1}}, false, {}},
        OVERLAP_CASE{"DiagonalOverlap",
                     {{0, 0, 30, 30}, {10, 10, 40, 40}},
                     true,
                     {{0, 0, 10, 10}, {30, 30, 40, 40}}}),
    [](const ::testing::TestParamInfo<OVERLAP_CASE>& info) { return info.param.name; });

TEST(RemoveOverlaps, ArcsAreNeverCancelledAndComeLast) {
    EDGE_CHAIN chain;
    lPOLY_EDGE arc;
    arc.set_arc_3_points({100, 0}, {0, 100}, {-100, 0});
    // The arc goes in first, so finding it at the back shows that the call moved it.
    chain.push_back(arc);
    chain.push_back(segment(0, 0, 10, 0));
    chain.push_back(segment(0, 0, 10, 0));
    chain.push_back(segment(20, 0, 30, 0));
    EXPECT_TRUE(remove_overlaps(chain));
    // The two equal segments cancel, leaving 20 to 30 and the arc. ASSERT stops here on a wrong
    // size, before front() and back() could read an empty chain.
    ASSERT_EQ(chain.size(), 2u);
    EXPECT_FALSE(chain.edges.front().is_arc());
    EXPECT_TRUE(chain.edges.back().is_arc());
}

TEST(OverlapPieces, CommonStretchIndex) {
    std::vector<END_PTS> pieces;
    // The ends cut the line at 0, 5, 10 and 15, giving three pieces; the shared one, 5 to 10, has
    // index 1.
    EXPECT_EQ(overlap_pieces({0, 0, 10, 0}, {5, 0, 15, 0}, pieces), 1);
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[1], END_PTS(5, 0, 10, 0));
    // Touching at 10 shares no length. The vector still holds three pieces here, so the call must
    // also clear it.
    EXPECT_EQ(overlap_pieces({0, 0, 10, 0}, {10, 0, 15, 0}, pieces), -1);
    EXPECT_TRUE(pieces.empty());
}

} // namespace
