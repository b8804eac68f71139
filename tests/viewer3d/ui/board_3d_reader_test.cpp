// The 3-D viewer's reader: layer files (triangles, closed polygons, via holes) in every unit,
// the folder and the zip file forms, the sample, the data that the main program writes for a
// real board (arduino-uno), and hostile input, each fault named with its file and line.
#include "database/LYDESC.h"
#include "database/layer_types.h"
#include "export/three_d_data.h"
#include "export/zip_folder.h"
#include "foundation/CFolderUtils.h"
#include "foundation/paths.h"
#include "support/foundation_test_folder.h"
#include "support/imported_board_env.h"
#include "support/imported_test_copy.h"
#include "support/program_output.h"
#include "viewer3d/board_3d_reader.h"
#include "viewer3d/osgood_version.h"
#include "viewer3d/sample_board.h"
#include "viewer3d/ui/render_board.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include "support/checkout_paths.h"
#include <cmath>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// The line that ends the triangles of a layer file and, a second time, its polygon edges.
const std::string k_stars = "*****************************";
// Six lines: format version, unit, board thickness, copper thickness, title and size. The
// thicknesses are in the unit of the second line.
const std::string k_parameters = "V2\r\ninch\r\n0.062\r\n0.0007\r\njob\r\n2 X 1 inch\r\n";

// Binary mode keeps the CR LF pairs, NULs and damaged zip bytes just as the tests made them. A
// file of the same name is replaced, which the hostile cases rely on.
void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// Half the cross product of two sides; the absolute value makes the result the same for either
// winding.
double area(const TRIANGLE_2D& t) {
    return std::fabs((t.p[1].x - t.p[0].x) * (t.p[2].y - t.p[0].y) -
                     (t.p[2].x - t.p[0].x) * (t.p[1].y - t.p[0].y)) /
           2;
}

// Overlapping triangles would count twice, so a sum equal to the expected area also speaks against
// overlaps.
double area(const LAYER_3D& layer) {
    double sum = 0;
    for (const TRIANGLE_2D& t : layer.triangles)
        sum += area(t);
    return sum;
}

// The lines of a layer file before its first line of asterisks.
size_t triangle_lines(const std::string& text) {
    // Counts line by line until one begins with the asterisks: two triangle lines before them give
    // 2. Text without such a line gives size_t(-1), which no real triangle count equals, so the
    // comparison in the board test fails instead of passing by chance.
    size_t n = 0, at = 0;
    while (text.compare(at, k_stars.size(), k_stars) != 0) {
        at = text.find('\n', at);
        if (at == std::string::npos)
            return size_t(-1);
        ++at;
        ++n;
    }
    return n;
}

// The two triangles make a one inch square. The edges that follow form three closed polygons: the
// outline of four edges, a triangular hole between VB and VE that is marked as a via, and another
// after VE that is not. A polygon ends when an edge returns to its first point, so it holds as
// many points as edges.
TEST(Board3dReader, LayerFileInInchesWithAViaHole) {
    const std::string text = "0 0, 1 0, 1 1\r\n0 0, 1 1, 0 1\r\n" + k_stars + "\r\n" +
                             "0 0, 1 0\r\n1 0, 1 1\r\n1 1, 0 1\r\n0 1, 0 0\r\n"
                             "VB\r\n0.4 0.4, 0.6 0.4\r\n0.6 0.4, 0.5 0.6\r\n0.5 0.6, 0.4 0.4\r\n"
                             "VE\r\n0.1 0.1, 0.2 0.1\r\n0.2 0.1, 0.1 0.2\r\n0.1 0.2, 0.1 0.1\r\n" +
                             k_stars + "\r\n";
    // Coordinates are scaled to millimetres while reading, so the square inch comes out as 25.4 *
    // 25.4 = 645.16.
    const LAYER_3D l = parse_layer_file_3d("BOLU", text, "BOLU.txt", unit_scale_3d("inch"));
    ASSERT_EQ(l.triangles.size(), 2u);
    EXPECT_NEAR(area(l), 25.4 * 25.4, 1e-9);
    ASSERT_EQ(l.loops.size(), 3u);
    EXPECT_EQ(l.loops[0].points.size(), 4u);
    EXPECT_FALSE(l.loops[0].via);
    EXPECT_TRUE(l.loops[1].via);
    EXPECT_EQ(l.loops[1].points.size(), 3u);
    EXPECT_FALSE(l.loops[2].via);
    EXPECT_DOUBLE_EQ(l.loops[1].points[1].x, 0.6 * 25.4);
    // LF line ends and an empty layer read alike.
    const LAYER_3D empty =
        parse_layer_file_3d("CPU", k_stars + "\n" + k_stars + "\n", "CPU.txt", 1);
    EXPECT_TRUE(empty.triangles.empty());
    EXPECT_TRUE(empty.loops.empty());
}

// The unit in the second line scales both thicknesses to millimetres: 62 mil gives 62 * 0.0254 =
// 1.5748.
TEST(Board3dReader, UnitsOfTheParameters) {
    for (const auto& [unit, mm] : std::vector<std::pair<std::string, double>>{
             {"inch", 25.4}, {"mil", 0.0254}, {"cm", 10}, {"mm", 1}, {"micron", 0.001}}) {
        BOARD_3D b;
        parse_parameters_3d("V2\n" + unit + "\n62\n0.7\nt\n1 X 1 " + unit + "\n", "P", b);
        EXPECT_DOUBLE_EQ(b.thickness, 62 * mm) << unit;
        EXPECT_DOUBLE_EQ(b.copper_thickness, 0.7 * mm) << unit;
    }
}

struct HOSTILE_CASE {
    const char* name;
    const char* file; // the file the fault is in
    std::string bytes;
    const char* expected; // in the message, after the file's name
};

std::string layer(const std::string& triangles, const std::string& edges) {
    return triangles + k_stars + "\r\n" + edges + k_stars + "\r\n";
}

class Board3dHostile : public ::testing::TestWithParam<HOSTILE_CASE> {};

// A good Parameters.txt and BOL.txt are written first and the case's file last, in place of a good
// one if the names agree. The folder then has a single fault, and the message must hold both that
// file's path and the expected text.
TEST_P(Board3dHostile, IsRefusedNamingFileAndLine) {
    const HOSTILE_CASE& c = GetParam();
    TestFolder folder;
    write_file(folder.file("Parameters.txt"), k_parameters);
    write_file(folder.file("BOL.txt"),
               layer("0 0, 1 0, 1 1\r\n", "0 0, 1 0\r\n1 0, 1 1\r\n1 1, 0 0\r\n"));
    write_file(folder.file(c.file), c.bytes);
    try {
        read_board_3d(folder.path().string());
        FAIL() << "accepted";
    } catch (const BOARD_3D_ERROR& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find(folder.file(c.file)), std::string::npos) << what;
        EXPECT_NE(what.find(c.expected), std::string::npos) << what;
    }
}

// One closed polygon of three edges: (0, 0) to (1, 0) to (1, 1) and back to the start.
const std::string k_square = "0 0, 1 0\r\n1 0, 1 1\r\n1 1, 0 0\r\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, Board3dHostile,
    ::testing::Values(
        HOSTILE_CASE{"Empty", "CPU.txt", "", "ends before the line of asterisks"},
        HOSTILE_CASE{"CutInATriangle", "CPU.txt", "0 0, 1 0, 1", "line 1: expected a triangle"},
        HOSTILE_CASE{"CutBeforeTheEnd", "CPU.txt",
                     "0 0, 1 0, 1 1\r\n" + k_stars + "\r\n0 0, 1 0\r\n",
                     "ends before the closing line"},
        HOSTILE_CASE{"Garbage", "CPL.txt",
                     "\x7f"
                     "ELF\x02\x01\x01\r\n",
                     "line 1: expected a triangle"},
        HOSTILE_CASE{"NotANumber", "CPU.txt", layer("0 0, nan 0, 1 1\r\n", ""), "line 1"},
        HOSTILE_CASE{"HugeCoordinate", "CPU.txt", layer("0 0, 1e300 0, 1 1\r\n", ""), "line 1"},
        HOSTILE_CASE{"CommaDecimals", "CPU.txt", layer("0,5 0, 1 0, 1 1\r\n", ""), "line 1"},
        HOSTILE_CASE{"EdgeApart", "SKU.txt", layer("", "0 0, 1 0\r\n2 0, 1 1\r\n"),
                     "line 3: the edge does not start where"},
        HOSTILE_CASE{"OpenPolygon", "SKU.txt", layer("", "0 0, 1 0\r\n1 0, 1 1\r\n"),
                     "line 4: the last polygon is not closed"},
        HOSTILE_CASE{"EndWithoutBegin", "MSU.txt", layer("", k_square + "VE\r\n"),
                     "line 5: \"VE\" without"},
        HOSTILE_CASE{"BeginInsidePolygon", "MSU.txt", layer("", "0 0, 1 0\r\nVB\r\n"),
                     "line 3: \"VB\" inside"},
        HOSTILE_CASE{"BeginNeverEnded", "BOLL.txt", layer("", "VB\r\n" + k_square),
                     "\"VB\" is not ended"},
        HOSTILE_CASE{"TextAfterTheEnd", "STU.txt", layer("", "") + "more\r\n",
                     "line 3: text after"},
        HOSTILE_CASE{"UnknownVersion", "Parameters.txt", "V9\r\ninch\r\n",
                     "line 1: the format version"},
        HOSTILE_CASE{"UnknownUnit", "Parameters.txt", "V2\r\nfurlong\r\n1\r\n1\r\nt\r\ns\r\n",
                     "line 2: the unit"},
        HOSTILE_CASE{"BadThickness", "Parameters.txt", "V2\r\nmm\r\nthick\r\n1\r\nt\r\ns\r\n",
                     "line 3"},
        HOSTILE_CASE{"ShortParameters", "Parameters.txt", "V2\r\nmm\r\n1.6\r\n",
                     "ends before line 4"}),
    [](const ::testing::TestParamInfo<HOSTILE_CASE>& info) {
        return std::string(info.param.name);
    });

// Every cut and every changed byte of a real layer file is either read or refused as bad data;
// nothing else escapes (the reader never indexes past what it checked).
TEST(Board3dReader, CutsAndChangedBytesAreReadOrRefused) {
    const std::string text = sample_board_files().at("SKU.txt");
    size_t refused = 0, cases = 0;
    // Only BOARD_3D_ERROR is caught. Any other exception, such as one from a standard string or
    // number function, leaves the lambda and fails the test.
    auto attempt = [&](const std::string& bytes) {
        ++cases;
        try {
            parse_layer_file_3d("SKU", bytes, "SKU.txt", 1);
        } catch (const BOARD_3D_ERROR&) {
            ++refused;
        }
    };
    // The cuts run from the empty text to one byte short of the whole file.
    for (size_t cut = 0; cut < text.size(); ++cut)
        attempt(text.substr(0, cut));
    // The replacements include bytes that mean something in the format: the asterisk of the
    // section lines, the comma and space between numbers, the line end, the V of VB and VE, and
    // the sign, digit and exponent letter of a number.
    const char replacements[] = {'\0', '*', ',', ' ', '\n', 'V', '-', '9', 'e'};
    for (size_t at = 0; at < text.size(); at += 3)
        for (char c : replacements) {
            std::string changed = text;
            changed[at] = c;
            attempt(changed);
        }
    // Guards against a reader that lets nearly everything through, which would satisfy the loops
    // above without refusing anything.
    EXPECT_GT(refused, cases / 2);
}

// The folder is filled step by step and the order matters: a check expects the first thing still
// lacking, so Parameters.txt is missed before BOL.txt, and the read succeeds once both are there.
TEST(Board3dReader, FoldersAndFilesThatAreNoData) {
    TestFolder folder;
    // Gives the text of the refusal, or "accepted" when the path was read, so that a wrongly
    // accepted path fails the search for the expected words.
    auto message = [](const std::string& path) {
        try {
            read_board_3d(path);
        } catch (const BOARD_3D_ERROR& e) {
            return std::string(e.what());
        }
        return std::string("accepted");
    };
    EXPECT_NE(message(folder.file("missing")).find("does not exist"), std::string::npos);
    EXPECT_NE(message(folder.path().string()).find("holds no Parameters.txt"), std::string::npos);
    write_file(folder.file("Parameters.txt"), k_parameters);
    EXPECT_NE(message(folder.path().string()).find("holds no BOL.txt"), std::string::npos);
    write_file(folder.file("notes.doc"), "text");
    EXPECT_NE(message(folder.file("notes.doc")).find("neither a folder"), std::string::npos);
    // A file of the data stands for its folder; other files in it are ignored.
    write_file(folder.file("bol.TXT"), layer("0 0, 1 0, 1 1\r\n", k_square));
    const BOARD_3D b = read_board_3d(folder.file("Parameters.txt"));
    ASSERT_EQ(b.layers.size(), 1u);
    // The file was written as bol.TXT: names are matched without regard to case, and the layer
    // gets the upper-case form.
    EXPECT_EQ(b.layers[0].name, "BOL");
    EXPECT_EQ(b.title, "job");
}

// The same sample files are read once as a folder and once packed, and the layers must agree in
// order, name and counts.
TEST(Board3dReader, ZipFileReadsLikeItsFolderAndDamageIsNamed) {
    TestFolder folder;
    const std::string data = folder.file("data");
    fs::create_directories(data);
    for (const auto& [name, text] : sample_board_files())
        write_file(data + "/" + name, text);
    const std::string zip = folder.file("board.3D.zip");
    ASSERT_TRUE(zip_folder(data.c_str(), zip.c_str()));
    const BOARD_3D from_folder = read_board_3d(data);
    const BOARD_3D from_zip = read_board_3d(zip);
    ASSERT_EQ(from_zip.layers.size(), from_folder.layers.size());
    for (size_t i = 0; i < from_zip.layers.size(); ++i) {
        EXPECT_EQ(from_zip.layers[i].name, from_folder.layers[i].name);
        EXPECT_EQ(from_zip.layers[i].triangles.size(), from_folder.layers[i].triangles.size());
        EXPECT_EQ(from_zip.layers[i].loops.size(), from_folder.layers[i].loops.size());
    }

    // Cut short, and with a flipped byte inside the packed data: refused, the file named.
    const std::string bytes = read_whole_file(zip);
    // A zip file keeps its central directory at the end, so the first half has lost the list of
    // its entries.
    const std::string cut = folder.file("cut.3D.zip");
    write_file(cut, bytes.substr(0, bytes.size() / 2));
    try {
        read_board_3d(cut);
        FAIL() << "a zip file cut in half was read";
    } catch (const BOARD_3D_ERROR& e) {
        EXPECT_NE(std::string(e.what()).find(cut), std::string::npos) << e.what();
    }
    std::string flipped = bytes;
    // XOR with a non-zero mask changes the byte whatever it was, so the file is sure to differ
    // from the good one.
    flipped[bytes.size() / 3] = char(flipped[bytes.size() / 3] ^ 0x55);
    const std::string bad = folder.file("bad.3D.zip");
    write_file(bad, flipped);
    EXPECT_THROW(read_board_3d(bad), BOARD_3D_ERROR);
}

TEST(Board3dReader, SampleCoversTheBoardMinusItsHoles) {
    const BOARD_3D b = sample_board();
    for (const char* name : {"BOL", "CPU", "CPL", "MSU", "MSL", "SKU"})
        EXPECT_NE(b.layer(name), nullptr) << name;
    // Each hole is a polygon of 32 chords: its area is 16 r^2 sin(2 pi / 32).
    const double chord_circle = 16 * std::sin(2 * M_PI / 32);
    // Four holes of radius 1.6 and sixteen of radius 0.4 take about 3.1214 * 12.8 = 39.95 square
    // mm, which leaves some 1460.05 of the 50 by 30 board.
    const double holes = chord_circle * (4 * 1.6 * 1.6 + 16 * 0.4 * 0.4);
    // Corners are written with 4 decimals.
    EXPECT_NEAR(area(*b.layer("BOL")), 50 * 30 - holes, 5e-3);
    // The outline and the 20 holes are loops of the same layer.
    EXPECT_EQ(b.layer("BOL")->loops.size(), 1u + 20u);
    // This is 0.062 inch in millimetres.
    EXPECT_NEAR(b.thickness, 1.5748, 1e-12);
}

// Needs the viewer to have been built next to the test directory. The version is read twice, once
// from the file without starting it and once from what the program prints, and both must equal the
// constant in the header.
TEST(Board3dReader, TheBuiltViewerCarriesItsVersion) {
    const std::string viewer = std::string(QUILLON_TEST_BINARY_DIR) + "/../Osgood";
    ASSERT_TRUE(fs::is_regular_file(viewer)) << viewer;
    EXPECT_EQ(file_version(viewer.c_str()).str(), k_osgood_version);
    // The quotes keep a path with spaces together as one word in the shell.
    EXPECT_EQ(program_output("'" + viewer + "' --version"),
              std::string("Osgood ") + k_osgood_version + "\n");
    // A program that carries no such version gives a question mark, not an error or an empty text.
    EXPECT_EQ(file_version("/bin/sh").str(), "?");
}

// The board painted (from the top unless a camera is given), the picture kept with the test
// run's captures.
QImage painted(const BOARD_3D& board, const char* capture, const CAMERA_3D* view = nullptr) {
    // QApplication keeps references to argc and argv for its whole life, so they have to be static
    // and not locals of this call.
    static int argc = 1;
    static char name[] = "test_viewer3d";
    static char* argv[] = {name, nullptr};
    // There can be one application object in a process, so it is made on the first call and then
    // kept; later calls and other tests find it through instance().
    if (!QApplication::instance())
        new QApplication(argc, argv);
    QImage image(600, 480, QImage::Format_ARGB32);
    QPainter painter(&image);
    CAMERA_3D camera;
    // A default camera looks at the board at a tilt, so the top view has to be asked for.
    camera.top_view();
    if (view)
        camera = *view;
    render_board(painter, image.width(), image.height(), SCENE_3D(board), camera);
    // Painting must be over before the image is saved and returned.
    painter.end();
    QDir().mkpath(QString(QUILLON_TEST_BINARY_DIR) + "/ui_captures");
    image.save(QString(QUILLON_TEST_BINARY_DIR) + "/ui_captures/" + capture);
    return image;
}

// The data the main program writes for a real board, read back by the viewer.
class Board3dRealBoard : public ImportedBoardEnv {};

// Takes one board through the whole chain: Gerber import, layer types, writing the 3-D data,
// reading it back and painting it. The written files are the reference for the triangle counts, so
// a triangle dropped or added by the reader shows up by layer.
TEST_F(Board3dRealBoard, ArduinoUnoTrianglesPerLayerAreThoseWritten) {
    struct FILE_TYPE {
        const char* ext;
        int type;
    };
    // Pairs a file extension with the layer type it gets. The position in the table gives the
    // layer number, starting from 1.
    const FILE_TYPE files[] = {{"gko", k_lt_bol}, {"cmp", k_lt_cpu}, {"sol", k_lt_cpl},
                               {"plc", k_lt_sku}, {"stc", k_lt_msu}, {"sts", k_lt_msl}};
    int layer = 1;
    for (const FILE_TYPE& f : files) {
        // A fatal failure inside the helper returns from the helper alone; the macro makes this
        // test stop as well instead of going on with a missing layer.
        ASSERT_NO_FATAL_FAILURE(import_gerber_test_copy(
            folder, std::string("tracespace/boards/arduino-uno/arduino-uno.") + f.ext, layer));
        layer_desc(layer).type = f.type;
        ++layer;
    }
    const CString data = generate_3d_data("arduino-uno");
    ASSERT_FALSE(data.IsEmpty());
    const std::string where = data.str();
    BOARD_3D board;
    // The reading has its own handler so that the written folder is removed before FAIL() leaves
    // the test.
    try {
        board = read_board_3d(where);
    } catch (const BOARD_3D_ERROR& e) {
        CFolderUtils::RemoveAll(data);
        FAIL() << e.what();
    }
    EXPECT_EQ(board.title, "arduino-uno");
    EXPECT_EQ(board.layers.size(), 6u);
    for (const LAYER_3D& l : board.layers) {
        const std::string text = read_whole_file(where + "/" + l.name + ".txt");
        // The writer puts one triangle on a line, so the lines before the first asterisks are the
        // number the reader must have kept.
        EXPECT_EQ(l.triangles.size(), triangle_lines(text)) << l.name;
        EXPECT_GT(l.triangles.size(), 0u) << l.name;
        EXPECT_GT(l.loops.size(), 0u) << l.name;
    }
    // The board body is about 2.7 x 2.1 inch and fills most of its box.
    BOARD_3D body;
    // bounds() works on a whole board, so the body layer is copied into an otherwise empty one to
    // measure it without the other layers.
    body.layers.push_back(*board.layer("BOL"));
    double x0, y0, x1, y1;
    ASSERT_TRUE(body.bounds(x0, y0, x1, y1));
    EXPECT_NEAR(x1 - x0, 68.58, 1.0);
    EXPECT_NEAR(y1 - y0, 53.34, 1.0);
    EXPECT_GT(area(*board.layer("BOL")), 0.9 * (x1 - x0) * (y1 - y0));
    // The files are no longer needed: what follows paints from the board in memory.
    CFolderUtils::RemoveAll(data);

    // Painted from the top: mostly soldermask over the board, copper in the mask openings.
    int mask = 0, copper = 0;
    const CAMERA_3D tilted;
    // This picture is kept as a capture; the colours are counted on the top view alone.
    painted(board, "osgood_arduino_tilted.png", &tilted);
    const QImage top = painted(board, "osgood_arduino_top.png");
    for (int y = 0; y < top.height(); ++y)
        for (int x = 0; x < top.width(); ++x) {
            const QRgb c = top.pixel(x, y);
            // The comparison adds 1 or 0 for a pixel. A green such as (40, 120, 50) counts as
            // mask, since 120 exceeds both 40 + 30 and 50 + 20; a (200, 150, 60) counts as copper
            // on the next line, with red above 150, blue below 90 and 140 between them.
            mask += qGreen(c) > qRed(c) + 30 && qGreen(c) > qBlue(c) + 20;
            copper += qRed(c) > 150 && qBlue(c) < 90 && qRed(c) > qBlue(c) + 80;
        }
    // For the 600 by 480 picture this asks for more than 48000 mask pixels, a sixth of the image.
    EXPECT_GT(mask, top.width() * top.height() / 6);
    EXPECT_GT(copper, 2000);
}

} // namespace
