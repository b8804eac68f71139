/*
 * Checks the conversions between one-bit rasters, colour frames and device-independent bitmaps,
 * both in memory and through a file on disk. Rasters and frames number their top row 0 while the
 * image stores that row last, so tests that look at raw image bytes count rows from the bottom.
 * Colours are written as 0x00BBGGRR.
 */
#include "view/RasterImages.h"

#include "foundation/bmp_files.h"
#include "view/MonoBitmap.h"
#include "view/RgbFrame.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

TEST(RasterImages, MonoRasterWritesAOneBitFileWithWhiteSetPixels) {
    MonoBitmap m;
    m.set_size(37, 3);
    m.clear();
    m.set_pixel(0, 0, true);
    m.set_pixel(36, 2, true);
    // Padding columns beyond the width must not reach the file.
    m.row(1)[4] = 0xFF;
    const auto path = std::filesystem::temp_directory_path() /
                      ("quillon_mono_" + std::to_string(::getpid()) + ".bmp");
    ASSERT_TRUE(save_mono_as_bmp(path.c_str(), m, 1000));
    DibImage back;
    BITMAPINFOHEADER h;
    ASSERT_TRUE(load_bmp_file(path.c_str(), back, &h));
    std::filesystem::remove(path);
    EXPECT_EQ(h.biBitCount, 1);
    // 1000 dots per inch divided by 0.0254 metres is 39,370 pixels per metre.
    EXPECT_EQ(h.biXPelsPerMeter, 39370);
    EXPECT_EQ(dib_colour_at(back, 0, 0), 0xFFFFFFu);
    EXPECT_EQ(dib_colour_at(back, 1, 0), 0u);
    EXPECT_EQ(dib_colour_at(back, 36, 2), 0xFFFFFFu);
    EXPECT_EQ(dib_colour_at(back, 33, 1), 0xFFFFFFu);
    // Byte 4 covers columns 32 to 39 and the width is 37, so only its top five bits belong to the
    // picture: 0xFF becomes 0xF8.
    EXPECT_EQ(back.bits[back.row_stride() + 4], 0xF8) << "bits beyond the width are dropped";
    // Row 0 of the raster is the top row: the last row of the file.
    EXPECT_EQ(back.bits[2 * back.row_stride()], 0x80);
}

TEST(RasterImages, FrameBecomesTwentyFourBitColour) {
    RgbFrame f(2, 2, 0);
    f.set_pixel(1, 0, 0x00336699);
    DibImage img;
    frame_to_bmp_image(f, img);
    EXPECT_EQ(img.bits_per_pixel, 24);
    EXPECT_EQ(dib_colour_at(img, 1, 0), 0x00336699u);
    // Two 3-byte pixels pad to an 8-byte row, so offset 8 + 3 is the first byte of pixel 1 in the
    // top row.
    EXPECT_EQ(img.bits[img.row_stride() + 3], 0x33) << "blue first, top row last";
}

TEST(RasterImages, RasterSurvivesAnImageRoundTrip) {
    MonoBitmap m;
    m.set_size(45, 7);
    m.clear();
    for (int i = 0; i < 45; i += 4)
        m.set_pixel(i, i % 7, true);
    DibImage img;
    mono_to_bmp_image(m, img);
    MonoBitmap back;
    mono_from_bmp_image(img, back);
    ASSERT_EQ(back.width(), 45);
    EXPECT_EQ(back.count_pixels(), m.count_pixels());
    for (int i = 0; i < 45; i += 4)
        EXPECT_TRUE(back.get_pixel(i, i % 7));
    // Through colour: light pixels set, or dark ones when asked.
    RgbFrame f(3, 1, 0);
    f.set_pixel(1, 0, 0xFFFFFF);
    f.set_pixel(2, 0, 0x808080);
    frame_to_bmp_image(f, img);
    mono_from_bmp_image(img, back);
    EXPECT_FALSE(back.get_pixel(0, 0));
    EXPECT_TRUE(back.get_pixel(1, 0));
    // Mid-grey counts as light, so the cut-off lies at or below 0x808080.
    EXPECT_TRUE(back.get_pixel(2, 0));
    mono_from_bmp_image(img, back, true);
    EXPECT_TRUE(back.get_pixel(0, 0));
    EXPECT_FALSE(back.get_pixel(1, 0));
}

TEST(RasterImages, PatternFillOrsTheColour) {
    RgbFrame f(16, 2, 0x000001);
    const uint8_t pattern[8] = {0xF0, 0x0F, 0, 0, 0, 0, 0, 0};
    f.or_pattern_fill(0, 0, 8, 2, 0x00FF00, pattern);
    // 0xF0 selects columns 0 to 3 of row 0, and 0x0F columns 4 to 7 of row 1.
    EXPECT_EQ(f.pixel(0, 0), 0x00FF01u);
    EXPECT_EQ(f.pixel(4, 0), 0x000001u) << "clear pattern bits OR the black text colour";
    EXPECT_EQ(f.pixel(4, 1), 0x00FF01u);
    EXPECT_EQ(f.pixel(9, 0), 0x000001u) << "outside the box";
    f.or_pattern_fill(-4, -4, 100, 100, 0x100000);
    EXPECT_EQ(f.pixel(15, 1), 0x100001u);
}
