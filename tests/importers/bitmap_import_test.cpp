// Bitmap import: the pixel-boundary tracer (area equal to the pixel count, holes, corner-touching
// pixels apart), bitmaps of 1, 8, 16 and 24 bits written here (bottom-up and top-down) traced to
// polygons whose area is the copper pixel count, and files that lie about their sizes, other
// depths and compressed files refused with a message.
#include "database/ELEMENT_TABLE.h"
#include "database/REGION.h"
#include "database/element_items.h"
#include "database/layer_sets.h"
#include "foundation/APP_SETTINGS.h"
#include "foundation/exceptions.h"
#include "foundation/units.h"
#include "gerber_nc_import/import_settings.h"
#include "importers/CDib.h"
#include "importers/bitmap_import.h"
#include "support/foundation_test_folder.h"
#include "support/netlist_job_env.h"
#include "support/program_output.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/checkout_paths.h"
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The picture: rows from the top, '#' copper (dark), '.' background (light).
const std::vector<std::string> k_picture = {
    "..........", ".#####....", ".#...#..#.", ".#.#.#.#..",
    ".#...#....", ".#####....", "..........",
};

// The picture holds 19: the frame's 16, the dot inside it, and the two pixels at the right that
// touch only at a corner. The expected areas below are this number in pixels.
int copper_count() {
    int n = 0;
    for (const std::string& row : k_picture)
        for (char c : row)
            n += c == '#';
    return n;
}

// Stores the low byte first, as BMP headers do, whatever the host's byte order. The string must
// already reach past at + 3, because nothing grows it here.
void put32(std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        s[at + i] = char(v >> (8 * i));
}
void put16(std::string& s, size_t at, uint16_t v) {
    s[at] = char(v);
    s[at + 1] = char(v >> 8);
}

// A bitmap of the picture: dark pixels black, light ones white.
std::string make_bmp(int bits, bool top_down, int32_t ppm = 3937, bool bitfields565 = false) {
    const int w = int(k_picture[0].size());
    const int h = int(k_picture.size());
    // Rows are padded to whole 32-bit words. Ten pixels take 4 bytes at 1 bit, 12 at 8 bits, 20 at
    // 16 bits and 32 at 24 bits, where 30 are used.
    const size_t stride = (size_t(bits) * w + 31) / 32 * 4;
    // Four bytes per palette entry, so 8 bytes at 1 bit and 1024 at 8 bits; deeper pixels carry
    // their colour themselves and have no palette.
    const size_t palette = bits <= 8 ? (size_t(1) << bits) * 4 : 0;
    const size_t masks = bitfields565 ? 12 : 0;
    // 14 bytes of file header and 40 of info header come first. The pixels therefore start at 62
    // for 1 bit, 1078 for 8 bits, 54 for 24 bits and 66 for 16 bits with masks.
    const size_t offset = 14 + 40 + masks + palette;
    // The zero fill matters: header fields not written below read as 0, row padding is 0, and a
    // 1-bit pixel starts out as index 0, black.
    std::string s(offset + stride * h, '\0');
    s[0] = 'B';
    s[1] = 'M';
    put32(s, 2, uint32_t(s.size()));
    put32(s, 10, uint32_t(offset));
    put32(s, 14, 40);
    put32(s, 18, uint32_t(w));
    // A negative height is how a BMP says its first stored row is the top one; here -7 is stored
    // as 0xFFFFFFF9.
    put32(s, 22, uint32_t(top_down ? -h : h));
    put16(s, 26, 1);
    put16(s, 28, uint16_t(bits));
    // Compression 3 announces the masks at 54, 58 and 62; 0 is plain uncompressed pixels.
    put32(s, 30, bitfields565 ? 3 : 0);
    put32(s, 38, uint32_t(ppm));
    put32(s, 42, uint32_t(ppm));
    if (bitfields565) {
        put32(s, 54, 0xF800);
        put32(s, 58, 0x07E0);
        put32(s, 62, 0x001F);
    }
    // With 2 entries the ramp is 0 and 255; with 256 it is each index itself. The fourth byte of
    // an entry stays 0.
    for (size_t i = 0; i < palette / 4; ++i) {
        // Grey ramp: index 0 black, the last white.
        const uint8_t g = uint8_t(i * 255 / (palette / 4 - 1));
        s[14 + 40 + masks + 4 * i] = char(g);
        s[14 + 40 + masks + 4 * i + 1] = char(g);
        s[14 + 40 + masks + 4 * i + 2] = char(g);
    }
    for (int y = 0; y < h; ++y) {
        // Bottom-up files keep the picture's last row first, so y = 0 lands in stored row 6 of 7.
        const int stored = top_down ? y : h - 1 - y;
        char* row = &s[offset + stride * stored];
        for (int x = 0; x < w; ++x) {
            const bool dark = k_picture[y][x] == '#';
            switch (bits) {
            case 1:
                // Only light pixels need writing, since index 0 is black. The leftmost pixel is
                // the high bit: x = 9 sets 0x40 in byte 1.
                if (!dark)
                    row[x >> 3] = char(row[x >> 3] | (0x80 >> (x & 7)));
                break;
            case 8:
                row[x] = char(dark ? 0 : 255);
                break;
            case 16:
                // 0 and 0xFFFF are black and white in both the 555 and the 565 layout, so one
                // write serves either header.
                put16(s, offset + stride * stored + 2 * x, dark ? 0 : 0xFFFF);
                break;
            case 24:
                std::memset(row + 3 * x, dark ? 0 : 255, 3);
                break;
            }
        }
    }
    return s;
}

// Sums the copper area of one layer in square database units and counts its polygon items in
// *groups, which is reset first so callers can reuse the variable.
double polygon_area(int layer, int* groups) {
    double area = 0;
    *groups = 0;
    for (SUBLAYER* s = ELEMENT_TABLES[0].layers[layer].head; s; s = s->next)
        for (REGION* r = s->first; r; r = r->next)
            for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                if (r->kind != KIND_POLYGON)
                    continue;
                ++*groups;
                const lPOLYGROUP& g = static_cast<POLY_ITEM*>(i)->group;
                // The first polygon of a group is its outline and the ones after it are holes.
                // Taking fabs of each makes the sum independent of the direction the rings run in:
                // the frame gives 25 - 9 = 16 pixels.
                for (lPOLY* p = g.polygons; p; p = p->next)
                    area += p == g.polygons ? std::fabs(p->area()) : -std::fabs(p->area());
            }
    return area;
}

// Works on the tracer alone, without a file or a job, so a failure here points at the ring
// building and not at the bitmap reading or the scaling.
TEST(JessopTracer, RingsEncloseExactlyTheSetPixels) {
    const int w = int(k_picture[0].size()), h = int(k_picture.size());
    std::vector<uint8_t> set(size_t(w) * h);
    // The set's row 0 is the bottom of the picture, so y grows upwards. Without this flip the
    // mirrored picture would reverse the sign that tells outlines from holes.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            set[size_t(h - 1 - y) * w + x] = k_picture[y][x] == '#';
    const auto rings = Jessop::trace_pixel_boundaries(set, w, h);
    double area = 0;
    for (const auto& ring : rings) {
        double a = 0;
        for (size_t i = 0; i < ring.size(); ++i) {
            const auto& p = ring[i];
            // The modulo joins the last corner back to the first, as the shoelace sum needs a
            // closed ring.
            const auto& q = ring[(i + 1) % ring.size()];
            a += double(p.x) * q.y - double(q.x) * p.y;
        }
        area += a / 2; // outlines positive, holes negative
    }
    // Signed areas add up to 25 - 9 for the frame and 1 for each of the three single pixels, 19 in
    // all.
    EXPECT_DOUBLE_EQ(area, copper_count());
    // The frame's outline and hole, the dot inside, and the two corner-touching pixels apart.
    EXPECT_EQ(rings.size(), 5u);
}

class BitmapImport : public NetlistJobEnv {
protected:
    void SetUp() override {
        NetlistJobEnv::SetUp();
        g_app_settings.set(settings_field::bitmap_options, uint8_t(1)); // dark pixels are copper
        g_app_settings.set(settings_field::bitmap_white_threshold, 20.0);
    }
    void TearDown() override {
        // The settings are global, so they go back to their defaults here; otherwise the copper
        // choice would carry over into tests that run later in the same process.
        g_app_settings.reset_to_defaults();
        NetlistJobEnv::TearDown();
    }
    TestFolder folder;
};

// One bitmap layout to write and trace; bitfields is set only together with 16 bits, as make_bmp
// expects.
struct DEPTH_CASE {
    int bits;
    bool top_down;
    bool bitfields;
};

TEST_F(BitmapImport, EveryDepthTracesToTheCopperPixelCount) {
    const DEPTH_CASE cases[] = {{1, false, false},  {1, true, false}, {8, false, false},
                                {16, false, false}, {16, true, true}, {24, false, false},
                                {24, true, false}};
    // Each case goes into a layer of its own, so polygon_area sees the polygons of that one file
    // and not the sum of those before it.
    int layer = 1;
    for (const DEPTH_CASE& c : cases) {
        folder.write("p.bmp", make_bmp(c.bits, c.top_down, 3937, c.bitfields));
        ASSERT_TRUE(import_bitmap(folder.file("p.bmp").c_str(), layer))
            << c.bits << " " << g_last_error_text.str();
        // The side of a pixel in database units: 3937 pixels per metre make it about 0.254 mm.
        // Dividing an area by its square turns it back into a pixel count.
        const double pixel = db_units_per(3) * 1000.0 / 3937;
        int groups = 0;
        const double area = polygon_area(layer, &groups);
        EXPECT_NEAR(area / (pixel * pixel), copper_count(), 0.01) << c.bits << " bits";
        EXPECT_EQ(groups, 4) << c.bits << " bits"; // the frame with its hole, the dot, two pixels
        ++layer;
    }
}

// A copy of a bitmap file with its rows stored top-down (negative height).
std::string top_down_copy(const std::string& bmp) {
    // The uint8_t casts keep bytes of 0x80 and above from being sign-extended where char is
    // signed, which would fill the higher bits with ones.
    const auto u32 = [&](size_t at) {
        return uint32_t(uint8_t(bmp[at])) | uint32_t(uint8_t(bmp[at + 1])) << 8 |
               uint32_t(uint8_t(bmp[at + 2])) << 16 | uint32_t(uint8_t(bmp[at + 3])) << 24;
    };
    const size_t offset = u32(10);
    // The height must be positive, that is, the input stored bottom-up: the row loop runs up to h,
    // and the negated value written at the end marks the result as top-down.
    const int32_t w = int32_t(u32(18)), h = int32_t(u32(22));
    const int bits = uint8_t(bmp[28]) | uint8_t(bmp[29]) << 8;
    const size_t stride = (size_t(bits) * w + 31) / 32 * 4;
    // Starting from a full copy keeps the headers, masks, palette and any trailing bytes; only the
    // rows and the height change.
    std::string out = bmp;
    for (int32_t y = 0; y < h; ++y)
        std::memcpy(&out[offset + stride * y], &bmp[offset + stride * (h - 1 - y)], stride);
    put32(out, 22, uint32_t(-h));
    return out;
}

// Bitmaps that ImageMagick writes from a real layer (gerbv's picture of arduino-uno's top copper,
// made black and white) at each depth it writes, and top-down copies of each: the traced area is
// ImageMagick's count of dark pixels. A 4-bit picture is refused with error 131.
TEST_F(BitmapImport, ImageMagickBitmapsOfARealLayerTraceToTheirDarkPixels) {
    ASSERT_EQ(std::system("gerbv --version > /dev/null 2>&1"), 0) << "gerbv is not installed";
    ASSERT_EQ(std::system("convert -version > /dev/null 2>&1"), 0) << "ImageMagick is missing";
    const std::string layer =
        std::string(QUILLON_TESTDATA_DIR) + "/tracespace/boards/arduino-uno/arduino-uno.cmp";
    const std::string png = folder.file("layer.png"), bw = folder.file("bw.png");
    ASSERT_EQ(std::system(("gerbv -x png -D 100 --background=#FFFFFF --foreground=#000000FF -o '" +
                           png + "' '" + layer + "' > /dev/null 2>&1")
                              .c_str()),
              0);
    ASSERT_EQ(
        std::system(("convert '" + png + "' -colorspace Gray -threshold 50% '" + bw + "'").c_str()),
        0);
    // Light greys drawn into the top row: three make ImageMagick write 4 bits, twenty 8 bits.
    const auto greys = [](int n) {
        std::string out;
        for (int i = 0; i < n; ++i)
            out += " -fill 'gray(" + std::to_string(230 + i) + ")' -draw 'point " +
                   std::to_string(i) + ",0'";
        return out;
    };
    // Together with black and white, 3 greys make 5 colours, too many for 1 bit but within the 16
    // of 4 bits; 20 greys make 22, which need 8 bits.
    const std::string greys3 = greys(3), greys20 = greys(20);
    // After the negation a dark pixel counts 1 and a light one 0, so the mean times width and
    // height is the number of dark pixels.
    const int dark = std::atoi(
        program_output("convert '" + bw + "' -negate -format '%[fx:round(w*h*mean)]' info:")
            .c_str());
    // A blank picture, or a command that printed nothing and so reads as 0, stops here instead of
    // matching an empty import.
    ASSERT_GT(dark, 10000);
    // options ends in the output format's prefix, such as BMP3:, because the quoted file name is
    // appended directly to it.
    struct MAGICK_CASE {
        int bits;
        std::string options;
    };
    const MAGICK_CASE cases[] = {
        {1, "'" + bw + "' -type Bilevel BMP3:"},
        {8, "'" + bw + "'" + greys20 + " -type Palette -compress None BMP3:"},
        {16, "'" + bw + "' -type TrueColor -define bmp:subtype=RGB555 BMP:"},
        {16, "'" + bw + "' -type TrueColor -define bmp:subtype=RGB565 BMP:"},
        {24, "'" + bw + "' -type TrueColor BMP3:"},
        {32, "'" + bw + "' -type TrueColorAlpha BMP:"},
    };
    int target = 1;
    for (const MAGICK_CASE& c : cases) {
        SCOPED_TRACE(c.options);
        const std::string bmp = folder.file("m.bmp");
        ASSERT_EQ(std::system(("convert " + c.options + "'" + bmp + "'").c_str()), 0);
        const std::string bytes = folder.read("m.bmp");
        ASSERT_GT(bytes.size(), 54u);
        // The low byte of the bit count. Without this check a case could pass while exercising a
        // depth already covered by another.
        ASSERT_EQ(int(uint8_t(bytes[28])), c.bits) << "ImageMagick chose another depth";
        // The file as written comes first, then its top-down copy replaces it under the same name;
        // bytes keeps the original to make the copy from.
        for (const bool top_down : {false, true}) {
            SCOPED_TRACE(top_down);
            if (top_down)
                folder.write("m.bmp", top_down_copy(bytes));
            // The file is also read directly because its resolution was chosen by ImageMagick, and
            // the pixel size must come from the header.
            CDib dib;
            ASSERT_TRUE(dib.Read(folder.read("m.bmp"))) << dib.error().GetString();
            ASSERT_TRUE(import_bitmap(bmp.c_str(), target)) << g_last_error_text.str();
            const double pixel = db_units_per(3) * 1000.0 / dib.pixels_per_metre();
            int groups = 0;
            EXPECT_NEAR(polygon_area(target, &groups) / (pixel * pixel), dark, 0.01);
            EXPECT_GT(groups, 100);
            // Six cases in two row orders fill layers 1 to 12, which leaves layer 13 empty for the
            // refused 4-bit file.
            ++target;
        }
    }
    ASSERT_EQ(std::system(("convert '" + bw + "'" + greys3 + " -type Palette BMP3:'" +
                           folder.file("four.bmp") + "'")
                              .c_str()),
              0);
    ASSERT_EQ(int(uint8_t(folder.read("four.bmp")[28])), 4);
    EXPECT_FALSE(import_bitmap(folder.file("four.bmp").c_str(), target));
    EXPECT_EQ(g_last_error_code, 131);
    int groups = 0;
    EXPECT_EQ(polygon_area(target, &groups), 0);
}

// The traced rings of a real layer's picture (gerbv's picture of arduino-uno's top copper, black
// and white, as a 1-bit bitmap by ImageMagick) against OpenCV's reading of the same picture
// (tests/importers/bitmap_rings_opencv.py, python3-opencv): per traced polygon, its outline's
// width and height, its area and the area of its holes equal one of OpenCV's dark components
// (dark pixels joined along their sides) and the light pixels it encloses, one to one.
TEST_F(BitmapImport, TracedRingsAreOpenCvsComponentsAndHoles) {
    ASSERT_EQ(std::system("gerbv --version > /dev/null 2>&1"), 0) << "gerbv is not installed";
    ASSERT_EQ(std::system("convert -version > /dev/null 2>&1"), 0) << "ImageMagick is missing";
    ASSERT_EQ(std::system("/usr/bin/python3 -c 'import cv2' 2>/dev/null"), 0)
        << "python3-opencv is not installed";
    const std::string layer =
        std::string(QUILLON_TESTDATA_DIR) + "/tracespace/boards/arduino-uno/arduino-uno.cmp";
    const std::string png = folder.file("layer.png"), bw = folder.file("bw.png");
    const std::string bmp = folder.file("bw.bmp");
    ASSERT_EQ(std::system(("gerbv -x png -D 100 --background=#FFFFFF --foreground=#000000FF -o '" +
                           png + "' '" + layer + "' > /dev/null 2>&1")
                              .c_str()),
              0);
    ASSERT_EQ(std::system(("convert '" + png + "' -colorspace Gray -threshold 50% '" + bw +
                           "' && convert '" + bw + "' -type Bilevel BMP3:'" + bmp + "'")
                              .c_str()),
              0);
    // Parsing without exceptions gives a discarded value for bad output, so a failing script shows
    // up in the is_array check.
    const nlohmann::json expected = nlohmann::json::parse(
        program_output("/usr/bin/python3 '" + std::string(QUILLON_SOURCE_DIR) +
                       "/tests/importers/bitmap_rings_opencv.py' '" + bw + "'"),
        nullptr, false);
    ASSERT_TRUE(expected.is_array());
    ASSERT_GT(expected.size(), 100u);

    CDib dib;
    ASSERT_TRUE(dib.Read(folder.read("bw.bmp"))) << dib.error().GetString();
    ASSERT_TRUE(import_bitmap(bmp.c_str(), 1)) << g_last_error_text.str();
    const double pixel = db_units_per(3) * 1000.0 / dib.pixels_per_metre();
    // Per polygon: width, height, copper area and hole area, all in whole pixels. The frame of the
    // small picture above would be {5, 5, 16, 9}. The order must match the script's four numbers.
    std::vector<std::array<int64_t, 4>> ours;
    for (SUBLAYER* s = ELEMENT_TABLES[0].layers[1].head; s; s = s->next)
        for (REGION* r = s->first; r; r = r->next)
            for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                if (r->kind != KIND_POLYGON)
                    continue;
                const lPOLYGROUP& g = static_cast<POLY_ITEM*>(i)->group;
                double holes = 0;
                for (lPOLY* p = g.polygons->next; p; p = p->next)
                    holes += std::fabs(p->area());
                const double outline = std::fabs(g.polygons->area());
                const lRECT& box = g.polygons->box;
                const double square = pixel * pixel;
                // Rounding to whole pixels removes the small differences left by database
                // coordinates, so the lists can be compared for exact equality.
                ours.push_back({std::llround((double(box.xmax) - box.xmin) / pixel),
                                std::llround((double(box.ymax) - box.ymin) / pixel),
                                std::llround((outline - holes) / square),
                                std::llround(holes / square)});
            }
    // Sorting replaces matching by position, which is not recorded; equal entries are
    // interchangeable. The script's list is used in the order it arrives, so it has to be sorted
    // the same way.
    std::sort(ours.begin(), ours.end());
    std::vector<std::array<int64_t, 4>> theirs;
    for (const auto& c : expected)
        theirs.push_back({int64_t(c[0]), int64_t(c[1]), int64_t(c[2]), int64_t(c[3])});
    // This must stop the test on a mismatch, because the loop below indexes both lists by the
    // length of ours.
    ASSERT_EQ(ours.size(), theirs.size());
    int64_t with_holes = 0;
    for (size_t k = 0; k < ours.size(); ++k) {
        EXPECT_EQ(ours[k], theirs[k]) << "component " << k << " of the sorted lists";
        with_holes += theirs[k][3] > 0;
    }
    EXPECT_GT(with_holes, 10) << "the picture should have rings with holes";
}

// A picture found by fuzzing (73 x 7 pixels, 1 bit, top-down) whose header claims one pixel per
// metre: 73 metres wide, beyond the job's coordinate range. It is refused with a message naming
// its size before anything is traced, and nothing is added; the same picture at 2835 pixels per
// metre (72 dpi) imports, its traced area the count of its copper pixels.
TEST_F(BitmapImport, APictureBeyondTheJobsRangeIsRefusedAndImportsAtASaneResolution) {
    static const char k_picture_bytes[] =
        "\x42\x4d\x5a\x00\x00\x00\x00\x00\x00\x00\x3e\x00\x00\x00\x28\x00\x00\x00\x49\x00"
        "\x00\x00\xf9\xff\xff\xff\x01\x00\x01\x00\x00\x00\x00\x00\x0a\x0a\x0a\xff\x01\x00"
        "\x00\x00\x00\x00\x01\x00\x00\x00\x00\x00\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a"
        "\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x27\x0a\x0a\x0a\x0a\x0a\x0a\x42\x4d\xae"
        "\x00\x00\x00\x00\x00\x00\xc2\x00\x00\x33\x00\x76\x00\x00\x00\x28\x55\xff\xff\xff"
        "\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff"
        "\x01\x00\xff\x00\x00\x00\x00\x00\xff\x00\xff\x0a\x0e\x0a\x0a\x0a\x0a\x0a\x0a\x0a"
        "\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x27\x0a\x0a\x0a\x0a\x0a\x0a\x0a"
        "\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a"
        "\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a"
        "\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x03"
        "\x00\x00\x00\x24\x00\x00\x00\xc4\x0e\x00\x00\xc4\x0e\x00\x00\x00\x00\x00\x00\xff"
        "\x0a\x0a\x1c\x00\x00\x00\xc4\x0e\x00\x00\xc4\x0e\x00\x00\x02\x00\x00\x00\x00\x00"
        "\x00\x00\x00\x00\x00\x00\xff\xff\xff\x00\x33\x00\x40\x00\x32\xb9\xff\xfe\x00\xcc"
        "\x80\x00\x00\xcc\x80\x00\x00\x33\x00\x00\x00\x33\x00\x00\x00\xcc\x80\x00\x00";
    // The length is passed explicitly because the bytes contain zeros, which would end a plain C
    // string early; the 1 taken off is the literal's own terminator.
    std::string picture(k_picture_bytes, sizeof k_picture_bytes - 1);
    ASSERT_EQ(int(uint8_t(picture[38])), 1); // horizontal pixels per metre
    folder.write("fuzz.bmp", picture);
    // Cleared so that the text searched below can only come from this import.
    g_last_error_text.Empty();
    EXPECT_FALSE(import_bitmap(folder.file("fuzz.bmp").c_str(), 1));
    EXPECT_NE(g_last_error_text.str().find(
                  "at 1 pixels per metre the picture of 73 x 7 pixels is 73000 x 7000 mm"),
              std::string::npos)
        << g_last_error_text.str();
    int groups = 0;
    EXPECT_EQ(polygon_area(1, &groups), 0);
    EXPECT_EQ(groups, 0);

    // Only the horizontal resolution is changed, and the expected area below uses it for both
    // sides of a pixel. The picture becomes about 25.7 mm wide.
    put32(picture, 38, 2835);
    folder.write("sane.bmp", picture);
    ASSERT_TRUE(import_bitmap(folder.file("sane.bmp").c_str(), 1)) << g_last_error_text.str();
    // Copper: a 1-bit pixel is light when its palette index is set; the fixture makes the
    // darker pixels copper.
    const bool darker = (g_app_settings.get(settings_field::bitmap_options) & 1) != 0;
    // 73 pixels of 1 bit pad to 12 bytes: (73 + 31) / 32 is 3 words. The offset is read from its
    // lowest byte alone, which suffices while it is below 256.
    const size_t offset = uint8_t(picture[10]), stride = 12;
    int copper = 0;
    // Row order does not matter for a count, so the rows are taken as stored. Pixel x = 10 is bit
    // 5 of byte 1, and it is copper when that bit differs from darker.
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 73; ++x)
            copper +=
                ((uint8_t(picture[offset + y * stride + x / 8]) >> (7 - x % 8) & 1) != 0) != darker;
    const double pixel = db_units_per(3) * 1000.0 / 2835;
    EXPECT_NEAR(polygon_area(1, &groups) / (pixel * pixel), copper, copper * 1e-3);
    EXPECT_GT(groups, 10);
}

TEST_F(BitmapImport, ZeroPixelsPerMetreReadsAs5000) {
    folder.write("p.bmp", make_bmp(1, false, 0));
    ASSERT_TRUE(import_bitmap(folder.file("p.bmp").c_str(), 1));
    const double pixel = db_units_per(3) * 1000.0 / 5000;
    int groups = 0;
    EXPECT_NEAR(polygon_area(1, &groups) / (pixel * pixel), copper_count(), 0.01);
}

// message is a part of the expected error text, not the whole of it.
struct BAD_CASE {
    const char* name;
    std::string bytes;
    const char* message;
};

TEST_F(BitmapImport, BadFilesAreRefusedWithAMessage) {
    std::string truncated = make_bmp(24, false);
    // The header still promises 278 bytes while 268 remain, so the last stored row is cut short.
    truncated.resize(truncated.size() - 10);
    std::string huge = make_bmp(1, false);
    put32(huge, 18, 0x7FFFFFFF); // width x height x bits far beyond the file
    std::string int_min = make_bmp(1, false);
    // The lowest 32-bit integer reads as a top-down height, but its negation does not fit in 32
    // bits.
    put32(int_min, 22, 0x80000000);
    std::string rle = make_bmp(8, false);
    put32(rle, 30, 1);
    std::string four = make_bmp(8, false);
    put16(four, 28, 4);
    std::string bad_offset = make_bmp(8, false);
    // Added in 32 bits, this offset and the 84 bytes of pixels would wrap round to 68, which lies
    // inside the file.
    put32(bad_offset, 10, 0xFFFFFFF0);
    const BAD_CASE cases[] = {
        {"truncated", truncated, "Read error"},      {"huge", huge, "Read error"},
        {"int_min", int_min, "Read error"},          {"rle", rle, "RLE8"},
        {"four bits", four, "Color bit count of 4"}, {"offset", bad_offset, "Read error"},
        {"not a bitmap", "BM", "Read error"},
    };
    for (const BAD_CASE& c : cases) {
        folder.write("bad.bmp", c.bytes);
        // Emptied for each case, so a message left by the previous one cannot satisfy the search.
        g_last_error_text.Empty();
        EXPECT_FALSE(import_bitmap(folder.file("bad.bmp").c_str(), 1)) << c.name;
        EXPECT_NE(g_last_error_text.str().find(c.message), std::string::npos)
            << c.name << ": " << g_last_error_text.str();
        // Nothing may be left behind by a refused file, which is also why layer 1 can serve all
        // the cases.
        EXPECT_EQ(highest_layer_in_use(), 0) << c.name;
    }
}

} // namespace
