/*
 * Checks that points and boxes become text as "(x, y)" and "(x, y) (x, y)", a box being two points
 * joined by one blank.
 */
#include "foundation/point_text.h"

#include "foundation/coord_text.h"

#include <gtest/gtest.h>

namespace {

TEST(PointText, ParenthesisedPointsAndBoxes) {
    const CString p = point_paren_text({0, 0});
    EXPECT_EQ(p.str().front(), '(');
    EXPECT_NE(p.str().find(", "), std::string::npos);
    EXPECT_EQ(p.str().back(), ')');
    const CString b = box_to_text({0, 0, 0, 0});
    EXPECT_EQ(b.str(), p.str() + " " + p.str());
    CString t;
    point_text(t, {0, 0}, ";");
    EXPECT_STREQ(t, point_to_text(0, 0, ";", false));
}

} // namespace
