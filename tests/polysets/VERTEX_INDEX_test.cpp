/*
 * Checks polygons stored as one flat array of words, and the word offsets that a VERTEX_INDEX
 * holds into it. A straight vertex takes two words, x and y; an arc vertex puts five header words
 * before them: marker, centre x and y, radius and direction. The cases index such arrays, cut them
 * into runs and build a polygon from runs, then compare reversed polygons word for word and test
 * thinness.
 */
#include "polysets/VERTEX_INDEX.h"
#include "polysets/thin_polygons.h"
#include "support/geometry_lpoly_words.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int32_t M = ARC_MARKER;

std::vector<int32_t> words_of(const lPOLY& p) {
    return std::vector<int32_t>(p.coords, p.coords + p.used);
}

} // namespace

TEST(VertexIndex, IndexFormEndsWithTheUsedLength) {
    lPOLY p = poly_from_words({0, 0, M, 10, 0, 10, 1, 0, 0, 20, 0});
    // (an arc header at word 2)
    VERTEX_INDEX vi(p);
    // The arc vertex fills words 2 to 8, so the next one starts at 9. The index has one entry more
    // than count, so a vertex always ends where the following entry begins.
    EXPECT_EQ(vi.count, 3);
    EXPECT_EQ(vi.words, (std::vector<int32_t>{0, 2, 9, 11}));
}

TEST(VertexIndex, RemoveRepeatedAndRepeatedPoints) {
    lPOLY p = poly_from_words({0, 0, 10, 0, 10, 0, 10, 10, 0, 0});
    VERTEX_INDEX vi(p);
    vi.remove_repeated();
    // Entry 4, the second (10, 0), is dropped, while the closing (0, 0) at word 8 keeps its entry.
    EXPECT_EQ(vi.words, (std::vector<int32_t>{0, 2, 6, 8, 10}));
    // Only the ring's closing repeat and a consecutive repeat: no repeated point.
    VERTEX_INDEX none = VERTEX_INDEX::repeated_points(p);
    EXPECT_EQ(none.count, 0);
    // A figure eight passes (10, 10) twice.
    lPOLY eight = poly_from_words({0, 0, 10, 10, 20, 0, 20, 20, 10, 10, 0, 20});
    VERTEX_INDEX twice = VERTEX_INDEX::repeated_points(eight);
    EXPECT_EQ(twice.words, (std::vector<int32_t>{2, 8, 12}));
}

TEST(VertexIndex, RunBoundsAndThePolygonOfRuns) {
    lPOLY p =
        poly_from_words({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19});
    VERTEX_INDEX runs;
    runs.init_runs(p, 8);
    runs.push_bound(12);
    runs.push_bound(4);
    // The run from 12 to 4 passes the array's end at 20, so it is stored as two pairs. The run
    // below ends at 0 and gets no empty second pair.
    EXPECT_EQ(runs.words, (std::vector<int32_t>{12, 20, 0, 4}));
    VERTEX_INDEX zero;
    zero.init_runs(p, 8);
    zero.push_bound(12);
    zero.push_bound(0);
    EXPECT_EQ(zero.words, (std::vector<int32_t>{12, 20}));
    VERTEX_INDEX pairs;
    pairs.init_runs(p, 4);
    pairs.words = {4, 8, 16, 2};
    pairs.bounds = 4;
    lPOLY cut(pairs);
    // 4 to 8 gives four words; 16 to 2 wraps and gives six.
    EXPECT_EQ(cut.used, 10);
    EXPECT_EQ(words_of(cut), (std::vector<int32_t>{4, 5, 6, 7, 16, 17, 18, 19, 0, 1}));
    // A run outside the array is refused.
    pairs.words = {4, 30};
    pairs.bounds = 2;
    EXPECT_ANY_THROW(lPOLY{pairs});
    std::vector<lPOINT> pts{{1, 1}, {2, 2}, {3, 3}};
    reverse_point_vector(pts);
    EXPECT_EQ(pts.front(), (lPOINT{3, 3}));
}

TEST(Reversal, ArcKeepsCentreAndRadiusAndOpenFlagsStay) {
    // Closed with one arc: the header moves to the arc's other end and turns round.
    lPOLY p = poly_from_words({M, 0, 0, 10, 1, 0, 10, 10, 0, 0, 0});
    lPOLY r = p;
    r.reverse();
    // An arc runs from its own vertex to the next, so the reversed one starts at (10, 0) and its
    // direction 1 becomes 3.
    EXPECT_EQ(words_of(r), (std::vector<int32_t>{0, 10, 0, 0, M, 0, 0, 10, 3, 10, 0}));
    lPOLY open = poly_from_words({0, 0, 10, 0, 10, 10}, true);
    open.flags |= POLY_ORIENT_KNOWN;
    lPOLY ro = open;
    ro.reverse();
    EXPECT_EQ(words_of(ro), (std::vector<int32_t>{10, 10, 10, 0, 0, 0}));
    EXPECT_EQ(ro.flags, open.flags);
    lPOLY degenerate = poly_from_words({0, 0, 10, 0});
    EXPECT_FALSE(degenerate.orient(true));
    EXPECT_FALSE(open.orient(true));
}

// Thin polygons: the box test, the strip test and two-vertex slivers.
struct ThinCase {
    std::string name;
    std::vector<int32_t> words;
    uint32_t tolerance;
    int32_t vertex_limit;
    bool thin;
};

class ThinPolygon : public ::testing::TestWithParam<ThinCase> {};

TEST_P(ThinPolygon, IsThin) {
    const ThinCase& c = GetParam();
    EXPECT_EQ(poly_from_words(c.words).is_thin(c.tolerance, c.vertex_limit), c.thin);
}

// box_100_by_2 is thin although its four vertices exceed the limit of 3, so the limit does not
// stop the box test. The low arc rises 3 above its chord (1000 - 997) and passes even at tolerance
// 0; the quarter arc rises about 29 and fails.
INSTANTIATE_TEST_SUITE_P(
    Shapes, ThinPolygon,
    ::testing::Values(
        ThinCase{"box_100_by_2", {0, 0, 100, 0, 100, 2, 0, 2}, 2, 3, true},
        ThinCase{"box_100_by_3_too_many_vertices", {0, 0, 100, 0, 100, 3, 0, 3}, 2, 3, false},
        ThinCase{"triangle_apex_2", {0, 0, 100, 0, 50, 2}, 2, 3, true},
        ThinCase{"triangle_apex_3", {0, 0, 100, 0, 50, 3}, 2, 3, false},
        ThinCase{"zero_tolerance", {0, 0, 100, 0, 50, 1}, 0, 3, false},
        ThinCase{"zero_width", {0, 0, 100, 0, 100, 0}, 0, 3, true},
        ThinCase{"quarter_and_chord", {M, 0, 0, 100, 1, 0, 100, 100, 0}, 0, 3, false},
        ThinCase{"low_arc_and_chord", {M, 0, 0, 1000, 1, -77, 997, 77, 997}, 0, 3, true}),
    [](const auto& info) { return info.param.name; });

TEST(ThinPolygon, StripLinesAndLens) {
    const LINE_ABC upper(0, 1, -2), lower(0, 1, 2); // y = 2 and y = -2
    // A point exactly on a bounding line still counts as inside.
    EXPECT_FALSE(point_outside_strip(5, 2, upper, lower));
    EXPECT_FALSE(point_outside_strip(5, 0, upper, lower));
    EXPECT_TRUE(point_outside_strip(5, 3, upper, lower));
    // Two arcs of a lens whose midpoints lie within 3 of each other.
    lPOLY lens = poly_from_words({M, 0, -5000, 5001, 1, -100, 0, M, 0, 5000, 5001, 1, 100, 0});
    EXPECT_TRUE(lens.is_two_vertex_sliver());
    EXPECT_TRUE(lens.is_small_and_thin(2, 0));
    EXPECT_FALSE(poly_from_words({0, 0, 100, 0, 50, 3}).is_small_and_thin(2, 2));
}
