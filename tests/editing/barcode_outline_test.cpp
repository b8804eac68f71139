// Barcode texts: the traced outline of each of the ten symbologies is rasterised and read back
// by an independent decoder (zbarimg where it reads the symbology, ZXingReader otherwise), its
// modules are compared one by one with zxing's matrix, and the placement rules (box, aspect,
// angle, mirroring, refusals) run as a table.

#include "database/barcode_outline.h"
#include "database/text_geometry.h"
#include "foundation/exceptions.h"
#include "geometry/bit_raster_outline.h"
#include "support/foundation_test_folder.h"
#include "support/program_output.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

BARCODE_TEXT barcode(const char* style, const char* text, double aspect = 1.0) {
    BARCODE_TEXT t;
    t.style = style;
    t.text = text;
    t.height = 240000;
    t.aspect = aspect;
    t.at = lPOINT{50000, -70000};
    return t;
}

// Whether the chain covers a point (inside an outline and in none of its holes).
bool covered(const lPOLYGROUP_CHAIN& chain, double x, double y) {
    const lPOINT p = dPOINT{x, y}.round();
    for (const lPOLYGROUP* g = chain.head; g; g = g->next)
        if (g->contains_point(p.x, p.y))
            return true;
    return false;
}

struct SYMBOLOGY {
    const char* name;
    const char* style;
    const char* text;
    double aspect;
    bool zbar;           // read by zbarimg; else by ZXingReader
    const char* decoded; // what the decoder reports, when not the text itself
};

void PrintTo(const SYMBOLOGY& s, std::ostream* os) {
    *os << s.name;
}

class BarcodeDecodes : public ::testing::TestWithParam<SYMBOLOGY> {};

TEST_P(BarcodeDecodes, TheOutlineDecodesToItsTextAndHasZxingsModules) {
    const SYMBOLOGY& s = GetParam();
    const BARCODE_TEXT t = barcode(s.style, s.text, s.aspect);
    const MODULE_MATRIX m = encode_barcode(t);
    const lPOLYGROUP_CHAIN chain = build_barcode_outline(t);
    const lRECT box = barcode_text_box(t);
    ASSERT_EQ(box.height(), t.height);
    const double mx = double(box.width()) / m.width, my = double(box.height()) / m.height;

    // Every module centre is covered exactly when zxing set that module.
    int set = 0, wrong = 0;
    for (int r = 0; r < m.height; ++r)
        for (int c = 0; c < m.width; ++c) {
            const bool on = m.cells[size_t(r) * m.width + c] != 0;
            set += on;
            wrong += on != covered(chain, box.xmin + (c + 0.5) * mx, box.ymin + (r + 0.5) * my);
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(set, 0);

    // Rasterised with four pixels a module (linear codes 80 pixels high) inside a white border
    // of ten modules, as a binary PGM.
    const int px = 4, border = 10 * px;
    const int cols = m.width * px, rows = m.height > 1 ? m.height * px : 80;
    const int w = cols + 2 * border, h = rows + 2 * border;
    std::string pixels(size_t(w) * h, char(255));
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < cols; ++i)
            if (covered(chain, box.xmin + (i + 0.5) * box.width() / cols,
                        box.ymax - (j + 0.5) * box.height() / rows))
                pixels[size_t(j + border) * w + i + border] = 0;
    const TestFolder folder;
    const fs::path image = folder.path() / (std::string(s.name) + ".pgm");
    {
        std::ofstream out(image, std::ios::binary);
        out << "P5\n" << w << " " << h << "\n255\n" << pixels;
    }
    if (s.zbar) {
        const std::string read = program_output(std::string(ZBARIMG_PROGRAM) + " --raw -q '" +
                                                image.string() + "' 2>/dev/null");
        // UPC-A is read as its EAN-13 form (a leading 0 and the check digit), UPC-E expanded to
        // its UPC-A number in that form.
        EXPECT_NE(read.find(s.decoded ? s.decoded : s.text), std::string::npos)
            << "zbarimg read: " << read;
    } else {
        const std::string read = program_output(std::string(ZXING_READER_PROGRAM) + " '" +
                                                image.string() + "' 2>/dev/null");
        EXPECT_NE(read.find(std::string("Text:       \"") + s.text + "\""), std::string::npos)
            << "ZXingReader read: " << read;
    }
}

INSTANTIATE_TEST_SUITE_P(
    TenStyles, BarcodeDecodes,
    ::testing::Values(
        SYMBOLOGY{"QRCode", "QRCode (Barcode)", "Quillon QR 1234", 1.0, true, nullptr},
        SYMBOLOGY{"DataMatrix", "DataMatrix (Barcode)", "Quillon DM 42", 1.0, false, nullptr},
        SYMBOLOGY{"Aztec", "Aztec (Barcode)", "Quillon Aztec", 1.0, false, nullptr},
        SYMBOLOGY{"PDF417", "PDF417 (Barcode)", "Quillon PDF417", 2.0, false, nullptr},
        SYMBOLOGY{"Code128", "Code128 (Barcode)", "Quillon-128", 4.0, true, nullptr},
        SYMBOLOGY{"Code39", "Code39 (Barcode)", "QUILLON 39", 4.0, true, nullptr},
        SYMBOLOGY{"Code93", "Code93 (Barcode)", "QUILLON93", 4.0, true, nullptr},
        SYMBOLOGY{"ITF", "ITF (Barcode)", "12345678", 3.0, true, nullptr},
        SYMBOLOGY{"UPCA", "UPC-A (Barcode)", "03600029145", 3.0, true, nullptr},
        SYMBOLOGY{"UPCE", "UPC-E (Barcode)", "0123456", 2.0, true, "0012345000065"}),
    [](const auto& info) { return std::string(info.param.name); });

struct REFUSAL {
    const char* name;
    const char* style;
    const char* text;
    const char* message_start;
};

void PrintTo(const REFUSAL& r, std::ostream* os) {
    *os << r.name;
}

const std::string k_long_digits(8000, '7');

class BarcodeRefusals : public ::testing::TestWithParam<REFUSAL> {};

TEST_P(BarcodeRefusals, RefusalsAreOurErrorsWithTheirReason) {
    const REFUSAL& r = GetParam();
    try {
        build_barcode_outline(barcode(r.style, r.text));
        ADD_FAILURE() << "no error";
    } catch (const KRV_EXCEPTION& e) {
        EXPECT_EQ(std::string(e.message().GetString()).rfind(r.message_start, 0), 0u)
            << e.message().GetString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BarcodeRefusals,
    ::testing::Values(
        REFUSAL{"CustomIsNoBarcode", "Custom", "12", "Unknown barcode format"},
        REFUSAL{"UnknownStyle", "No such style", "12", "Unknown barcode format"},
        REFUSAL{"LettersInUpcA", "UPC-A (Barcode)", "ABC", "Barcode text refused: "},
        REFUSAL{"OddItf", "ITF (Barcode)", "12345", "Barcode text refused: "},
        REFUSAL{"LoneContinuationByte", "QRCode (Barcode)", "A\x80", "Barcode text is not valid"},
        REFUSAL{"OverlongSlash", "Code128 (Barcode)", "\xc0\xaf", "Barcode text is not valid"},
        REFUSAL{"Surrogate", "QRCode (Barcode)", "\xed\xa0\x80", "Barcode text is not valid"},
        REFUSAL{"CutSequence", "Aztec (Barcode)", "ok\xe2\x82", "Barcode text is not valid"},
        REFUSAL{"TooLongForQr", "QRCode (Barcode)", k_long_digits.c_str(),
                "Barcode text refused: "}),
    [](const auto& info) { return std::string(info.param.name); });

lRECT chain_box(const lPOLYGROUP_CHAIN& chain) {
    return chain.get_bbox();
}

TEST(BarcodePlacement, StyleNamesIgnoreCaseAndQrStaysSquare) {
    BARCODE_TEXT qr = barcode("qrcode (barcode)", "HELLO", 3.0);
    const lRECT box = chain_box(build_barcode_outline(qr));
    // The quiet zone is clear, so the outline's box lies inside the text box; a square one.
    const lRECT text_box = barcode_text_box(qr);
    EXPECT_EQ(text_box.width(), text_box.height());
    EXPECT_TRUE(box.is_inside(text_box));
    EXPECT_EQ(box.width(), box.height());
}

TEST(BarcodePlacement, Code128WithAspectFourIsFourTimesAsWideAsHigh) {
    BARCODE_TEXT t = barcode("Code128 (Barcode)", "HELLO", 4.0);
    const lRECT text_box = barcode_text_box(t);
    EXPECT_EQ(text_box.width(), 4 * t.height);
    const lRECT bars = chain_box(build_barcode_outline(t));
    EXPECT_EQ(bars.ymin, t.at.y);
    EXPECT_EQ(bars.ymax, t.at.y + t.height);
    EXPECT_GT(bars.width(), 3 * t.height);
}

TEST(BarcodePlacement, AngleTurnsAboutTheCentreAndMirroringFollowsTheTurn) {
    BARCODE_TEXT t = barcode("DataMatrix (Barcode)", "12345678", 1.0);
    const lRECT plain = barcode_text_box(t);
    const double cx = (plain.xmin + plain.xmax) / 2.0, cy = (plain.ymin + plain.ymax) / 2.0;
    const MODULE_MATRIX m = encode_barcode(t);
    const double mx = double(plain.width()) / m.width, my = double(plain.height()) / m.height;
    const struct {
        double angle;
        bool mirrored;
        int a, b, c, d; // a module's offset (u, v) from the centre lands at (a u + b v, c u + d v)
    } cases[] = {{90, false, 0, -1, 1, 0}, {0, true, -1, 0, 0, 1}, {90, true, 0, 1, 1, 0}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.angle + 1000 * k.mirrored);
        t.angle = k.angle;
        t.mirrored = k.mirrored;
        const lPOLYGROUP_CHAIN chain = build_barcode_outline(t);
        int wrong = 0;
        for (int r = 0; r < m.height; ++r)
            for (int c = 0; c < m.width; ++c) {
                const double u = (c + 0.5) * mx - plain.width() / 2.0;
                const double v = (r + 0.5) * my - plain.height() / 2.0;
                wrong += (m.cells[size_t(r) * m.width + c] != 0) !=
                         covered(chain, cx + k.a * u + k.b * v, cy + k.c * u + k.d * v);
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(BitRasterOutline, HolesAndCornerContactsAreTracedExactly) {
    // A ring of 3 x 3 with a hole, and a cell touching its corner diagonally: two shapes.
    const std::vector<uint8_t> cells = {
        1, 1, 1, 0, //
        1, 0, 1, 0, //
        1, 1, 1, 0, //
        0, 0, 0, 1, // row 3: touches (2, 2) at a corner only
    };
    // Rows are listed top first above; the tracer wants row 0 at the bottom.
    std::vector<uint8_t> bottom_up(cells.size());
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            bottom_up[size_t(r) * 4 + c] = cells[size_t(3 - r) * 4 + c];
    const std::vector<RASTER_SHAPE> shapes = trace_bit_raster(bottom_up, 4, 4);
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_EQ(shapes[0].outline, (std::vector<lPOINT>{{3, 0}, {4, 0}, {4, 1}, {3, 1}}));
    EXPECT_TRUE(shapes[0].holes.empty());
    EXPECT_EQ(shapes[1].outline, (std::vector<lPOINT>{{0, 1}, {3, 1}, {3, 4}, {0, 4}}));
    ASSERT_EQ(shapes[1].holes.size(), 1u);
    EXPECT_EQ(shapes[1].holes[0], (std::vector<lPOINT>{{1, 2}, {1, 3}, {2, 3}, {2, 2}}));
}

} // namespace
