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

// The mask is walked a byte (eight pixels) at a time: a byte of clear bits over which the rop
// leaves the frame as it is (OR or XOR with a black text colour, AND with a white one) is passed
// over, a byte of equal bits combines one colour with its eight pixels; only mixed bytes and the
// partial bytes at the clipped ends are taken bit by bit. A board's layer mask is mostly whole
// bytes of one kind.
template <typename Op>
void blit_rows(RgbFrame& frame, const uint8_t* bits, uint32_t stride, int32_t width, int32_t rows,
               int32_t x, int32_t y, Op op, bool clear_keeps) {
    const uint32_t on = frame.background_colour();
    const uint32_t off = frame.text_colour();
    const int32_t x0 = std::max(x, 0);
    const int32_t x1 = std::min<int64_t>(int64_t(x) + width, frame.width());
    const int32_t y0 = std::max(y, 0);
    const int32_t y1 = std::min<int64_t>(int64_t(y) + rows, frame.height());
    if (x0 >= x1)
        return;
    // Mask columns x0 - x .. x1 - x - 1: whole bytes from the first multiple of eight on.
    const int32_t s0 = x0 - x;
    const int32_t s1 = x1 - x;
    const int32_t whole0 = std::min((s0 + 7) & ~7, s1);
    const int32_t whole1 = std::max(s1 & ~7, whole0);
    for (int32_t fy = y0; fy < y1; ++fy) {
        const uint8_t* src = bits + static_cast<size_t>(fy - y) * stride;
        uint32_t* dst = frame.row(fy) + x0; // pixel of mask column sx: dst[sx - s0]
        const auto one = [&](int32_t sx) {
            const bool set = (src[sx >> 3] >> (7 - (sx & 7))) & 1;
            dst[sx - s0] = op(dst[sx - s0], set ? on : off);
        };
        for (int32_t sx = s0; sx < whole0; ++sx)
            one(sx);
        for (int32_t sx = whole0; sx < whole1; sx += 8) {
            const uint8_t byte = src[sx >> 3];
            uint32_t* d = dst + (sx - s0);
            if (byte == 0) {
                if (!clear_keeps)
                    for (int32_t i = 0; i < 8; ++i)
                        d[i] = op(d[i], off);
            } else if (byte == 0xFF) {
                for (int32_t i = 0; i < 8; ++i)
                    d[i] = op(d[i], on);
            } else {
                for (int32_t i = 0; i < 8; ++i)
                    d[i] = op(d[i], ((byte >> (7 - i)) & 1) ? on : off);
            }
        }
        for (int32_t sx = whole1; sx < s1; ++sx)
            one(sx);
    }
}

} // namespace

bool RgbFrame::blit_mono(const uint8_t* bits, uint32_t stride, int32_t width, int32_t rows,
                         int32_t x, int32_t y, uint32_t rop) {
    switch (rop) {
    case SRCCOPY:
        blit_rows(
            *this, bits, stride, width, rows, x, y, [](uint32_t, uint32_t s) { return s; }, false);
        return true;
    case SRCPAINT:
        blit_rows(
            *this, bits, stride, width, rows, x, y, [](uint32_t d, uint32_t s) { return d | s; },
            text_ == 0);
        return true;
    case SRCINVERT:
        blit_rows(
            *this, bits, stride, width, rows, x, y, [](uint32_t d, uint32_t s) { return d ^ s; },
            text_ == 0);
        return true;
    case SRCAND:
        blit_rows(
            *this, bits, stride, width, rows, x, y, [](uint32_t d, uint32_t s) { return d & s; },
            text_ == 0xFFFFFFFF);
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
