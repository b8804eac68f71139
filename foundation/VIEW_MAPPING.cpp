#include "foundation/VIEW_MAPPING.h"

#include <algorithm>
#include <utility>

void VIEW_MAPPING::fit(const lRECT& box, int32_t margin_x, int32_t margin_y, double aspect,
                       bool mirror) {
    mirrored = mirror;
    const double bw = double(box.xmax) - box.xmin;
    const double bh = double(box.ymax) - box.ymin;
    const double aw = double(window_w) - 2.0 * margin_x;
    const double ah = double(window_h) - 2.0 * margin_y;
    double s = 1.0;
    if (bw != 0 && bh != 0 && aw >= 0 && ah >= 0)
        s = std::min(aw / bw, ah / bh);
    scale_x = scale_y = s;
    if (aspect > 1)
        scale_y = s / aspect;
    else
        scale_x = s * aspect;
}

void VIEW_MAPPING::centre(const lRECT& box) {
    world_x0 = box.xmin;
    world_top = box.ymax;
    const lPOINT c = mid_point(lPOINT(box.xmin, box.ymin), lPOINT(box.xmax, box.ymax));
    centre_x = c.x;
    centre_y = c.y;
    lPOINT d(centre_x - world_x0, world_top - centre_y);
    d.scale(dPOINT(scale_x, scale_y));
    offset_x = window_w / 2 - d.x;
    offset_y = window_h / 2 - d.y;
}

lPOINT VIEW_MAPPING::to_window(int32_t x, int32_t y) const {
    const int32_t xm = mirrored ? 2 * centre_x - x : x;
    lPOINT d(xm - world_x0, world_top - y);
    d.scale(dPOINT(scale_x, scale_y));
    return {d.x + offset_x, d.y + offset_y};
}

dPOINT VIEW_MAPPING::to_window_real(double x, double y) const {
    const double xm = mirrored ? centre_x - (x - centre_x) : x;
    return dPOINT((xm - world_x0) * scale_x + offset_x, (world_top - y) * scale_y + offset_y);
}

lPOINT VIEW_MAPPING::to_world(int32_t px, int32_t py) const {
    lPOINT d(px - offset_x, py - offset_y);
    d.unscale(dPOINT(scale_x, scale_y));
    lPOINT w(world_x0 + d.x, world_top - d.y);
    if (mirrored)
        w.x = 2 * centre_x - w.x;
    return w;
}

namespace {

void clamp_axis(int32_t& lo, int32_t& hi, int32_t d_lo, int32_t d_hi, int32_t min_size) {
    if (lo > hi)
        std::swap(lo, hi);
    lo = std::max(lo, d_lo);
    hi = std::min(hi, d_hi);
    if (hi - lo < min_size) {
        hi = lo + min_size;
        if (hi > d_hi) {
            hi = d_hi;
            lo = std::max(d_hi - min_size, d_lo);
        }
    }
}

} // namespace

void clamp_rect_to_desktop(DESKTOP_RECT& r, const DESKTOP_RECT& desktop, int32_t min_size) {
    clamp_axis(r.left, r.right, desktop.left, desktop.right, min_size);
    clamp_axis(r.top, r.bottom, desktop.top, desktop.bottom, min_size);
}
