#pragma once
// The check of the window tests that walk a user's actions: the view's picture is the one a
// fresh render of the job in the same window gives, pixel for pixel.
#include "view/RgbFrame.h"
#include "view/ui/CTarnView.h"
#include "view/view_rendering.h"

#include <gtest/gtest.h>

#include <QImage>

#include <string>

inline void expect_view_shows_job(CTarnView& view, const std::string& step) {
    const QImage shown = view.layer_image();
    RgbFrame fresh;
    ASSERT_TRUE(render_view(fresh)) << step;
    const QImage want = CTarnView::to_image(fresh);
    ASSERT_EQ(shown.size(), want.size()) << step;
    if (shown == want)
        return;
    int differ = 0;
    for (int y = 0; y < want.height(); ++y)
        for (int x = 0; x < want.width(); ++x)
            differ += shown.pixel(x, y) != want.pixel(x, y);
    ADD_FAILURE() << step << ": the view shows another picture than the job's (" << differ
                  << " pixels differ)";
}
