#include "view/RasterImages.h"

#include "foundation/BmpFile.h"
#include "view/MonoBitmap.h"
#include "view/RgbFrame.h"

#include <cstring>

void mono_to_bmp_image(const MonoBitmap& raster, BMP_IMAGE& out) {
    out.create(raster.width(), raster.height(), 1);
    out.palette = {0x000000, 0xFFFFFF};
    if (!raster.bits())
        return;
    const uint32_t whole = static_cast<uint32_t>(raster.width()) >> 3;
    const int32_t rest = raster.width() & 7;
    for (int32_t y = 0; y < raster.height(); ++y) {
        uint8_t* dst = out.row(y);
        std::memcpy(dst, raster.row(y), whole + (rest ? 1 : 0));
        if (rest)
            dst[whole] &= g_trail_masks[rest - 1];
    }
}

void frame_to_bmp_image(const RgbFrame& frame, BMP_IMAGE& out) {
    out.create(frame.width(), frame.height(), 24);
    for (int32_t y = 0; y < frame.height(); ++y) {
        const uint32_t* src = frame.row(y);
        uint8_t* dst = out.row(y);
        for (int32_t x = 0; x < frame.width(); ++x) {
            // Colour words are 0x00BBGGRR; file pixels are blue, green, red.
            dst[3 * x] = uint8_t(src[x] >> 16);
            dst[3 * x + 1] = uint8_t(src[x] >> 8);
            dst[3 * x + 2] = uint8_t(src[x]);
        }
    }
}

void mono_from_bmp_image(const BMP_IMAGE& image, MonoBitmap& out, bool dark_is_set) {
    if (image.bit_count == 1 && image.palette.size() >= 2 && image.palette[0] == 0 &&
        image.palette[1] == 0xFFFFFF && !dark_is_set) {
        out.assign_from_bits(image.bits.data(), image.width, image.height, image.stride);
        return;
    }
    out.set_size(image.width, image.height);
    out.clear();
    if (!out.bits())
        return;
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width; ++x) {
            const uint32_t c = image.colour_at(x, y);
            const bool light = (c & 0xFF) + ((c >> 8) & 0xFF) + ((c >> 16) & 0xFF) > 382;
            if (light != dark_is_set)
                out.set_pixel(x, y, true);
        }
}

bool save_mono_as_bmp(const char* path, const MonoBitmap& raster, double dots_per_inch) {
    BMP_IMAGE image;
    mono_to_bmp_image(raster, image);
    return save_bitmap_as_bmp(path, image, dots_per_inch);
}

bool save_frame_as_bmp(const char* path, const RgbFrame& frame, double dots_per_inch) {
    BMP_IMAGE image;
    frame_to_bmp_image(frame, image);
    return save_bitmap_as_bmp(path, image, dots_per_inch);
}
