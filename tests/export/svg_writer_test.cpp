// The SVG writer and Print to SVG on small jobs built in place: the picture's size and scale, the
// drawing of each element kind, the colours of positive and negative layers, one definition per
// D code, the refusals and failures of the driver and the archive of layer pictures.
#include "database/DCODE_TABLE.h"
#include "database/LYDESC.h"
#include "database/aperture_services.h"
#include "database/layer_palette.h"
#include "export/SVG_WRITER.h"
#include "export/print_to_svg.h"
#include "foundation/messages.h"
#include "foundation/units.h"
#include "support/database_test_env.h"
#include "support/file_size_limit.h"
#include "support/foundation_test_folder.h"
#include "support/foundation_units_scope.h"
#include "support/zip_entries.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include <csignal>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>

#include <sys/resource.h>

namespace {

namespace fs = std::filesystem;

int count_of(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

class SvgWriter : public DatabaseTestEnv {
protected:
    void SetUp() override {
        DatabaseTestEnv::SetUp();
        install_tool_diameters();
        reset_all_layer_descs();
        g_verbosity = 0;
    }
    void TearDown() override {
        for (int slot : {1, 2, 3})
            g_dcode_table.entries[slot].aperture.reset(k_shape_undefined);
        clear_database(true, false);
        DatabaseTestEnv::TearDown();
    }
    static void aperture(int slot, int shape, int x, int y = 0) {
        APERTURE& a = g_dcode_table.entries[slot].aperture;
        a.reset(uint8_t(shape));
        a.x = x;
        a.y = y;
    }
    UnitsScope units{1000, k_unit_mil};
    TestFolder folder;
};

// A 2 x 1 inch box is 3600 x 1800 units inside margins of 180: 3960 x 2160.
TEST_F(SvgWriter, PictureSizeFollowsTheShortSide) {
    const int32_t inch = int32_t(db_units_per(k_unit_inch));
    SVG_WRITER w(folder.file("a.svg").c_str(), lRECT(0, 0, 2 * inch, inch), "black");
    EXPECT_EQ(w.width(), 3960);
    EXPECT_EQ(w.height(), 2160);
    w.write_header("black");
    // Its physical size (2.2 x 1.2 inch with the margins), a viewBox in millimetres of the board,
    // and the picture units scaled into it.
    EXPECT_NE(w.text().find("width=\"55.88mm\" height=\"30.48mm\" viewBox=\"0 0 55.88 30.48\" >"),
              std::string::npos)
        << w.text();
    EXPECT_NE(w.text().find("<g transform=\"scale(0.014111)\" >"), std::string::npos) << w.text();
    // The background is a rectangle (renderers ignore a CSS background).
    EXPECT_NE(
        w.text().find("<rect x=\"0\" y=\"0\" width=\"3960\" height=\"2160\" fill=\"black\" />"),
        std::string::npos);
    EXPECT_EQ(w.text().find("background-color"), std::string::npos);
}

// A box without width or height still gets a finite scale: from its other side, 1 for a point.
TEST_F(SvgWriter, DegenerateBoxesGetAFiniteScale) {
    struct Case {
        lRECT box;
        double scale;
    } cases[] = {
        {lRECT(0, 0, 3600, 0), 0.5},
        {lRECT(5, 0, 5, 900), 2.0},
        {lRECT(7, 7, 7, 7), 1.0},
    };
    for (const Case& c : cases) {
        SVG_WRITER w(folder.file("d.svg").c_str(), c.box, "white");
        EXPECT_DOUBLE_EQ(w.scale(), c.scale);
        EXPECT_GT(w.width(), 0);
    }
}

TEST_F(SvgWriter, KindsAreDrawnAsTheirShapes) {
    aperture(1, k_shape_circle, 11);
    aperture(2, k_shape_rectangle, 200, 100);
    aperture(3, k_shape_obround, 300, 100);
    pad(0, 1, 1, 1, 100, 100);
    pad(0, 1, 1, 2, 500, 500);
    pad(0, 1, 1, 3, 900, 100);
    trace(0, 1, 1, 1, END_PTS{lPOINT(0, 0), lPOINT(1800, 0)});
    trace(0, 1, 1, 2, END_PTS{lPOINT(0, 900), lPOINT(1800, 900)});
    ELEMENT_TABLES[0].raise_highest(1);
    const std::string path = folder.file("kinds.svg");
    SVG_WRITER w(path.c_str(), lRECT(0, 0, 1800, 1800), "black");
    w.write_layer(1);
    ASSERT_TRUE(w.close());
    const std::string t = folder.read("kinds.svg");
    // Scale 1: the round pad of X extent 11 has r = (11 + 1) / 2 = 6.
    EXPECT_NE(t.find("<circle cx=\"280\" cy=\"1880\" r=\"6\" />"), std::string::npos) << t;
    // The rectangle's upper-left corner on the picture.
    EXPECT_NE(t.find("<rect x=\"580\" y=\"1430\" width=\"200\" height=\"100\" />"),
              std::string::npos);
    EXPECT_NE(t.find("<use x=\"1080\" y=\"1880\" xlink:href=\"#DCode"), std::string::npos);
    EXPECT_NE(t.find("<line x1=\"180\" y1=\"1980\" x2=\"1980\" y2=\"1980\" />"), std::string::npos);
    // Strokes are not filled: "none", never the invalid "transparent".
    EXPECT_NE(t.find("fill=\"none\""), std::string::npos);
    EXPECT_EQ(t.find("transparent"), std::string::npos);
    // The rectangular pen's trace is a filled path.
    EXPECT_NE(t.find("<path d =\"M "), std::string::npos);
    // Every line ends in CR LF, and the document is closed.
    EXPECT_EQ(count_of(t, "\n"), count_of(t, "\r\n"));
    EXPECT_EQ(t.substr(t.size() - 8), "</svg>\r\n");
    EXPECT_NE(t.find(layer_colour_text(1).GetString()), std::string::npos);
}

// A D code used by two groups (two sublayers of the same polarity) is defined once.
TEST_F(SvgWriter, OneDefinitionPerDCode) {
    aperture(3, k_shape_obround, 300, 100);
    pad(0, 1, 1, 3, 100, 100);
    pad(0, 1, 3, 3, 900, 100);
    pad(1, 1, 1, 3, 500, 900);
    ELEMENT_TABLES[0].raise_highest(1);
    ELEMENT_TABLES[1].raise_highest(1);
    SVG_WRITER w(folder.file("defs.svg").c_str(), lRECT(0, 0, 1800, 1800), "white");
    w.write_layer(1);
    EXPECT_EQ(count_of(w.text(), "<defs>"), 1) << w.text();
    EXPECT_EQ(count_of(w.text(), "<use "), 3);
}

// Negative layer: the layer colour is the background, its dark pads take the background word.
TEST_F(SvgWriter, NegativeLayerSwapsTheColours) {
    aperture(1, k_shape_circle, 100);
    pad(0, 1, 1, 1, 100, 100);
    ELEMENT_TABLES[0].raise_highest(1);
    LAYER_DESCRIPTORS[1].state |= LAYER_NEGATIVE;
    SVG_WRITER w(folder.file("neg.svg").c_str(), lRECT(0, 0, 1800, 1800), "white");
    w.write_layer(1);
    const std::string colour = layer_colour_on(1, "white").GetString();
    EXPECT_NE(w.text().find("fill=\"" + colour + "\" />"), std::string::npos) << w.text();
    EXPECT_NE(w.text().find("<g fill=\"white\" fill-opacity=\"1.000000\" >"), std::string::npos);
}

// Every colour of the palette shows on both backgrounds: one that would not (its brightness
// within a fifth of the background's) is drawn inverted, the others as they are.
TEST_F(SvgWriter, ColoursShowOnTheirBackground) {
    const auto luminance = [](const std::string& hex) {
        const unsigned v = unsigned(std::stoul(hex.substr(1), nullptr, 16)); // 0xRRGGBB
        return (0.2126 * ((v >> 16) & 0xFF) + 0.7152 * ((v >> 8) & 0xFF) + 0.0722 * (v & 0xFF)) /
               255.0;
    };
    int inverted = 0;
    for (int index = 1; index <= 15; ++index) {
        LAYER_DESCRIPTORS[1].set_color_index(index);
        const std::string own = layer_colour_text(1).GetString();
        for (const char* background : {"white", "black"}) {
            const std::string drawn = layer_colour_on(1, background).GetString();
            const double against = std::strcmp(background, "white") == 0 ? 1.0 : 0.0;
            EXPECT_GE(std::abs(luminance(drawn) - against), 0.2)
                << own << " drawn " << drawn << " on " << background;
            if (std::abs(luminance(own) - against) >= 0.2)
                EXPECT_EQ(drawn, own) << background;
            inverted += drawn != own ? 1 : 0;
        }
    }
    EXPECT_GT(inverted, 0); // the palette holds white and black

    // The picture of a white layer on white draws it black.
    aperture(1, k_shape_circle, 100);
    pad(0, 1, 1, 1, 100, 100);
    ELEMENT_TABLES[0].raise_highest(1);
    LAYER_DESCRIPTORS[1].set_color_rgb(0xFFFFFF);
    ASSERT_EQ(std::string(layer_colour_text(1).GetString()), "#ffffff");
    SVG_WRITER w(folder.file("white.svg").c_str(), lRECT(0, 0, 1800, 1800), "white");
    w.write_layer(1);
    EXPECT_NE(w.text().find("#000000"), std::string::npos) << w.text();
    EXPECT_EQ(w.text().find("#ffffff"), std::string::npos) << w.text();
}

TEST_F(SvgWriter, BlankedPadsDrawNothing) {
    aperture(1, k_shape_blanked, 100);
    pad(0, 1, 1, 1, 100, 100);
    ELEMENT_TABLES[0].raise_highest(1);
    SVG_WRITER w(folder.file("blank.svg").c_str(), lRECT(0, 0, 1800, 1800), "white");
    w.write_layer(1);
    EXPECT_EQ(count_of(w.text(), "<g "), 1) << w.text(); // the frame's scaling group alone
}

// A picture that cannot be written says so, and no "File saved to" follows.
TEST_F(SvgWriter, UnwritableFileIsReported) {
    aperture(1, k_shape_circle, 100);
    pad(0, 1, 1, 1, 100, 100);
    ELEMENT_TABLES[0].raise_highest(1);
    EXPECT_FALSE(print_to_svg(folder.file("missing/folder/x.svg").c_str(), false, false));
    EXPECT_NE(g_status_text,
              CString("File saved to ") + folder.file("missing/folder/x.svg").c_str());
    EXPECT_NE(std::string(g_last_error_text.GetString()).find("Cannot create"), std::string::npos)
        << g_last_error_text.GetString();

    // A folder in the target's place stays as it was.
    const std::string path = folder.file("kept.svg");
    fs::create_directories(folder.file("taken.svg"));
    EXPECT_FALSE(print_to_svg(folder.file("taken.svg").c_str(), false, true));
    EXPECT_TRUE(fs::is_directory(folder.file("taken.svg")));
    EXPECT_TRUE(fs::is_empty(folder.file("taken.svg")));

    folder.write("kept.svg", "old");
    EXPECT_TRUE(print_to_svg(path.c_str(), false, true));
    EXPECT_EQ(g_status_text, CString("File saved to ") + path.c_str());
    EXPECT_NE(folder.read("kept.svg").find("</svg>"), std::string::npos);
}

// A write that fails half-way (the file size limit reached) is reported, leaves the old picture
// as it was, and no temporary file stays beside it.
TEST_F(SvgWriter, AFailedWriteKeepsTheOldPicture) {
    aperture(1, k_shape_circle, 100);
    for (int k = 0; k < 2000; ++k)
        pad(0, 1, 1, 1, 100 + k * 10, 100);
    ELEMENT_TABLES[0].raise_highest(1);
    const std::string old_text = "the old picture\n";
    folder.write("kept.svg", old_text);
    FileSizeLimit limit(20000);
    ASSERT_TRUE(limit.active());
    g_last_error_text.Empty();
    const bool written = print_to_svg(folder.file("kept.svg").c_str(), false, true);
    limit.restore();
    EXPECT_FALSE(written);
    EXPECT_FALSE(g_last_error_text.IsEmpty());
    EXPECT_NE(g_status_text, CString("File saved to ") + folder.file("kept.svg").c_str());
    EXPECT_EQ(folder.read("kept.svg"), old_text);
    size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder.path()))
        ++entries;
    EXPECT_EQ(entries, 1u);
}

TEST_F(SvgWriter, NothingVisibleIsAnErrorWithoutAFile) {
    EXPECT_FALSE(print_to_svg("", false, false));
    EXPECT_TRUE(print_to_svg(folder.file("none.svg").c_str(), false, false));
    EXPECT_EQ(g_last_error_text, CString("No visible layers with data"));
    EXPECT_FALSE(fs::exists(folder.file("none.svg")));
}

// Layers 1, 3 and 12 give Layer1.svg, Layer3.svg and Layer12.svg of one size in the archive
// beside the path; the combined picture of two layers is refused until it is built.
TEST_F(SvgWriter, LayerByLayerArchive) {
    aperture(1, k_shape_circle, 100);
    pad(0, 1, 1, 1, 100, 100);
    pad(0, 3, 1, 1, 5000, 100);
    pad(0, 12, 1, 1, 100, 9000);
    ELEMENT_TABLES[0].raise_highest(12);
    const std::string path = folder.file("board.svg");
    ASSERT_TRUE(print_to_svg(path.c_str(), true, false));
    EXPECT_EQ(g_status_text, CString("SVG images saved to: ") + folder.file("board.zip").c_str());
    EXPECT_FALSE(fs::exists(path));
    const std::map<std::string, std::string> entries = read_zip_entries(folder.file("board.zip"));
    ASSERT_EQ(entries.size(), 3u);
    std::set<std::string> names;
    std::set<std::string> sizes;
    const std::regex size_re("width=\"[0-9]+\" height=\"[0-9]+\"");
    for (const auto& [name, data] : entries) {
        names.insert(name);
        std::smatch m;
        ASSERT_TRUE(std::regex_search(data, m, size_re)) << name;
        sizes.insert(m.str());
    }
    EXPECT_EQ(names, (std::set<std::string>{"Layer1.svg", "Layer3.svg", "Layer12.svg"}));
    EXPECT_EQ(sizes.size(), 1u);

    // Combined: one picture of the same size, one group per layer at opacity 0.6.
    ASSERT_TRUE(print_to_svg(folder.file("combined.svg").c_str(), false, false));
    const std::string combined = read_whole_file(folder.file("combined.svg"));
    std::smatch m;
    ASSERT_TRUE(std::regex_search(combined, m, size_re));
    EXPECT_EQ(m.str(), *sizes.begin());
    int groups = 0;
    for (size_t at = combined.find("fill-opacity=\"0.600000\""); at != std::string::npos;
         at = combined.find("fill-opacity=\"0.600000\"", at + 1))
        ++groups;
    EXPECT_EQ(groups, 3) << combined;
}

// An archive that cannot be written is reported and its pictures are kept beside it.
TEST_F(SvgWriter, FailedArchiveKeepsThePictures) {
    aperture(1, k_shape_circle, 100);
    pad(0, 1, 1, 1, 100, 100);
    pad(0, 2, 1, 1, 5000, 100);
    ELEMENT_TABLES[0].raise_highest(2);
    // A folder where the archive should go: it cannot be replaced by a file.
    fs::create_directories(folder.file("out.zip"));
    EXPECT_FALSE(print_to_svg(folder.file("out.zip").c_str(), true, true));
    const std::string kept = svg_kept_pictures_folder(folder.file("out.zip").c_str()).GetString();
    EXPECT_TRUE(fs::exists(kept + "/Layer1.svg"));
    EXPECT_TRUE(fs::exists(kept + "/Layer2.svg"));
    EXPECT_NE(std::string(g_last_error_text.GetString()).find(kept), std::string::npos)
        << g_last_error_text.GetString();
}

} // namespace
