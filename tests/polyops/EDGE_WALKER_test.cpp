// The edge walker: which piece of boundary starting at a crossing lies inside the other side.

#include "geometry/lPOLYGROUP.h"
#include "polyops/EDGE_WALKER.h"
#include "polysets/pkPOLY.h"
#include "support/geometry_lpoly_words.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

std::unique_ptr<pkPOLY> indexed(const std::vector<int32_t>& words) {
    auto set = std::make_unique<pkPOLY>(std::make_unique<lPOLYGROUP>(poly_from_words(words)));
    set->ensure_index(true);
    return set;
}

EDGE_CROSSING record(const lPOLY* own, int32_t own_word, const lPOLY* other, int32_t other_word,
                     double x, double y) {
    EDGE_CROSSING r;
    r.x = x;
    r.y = y;
    r.edge = {own, own_word};
    r.other = {other, other_word};
    return r;
}

// Two overlapping squares: a (0,0)-(100,100) and b (50,50)-(150,150); a's boundary enters b at
// (100, 50) and leaves it at (50, 100).
class OverlappingSquares : public ::testing::Test {
protected:
    void SetUp() override {
        pa = indexed({0, 0, 100, 0, 100, 100, 0, 100});
        pb = indexed({50, 50, 150, 50, 150, 150, 50, 150});
        const lPOLY* a = pa->group->outline();
        const lPOLY* b = pb->group->outline();
        // Word indexes: a's right edge starts at word 2, its top edge at 4; b's bottom edge at
        // 0, its left edge at 6 (the indexes of the squares as written, already oriented).
        side[0].view.crossings = {record(a, 2, b, 0, 100, 50), record(a, 4, b, 6, 50, 100)};
        ASSERT_TRUE(prepare_crossings(side[0].view, side[1].view, false));
        auto strictly_inside = [](pkPOLY* o, const dPOINT& p) { return o->point_test(p, 0) != 0; };
        side[0].own = pa.get();
        side[0].other = pb.get();
        side[1].own = pb.get();
        side[1].other = pa.get();
        side[0].partner = &side[1];
        side[1].partner = &side[0];
        side[0].inside = side[1].inside = strictly_inside;
    }

    int start_at(int s, lPOINT p) {
        for (EDGE_CROSSING& r : side[s].view.events)
            if (r.point() == p) {
                side[s].current = &r;
                return side[s].start_piece(false);
            }
        ADD_FAILURE() << "no record at " << p.x << "," << p.y;
        return -1;
    }

    std::unique_ptr<pkPOLY> pa, pb;
    EDGE_WALKER side[2];
};

TEST_F(OverlappingSquares, PiecesInsideAndOutside) {
    EXPECT_EQ(start_at(0, {100, 50}), 1); // a's right edge runs on into b
    EXPECT_EQ(start_at(0, {50, 100}), 0); // a's top edge runs on outside b
    EXPECT_EQ(start_at(1, {100, 50}), 0); // b's bottom edge runs on outside a
    EXPECT_EQ(start_at(1, {50, 100}), 1); // b's left edge runs on into a
}

TEST_F(OverlappingSquares, PieceEndsAtTheEdgesEnd) {
    start_at(0, {100, 50});
    EXPECT_EQ(side[0].next, nullptr);
    EXPECT_DOUBLE_EQ(side[0].step, 50.0);
    EXPECT_DOUBLE_EQ(side[0].target.y, 100.0);
    // The next vertex brings the walker onto the top edge with its crossing as target.
    side[0].next_vertex();
    ASSERT_NE(side[0].next, nullptr);
    EXPECT_EQ(side[0].next->point(), lPOINT(50, 100));
    EXPECT_DOUBLE_EQ(side[0].step, 50.0);
}

TEST_F(OverlappingSquares, PointAtFractionStaysOnTheEdge) {
    start_at(0, {100, 50});
    const dPOINT m = side[0].point_at_fraction(0.5);
    EXPECT_DOUBLE_EQ(m.x, 100.0);
    EXPECT_DOUBLE_EQ(m.y, 75.0);
}

TEST(EdgeWalker, SharedEdgeIsCoincident) {
    // a and b share the segment x = 100, 0..100, running in opposite directions; the crossing
    // at (100, 0) starts a piece along it.
    auto pa = indexed({0, 0, 100, 0, 100, 100, 0, 100});
    auto pb = indexed({100, 0, 200, 0, 200, 100, 100, 100});
    const lPOLY* a = pa->group->outline();
    const lPOLY* b = pb->group->outline();
    EDGE_WALKER side[2];
    side[0].view.crossings = {record(a, 2, b, 6, 100, 0), record(a, 4, b, 6, 100, 100)};
    ASSERT_TRUE(prepare_crossings(side[0].view, side[1].view, false));
    side[0].partner = &side[1];
    side[1].partner = &side[0];
    side[0].other = pb.get();
    side[0].inside = [](pkPOLY* o, const dPOINT& p) { return o->point_test(p, 0) != 0; };
    EDGE_CROSSING* start = nullptr;
    for (EDGE_CROSSING& r : side[0].view.events)
        if (r.point() == lPOINT(100, 0))
            start = &r;
    ASSERT_NE(start, nullptr);
    side[0].current = start;
    EXPECT_EQ(side[0].start_piece(false), 0);
    EXPECT_NE(start->flags & CROSSING_COINCIDENT, 0u);
}

} // namespace
