#include "polyops/edge_to_element_value.h"

#include "database/ELEMENT_VALUE.h"
#include "geometry/lPOLY.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int32_t M = ARC_MARKER;

// A half disc: a counter-clockwise half circle of radius 10 about the origin stored as two
// quarter pieces from (10, 0) through (0, 10) to (-10, 0), then the diameter back.
lPOLY half_disc() {
    const std::vector<int32_t> words = {M, 0, 0, 10, 3, 10, 0, M, 0, 0, 10, 3, 0, 10, -10, 0};
    lPOLY p;
    p.set_coords_checked(words.data(), int32_t(words.size()), "half disc");
    return p;
}

TEST(EdgeToElementValue, MergedArcThenTrace) {
    const lPOLY p = half_disc();
    ELEMENT_VALUE v;
    int32_t index = 0;
    // The two quarter pieces become one arc, in clockwise form: from (-10, 0) to (10, 0).
    EXPECT_TRUE(edge_to_element_value(v, p, &index));
    EXPECT_EQ(v.kind, KIND_ARC);
    EXPECT_EQ(v.arc.centre, (lPOINT{0, 0}));
    EXPECT_EQ(v.arc.start, (lPOINT{-10, 0}));
    EXPECT_EQ(v.arc.end, (lPOINT{10, 0}));
    EXPECT_EQ(v.arc.radius, 10);
    EXPECT_EQ(index, 14);
    // The diameter from (-10, 0) back to (10, 0): a trace; the index wraps to 0.
    EXPECT_FALSE(edge_to_element_value(v, p, &index));
    EXPECT_EQ(v.kind, KIND_TRACE);
    EXPECT_EQ(v.seg, END_PTS(-10, 0, 10, 0));
    EXPECT_EQ(index, 0);
}

} // namespace
