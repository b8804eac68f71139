#pragma once
// A Windows device-independent bitmap read from a ".bmp" file for the bitmap import: the headers,
// the colour table and the pixel rows, every size checked in 64 bits against the file's length
// before anything is read, so that a file shorter than its headers say, or with sizes that
// overflow, is refused ("Read error") instead of read past its end. Compressed bitmaps (RLE,
// bit fields other than the plain 5-5-5 and 5-6-5 masks of 16-bit files and the byte masks of
// 32-bit ones, JPEG, PNG) are refused with a message naming the compression. Pure data; any
// thread.

#include "platform/CString.h"

#include <cstdint>
#include <string>
#include <vector>

class CDib {
public:
    struct RGB {
        uint8_t r = 0, g = 0, b = 0;
    };

    // Reads the file; false with error() set on any fault.
    bool Read(const std::string& bytes);
    void Empty();

    const CString& error() const { return error_; }
    int width() const { return width_; }
    int height() const { return height_; }
    int bit_count() const { return bits_; }
    bool top_down() const { return top_down_; }
    // Pixels per metre across; values of 0 or less read as 5000.
    int32_t pixels_per_metre() const { return ppm_ > 0 ? ppm_ : 5000; }
    const std::vector<RGB>& palette() const { return palette_; }
    // The colour of pixel (x, y), y counted from the top of the picture; for 1, 4 and 8 bits the
    // palette entry (grey of the index when the palette lacks it), for 16 bits the decoded 5-5-5
    // or 5-6-5 channels scaled to 0..255, for 24 and 32 bits blue, green, red.
    RGB pixel(int x, int y) const;
    // The raw index of a palette pixel (1, 4, 8 bits).
    int index(int x, int y) const;

private:
    const uint8_t* row(int y) const;

    CString error_;
    std::vector<uint8_t> image_;
    std::vector<RGB> palette_;
    int width_ = 0, height_ = 0, bits_ = 0;
    int32_t ppm_ = 0;
    bool top_down_ = false;
    bool green6_ = false; // 16 bits: 5-6-5
    size_t stride_ = 0;
};
