// The triangle and outline text writers: the line forms of their edge cases, and the triangles of
// every region of real boards checked against shapely (Debian python3-shapely, run by
// triangle_area_oracle.py beside this file): their areas sum to the region's area, and every
// triangle's centroid lies inside the outline and outside the holes.
#include "gerber_nc_import/triangle_writers.h"

#include "database/ELEMENT_TABLE.h"
#include "database/LYDESC.h"
#include "database/REGION.h"
#include "database/element_items.h"
#include "foundation/messages.h"
#include "foundation/units.h"
#include "geometry/CHORD_PARAMS.h"
#include "geometry/lARC.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "gerber_nc_import/IMPORT_OPTIONS.h"
#include "gerber_nc_import/import_dispatch.h"
#include "support/database_test_env.h"
#include "support/foundation_test_folder.h"
#include "support/foundation_units_scope.h"

#include <gtest/gtest.h>

#include "support/checkout_paths.h"
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Keeps what a writer puts out in memory, so that a test can compare it character by character.
// Pieces are joined with nothing between them; line ends come from the writer.
class STRING_FILE : public TEXT_LINE_FILE {
public:
    void WriteString(const char* text) override { text_ += text; }
    // Splits at each newline and leaves out whatever follows the last one, so a final line without
    // its newline is missing from the counts the tests check.
    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        size_t start = 0;
        for (size_t end; (end = text_.find('\n', start)) != std::string::npos; start = end + 1)
            out.push_back(text_.substr(start, end - start));
        return out;
    }
    const std::string& text() const { return text_; }

private:
    std::string text_;
};

// Builds a polygon from its corners, stored as x, y pairs: four points take eight coordinates. The
// first point is not repeated at the end; closing the ring is left to the code under test.
lPOLY ring(std::initializer_list<lPOINT> points) {
    lPOLY p;
    p.resize_coords(2 * int32_t(points.size()));
    int32_t k = 0;
    for (const lPOINT& q : points) {
        p.coords[k++] = q.x;
        p.coords[k++] = q.y;
    }
    // The coordinates were written directly, so the counts have to be taken again before the
    // polygon is used.
    p.recount();
    return p;
}

// Half the cross product of the two edges leaving t[0]: (0,0), (4,0), (0,3) gives |4*3 - 0*0| / 2
// = 6. The absolute value makes winding irrelevant, so overlapping triangles enlarge a sum instead
// of cancelling in it.
double triangle_area(const TRIANGLE& t) {
    return std::abs((t[1].x - t[0].x) * (t[2].y - t[0].y) - (t[2].x - t[0].x) * (t[1].y - t[0].y)) /
           2.0;
}

class TriangleWritersTest : public DatabaseTestEnv {
protected:
    UnitsScope units{1000, 0};
    // Database units in one display unit. Lengths multiplied by it come out as plain numbers in
    // the text: 10 * u() is written "10".
    int32_t u() const { return int32_t(g_user_unit_factor); }
};

TEST_F(TriangleWritersTest, SquareOutlineIsOneClosedLineInDisplayUnits) {
    const int32_t s = 10 * u();
    const lPOLYGROUP group(ring({{0, 0}, {s, 0}, {s, s}, {0, s}}));
    STRING_FILE file;
    write_outline_vertices(group, file);
    EXPECT_EQ(file.text(), "0 0, 10 0, 10 10, 0 10, 0 0\n");
}

// The program's length text never writes "-0": a tiny negative value is written "0".
TEST_F(TriangleWritersTest, NumbersCarryNoTrailingZerosAndNoBarePoint) {
    EXPECT_EQ(triangle_to_text({dPOINT(1.5 * u(), 2.0 * u()), dPOINT(0, -1e-9), dPOINT(0, 0)}).str(),
              "1.5 2, 0 0, 0 0");
}

TEST_F(TriangleWritersTest, ConvexQuadrilateralGivesTwoTriangles) {
    const lPOLY quad = ring({{0, 0}, {4 * u(), 0}, {5 * u(), 3 * u()}, {0, 2 * u()}});
    STRING_FILE file;
    write_polygon_triangles(quad, file);
    const auto lines = file.lines();
    // Cutting n corners without a hole takes n - 2 triangles, here 4 - 2. Each line holds three
    // points, hence two commas.
    ASSERT_EQ(lines.size(), 2u);
    for (const std::string& l : lines)
        EXPECT_EQ(std::count(l.begin(), l.end(), ','), 2) << l;
}

// The hole runs the opposite way round to the outline. With 8 corners and one hole the count is 8
// + 2*1 - 2 = 8 triangles. The sizes are bare database units, as the checks concern counts and
// areas, not written numbers.
TEST_F(TriangleWritersTest, SquareWithSquareHoleGivesEightTrianglesAroundTheHole) {
    lPOLYGROUP group(ring({{0, 0}, {30, 0}, {30, 30}, {0, 30}}));
    group.add_hole(new lPOLY(ring({{10, 10}, {10, 20}, {20, 20}, {20, 10}})));
    TRIANGLE_LIST triangles;
    ASSERT_EQ(TriangulatePolygon(group, triangles), 8);
    double area = 0;
    for (const TRIANGLE& t : triangles) {
        area += triangle_area(t);
        const dPOINT c((t[0].x + t[1].x + t[2].x) / 3, (t[0].y + t[1].y + t[2].y) / 3);
        // A centroid inside the hole would mean a triangle laid across it, which a correct total
        // area alone could hide.
        EXPECT_FALSE(c.x > 10 && c.x < 20 && c.y > 10 && c.y < 20);
    }
    // 30*30 for the outline less 10*10 for the hole. Whole-number corners keep the halves exact in
    // a double, so no wider tolerance is needed.
    EXPECT_DOUBLE_EQ(area, 800.0);
    STRING_FILE file;
    write_group_triangles(group, file);
    EXPECT_EQ(file.lines().size(), 8u);
    // The outline writer leaves the hole out.
    STRING_FILE outline;
    write_outline_vertices(group, outline);
    // Four corners and the repeated first one make five points, so four commas; the hole's corners
    // would add more.
    EXPECT_EQ(std::count(outline.text().begin(), outline.text().end(), ','), 4);
}

// The closing point is written even when it equals the sole vertex, whereas a single point spans
// no triangle and leaves the triangle text empty.
TEST_F(TriangleWritersTest, OneVertexOutlineWritesItTwice) {
    lPOLY one;
    one.resize_coords(2);
    one.coords[0] = 2 * u();
    one.coords[1] = 3 * u();
    one.recount();
    const lPOLYGROUP group(one);
    STRING_FILE file;
    write_outline_vertices(group, file);
    EXPECT_EQ(file.text(), "2 3, 2 3\n");
    STRING_FILE triangles;
    write_group_triangles(group, triangles);
    EXPECT_EQ(triangles.text(), "");
}

TEST_F(TriangleWritersTest, ArcsGiveVertexPointsInTheOutlineAndChordsInTheTriangles) {
    const lPOLY circle = lPOLY::from_circle(0, 0, 10.0 * u());
    ASSERT_TRUE(circle.has_arcs());
    const lPOLYGROUP group(circle);
    STRING_FILE outline;
    write_outline_vertices(group, outline);
    // One point per vertex plus the closing one gives as many commas as vertices. Arcs expanded
    // into chords would give more.
    EXPECT_EQ(std::count(outline.text().begin(), outline.text().end(), ','), circle.count);
    TRIANGLE_LIST triangles;
    ASSERT_GT(TriangulatePolygon(group, triangles), 4);
    double area = 0;
    for (const TRIANGLE& t : triangles)
        area += triangle_area(t);
    const double r = 10.0 * u();
    // Chords cut inside the circle, so the sum falls slightly short. An inscribed regular polygon
    // of n sides lacks about 6.58/n^2 of the area, so this tolerance asks for roughly 257 sides or
    // more.
    EXPECT_NEAR(area / (M_PI * r * r), 1.0, 1e-4);
}

// Every region of real boards: the triangles against shapely's area and containment.
class TriangleRegionsOnBoards : public DatabaseTestEnv,
                                public ::testing::WithParamInterface<const char*> {
protected:
    UnitsScope units{1000, 0};
    TestFolder folder;
};

// Writes one line: the head letter, the vertex count, then that many x y pairs. The step is
// vertex_size because vertices need not all take the same number of coordinates.
void write_ring(std::ostream& out, char head, const lPOLY& p) {
    out << head << ' ' << p.count;
    for (int32_t k = 0; k < p.used; k += p.vertex_size(k)) {
        const lPOINT v = p.vertex_point(k);
        out << ' ' << v.x << ' ' << v.y;
    }
    out << '\n';
}

TEST_P(TriangleRegionsOnBoards, TrianglesCoverEachRegionExactly) {
    for (int layer = 0; layer < 256; ++layer)
        reset_layer_desc(layer);
    g_verbosity = 0;
    // Without python3 and shapely the test fails here; it is not skipped.
    ASSERT_EQ(std::system("/usr/bin/python3 -c 'import shapely' 2>/dev/null"), 0);
    init_gerber_options(g_import_options, true);
    g_import_kind = 0;
    const std::string path = std::string(QUILLON_TESTDATA_DIR) + "/" + GetParam();
    ASSERT_TRUE(import_gerber_file(path.c_str(), 1)) << path;
    // The triangulation follows arcs through chords: the oracle gets the same chords.
    CHORD_PARAMS chords;
    chords.mode = 3;
    // A hundredth of a mil, rounded, but at least 1: with 1000 units per mil it is 10, with 40 the
    // rounding gives 0 and the lower bound applies.
    chords.sagitta = std::max<int32_t>(1, int32_t(std::lround(g_db_units_per_mil / 100)));
    const std::string in = folder.file("regions.in"), out = folder.file("regions.out");
    std::vector<double> sums;
    {
        // The enclosing block closes this stream, so the whole input is on disk before the oracle
        // opens it.
        std::ofstream f(in);
        // Seventeen digits bring a double back unchanged, so the oracle tests the very centroids
        // computed here.
        f.precision(17);
        for (int t = 0; t < 2; ++t)
            for (SUBLAYER* s = ELEMENT_TABLES[t].layers[1].head; s; s = s->next)
                for (REGION* r = s->first; r; r = r->next) {
                    if (r->kind != KIND_POLYGON)
                        continue;
                    for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                        lPOLYGROUP group(static_cast<POLY_ITEM*>(i)->group);
                        TRIANGLE_LIST triangles;
                        // Triangulate before the arcs are replaced below; the other way round, the
                        // triangulation's own handling of arcs would go untested.
                        TriangulatePolygon(group, triangles);
                        group.arcs_to_chords(chords);
                        // One group is a G line, its outline O, an H line for each hole and a C
                        // line for each triangle's centroid.
                        f << "G\n";
                        write_ring(f, 'O', *group.polygons);
                        for (const lPOLY* h = group.holes(); h; h = h->next)
                            write_ring(f, 'H', *h);
                        double sum = 0;
                        for (const TRIANGLE& tr : triangles) {
                            sum += triangle_area(tr);
                            f << "C " << (tr[0].x + tr[1].x + tr[2].x) / 3 << ' '
                              << (tr[0].y + tr[1].y + tr[2].y) / 3 << '\n';
                        }
                        // The sums are matched to the oracle's answers by position, so each G line
                        // needs exactly one entry here, in the same order.
                        sums.push_back(sum);
                    }
                }
    }
    // With no regions the comparison loop would check nothing, and the ratio at the end would be
    // 0/0.
    ASSERT_FALSE(sums.empty()) << "no regions in " << path;
    ASSERT_EQ(std::system(("/usr/bin/python3 " + std::string(QUILLON_SOURCE_DIR) +
                           "/tests/gerber_nc_import/triangle_area_oracle.py " + in + " " + out)
                              .c_str()),
              0);
    std::ifstream f(out);
    double shapely_total = 0, total = 0;
    for (size_t k = 0; k < sums.size(); ++k) {
        double area = 0;
        int outside = 0;
        ASSERT_TRUE(f >> area >> outside) << k;
        EXPECT_EQ(outside, 0) << "region " << k;
        // The relative part covers large regions, the fixed 1e-3 those of little or no area: an
        // area of 1000000 may differ by 1.001.
        EXPECT_NEAR(sums[k], area, 1e-6 * area + 1e-3) << "region " << k;
        shapely_total += area;
        total += sums[k];
    }
    // The total has no fixed allowance, so small errors in one direction over many regions show up
    // here.
    EXPECT_NEAR(total / shapely_total, 1.0, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Shared, TriangleRegionsOnBoards,
                         ::testing::Values("gerbv/example/hellboard/hellboard.front.gbr",
                                           "gerbv/example/hellboard/hellboard.back.gbr",
                                           "gerbv/example/amacro-ref/1.grb",
                                           "tracespace/gerbers/regions/region-with-arc-cut-in.gbr",
                                           "gerbv/test/inputs/test-layer-knockout-1.gbx"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // Test names may not hold the slashes and dots of a path, so the
                             // index serves: the first file is board0.
                             std::string name = std::to_string(info.index);
                             return "board" + name;
                         });

} // namespace
