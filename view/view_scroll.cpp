/*
 * Converts the data extent and the visible box into scroll bar numbers, and a moved bar back into
 * a view centre. scroll_bar_state and scroll_centre each rebuild the same area, so both need the
 * same two boxes for a position to map back to where it came from. Differences are taken in 64
 * bits because two int32 coordinates can lie further apart than an int32 holds.
 */
#include "view/view_scroll.h"

#include "foundation/round_to_int.h"

#include <algorithm>

bool g_scroll_bars_shown = false;

namespace {

// The bars take int positions: larger areas are counted in units of several database units.
constexpr int64_t k_bar_range = 1000000000;

// Rounds up so that the range fits: a size of 2,500,000,000 gives unit 3 and a maximum of
// 833,333,333. The lower bound of 1 keeps an empty area from causing a division by zero.
int32_t unit_for(int64_t size) {
    return int32_t(std::max<int64_t>(1, (size + k_bar_range - 1) / k_bar_range));
}

} // namespace

// Half a box of margin lets the view centre reach the edge of the data: data 0 to 1000 with a
// visible width of 400 gives -200 to 1200.
lRECT scroll_area(const lRECT& data, const lRECT& visible) {
    const int64_t half_w = (int64_t(visible.xmax) - visible.xmin) / 2;
    const int64_t half_h = (int64_t(visible.ymax) - visible.ymin) / 2;
    auto clamp = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, -2000000000, 2000000000)); };
    return lRECT(clamp(data.xmin - half_w), clamp(data.ymin - half_h), clamp(data.xmax + half_w),
                 clamp(data.ymax + half_h));
}

SCROLL_BAR_STATE scroll_bar_state(int bar, const lRECT& data, const lRECT& visible) {
    const lRECT area = scroll_area(data, visible);
    SCROLL_BAR_STATE s;
    int64_t size, page, pos;
    if (bar == 0) {
        size = int64_t(area.xmax) - area.xmin;
        page = int64_t(visible.xmax) - visible.xmin;
        pos = int64_t(visible.xmin) - area.xmin;
    } else {
        size = int64_t(area.ymax) - area.ymin;
        page = int64_t(visible.ymax) - visible.ymin;
        pos = int64_t(area.ymax) - visible.ymax;
    }
    s.unit = unit_for(size);
    s.maximum = int32_t(size / s.unit);
    s.page = int32_t(page / s.unit);
    s.position = int32_t(std::clamp<int64_t>(pos / s.unit, 0, s.maximum));
    return s;
}

int32_t scroll_position(const SCROLL_BAR_STATE& s, int code, int32_t track) {
    int64_t pos = s.position;
    const int64_t line = round_to_int(s.page * 0.1);
    const int64_t page = round_to_int(s.page * 0.9);
    switch (code) {
    case k_scroll_line_up:
        pos -= line;
        break;
    case k_scroll_line_down:
        pos += line;
        break;
    case k_scroll_page_up:
        pos -= page;
        break;
    case k_scroll_page_down:
        pos += page;
        break;
    case k_scroll_thumb_position:
    case k_scroll_thumb_track:
        pos = track;
        break;
    case k_scroll_top:
        pos = 0;
        break;
    case k_scroll_bottom:
        pos = s.maximum;
        break;
    default:
        break;
    }
    return int32_t(std::clamp<int64_t>(pos, 0, s.maximum));
}

int wheel_scroll_code(int delta) {
    if (delta >= 360)
        return k_scroll_page_up;
    if (delta >= 0)
        return k_scroll_line_up;
    if (delta > -360)
        return k_scroll_line_down;
    return k_scroll_page_down;
}

lPOINT scroll_centre(int bar, const SCROLL_BAR_STATE& s, const lRECT& data, const lRECT& visible,
                     lPOINT centre) {
    const lRECT area = scroll_area(data, visible);
    if (s.maximum <= 0)
        return centre;
    // The middle of the thumb as a fraction of the range: page 400, position 500 and maximum 1400
    // give 0.5, which in an area from -200 to 1200 is x = 500.
    const double f = (s.page / 2.0 + s.position) / s.maximum;
    if (bar == 0)
        centre.x = round_to_int(area.xmin + (double(area.xmax) - area.xmin) * f);
    else
        centre.y = round_to_int(area.ymax - (double(area.ymax) - area.ymin) * f);
    return centre;
}
