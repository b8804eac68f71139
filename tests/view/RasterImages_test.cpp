#include "view/RasterImages.h"

#include "foundation/BmpFile.h"
#include "view/MonoBitmap.h"
#include "view/RgbFrame.h"

#include <gtest/gtest.h>

#include <filesystem>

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
    BMP_IMAGE back;
    BITMAPINFOHEADER h;
    ASSERT_TRUE(load_bmp_file(path.c_str(), back, &h));
    std::filesystem::remove(path);
    EXPECT_EQ(h.biBitCount, 1);
    EXPECT_EQ(h.biXPelsPerMeter, 39370);
    EXPECT_EQ(back.colour_at(0, 0), 0xFFFFFFu);
    EXPECT_EQ(back.colour_at(1, 0), 0u);
    EXPECT_EQ(back.colour_at(36, 2), 0xFFFFFFu);
    EXPECT_EQ(back.colour_at(33, 1), 0xFFFFFFu);
    EXPECT_EQ(back.row(1)[4] & 0x07, 0) << "bits beyond the width are dropped";
}

TEST(RasterImages, FrameBecomesTwentyFourBitColour) {
    RgbFrame f(2, 1, 0);
    f.set_pixel(1, 0, 0x00336699);
    BMP_IMAGE img;
    frame_to_bmp_image(f, img);
    EXPECT_EQ(img.bit_count, 24);
    EXPECT_EQ(img.colour_at(1, 0), 0x00336699u);
    EXPECT_EQ(img.row(0)[3], 0x33) << "blue first";
}
