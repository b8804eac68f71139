#pragma once
// RgbFrame: the colour surface the renderer transfers its one-bit masks onto, standing in for a
// device context. Pixels are colour words 0x00BBGGRR; row 0 is the top row.
//
// A mask transferred onto the frame follows the monochrome-to-colour rule of the platform: a set
// bit stands for the frame's background colour, a clear bit for its text colour, and that colour
// is combined with the pixel already there by the raster operation (copy, OR, XOR or AND). The
// drawing pipeline paints a layer's mask in the layer's colour by making it the background colour
// with black text and transferring with OR (or XOR when the user combines colours that way).
// Everything outside the frame is clipped.

#include <cstddef>
#include <cstdint>
#include <vector>

// Raster operations of a mask transfer (the platform's ternary codes).
constexpr uint32_t SRCCOPY = 0x00CC0020;
constexpr uint32_t SRCPAINT = 0x00EE0086;
constexpr uint32_t SRCAND = 0x008800C6;
constexpr uint32_t SRCINVERT = 0x00660046;
// Destination OR pattern, the fill of a negative layer's background.
constexpr uint32_t k_rop_dest_or_pattern = 0x00FA0089;

// Pen mixes of the line drawing.
constexpr int R2_COPYPEN = 13;
constexpr int R2_XORPEN = 7;

class RgbFrame {
public:
    RgbFrame() = default;
    // Throws KRV_EXCEPTION when the size is negative or too large to hold.
    RgbFrame(int32_t width, int32_t height, uint32_t fill = 0);

    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    uint32_t pixel(int32_t x, int32_t y) const {
        return pixels_[static_cast<size_t>(y) * width_ + x];
    }
    void set_pixel(int32_t x, int32_t y, uint32_t colour) {
        pixels_[static_cast<size_t>(y) * width_ + x] = colour;
    }
    const uint32_t* row(int32_t y) const { return &pixels_[static_cast<size_t>(y) * width_]; }
    uint32_t* row(int32_t y) { return &pixels_[static_cast<size_t>(y) * width_]; }
    void fill(uint32_t colour);

    uint32_t background_colour() const { return background_; }
    uint32_t text_colour() const { return text_; }
    uint32_t set_background_colour(uint32_t colour);
    uint32_t set_text_colour(uint32_t colour);

    // Combines a one-bit mask (rows of `stride` bytes, most significant bit leftmost) of
    // width x rows pixels with the frame at (x, y) by rop; false for an unknown rop.
    bool blit_mono(const uint8_t* bits, uint32_t stride, int32_t width, int32_t rows, int32_t x,
                   int32_t y, uint32_t rop);
    // The destination-OR-pattern fill of the box (x, y, width, height): with a pattern (eight
    // rows, bit 7 leftmost, row y uses entry y & 7) set pattern bits OR in `colour` and clear
    // ones the text colour; without one, every pixel ORs in `colour`.
    void or_pattern_fill(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour,
                         const uint8_t* pattern = nullptr);

    // Pen lines: colour and mix (R2_COPYPEN or R2_XORPEN) of the pen.
    uint32_t pen_colour = 0xFFFFFF;
    int pen_mix = R2_COPYPEN;
    // A line from (x1, y1) to (x2, y2), the last pixel excluded as with the platform's LineTo.
    void line(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    // Pixels x1 .. x2 - 1 of row y with the pen.
    void hline(int32_t y, int32_t x1, int32_t x2);

private:
    void plot(int32_t x, int32_t y);

    int32_t width_ = 0;
    int32_t height_ = 0;
    uint32_t background_ = 0xFFFFFF;
    uint32_t text_ = 0;
    std::vector<uint32_t> pixels_;
};
