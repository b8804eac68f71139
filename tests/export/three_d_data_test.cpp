// The 3-D viewer data: the layer file (triangles, outlines, via marks) of small groups, whose
// triangles cover the area exactly, n + 2c - 4 of them per group; and the folder of a small job
// (which files exist, the board body minus its holes, the two error codes).
#include "database/LYDESC.h"
#include "database/layer_types.h"
#include "export/three_d_data.h"
#include "foundation/CFolderUtils.h"
#include "foundation/units.h"
#include "geometry/lPOLYGROUP.h"
#include "support/boolean_engine_guard.h"
#include "support/export_gerber_env.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Half the absolute cross product of the two edges from corner 0, so the winding does not matter:
// (0,0), (1,0), (0,1) gives 0.5. Without the absolute value, triangles of opposite winding would
// cancel in a sum.
double triangle_area(const TRIANGLE& t) {
    return std::fabs((t[1].x - t[0].x) * (t[2].y - t[0].y) -
                     (t[2].x - t[0].x) * (t[1].y - t[0].y)) /
           2;
}

// The sections of a layer file: triangle lines, outline lines.
struct LAYER_FILE {
    // Lines are kept as text without their line ends; an outline entry can also be a "VB" or "VE"
    // mark instead of an edge.
    std::vector<std::string> triangles, outlines;
    int separators = 0;
};
// Sorts lines by how many separators came before them: none means triangles, one means outlines.
// Lines after the second separator are dropped, only the separator itself is counted.
LAYER_FILE read_layer_file(const std::string& text) {
    LAYER_FILE f;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // getline cuts at the LF and leaves the CR. Unless it is removed, no line equals the 29
        // asterisks and the whole file would count as triangles.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line == std::string(29, '*'))
            ++f.separators;
        else if (f.separators == 0)
            f.triangles.push_back(line);
        else if (f.separators == 1)
            f.outlines.push_back(line);
    }
    return f;
}

// The area the triangle lines of a layer file cover, in square display units.
double triangles_area(const LAYER_FILE& f) {
    double sum = 0;
    for (const std::string& line : f.triangles) {
        TRIANGLE t;
        char c1 = 0, c2 = 0;
        // A line reads "x y, x y, x y". The commas are read into c1 and c2, which start at 0, so a
        // line that stops parsing before a comma fails the checks below instead of passing
        // unnoticed.
        std::istringstream in(line);
        in >> t[0].x >> t[0].y >> c1 >> t[1].x >> t[1].y >> c2 >> t[2].x >> t[2].y;
        EXPECT_EQ(c1, ',');
        EXPECT_EQ(c2, ',');
        sum += triangle_area(t);
    }
    return sum;
}

class ThreeDDataTest : public GerberExportEnv {
protected:
    void SetUp() override {
        GerberExportEnv::SetUp();
        for (int l = 1; l <= 8; ++l)
            layer_desc(l).state |= LAYER_VISIBLE;
    }
    // The descriptors outlive a test, so the types and visibility set here are reset before the
    // base class tears down.
    void TearDown() override {
        for (int l = 1; l <= 8; ++l)
            reset_layer_desc(l);
        GerberExportEnv::TearDown();
    }
    // Corners are given in inches, lower left first, and converted to database units by at().
    lRECT box(double x1, double y1, double x2, double y2) const {
        return lRECT(at(x1, y1).x, at(x1, y1).y, at(x2, y2).x, at(x2, y2).y);
    }
    // Gives the layer its type and raises the highest layer of element table 0 to include it; the
    // tests put their elements in first.
    void typed(int layer, int type) {
        layer_desc(layer).type = uint8_t(type);
        ELEMENT_TABLES[0].raise_highest(layer);
    }
    EngineGuard engine_;
};

TEST_F(ThreeDDataTest, TrianglesCoverTheGroupWithNPlusTwoCMinusFourOfThem) {
    struct Case {
        const char* name;
        std::vector<lRECT> holes;
    } cases[] = {
        {"square", {}},
        {"one hole", {box(0.2, 0.2, 0.4, 0.4)}},
        {"two holes", {box(0.2, 0.2, 0.4, 0.4), box(0.6, 0.5, 0.8, 0.9)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lPOLYGROUP group(lPOLY(box(0, 0, 1, 1)));
        double area = 1.0;
        for (const lRECT& h : c.holes) {
            group.add_hole(new lPOLY(h));
            // The extents are taken as double, which keeps the product out of 32-bit integers. The
            // two holes take 0.04 and 0.08 from the square, leaving 0.88.
            area -= (double(h.xmax) - h.xmin) * (double(h.ymax) - h.ymin) / (double(inch) * inch);
        }
        TRIANGLE_LIST triangles;
        TriangulatePolygon(group, triangles);
        // Each contour is a rectangle of 4 vertices, the outer one included: no hole gives 4 + 2 -
        // 4 = 2 triangles, one hole 8 + 4 - 4 = 8, two holes 12 + 6 - 4 = 14.
        const int n = 4 * int(1 + c.holes.size()), contours = int(1 + c.holes.size());
        EXPECT_EQ(int(triangles.size()), n + 2 * contours - 4);
        double sum = 0;
        for (const TRIANGLE& t : triangles)
            sum += triangle_area(t);
        // Overlapping triangles would make the sum too large and gaps too small. All corners are
        // rectangle corners, so the tolerance only has to absorb floating-point rounding.
        EXPECT_NEAR(sum / (double(inch) * inch), area, 1e-9);
    }
}

TEST_F(ThreeDDataTest, LayerFileOfASquareWithARoundHoleMarkedByItsVia) {
    lPOLYGROUP_CHAIN chain;
    auto* group = new lPOLYGROUP(lPOLY(box(0, 0, 1, 1)));
    // The third argument is the diameter, 0.2 inch, hence the radius of 0.1 in the expected area
    // below.
    group->add_hole(new lPOLY(at(0.5, 0.5).x, at(0.5, 0.5).y, at(0.2, 0).x));
    chain.push_front(group);
    chain.push_back(new lPOLYGROUP(lPOLY(box(2, 0, 2.5, 0.5))));
    TestFolder out;
    // The via lies exactly on the centre of the round hole.
    const std::vector<lPOINT> vias = {at(0.5, 0.5)};
    ASSERT_TRUE(write_3d_file(out.file("CPU.txt").c_str(), chain, nullptr, &vias));
    const std::string text = out.read("CPU.txt");
    const LAYER_FILE f = read_layer_file(text);
    EXPECT_EQ(f.separators, 2);
    EXPECT_NE(text.find("\r\n"), std::string::npos);
    // The square's edges without trailing zeros, then the hole between VB and VE.
    ASSERT_GE(f.outlines.size(), 4u + 2u + 4u);
    EXPECT_NE(text.find("0 0, 1 0\r\n"), std::string::npos) << text;
    EXPECT_EQ(std::count(f.outlines.begin(), f.outlines.end(), "VB"), 1);
    EXPECT_EQ(std::count(f.outlines.begin(), f.outlines.end(), "VE"), 1);
    const double hole = M_PI * 0.1 * 0.1;
    // 1 + 0.25 - 0.0314 is about 1.2186 square inches. The 0.1 % allowance is there because
    // straight edges only approximate the circle.
    EXPECT_NEAR(triangles_area(f), 1 - hole + 0.25, 0.001 * (1.25 - hole));

    // Without a via list no hole is marked; a chain wholly off the board writes no file.
    lPOLYGROUP_CHAIN again;
    // The same square and hole as before, so the missing mark comes from the missing via list.
    auto* g2 = new lPOLYGROUP(lPOLY(box(0, 0, 1, 1)));
    g2->add_hole(new lPOLY(at(0.5, 0.5).x, at(0.5, 0.5).y, at(0.2, 0).x));
    again.push_front(g2);
    ASSERT_TRUE(write_3d_file(out.file("B.txt").c_str(), again, nullptr, nullptr));
    EXPECT_EQ(out.read("B.txt").find("VB"), std::string::npos);
    lPOLYGROUP_CHAIN off;
    off.push_front(new lPOLYGROUP(lPOLY(box(5, 5, 6, 6))));
    const lPOLY board(box(0, 0, 1, 1));
    // The square from 5 to 6 does not touch the board from 0 to 1. The result must be false, and
    // no empty file may be left behind.
    EXPECT_FALSE(write_3d_file(out.file("off.txt").c_str(), off, &board, nullptr));
    EXPECT_FALSE(fs::exists(out.file("off.txt")));
}

TEST_F(ThreeDDataTest, FolderOfABoardWithLowerCopperOnly) {
    // Two polygons on the outline layer: the larger is the board.
    add_polygon(1, 1, box(0, 0, 2, 1));
    add_polygon(1, 1, box(3, 0, 3.2, 0.2));
    typed(1, k_lt_bol);
    const int d10 = define(10, k_shape_circle, 0.1);
    add_pad(2, 1, d10, at(0.5, 0.5));
    typed(2, k_lt_dri);
    add_polygon(3, 1, box(0.2, 0.2, 1.8, 0.8));
    typed(3, k_lt_cpl);
    const CString folder = generate_3d_data("job");
    ASSERT_FALSE(folder.IsEmpty());
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder.GetString()))
        names.insert(e.path().filename().string());
    CFolderUtils::RemoveAll(folder);
    // The drill layer gets no file of its own, and without upper copper there is no CPU.txt.
    EXPECT_EQ(names, (std::set<std::string>{"Parameters.txt", "BOL.txt", "CPL.txt"}));
}

TEST_F(ThreeDDataTest, BoardBodyIsTheOutlineMinusTheHoles) {
    add_polygon(1, 1, box(0, 0, 2, 1));
    typed(1, k_lt_bol);
    const int d10 = define(10, k_shape_circle, 0.2);
    add_pad(2, 1, d10, at(0.5, 0.5));
    typed(2, k_lt_dri);
    add_polygon(3, 1, box(0.2, 0.2, 1.8, 0.8));
    typed(3, k_lt_cpu);
    const CString folder = generate_3d_data("job");
    ASSERT_FALSE(folder.IsEmpty());
    const LAYER_FILE bol = read_layer_file(read_whole_file(std::string(folder) + "/BOL.txt"));
    const LAYER_FILE cpu = read_layer_file(read_whole_file(std::string(folder) + "/CPU.txt"));
    const std::string parameters = read_whole_file(std::string(folder) + "/Parameters.txt");
    // All three files are already in strings, so the folder can go before the checks and does not
    // stay behind when one fails.
    CFolderUtils::RemoveAll(folder);
    const double hole = M_PI * 0.1 * 0.1;
    EXPECT_NEAR(triangles_area(bol), 2 - hole, 0.001 * 2);
    // The hole is cut from the copper as well as from the board: 1.6 x 0.6 = 0.96, less 0.0314.
    EXPECT_NEAR(triangles_area(cpu), 0.96 - hole, 0.001);
    // rfind from position 0 can only match at the very start, so this compares the leading lines
    // and leaves anything after them open.
    EXPECT_EQ(parameters.rfind("V2\r\ninch\r\n0.062\r\n0.0007\r\njob\r\n2 X 1 inch\r\n", 0), 0u)
        << parameters;
}

// The two cases build on each other: the copper of the first stays in place for the second.
TEST_F(ThreeDDataTest, ErrorCodesForNoBoardAndNoCopperOnIt) {
    add_polygon(3, 1, box(0.2, 0.2, 1.8, 0.8));
    typed(3, k_lt_cpu);
    try {
        generate_3d_data("job");
        FAIL() << "no error";
    } catch (int code) {
        EXPECT_EQ(code, k_3d_error_no_board_outline);
    }
    // Copper wholly outside the board.
    add_polygon(1, 1, box(5, 5, 6, 6));
    // With an outline present the first error no longer applies, and the copper between 0.2 and
    // 1.8 misses the board at 5 to 6.
    typed(1, k_lt_bol);
    try {
        generate_3d_data("job");
        FAIL() << "no error";
    } catch (int code) {
        EXPECT_EQ(code, k_3d_error_no_copper);
    }
}

} // namespace
