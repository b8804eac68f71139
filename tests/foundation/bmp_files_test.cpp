#include "foundation/bmp_files.h"
#include "support/foundation_test_folder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>

namespace {

// Runs a command and gives its standard output; the test fails when the tool is missing.
std::string run(const std::string& command) {
    std::string out;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    EXPECT_NE(p, nullptr);
    if (!p)
        return out;
    char buf[256];
    while (size_t n = fread(buf, 1, sizeof buf, p))
        out.append(buf, n);
    EXPECT_EQ(pclose(p), 0) << command << ": " << out << " (ImageMagick is needed)";
    return out;
}

uint32_t u32(const std::string& d, size_t at) {
    uint32_t v;
    std::memcpy(&v, d.data() + at, 4);
    return v;
}

class BmpTest : public ::testing::Test {
protected:
    TestFolder f_;
};

TEST_F(BmpTest, EightBitFileHasItsColourTableAndDensity) {
    DibImage img = DibImage::make(3, 2, 8);
    img.palette[1] = 0xFF0000;
    img.bits[0] = 1;
    const std::string path = f_.file("p.bmp");
    ASSERT_TRUE(save_bitmap_as_bmp(path.c_str(), img, 300));
    const std::string d = read_whole_file(path);
    EXPECT_EQ(u32(d, 10), 14u + 40 + 1024);
    EXPECT_EQ(u32(d, 2), d.size());
    EXPECT_EQ(u32(d, 14 + 24), 11811u);
    EXPECT_EQ(u32(d, 14 + 28), 11811u);
    EXPECT_EQ(
        run("identify -units PixelsPerInch -format '%w %h %[fx:round(resolution.x)]' " + path),
        "3 2 300");
    EXPECT_EQ(run("convert " + path + " -format '%[pixel:p{0,1}]' info:"), "srgb(255,0,0)");
}

TEST_F(BmpTest, TrueColourFileReadsBackInImageMagickAndHere) {
    DibImage img = DibImage::make(5, 3, 24);
    // Bottom row first: pixel (0, bottom) blue.
    img.bits[0] = 0xFF;
    const std::string path = f_.file("t.bmp");
    ASSERT_TRUE(save_bitmap_as_bmp(path.c_str(), img, 0));
    EXPECT_EQ(run("identify -format '%w %h' " + path), "5 3");
    EXPECT_EQ(run("convert " + path + " -format '%[pixel:p{0,2}]' info:"), "srgb(0,0,255)");
    DibImage back;
    BITMAPINFOHEADER h{};
    ASSERT_TRUE(load_bmp_file(path.c_str(), back, &h));
    EXPECT_EQ(h.biBitCount, 24);
    EXPECT_EQ(back.bits, img.bits);
}

TEST_F(BmpTest, FilesWrittenByImageMagickLoad) {
    struct Case {
        const char* args;
        uint16_t bits;
        int32_t width;
    };
    const Case cases[] = {
        {"-size 5x3 xc:red BMP3:", 24, 5},
        {"-size 5x3 xc:red BMP:", 24, 5},
        {"-size 5x3 xc:'rgba(255,0,0,0.5)' BMP:", 32, 5},
        {"-size 5x3 xc:red -type Palette BMP3:", 1, 5},
        {"-size 4x4 gradient: -colors 4 -type Palette BMP3:", 4, 4},
        {"-size 7x3 xc:red -type Palette -depth 8 -colors 200 BMP3:", 0, 7},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string path = f_.file("im" + std::to_string(n++) + ".bmp");
        run(std::string("convert ") + c.args + path);
        DibImage img;
        ASSERT_TRUE(load_bmp_file(path.c_str(), img, nullptr)) << c.args;
        if (c.bits)
            EXPECT_EQ(img.bits_per_pixel, c.bits) << c.args;
        EXPECT_EQ(img.width, c.width) << c.args;
        if (img.bits_per_pixel >= 24) {
            // Bottom-left pixel is red in blue-green-red order.
            EXPECT_EQ(img.bits[2], 0xFF) << c.args;
            EXPECT_EQ(img.bits[0], 0x00) << c.args;
        }
    }
}

// A V4 header file with bit-field masks in a 16-bit image, built by hand.
std::string v4_file(int32_t height) {
    std::string d;
    auto put = [&](auto v) { d.append(reinterpret_cast<const char*>(&v), sizeof v); };
    const uint32_t stride = 4;
    put(uint16_t(0x4D42));
    put(uint32_t(14 + 108 + stride * 2));
    put(uint32_t(0));
    put(uint32_t(14 + 108));
    put(uint32_t(108));
    put(int32_t(2));
    put(height);
    put(uint16_t(1));
    put(uint16_t(16));
    put(uint32_t(3));
    put(uint32_t(stride * 2));
    put(int32_t(2835));
    put(int32_t(2835));
    put(uint32_t(0));
    put(uint32_t(0));
    put(uint32_t(0xF800)); // 5-6-5 masks
    put(uint32_t(0x07E0));
    put(uint32_t(0x001F));
    d.resize(14 + 108, '\0');
    put(uint16_t(0xF800)); // first stored row: red, blue
    put(uint16_t(0x001F));
    put(uint16_t(0x07E0)); // second: green, black
    put(uint16_t(0x0000));
    return d;
}

TEST_F(BmpTest, VersionFourMaskedPixelsAndTopDownRows) {
    for (int32_t height : {2, -2}) {
        f_.write("v4.bmp", v4_file(height));
        DibImage img;
        ASSERT_TRUE(load_bmp_file(f_.file("v4.bmp").c_str(), img, nullptr));
        EXPECT_EQ(img.bits_per_pixel, 24);
        // Bottom row in memory: the first stored row for bottom-up, the second for top-down.
        const uint8_t* bottom = img.bits.data();
        if (height > 0)
            EXPECT_EQ((std::array<int, 3>{bottom[0], bottom[1], bottom[2]}),
                      (std::array<int, 3>{0, 0, 255}));
        else
            EXPECT_EQ((std::array<int, 3>{bottom[0], bottom[1], bottom[2]}),
                      (std::array<int, 3>{0, 255, 0}));
    }
}

TEST_F(BmpTest, DamagedFilesAreRejected) {
    const std::string good = v4_file(2);
    auto with = [&](size_t at, uint32_t v) {
        std::string d = good;
        std::memcpy(d.data() + at, &v, 4);
        return d;
    };
    const std::string cases[] = {
        "",
        "BM",
        "XY" + good.substr(2),
        good.substr(0, good.size() - 1), // pixels cut short
        with(10, 0x7FFFFFF0),            // bits offset beyond the file
        with(14, 64),                    // unknown header size
        with(18, 0x7FFFFFFF),            // absurd width
        with(22, 0),                     // no rows
        with(14 + 16, 1),                // run-length compression
    };
    DibImage img = DibImage::make(1, 1, 24);
    for (size_t i = 0; i < std::size(cases); ++i) {
        f_.write("bad.bmp", cases[i]);
        EXPECT_FALSE(load_bmp_file(f_.file("bad.bmp").c_str(), img, nullptr)) << i;
        EXPECT_EQ(img.width, 1);
    }
    EXPECT_FALSE(load_bmp_file(f_.file("missing.bmp").c_str(), img, nullptr));
}

} // namespace
