#pragma once
// Windows bitmap (.bmp) files: writing an image with its resolution, and reading one back.
//
// A file is the 14-byte file header {"BM", u32 file size, two zero u16, u32 offset of the pixel
// bits} followed by a packed device-independent bitmap: the 40-byte BITMAPINFOHEADER, the colour
// table and the pixel rows (bottom row first, each padded to 4 bytes), all little-endian.
//
// Writers produce 1, 4, 8, 24 or 32 bits per pixel without compression, through a temporary file
// in the target's folder that replaces the target only when everything was written. The reader
// accepts the core (12-byte), info (40), V4 (108) and V5 (124) headers, bottom-up and top-down
// rows, uncompressed or bit-field pixels; it checks every size and offset against the file's
// length. 16- and 32-bit pixels are read as 24-bit colour.
//
// Failures are reported through show_error, naming the file and what is wrong, and answered
// with false; nothing here throws except for memory exhaustion.

#include <cstddef>
#include <cstdint>
#include <vector>

struct BITMAPINFOHEADER {
    uint32_t biSize = 40;
    int32_t biWidth = 0;
    int32_t biHeight = 0;
    uint16_t biPlanes = 1;
    uint16_t biBitCount = 0;
    uint32_t biCompression = 0;
    uint32_t biSizeImage = 0;
    int32_t biXPelsPerMeter = 0;
    int32_t biYPelsPerMeter = 0;
    uint32_t biClrUsed = 0;
    uint32_t biClrImportant = 0;
};

// An image held in memory in the file's own pixel layout, rows from the top.
struct BMP_IMAGE {
    int32_t width = 0;
    int32_t height = 0;
    uint16_t bit_count = 1;
    // Colour words 0x00BBGGRR, indexed by pixel value (1, 4 and 8 bits per pixel).
    std::vector<uint32_t> palette;
    uint32_t stride = 0;       // bytes per row, a multiple of 4
    std::vector<uint8_t> bits; // height rows of stride bytes, top row first
    int32_t x_pels_per_metre = 0;
    int32_t y_pels_per_metre = 0;

    // Sizes the image and zeroes its pixels; the palette gets 2^bit_count black entries for
    // indexed formats. Throws KRV_EXCEPTION for a bad size or bit count.
    void create(int32_t w, int32_t h, uint16_t bits_per_pixel);
    uint8_t* row(int32_t y) { return bits.data() + static_cast<size_t>(y) * stride; }
    const uint8_t* row(int32_t y) const { return bits.data() + static_cast<size_t>(y) * stride; }
    // The colour word of a pixel, through the palette for indexed formats.
    uint32_t colour_at(int32_t x, int32_t y) const;
};

// Writes the image; with dots_per_inch not 0 both pixels-per-metre fields are
// dots_per_inch / 0.0254 rounded, else the image's own values are kept.
bool save_bitmap_as_bmp(const char* path, const BMP_IMAGE& image, double dots_per_inch);
// Reads a file into out; header, when given, receives the file's info header (as a 40-byte
// header; a core header's fields are widened).
bool load_bmp_file(const char* path, BMP_IMAGE& out, BITMAPINFOHEADER* header = nullptr);
