#pragma once
// Windows bitmap (.bmp) files. A DibImage is a device-independent bitmap as the file holds it:
// rows bottom-up, each padded to a multiple of 4 bytes; 1, 4 or 8 bits per pixel with a colour
// table, or 24 / 32 bits per pixel in blue-green-red(-x) order.
//
// Saving writes a BITMAPINFOHEADER file through a temporary file (the old file survives any
// failure). Loading accepts the V3 (40-byte), V4 (108) and V5 (124) headers, uncompressed or
// with bit-field masks, checks every offset and size against the file's length, and gives
// 16-bit and masked 32-bit pixels as plain 24 / 32-bit pixels.

#include <cstdint>
#include <vector>

#pragma pack(push, 1)
struct BITMAPINFOHEADER {
    uint32_t biSize;
    int32_t biWidth;
    int32_t biHeight;
    uint16_t biPlanes;
    uint16_t biBitCount;
    uint32_t biCompression;
    uint32_t biSizeImage;
    int32_t biXPelsPerMeter;
    int32_t biYPelsPerMeter;
    uint32_t biClrUsed;
    uint32_t biClrImportant;
};
#pragma pack(pop)
static_assert(sizeof(BITMAPINFOHEADER) == 40);

struct DibImage {
    int32_t width = 0;
    int32_t height = 0;
    uint16_t bits_per_pixel = 24;
    // Colour table entries as 0x00RRGGBB (the file's blue, green, red, 0 order).
    std::vector<uint32_t> palette;
    std::vector<uint8_t> bits;
    int32_t x_pels_per_meter = 0;
    int32_t y_pels_per_meter = 0;

    uint32_t row_stride() const { return ((uint32_t(width) * bits_per_pixel + 31) / 32) * 4; }
    // A zeroed image of that size and depth.
    static DibImage make(int32_t width, int32_t height, uint16_t bits_per_pixel);
};

// dots_per_inch 0 leaves the density fields as the image has them. False when the file cannot
// be written (the old one is then untouched) or the image is inconsistent.
bool save_bitmap_as_bmp(const char* path, const DibImage& image, double dots_per_inch);
// False for a missing, foreign, truncated or inconsistent file; out is then unchanged. header
// (when given) receives the file's first 40 header bytes.
bool load_bmp_file(const char* path, DibImage& out, BITMAPINFOHEADER* header);
