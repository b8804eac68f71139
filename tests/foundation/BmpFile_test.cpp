/*
 * Writes and reads bitmap files in a private folder and checks header bytes, pixel colours and the
 * refusal of bad input. Files come either from save_bitmap_as_bmp, in some cases with bytes then
 * altered, or are put together byte by byte for layouts such as the V5 and core headers. Failures
 * are read back from the message sink that the fixture installs, so a case can check the wording
 * as well as the result.
 */
#include "foundation/BmpFile.h"

#include "foundation/messages.h"
#include "platform/HeadlessMessageSink.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

class BmpFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process number and the test name keep runs side by side from sharing a folder, and
        // so from deleting each other's files in TearDown.
        dir_ = fs::temp_directory_path() /
               ("quillon_bmp_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
        previous_ = set_message_sink(&sink_);
        saved_verbosity_ = g_verbosity;
        // A fixed verbosity keeps the outcome from depending on what an earlier test left behind.
        g_verbosity = 1;
    }
    void TearDown() override {
        g_verbosity = saved_verbosity_;
        set_message_sink(previous_);
        fs::remove_all(dir_);
    }
    std::string path(const char* name) const { return (dir_ / name).string(); }
    std::vector<uint8_t> bytes(const std::string& p) const {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    void write(const std::string& p, const std::vector<uint8_t>& data) const {
        std::ofstream out(p, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
    }
    // Gives empty text when no message was raised, so a Find on it fails the check instead of
    // reading a missing box.
    CString last_error() const { return sink_.boxes.empty() ? CString() : sink_.boxes.back().text; }

    fs::path dir_;
    HeadlessMessageSink sink_{nullptr};
    IMessageSink* previous_ = nullptr;
    signed char saved_verbosity_ = 1;
};

// Bitmap files store numbers with the lowest byte first; reading byte by byte works at any offset.
// The caller must make sure that i + 3 is inside v.
uint32_t u32at(const std::vector<uint8_t>& v, size_t i) {
    return uint32_t(v[i]) | (uint32_t(v[i + 1]) << 8) | (uint32_t(v[i + 2]) << 16) |
           (uint32_t(v[i + 3]) << 24);
}

// Appends the lowest n bytes of x, lowest first, so the one helper serves 2-byte fields, 4-byte
// fields and 3-byte palette entries.
void put(std::vector<uint8_t>& v, uint32_t x, int n) {
    for (int i = 0; i < n; ++i)
        v.push_back(uint8_t(x >> (8 * i)));
}

} // namespace

TEST_F(BmpFileTest, EightBitHeaderOffsetsAndResolution) {
    BMP_IMAGE img;
    img.create(3, 2, 8);
    img.row(0)[2] = 5;
    img.palette[5] = 0x00112233;
    ASSERT_TRUE(save_bitmap_as_bmp(path("a.bmp").c_str(), img, 300));
    const auto b = bytes(path("a.bmp"));
    ASSERT_GE(b.size(), 54u);
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[1], 'M');
    // The pixels start after the 14-byte file header, the 40-byte info header and 256 palette
    // entries of 4 bytes, at 1078.
    EXPECT_EQ(u32at(b, 10), 14u + 40 + 1024);
    EXPECT_EQ(u32at(b, 2), b.size());
    // Resolution is stored in pixels per metre: 300 / 0.0254 = 11811.02, rounded to 11811.
    EXPECT_EQ(u32at(b, 14 + 24), 11811u);
    EXPECT_EQ(u32at(b, 14 + 28), 11811u);
    // The palette entry is stored blue, green, red.
    EXPECT_EQ(b[54 + 5 * 4], 0x11);
    EXPECT_EQ(b[54 + 5 * 4 + 2], 0x33);
    // Only the target is left in the folder: the temporary file was renamed.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(BmpFileTest, RoundTripsEveryWrittenDepth) {
    for (uint16_t bpp : {1, 4, 8, 24, 32}) {
        SCOPED_TRACE(bpp);
        BMP_IMAGE img;
        // A width of 13 gives rows of 2, 7, 13 and 39 bytes at 1, 4, 8 and 24 bits. None is a
        // multiple of 4, so wrong row padding would shift the pixels.
        img.create(13, 5, bpp);
        for (size_t i = 0; i < img.bits.size(); ++i)
            img.bits[i] = uint8_t(i * 37 + 11);
        for (size_t i = 0; i < img.palette.size(); ++i)
            img.palette[i] = uint32_t(i * 0x010203);
        ASSERT_TRUE(save_bitmap_as_bmp(path("r.bmp").c_str(), img, 0));
        BMP_IMAGE back;
        BITMAPINFOHEADER h;
        ASSERT_TRUE(load_bmp_file(path("r.bmp").c_str(), back, &h));
        EXPECT_EQ(h.biBitCount, bpp);
        ASSERT_EQ(back.width, 13);
        ASSERT_EQ(back.height, 5);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 13; ++x)
                ASSERT_EQ(back.colour_at(x, y), img.colour_at(x, y)) << x << "," << y;
    }
}

TEST_F(BmpFileTest, RefusesDamagedFilesWithAMessage) {
    // The first two bytes are not 'B' and 'M', and 27 bytes are too few for the file header and a
    // 40-byte info header.
    write(path("x.bmp"), {'P', 'K', 3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14,
                          15,  16,  17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27});
    BMP_IMAGE img;
    EXPECT_FALSE(load_bmp_file(path("x.bmp").c_str(), img));
    EXPECT_NE(last_error().Find("x.bmp"), -1);

    // Regression: offsets and sizes in the header were trusted; a file cut short in its pixel
    // rows, or a bits offset beyond the end, must be refused.
    BMP_IMAGE good;
    // A row takes 64 * 3 = 192 bytes, so the file is 54 + 12288 = 12342 bytes long. Cutting 10
    // bytes damages the last row while the header still describes all 64.
    good.create(64, 64, 24);
    ASSERT_TRUE(save_bitmap_as_bmp(path("g.bmp").c_str(), good, 0));
    auto b = bytes(path("g.bmp"));
    auto cut = b;
    cut.resize(b.size() - 10);
    write(path("cut.bmp"), cut);
    EXPECT_FALSE(load_bmp_file(path("cut.bmp").c_str(), img));
    EXPECT_NE(last_error().Find("cut short"), -1);
    auto far = b;
    // Bytes 10 to 12 turn the pixel offset from 54 into 0x00FFFFFF, far past the end of the file.
    far[10] = 0xFF;
    far[11] = 0xFF;
    far[12] = 0xFF;
    write(path("far.bmp"), far);
    EXPECT_FALSE(load_bmp_file(path("far.bmp").c_str(), img));
    auto huge = b;
    // The width becomes 0x00FFFFFF, so one row alone would need about 50 million bytes. The size
    // must be checked against the file before any pixel is copied.
    huge[14 + 4] = 0xFF;
    huge[14 + 5] = 0xFF;
    huge[14 + 6] = 0xFF;
    write(path("huge.bmp"), huge);
    EXPECT_FALSE(load_bmp_file(path("huge.bmp").c_str(), img));

    EXPECT_FALSE(load_bmp_file(path("missing.bmp").c_str(), img));
    EXPECT_NE(last_error().Find("Can't read file"), -1);
}

TEST_F(BmpFileTest, ReadsV5BitFieldsTopDownAndCoreHeaders) {
    // A 2 x 2 top-down 32-bit V5 file with bit-field masks, as newer writers produce.
    std::vector<uint8_t> v;
    const uint32_t offset = 14 + 124;
    v.push_back('B');
    v.push_back('M');
    put(v, offset + 16, 4);
    put(v, 0, 4);
    put(v, offset, 4);
    put(v, 124, 4);
    put(v, 2, 4);
    // A negative height means that the first row in the file is the top one; if the sign were
    // ignored, red and blue would swap rows.
    put(v, uint32_t(-2), 4);
    put(v, 1, 2);
    put(v, 32, 2);
    put(v, 3, 4);
    put(v, 16, 4);
    put(v, 2835, 4);
    put(v, 2835, 4);
    put(v, 0, 4);
    put(v, 0, 4);
    // Masks for red, green, blue and alpha, used because the compression value 3 above selects bit
    // fields.
    put(v, 0x00FF0000, 4);
    put(v, 0x0000FF00, 4);
    put(v, 0x000000FF, 4);
    put(v, 0xFF000000, 4);
    while (v.size() < offset)
        v.push_back(0);
    put(v, 0xFFFF0000, 4); // top-left red
    put(v, 0xFF00FF00, 4); // green
    put(v, 0xFF0000FF, 4); // bottom-left blue
    put(v, 0xFFFFFFFF, 4);
    write(path("v5.bmp"), v);
    BMP_IMAGE img;
    ASSERT_TRUE(load_bmp_file(path("v5.bmp").c_str(), img));
    // colour_at keeps red in the lowest byte, so the stored 0xFFFF0000 reads as 0x0000FF, without
    // its alpha.
    EXPECT_EQ(img.colour_at(0, 0), 0x0000FFu);
    EXPECT_EQ(img.colour_at(1, 0), 0x00FF00u);
    EXPECT_EQ(img.colour_at(0, 1), 0xFF0000u);
    EXPECT_EQ(img.colour_at(1, 1), 0xFFFFFFu);

    // A 1-bit file with the 12-byte core header and 3-byte palette entries.
    std::vector<uint8_t> c;
    c.push_back('B');
    c.push_back('M');
    // The total is 14 + 12 + 6 + 4 = 36 bytes: the two headers, two palette entries of 3 bytes and
    // one padded row.
    put(c, 14 + 12 + 6 + 4, 4);
    put(c, 0, 4);
    put(c, 14 + 12 + 6, 4);
    put(c, 12, 4);
    put(c, 3, 2);
    put(c, 1, 2);
    put(c, 1, 2);
    put(c, 1, 2);
    put(c, 0x000000, 3);
    put(c, 0xFF0000, 3); // entry 1: red (stored blue, green, red)
    // 0x40 is 01000000 in binary and the highest bit is the leftmost pixel; the other three bytes
    // pad the row to 4.
    put(c, 0x40, 4);     // pixels 0 1 0
    write(path("core.bmp"), c);
    ASSERT_TRUE(load_bmp_file(path("core.bmp").c_str(), img));
    EXPECT_EQ(img.colour_at(0, 0), 0u);
    EXPECT_EQ(img.colour_at(1, 0), 0x0000FFu);
}

TEST_F(BmpFileTest, FailedWriteKeepsTheOldFile) {
    write(path("keep.bmp"), {'o', 'l', 'd'});
    BMP_IMAGE empty;
    // An image that was never created has nothing to write, so the save is refused and the three
    // old bytes stay.
    EXPECT_FALSE(save_bitmap_as_bmp(path("keep.bmp").c_str(), empty, 0));
    EXPECT_EQ(bytes(path("keep.bmp")).size(), 3u);
    BMP_IMAGE img;
    img.create(2, 2, 1);
    EXPECT_FALSE(save_bitmap_as_bmp(path("no/such/dir/x.bmp").c_str(), img, 0));
    EXPECT_NE(last_error().Find("Can't write file"), -1);
}
