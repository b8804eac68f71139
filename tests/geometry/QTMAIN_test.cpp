/*
 * Checks how quadrants are numbered, how a box is narrowed to one of them and how a query
 * rectangle becomes a mask of quadrants to visit. QTMAIN and BOX_WALK share the numbering: 0 is
 * high x and high y, 1 high x and low y, 2 low in both, 3 low x and high y.
 */
#include "geometry/QTMAIN.h"

#include <gtest/gtest.h>

namespace {

TEST(Qtmain, DepthForCount) {
    struct Case {
        uint32_t n;
        int32_t depth;
    };
    // Zero is a special case: it gives 7, the same as a million, while a count of one gives 0.
    const Case cases[] = {{0, 7}, {1, 0}, {2, 1}, {16, 3}, {1000000, 7}, {100, 4}};
    for (const Case& c : cases) {
        QTMAIN q;
        q.set_depth_for_count(c.n);
        EXPECT_EQ(q.depth, c.depth) << c.n;
    }
}

TEST(Qtmain, QuadrantBoxes) {
    QTMAIN q;
    q.set_box({0, 0, 100, 100});
    EXPECT_EQ(q.centre, lPOINT(50, 50));
    EXPECT_EQ(q.descend_to_point({70, 20}), 1);
    EXPECT_EQ(q.current_box, lRECT(50, 0, 100, 50));
    EXPECT_EQ(q.centre, lPOINT(75, 25));
    EXPECT_EQ(q.quadrant_of_rect({80, 30, 90, 40}), 0);
    // The x range 70 to 90 straddles the centre at 75, so no single quadrant holds the rectangle.
    EXPECT_EQ(q.quadrant_of_rect({70, 30, 90, 40}), -1);
    const lRECT b(0, 0, 100, 100);
    EXPECT_EQ(quadrant_box_of_rect(b, 0), lRECT(50, 50, 100, 100));
    EXPECT_EQ(quadrant_box_of_rect(b, 2), lRECT(0, 0, 50, 50));
    EXPECT_EQ(quadrant_box_of_rect(b, 3), lRECT(0, 50, 50, 100));
    EXPECT_EQ(quadrant_of_point_in_rect(10, 90, b), 3);
    // A point on both centre lines goes to the low side of each.
    EXPECT_EQ(quadrant_of_point_in_rect(50, 50, b), 2);
    EXPECT_EQ(quadrant_of_rect_in_rect({10, 10, 20, 20}, b), 2);
}

TEST(Qtmain, BoxWalkQueryMask) {
    BOX_WALK w;
    w.set_cell({0, 0, 100, 100});
    struct Case {
        lRECT query;
        int mask;
    };
    const Case cases[] = {
        {{50, 60, 70, 80}, 31},         // min corner on the centre line
        {{60, 60, 70, 80}, 1},          // within quadrant 0
        {{60, 10, 70, 80}, 1 | 2 | 16}, // quadrants 1 and 0
        {{10, 10, 70, 80}, 31},         // opposite quadrants 2 and 0
        {{10, 60, 70, 80}, 8 | 1 | 16}, // quadrants 3 and 0
    };
    for (const Case& c : cases) {
        w.query = c.query;
        EXPECT_EQ(w.query_mask(), c.mask) << c.query.xmin << "," << c.query.ymin;
    }
    // The argument is a mask bit, not a quadrant number: 4 is 1 << 2, so quadrant 2 is entered.
    w.enter_single(4);
    EXPECT_EQ(w.cell, lRECT(0, 0, 50, 50));
}

} // namespace
