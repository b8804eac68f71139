#pragma once
// Helpers of the bitmap-output tests: a rectangular pad aperture in a D-code slot, and the dark
// (black) pixel count of a written one-bit bitmap file.

#include "database/DCODE_TABLE.h"
#include "foundation/bmp_files.h"
#include "view/MonoBitmap.h"
#include "view/RasterImages.h"

#include <gtest/gtest.h>

#include <string>

inline void export_rect_aperture(int slot, int w, int h) {
    APERTURE& a = g_dcode_table.entries[slot].aperture;
    a.reset(k_shape_rectangle);
    a.x = w;
    a.y = h;
}

struct BmpFacts {
    int32_t width = 0, height = 0;
    int64_t dark = 0;
    int32_t x_pels_per_meter = 0;
};

inline BmpFacts export_bmp_facts(const std::string& path) {
    BmpFacts facts;
    DibImage image;
    EXPECT_TRUE(load_bmp_file(path.c_str(), image, nullptr)) << path;
    MonoBitmap mono;
    mono_from_bmp_image(image, mono, true);
    facts.width = image.width;
    facts.height = image.height;
    facts.dark = mono.count_pixels();
    facts.x_pels_per_meter = image.x_pels_per_meter;
    return facts;
}
