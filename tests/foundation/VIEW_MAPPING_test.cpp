#include "foundation/VIEW_MAPPING.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(ViewMapping, FitsTheLimitingAxis) {
    VIEW_MAPPING m;
    m.window_w = 210;
    m.window_h = 110;
    m.fit(lRECT(0, 0, 1000, 500), 5, 5, 1.0, false);
    EXPECT_DOUBLE_EQ(m.scale_x, 0.2);
    EXPECT_DOUBLE_EQ(m.scale_y, 0.2);
    m.fit(lRECT(0, 0, 1000, 500), 5, 5, 2.0, false);
    EXPECT_DOUBLE_EQ(m.scale_y, 0.1);
    // Empty boxes and oversized margins fall back to 1.
    m.fit(lRECT(0, 0, 1000, 0), 5, 5, 1.0, false);
    EXPECT_DOUBLE_EQ(m.scale_x, 1.0);
    m.fit(lRECT(0, 0, 1000, 500), 200, 5, 1.0, false);
    EXPECT_DOUBLE_EQ(m.scale_x, 1.0);
}

TEST(ViewMapping, CentresAndMapsBackWithinAPixel) {
    for (bool mirror : {false, true}) {
        VIEW_MAPPING m;
        m.window_w = 301;
        m.window_h = 157;
        const lRECT box(-12345, 6789, 987654, 456789);
        m.fit(box, 3, 3, 1.0, mirror);
        m.centre(box);
        const lPOINT c = m.to_window(m.centre_x, m.centre_y);
        EXPECT_LE(std::abs(c.x - 150), 1);
        EXPECT_LE(std::abs(c.y - 78), 1);
        for (lPOINT px : {lPOINT(3, 3), lPOINT(297, 150), lPOINT(100, 20)}) {
            const lPOINT w = m.to_world(px.x, px.y);
            const lPOINT back = m.to_window(w.x, w.y);
            EXPECT_LE(std::abs(back.x - px.x), 1);
            EXPECT_LE(std::abs(back.y - px.y), 1);
        }
        // Mirrored: the left side shows at the right.
        const lPOINT left = m.to_window(box.xmin, box.ymin);
        EXPECT_EQ(left.x > 150, mirror);
        const dPOINT real = m.to_window_real(box.xmin, box.ymin);
        EXPECT_LE(std::abs(real.x - left.x), 0.5);
    }
}

TEST(ViewMapping, RectanglesStayOnTheDesktop) {
    const DESKTOP_RECT desktop{0, 0, 1920, 1080};
    DESKTOP_RECT r{2000, 100, 2400, 400};
    clamp_rect_to_desktop(r, desktop, 300);
    EXPECT_EQ(r.left, 1620);
    EXPECT_EQ(r.right, 1920);
    DESKTOP_RECT reversed{900, 500, 100, 50};
    clamp_rect_to_desktop(reversed, desktop, 300);
    EXPECT_EQ(reversed.left, 100);
    EXPECT_EQ(reversed.right, 900);
    EXPECT_EQ(reversed.top, 50);
    EXPECT_EQ(reversed.bottom, 500);
}

} // namespace
