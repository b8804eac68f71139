#include "view/RgbFrame.h"

#include "foundation/exceptions.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

RgbFrame::RgbFrame(int32_t width, int32_t height, uint32_t fill) {
    if (width < 0 || height < 0)
        throw_error("Bad frame size %d x %d", width, height);
    const uint64_t count = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
    if (count > (uint64_t(1) << 31))
        throw_error("Cannot allocate a frame of %d x %d pixels", width, height);
    width_ = width;
    height_ = height;
    pixels_.assign(static_cast<size_t>(count), fill);
}

void RgbFrame::fill(uint32_t colour) {
    std::fill(pixels_.begin(), pixels_.end(), colour);
}

uint32_t RgbFrame::set_background_colour(uint32_t colour) {
    return std::exchange(background_, colour);
}

uint32_t RgbFrame::set_text_colour(uint32_t colour) {
    return std::exchange(text_, colour);
}

namespace {

template <typename Op>
void blit_rows(RgbFrame& frame, const uint8_t* bits, uint32_t stride, int32_t width, int32_t rows,
               int32_t x, int32_t y, Op op) {
    const uint32_t on = frame.background_colour();
    const uint32_t off = frame.text_colour();
    const int32_t x0 = std::max(x, 0);
    const int32_t x1 = std::min<int64_t>(int64_t(x) + width, frame.width());
    const int32_t y0 = std::max(y, 0);
    const int32_t y1 = std::min<int64_t>(int64_t(y) + rows, frame.height());
    for (int32_t fy = y0; fy < y1; ++fy) {
        const uint8_t* src = bits + static_cast<size_t>(fy - y) * stride;
        uint32_t* dst = frame.row(fy);
        for (int32_t fx = x0; fx < x1; ++fx) {
            const int32_t sx = fx - x;
            const bool set = (src[sx >> 3] >> (7 - (sx & 7))) & 1;
            dst[fx] = op(dst[fx], set ? on : off);
        }
    }
}

} // namespace

bool RgbFrame::blit_mono(const uint8_t* bits, uint32_t stride, int32_t width, int32_t rows,
                         int32_t x, int32_t y, uint32_t rop) {
    switch (rop) {
    case SRCCOPY:
        blit_rows(*this, bits, stride, width, rows, x, y, [](uint32_t, uint32_t s) { return s; });
        return true;
    case SRCPAINT:
        blit_rows(*this, bits, stride, width, rows, x, y,
                  [](uint32_t d, uint32_t s) { return d | s; });
        return true;
    case SRCINVERT:
        blit_rows(*this, bits, stride, width, rows, x, y,
                  [](uint32_t d, uint32_t s) { return d ^ s; });
        return true;
    case SRCAND:
        blit_rows(*this, bits, stride, width, rows, x, y,
                  [](uint32_t d, uint32_t s) { return d & s; });
        return true;
    default:
        return false;
    }
}

void RgbFrame::or_pattern_fill(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour,
                               const uint8_t* pattern) {
    const int32_t x0 = std::max(x, 0);
    const int32_t x1 = std::min<int64_t>(int64_t(x) + width, width_);
    const int32_t y0 = std::max(y, 0);
    const int32_t y1 = std::min<int64_t>(int64_t(y) + height, height_);
    for (int32_t fy = y0; fy < y1; ++fy) {
        uint32_t* dst = row(fy);
        for (int32_t fx = x0; fx < x1; ++fx) {
            uint32_t c = colour;
            if (pattern)
                c = ((pattern[fy & 7] >> (7 - (fx & 7))) & 1) ? colour : text_;
            dst[fx] |= c;
        }
    }
}

void RgbFrame::plot(int32_t x, int32_t y) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return;
    uint32_t& p = pixels_[static_cast<size_t>(y) * width_ + x];
    p = pen_mix == R2_XORPEN ? (p ^ pen_colour) : pen_colour;
}

void RgbFrame::hline(int32_t y, int32_t x1, int32_t x2) {
    if (y < 0 || y >= height_)
        return;
    for (int32_t x = std::max(x1, 0); x < std::min(x2, width_); ++x)
        plot(x, y);
}

void RgbFrame::line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    // Bresenham, stopping before the end point as the platform's line drawing does.
    const int64_t dx = std::llabs(int64_t(x2) - x1);
    const int64_t dy = -std::llabs(int64_t(y2) - y1);
    const int32_t step_x = x1 < x2 ? 1 : -1;
    const int32_t step_y = y1 < y2 ? 1 : -1;
    int64_t err = dx + dy;
    int32_t x = x1;
    int32_t y = y1;
    while (x != x2 || y != y2) {
        plot(x, y);
        const int64_t e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += step_x;
        }
        if (e2 <= dx) {
            err += dx;
            y += step_y;
        }
    }
}
