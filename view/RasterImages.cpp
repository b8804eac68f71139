/*
 * Converts between rasters whose row 0 is the top and bitmap images whose rows are stored bottom
 * first. The conversions to and from DibImage reach stored rows through file_row, which does the
 * flip, and new images come from make_image, which checks the size before allocating. One-bit data
 * moves a byte at a time, with the bits past the width masked off in the last byte. Saving a
 * one-bit raster bypasses DibImage and streams rows to the file, while a colour frame is converted
 * in memory first.
 */
#include "view/RasterImages.h"

#include "foundation/bmp_files.h"
#include "foundation/exceptions.h"
#include "platform/AtomicOutputFile.h"
#include "view/MonoBitmap.h"
#include "view/RgbFrame.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// A zeroed image, refusing sizes whose pixel rows would not fit in a bitmap file.
DibImage make_image(int32_t w, int32_t h, uint16_t bits_per_pixel) {
    if (w <= 0 || h <= 0)
        throw_error("Bad bitmap size %d x %d", w, h);
    // Rows are padded to four bytes: 33 one-bit pixels give (33 + 31) / 32 = 2 words, so 8 bytes.
    // The 64-bit arithmetic keeps the product below from wrapping before it is compared.
    const uint64_t stride = ((uint64_t(w) * bits_per_pixel + 31) / 32) * 4;
    if (stride * uint64_t(h) > 0x7FFFFFFFull)
        throw_error("Cannot allocate a bitmap of %d x %d pixels", w, h);
    return DibImage::make(w, h, bits_per_pixel);
}

// File rows run from the bottom.
uint8_t* file_row(DibImage& image, int32_t y) {
    // With height 10, y = 0 gives stored row 9. The caller must keep y within 0 .. height - 1, as
    // nothing is checked here.
    return image.bits.data() + size_t(image.height - 1 - y) * image.row_stride();
}
const uint8_t* file_row(const DibImage& image, int32_t y) {
    return image.bits.data() + size_t(image.height - 1 - y) * image.row_stride();
}

} // namespace

uint32_t dib_colour_at(const DibImage& image, int32_t x, int32_t y) {
    const uint8_t* r = file_row(image, y);
    const uint16_t bpp = image.bits_per_pixel;
    if (bpp <= 8) {
        const uint32_t bit = uint32_t(x) * bpp;
        // The leftmost pixel sits in the highest bits. At 4 bits per pixel, x = 2 starts at bit 8,
        // so byte 1 is shifted by 4 (high half); x = 3 starts at bit 12 and is shifted by 0 (low
        // half).
        const uint32_t index = (r[bit >> 3] >> (8 - bpp - (bit & 7))) & ((1u << bpp) - 1);
        // An index beyond the palette reads as black.
        const uint32_t rgb = index < image.palette.size() ? image.palette[index] : 0;
        // The palette holds 0x00RRGGBB.
        return ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
    }
    // Pixels are stored blue, green, red; at 32 bits the fourth byte is skipped.
    const uint8_t* p = r + size_t(x) * (bpp / 8);
    return uint32_t(p[2]) | (uint32_t(p[1]) << 8) | (uint32_t(p[0]) << 16);
}

void mono_to_bmp_image(const MonoBitmap& raster, DibImage& out) {
    out = make_image(raster.width(), raster.height(), 1);
    out.palette = {0x000000, 0xFFFFFF};
    // A raster without a buffer still yields an image of its size, all black.
    if (!raster.bits())
        return;
    const uint32_t whole = static_cast<uint32_t>(raster.width()) >> 3;
    const int32_t rest = raster.width() & 7;
    for (int32_t y = 0; y < raster.height(); ++y) {
        uint8_t* dst = file_row(out, y);
        std::memcpy(dst, raster.row(y), whole + (rest ? 1 : 0));
        // The copied last byte may carry padding pixels. Width 13 copies 2 bytes and keeps 5
        // pixels of the second.
        if (rest)
            dst[whole] &= g_trail_masks[rest - 1];
    }
}

void frame_to_bmp_image(const RgbFrame& frame, DibImage& out) {
    out = make_image(frame.width(), frame.height(), 24);
    for (int32_t y = 0; y < frame.height(); ++y) {
        const uint32_t* src = frame.row(y);
        uint8_t* dst = file_row(out, y);
        for (int32_t x = 0; x < frame.width(); ++x) {
            // Colour words are 0x00BBGGRR; file pixels are blue, green, red.
            dst[3 * x] = uint8_t(src[x] >> 16);
            dst[3 * x + 1] = uint8_t(src[x] >> 8);
            dst[3 * x + 2] = uint8_t(src[x]);
        }
    }
}

void mono_from_bmp_image(const DibImage& image, MonoBitmap& out, bool dark_is_set) {
    out.set_size(image.width, image.height);
    out.clear();
    // Too little pixel data for the stated size leaves the raster all clear; past this test every
    // row read below stays inside the buffer.
    if (!out.bits() || image.bits.size() < size_t(image.row_stride()) * uint32_t(image.height))
        return;
    const auto is_set = [&](uint32_t c) {
        // The sum runs from 0 to 765, so grey 127 (381) is dark and grey 128 (384) is light.
        const bool light = (c & 0xFF) + ((c >> 8) & 0xFF) + ((c >> 16) & 0xFF) > 382;
        return light != dark_is_set;
    };
    if (image.bits_per_pixel == 1) {
        // Two colours: the file's rows are the raster's rows (the same bit order), kept,
        // inverted, all set or all clear by what each palette entry maps to.
        const auto entry = [&](uint32_t index) {
            const uint32_t rgb = index < image.palette.size() ? image.palette[index] : 0;
            return is_set(((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16));
        };
        const bool set0 = entry(0), set1 = entry(1);
        const uint32_t bytes = (uint32_t(image.width) + 7) / 8;
        const uint8_t trail = (image.width & 7) ? g_trail_masks[(image.width & 7) - 1] : 0xFF;
        for (int32_t y = 0; y < image.height; ++y) {
            const uint8_t* src = file_row(image, y);
            uint8_t* dst = out.row(y);
            for (uint32_t k = 0; k < bytes; ++k) {
                const uint8_t b = src[k];
                dst[k] = uint8_t((set1 ? b : 0) | (set0 ? ~b : 0));
            }
            // Inverting turns clear padding bits into set ones, so the last byte is masked after
            // the mapping.
            dst[bytes - 1] &= trail;
        }
        return;
    }
    // The raster was cleared above, so only set pixels need writing.
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width; ++x)
            if (is_set(dib_colour_at(image, x, y)))
                out.set_pixel(x, y, true);
}

bool save_mono_as_bmp(const char* path, const MonoBitmap& raster, double dots_per_inch,
                      bool inverted) {
    const int32_t w = raster.width(), h = raster.height();
    // Refusals up to here come before the file is opened, so an existing file is untouched.
    if (!raster.bits() || w <= 0 || h <= 0)
        return false;
    const uint32_t stride = ((uint32_t(w) + 31) / 32) * 4;
    const uint64_t image_bytes = uint64_t(stride) * uint64_t(h);
    constexpr uint32_t bits_offset = 14 + 40 + 2 * 4;
    if (image_bytes + bits_offset > 0x7FFFFFFFull)
        return false;
    BITMAPINFOHEADER info{};
    info.biSize = 40;
    info.biWidth = w;
    info.biHeight = h;
    info.biPlanes = 1;
    info.biBitCount = 1;
    info.biSizeImage = uint32_t(image_bytes);
    if (dots_per_inch != 0) {
        // Dots per inch become dots per metre, rounded to nearest: 300 / 0.0254 = 11811.02 gives
        // 11811.
        const double ppm = dots_per_inch / 0.0254;
        info.biXPelsPerMeter = info.biYPelsPerMeter =
            int32_t(ppm < 0 ? -std::floor(-ppm + 0.5) : std::floor(ppm + 0.5));
    }
    info.biClrUsed = 2;
    // The remaining bytes start as zero, which already supplies the reserved fields and the black
    // palette entry.
    uint8_t header[bits_offset] = {'B', 'M'};
    const uint32_t file_size = bits_offset + uint32_t(image_bytes);
    std::memcpy(header + 2, &file_size, 4);
    std::memcpy(header + 10, &bits_offset, 4);
    std::memcpy(header + 14, &info, sizeof info);
    // Palette: entry 0 black, entry 1 white (blue, green, red, 0).
    const uint8_t white[4] = {0xFF, 0xFF, 0xFF, 0};
    std::memcpy(header + 14 + 40 + 4, white, 4);

    AtomicOutputFile out;
    if (!out.open(path))
        return false;
    bool ok = std::fwrite(header, 1, sizeof header, out.file()) == sizeof header;
    const uint32_t whole = uint32_t(w) >> 3;
    const int32_t rest = w & 7;
    const uint32_t used = whole + (rest ? 1 : 0);
    // Only the first used bytes are rewritten per row, so the alignment bytes stay zero
    // throughout.
    std::vector<uint8_t> row(stride, 0);
    // File rows run from the bottom; the columns past the width stay clear.
    for (int32_t y = h - 1; ok && y >= 0; --y) {
        const uint8_t* src = raster.row(y);
        for (uint32_t i = 0; i < used; ++i)
            row[i] = inverted ? uint8_t(~src[i]) : src[i];
        if (rest)
            row[whole] &= g_trail_masks[rest - 1];
        ok = std::fwrite(row.data(), 1, stride, out.file()) == stride;
    }
    // A short write must be marked before commit, or the partial file could replace the old one.
    if (!ok)
        out.set_failed();
    return out.commit();
}

// Unlike the one-bit form, an empty or oversized frame throws from make_image instead of returning
// false, and a full 24-bit copy is held while saving.
bool save_frame_as_bmp(const char* path, const RgbFrame& frame, double dots_per_inch) {
    DibImage image;
    frame_to_bmp_image(frame, image);
    return save_bitmap_as_bmp(path, image, dots_per_inch);
}
