// The DXF writer on small jobs, the file read back entity by entity: pad blocks of every shape
// (round pads as two half-circle polylines of the ring's width, axis-parallel rectangles as
// SOLIDs, turned rectangles and squares with a hole as hatches of their outline, a point for an
// empty aperture), INSERTs naming defined blocks, trace and arc polylines with their end pads
// and bulges, step-and-repeat INSERTs with rows and columns (nested blocks expanded), MTEXT,
// layer and file names, the layers written as the area of their image (negative, with clear
// parts, all data as polygons), and a failed write that keeps the old file.

#include "database/LYDESC.h"
#include "database/TEXT_BLOCK.h"
#include "export/dxf_writer.h"
#include "export/export_settings.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "support/boolean_engine_guard.h"
#include "support/export_gerber_env.h"

#include "dxf_test_reader.h"
#include "gerbv_render.h"
#include "support/file_size_limit.h"

#include <gtest/gtest.h>

#include "support/checkout_paths.h"
#include <algorithm>
#include <csignal>
#include <filesystem>
#include <set>
#include <sys/resource.h>

namespace {

namespace fs = std::filesystem;

class DxfWriterTest : public GerberExportEnv {
protected:
    void SetUp() override {
        GerberExportEnv::SetUp();
        saved_flags_ = g_app_settings.get(settings_field::dxf_export_flags);
        g_app_settings.set(settings_field::dxf_export_flags, 0); // pads at trace ends
        g_verbosity = 0;
    }
    void TearDown() override {
        g_app_settings.set(settings_field::dxf_export_flags, saved_flags_);
        GerberExportEnv::TearDown();
    }
    // D code `number` with sizes and rotation in database units.
    int define_units(int number, int shape, int32_t x, int32_t y = 0, double rotation = 0) {
        APERTURE a;
        a.reset(shape);
        a.x = x;
        a.y = y;
        a.rotation = rotation;
        EXPECT_TRUE(define_dcode(a, number));
        return dcode_slot_of(number);
    }
    // Layer 1 (named "top") exported and read back.
    DXF_TEST_FILE export_top(uint8_t flags = 0) {
        g_app_settings.set(settings_field::dxf_export_flags, flags);
        ELEMENT_TABLES[0].raise_highest(1);
        GERBER_EXPORT_RESULT r = export_layers(request(EXPORT_DXF, {layer_named(1, "top")}));
        EXPECT_TRUE(r.ok) << g_last_error_text.GetString();
        DXF_TEST_FILE f = read_dxf_test_file(folder.file("top.dxf"));
        EXPECT_TRUE(f.ok);
        return f;
    }
    double u(double db) const { return db / inch; }

private:
    uint8_t saved_flags_ = 0;
};

// A round pad of diameter 20 (database units) as a closed two-vertex polyline of bulge 1 whose
// width makes the disc or the ring.
TEST_F(DxfWriterTest, RoundPadBlocksAreDiscsAndRingsOfTwoHalfCircles) {
    struct Case {
        int32_t hole, radius, width;
    };
    for (const Case c : {Case{0, 5, 10}, Case{8, 7, 6}}) {
        SCOPED_TRACE(c.hole);
        clear_database(true, false);
        clear_dcode_table();
        add_pad(1, 1, define_units(10, k_shape_circle, 20, c.hole), at(1, 1));
        const DXF_TEST_FILE f = export_top();
        const auto polylines = f.of("LWPOLYLINE", "D10");
        ASSERT_EQ(polylines.size(), 1u);
        const DXF_TEST_ENTITY& p = *polylines[0];
        EXPECT_EQ(p.text(70), "1") << "closed";
        EXPECT_EQ(p.reals(10), (std::vector<double>{u(c.radius), u(-c.radius)}));
        EXPECT_EQ(p.reals(20), (std::vector<double>{0.0, 0.0}));
        EXPECT_EQ(p.reals(42), (std::vector<double>{1.0, 1.0}));
        EXPECT_DOUBLE_EQ(p.real(43), u(c.width));
    }
}

TEST_F(DxfWriterTest, RoundPadsAsCirclesWithTheOption) {
    add_pad(1, 1, define_units(10, k_shape_circle, 20), at(1, 1));
    const DXF_TEST_FILE f = export_top(8);
    ASSERT_EQ(f.of("CIRCLE", "D10").size(), 1u);
    EXPECT_DOUBLE_EQ(f.of("CIRCLE", "D10")[0]->real(40), u(10));
    EXPECT_TRUE(f.of("LWPOLYLINE", "D10").empty());
}

// Rectangles whose sides lie along the axes are SOLIDs of their extent; a turned rectangle and
// a square with a hole are the hatch of their outline (the hole a second loop); an empty
// aperture is a point.
TEST_F(DxfWriterTest, PadBlocksOfRectanglesTurnedShapesAndEmptyApertures) {
    add_pad(1, 1, define_units(10, k_shape_rectangle, 5, 3), at(1, 1));
    add_pad(1, 1, define_units(11, k_shape_rectangle, 500, 300, 45), at(2, 1));
    add_pad(1, 1, define_units(12, k_shape_square, 500, 200), at(3, 1));
    add_pad(1, 1, define_units(13, k_shape_rectangle, 500, 300, 90), at(4, 1));
    add_pad(1, 1, define_units(14, k_shape_circle, 0), at(5, 1));
    const DXF_TEST_FILE f = export_top();

    const auto solid = f.of("SOLID", "D10");
    ASSERT_EQ(solid.size(), 1u);
    const DXF_TEST_ENTITY& s = *solid[0];
    EXPECT_EQ((std::vector<double>{s.real(10), s.real(20), s.real(11), s.real(21), s.real(12),
                                   s.real(22), s.real(13), s.real(23)}),
              (std::vector<double>{u(-2), u(-1), u(3), u(-1), u(-2), u(2), u(3), u(2)}));

    EXPECT_TRUE(f.of("SOLID", "D11").empty());
    ASSERT_EQ(f.of("HATCH", "D11").size(), 1u);
    const DXF_TEST_ENTITY& turned = *f.of("HATCH", "D11")[0];
    EXPECT_EQ(turned.text(91), "1");
    // The corners lie on the turned rectangle: none on the axis-parallel extent's corners.
    std::vector<double> xs = turned.reals(10);
    ASSERT_GE(xs.size(), 4u);
    double widest = 0;
    for (double x : xs)
        widest = std::max(widest, std::fabs(x));
    EXPECT_NEAR(widest, u(400 * std::sqrt(0.5)), u(2));

    ASSERT_EQ(f.of("HATCH", "D12").size(), 1u);
    EXPECT_EQ(f.of("HATCH", "D12")[0]->text(91), "2") << "outline and hole";

    ASSERT_EQ(f.of("SOLID", "D13").size(), 1u) << "a quarter turn keeps a SOLID";
    EXPECT_DOUBLE_EQ(f.of("SOLID", "D13")[0]->real(11), u(150));

    ASSERT_EQ(f.of("POINT", "D14").size(), 1u);
}

// Every pad is an INSERT of its D code's block, and every INSERT names a block of the file: also
// the pads of a layer whose Scratch bit is set and which has only odd sublayers.
TEST_F(DxfWriterTest, EveryInsertNamesADefinedBlock) {
    const int d10 = define_units(10, k_shape_circle, 200);
    const int d11 = define_units(11, k_shape_rectangle, 300, 100);
    for (int k = 0; k < 3; ++k)
        add_pad(1, 1, d10, at(k, 0));
    add_pad(1, 3, d11, at(0, 1));
    add_pad(2, 1, d11, at(1, 1));
    layer_desc(2).state |= LAYER_SCRATCH;
    layer_desc(1).name = "board";
    layer_desc(2).name = "board";
    ELEMENT_TABLES[0].raise_highest(2);
    GERBER_EXPORT_RESULT r =
        export_layers(request(EXPORT_DXF, {layer_named(1, "board"), layer_named(2, "board")}));
    ASSERT_TRUE(r.ok) << g_last_error_text.GetString();
    const DXF_TEST_FILE f = read_dxf_test_file(folder.file("board.dxf"));
    ASSERT_TRUE(f.ok);
    std::map<std::string, int> inserts;
    for (const DXF_TEST_ENTITY* e : f.of("INSERT", ""))
        ++inserts[e->text(2)];
    EXPECT_EQ(inserts, (std::map<std::string, int>{{"D10", 3}, {"D11", 2}}));
    const std::set<std::string> blocks(f.blocks.begin(), f.blocks.end());
    for (const auto& [name, n] : inserts)
        EXPECT_TRUE(blocks.count(name)) << name;
    EXPECT_EQ(f.layers, (std::vector<std::string>{"0", "board", "board_L2"}));
    EXPECT_EQ(f.header("$INSUNITS", 70), "1");
}

TEST_F(DxfWriterTest, TracesGetRoundEndPadsUnlessTheirApertureIsEmpty) {
    const int d10 = define_units(10, k_shape_circle, 100);
    const int d11 = define_units(11, k_shape_circle, 0);
    add_trace(1, 1, d10, at(0, 0), at(1, 0));
    add_trace(1, 1, d11, at(0, 1), at(1, 1));
    DXF_TEST_FILE f = export_top();
    // The two traces open, the wide one's two end pads closed discs of its diameter.
    std::multiset<std::pair<std::string, double>> lines;
    for (const DXF_TEST_ENTITY* e : f.of("LWPOLYLINE", ""))
        lines.insert({e->text(70), e->real(43)});
    EXPECT_EQ(lines, (std::multiset<std::pair<std::string, double>>{
                         {"0", 0.0}, {"0", u(100)}, {"1", u(50)}, {"1", u(50)}}));

    f = export_top(4); // no pads at trace ends
    EXPECT_EQ(f.of("LWPOLYLINE", "").size(), 2u);
}

// A trace of a rectangular aperture covers the box swept along it: the hatch of that area, not
// a polyline of the aperture's X size with round ends.
TEST_F(DxfWriterTest, RectangleApertureTracesAsTheirSweptArea) {
    const int d10 = define_units(10, k_shape_rectangle, 400, 100);
    add_trace(1, 1, d10, at(0, 0), at(1, 0));
    const DXF_TEST_FILE f = export_top();
    EXPECT_TRUE(f.of("LWPOLYLINE", "").empty());
    ASSERT_EQ(f.of("HATCH", "").size(), 1u);
    const DXF_TEST_ENTITY& h = *f.of("HATCH", "")[0];
    std::vector<double> ys = h.reals(20);
    ASSERT_FALSE(ys.empty());
    EXPECT_DOUBLE_EQ(*std::max_element(ys.begin(), ys.end()), u(50));
    EXPECT_DOUBLE_EQ(*std::min_element(ys.begin(), ys.end()), u(-50));
    std::vector<double> xs = h.reals(10);
    EXPECT_DOUBLE_EQ(*std::max_element(xs.begin(), xs.end()), u(at(1, 0).x + 200));
}

// A polygon with round holes whose arcs run either way: ezdxf's drawing of the hatch
// (python3-ezdxf, dxf_oracle.py) covers the polygon's area, so the arc edges' angles and senses
// are read as written.
TEST_F(DxfWriterTest, HatchArcsOfBothSensesDrawTheirArea) {
    EL_PLACE{0, 1, 1}.add_region(KIND_POLYGON, NO_SLOT);
    auto* group = new lPOLYGROUP(lPOLY(lRECT(0, 0, at(2, 0).x, at(0, 2).y)));
    auto* hole = new lPOLY(at(0.6, 0).x, at(0, 1).y, at(0.8, 0).x);
    auto* other = new lPOLY(at(1.4, 0).x, at(0, 1).y, at(0.8, 0).x);
    other->reverse();
    group->add_hole(hole);
    group->add_hole(other);
    add_polygon_item(group);
    const DXF_TEST_FILE f = export_top();
    ASSERT_EQ(f.of("HATCH", "").size(), 1u);
    EXPECT_EQ(f.of("HATCH", "")[0]->text(91), "3");
    const std::string list = folder.file("jobs.json");
    const std::string png = folder.file("hatch.png");
    folder.write("jobs.json", "[{\"dxf\": \"" + folder.file("top.dxf") + "\", \"png\": \"" + png +
                                  "\", \"x0\": -0.1, \"y0\": -0.1, \"w\": 220, \"h\": 220, "
                                  "\"dpi\": 100}]");
    const std::string command = "/usr/bin/python3 '" + std::string(QUILLON_SOURCE_DIR) +
                                "/tests/export/dxf_oracle.py' '" + list + "' > '" +
                                folder.file("out.json") + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::vector<uint8_t> gray;
    int w = 0, h = 0;
    ASSERT_TRUE(read_png_gray(png, gray, w, h));
    ASSERT_EQ(w, 220);
    ASSERT_EQ(h, 220);
    long dark = 0;
    for (uint8_t g : gray)
        dark += g < 128;
    // 2 x 2 inches less two circles of 0.4 inch radius, at 100 pixels per inch.
    const double area = (4 - 2 * M_PI * 0.16) * 10000;
    EXPECT_NEAR(double(dark), area, area * 0.01) << dark;
}

// A region whose boundary crosses itself (a bow-tie, as some CAD tools write silkscreen
// outlines) goes as hatches whose loops are simple: two triangles meeting at the crossing,
// each a hatch of its own with the same area, and no loop of any hatch crosses itself.
TEST_F(DxfWriterTest, SelfCrossingBoundariesBecomeSimpleHatchLoops) {
    EngineGuard engine;
    EL_PLACE{0, 1, 1}.add_region(KIND_POLYGON, NO_SLOT);
    const lPOINT bow_tie[] = {at(0, 0), at(2, 2), at(2, 0), at(0, 2)};
    add_polygon_item(new lPOLYGROUP(lPOLY(bow_tie, 4)));
    const DXF_TEST_FILE f = export_top();
    const auto hatches = f.of("HATCH", "");
    ASSERT_EQ(hatches.size(), 2u);
    double area = 0;
    for (const DXF_TEST_ENTITY* h : hatches) {
        EXPECT_EQ(h->text(91), "1"); // one loop
        // The loop's line edges: start 10/20, end 11/21.
        const std::vector<double> x1 = h->reals(10), y1 = h->reals(20), x2 = h->reals(11),
                                  y2 = h->reals(21);
        // Code 10/20 also holds the hatch's elevation point first.
        ASSERT_EQ(x1.size(), x2.size() + 1);
        const size_t n = x2.size();
        ASSERT_GE(n, 3u);
        const auto cross = [](double ax, double ay, double bx, double by, double cx, double cy) {
            return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
        };
        double twice = 0; // the loop's signed area, twice
        for (size_t i = 0; i < n; ++i) {
            twice += x1[i + 1] * y2[i] - x2[i] * y1[i + 1];
            for (size_t j = i + 2; j < n; ++j) {
                if (i == 0 && j == n - 1)
                    continue; // neighbours through the loop's closing vertex
                const double d1 = cross(x1[i + 1], y1[i + 1], x2[i], y2[i], x1[j + 1], y1[j + 1]);
                const double d2 = cross(x1[i + 1], y1[i + 1], x2[i], y2[i], x2[j], y2[j]);
                const double d3 = cross(x1[j + 1], y1[j + 1], x2[j], y2[j], x1[i + 1], y1[i + 1]);
                const double d4 = cross(x1[j + 1], y1[j + 1], x2[j], y2[j], x2[i], y2[i]);
                EXPECT_FALSE(d1 * d2 < 0 && d3 * d4 < 0) << "edges " << i << " and " << j;
            }
        }
        area += std::abs(twice) / 2;
    }
    // Two triangles of base 2 and height 1 (inch).
    EXPECT_NEAR(area, 2.0, 1e-3);
}

// With "chained traces" the traces of one aperture that meet end to end are one polyline: an
// open chain with round pads at its two ends, a closed one with none.
TEST_F(DxfWriterTest, ChainedTracesAsOnePolyline) {
    const int d10 = define_units(10, k_shape_circle, 100);
    add_trace(1, 1, d10, at(0, 0), at(1, 0));
    add_trace(1, 1, d10, at(1, 1), at(1, 0));
    DXF_TEST_FILE f = export_top(16);
    std::vector<const DXF_TEST_ENTITY*> open, closed;
    for (const DXF_TEST_ENTITY* e : f.of("LWPOLYLINE", ""))
        (e->text(70) == "1" ? closed : open).push_back(e);
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0]->text(90), "3");
    EXPECT_DOUBLE_EQ(open[0]->real(43), u(100));
    std::vector<double> xs = open[0]->reals(10), ys = open[0]->reals(20);
    if (xs.front() != 0.0) {
        std::reverse(xs.begin(), xs.end());
        std::reverse(ys.begin(), ys.end());
    }
    EXPECT_EQ(xs, (std::vector<double>{0.0, 1.0, 1.0}));
    EXPECT_EQ(ys, (std::vector<double>{0.0, 0.0, 1.0}));
    EXPECT_EQ(closed.size(), 2u) << "the end pads";

    add_trace(1, 1, d10, at(1, 1), at(0, 1));
    add_trace(1, 1, d10, at(0, 0), at(0, 1));
    f = export_top(16);
    const auto lines = f.of("LWPOLYLINE", "");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]->text(70), "1");
    EXPECT_EQ(lines[0]->text(90), "4");
}

// A clockwise quarter arc from (10, 0) to (0, -10) about its centre runs back from its end with
// bulge tan(22.5 degrees); a full circle is two half circles and gets no end pads.
TEST_F(DxfWriterTest, ArcsAsBulgedPolylines) {
    const int d10 = define_units(10, k_shape_circle, 4);
    const lPOINT c = at(1, 1);
    add_arc(1, d10, c, c + lPOINT(10, 0), c + lPOINT(0, -10));
    DXF_TEST_FILE f = export_top(4);
    ASSERT_EQ(f.of("LWPOLYLINE", "").size(), 1u);
    const DXF_TEST_ENTITY& arc = *f.of("LWPOLYLINE", "")[0];
    EXPECT_EQ(arc.reals(10), (std::vector<double>{u(c.x), u(c.x + 10)}));
    EXPECT_EQ(arc.reals(20), (std::vector<double>{u(c.y - 10), u(c.y)}));
    EXPECT_NEAR(arc.real(42), std::tan(M_PI / 8), 1e-9);
    EXPECT_DOUBLE_EQ(arc.real(43), u(4));

    clear_database(true, false);
    EL_PLACE{0, 1, 1}.add_region(KIND_ARC, d10);
    add_arc_item(lARC::make_circle(c, 50));
    f = export_top(0);
    const auto halves = f.of("LWPOLYLINE", "");
    ASSERT_EQ(halves.size(), 2u) << "no end pads";
    for (const DXF_TEST_ENTITY* h : halves) {
        EXPECT_EQ(h->reals(42), (std::vector<double>{1.0}));
        EXPECT_EQ(h->text(70), "0");
    }
}

// A top-level block of 3 x 2 copies is one INSERT with 3 columns and 2 rows; a block nested in
// it is expanded inside the block definition.
TEST_F(DxfWriterTest, StepAndRepeatBlocksAsInsertsWithRowsAndColumns) {
    const int d10 = define_units(10, k_shape_circle, 200);
    SUBLAYER* s = ELEMENT_TABLES[0].layers[1].get_sublayer(1);
    SR_BLOCK* outer = sr_block(s, 3, 2, at(1, 0).x, at(0, 1).y);
    SR_BLOCK* inner = sr_block(outer, 2, 3, at(0.1, 0).x, at(0, 0.1).y);
    pad_in(inner, d10, at(0.3, 0.3).x, at(0.3, 0.3).y);
    const DXF_TEST_FILE f = export_top();
    const auto inserts = f.of("INSERT", "");
    ASSERT_EQ(inserts.size(), 1u);
    EXPECT_EQ(inserts[0]->text(2), "SnR1");
    EXPECT_EQ(inserts[0]->text(70), "3");
    EXPECT_EQ(inserts[0]->text(71), "2");
    EXPECT_DOUBLE_EQ(inserts[0]->real(44), 1.0);
    EXPECT_DOUBLE_EQ(inserts[0]->real(45), 1.0);
    const auto copies = f.of("INSERT", "SnR1");
    ASSERT_EQ(copies.size(), 6u);
    std::set<std::pair<double, double>> points;
    for (const DXF_TEST_ENTITY* e : copies) {
        EXPECT_EQ(e->text(2), "D10");
        points.insert({e->real(10), e->real(20)});
    }
    EXPECT_EQ(points.size(), 6u);
    EXPECT_TRUE(points.count({0.4, 0.5})) << "the copy (1, 2)";
    EXPECT_EQ(std::count(f.blocks.begin(), f.blocks.end(), "D10"), 1);
}

// A text of two lines becomes an MTEXT one text height above its position with the lines
// joined by "\P"; one line a TEXT.
TEST_F(DxfWriterTest, TextBlocksAsTextAndMText) {
    SUBLAYER* s = ELEMENT_TABLES[0].layers[1].get_sublayer(1);
    TEXT_BLOCK* two = text_block(s);
    two->text = "FIRST\r\nSECOND";
    two->origin = at(1, 2);
    two->style.height = at(0.1, 0).x;
    TEXT_BLOCK* one = text_block(s);
    one->text = "ONE";
    one->origin = at(3, 2);
    one->style.height = at(0.2, 0).x;
    one->style.angle = 90;
    const DXF_TEST_FILE f = export_top();
    ASSERT_EQ(f.of("MTEXT", "").size(), 1u);
    const DXF_TEST_ENTITY& m = *f.of("MTEXT", "")[0];
    EXPECT_EQ(m.text(1), "FIRST\\PSECOND");
    EXPECT_DOUBLE_EQ(m.real(10), 1.0);
    EXPECT_DOUBLE_EQ(m.real(20), 2.1);
    EXPECT_DOUBLE_EQ(m.real(40), 0.1);
    ASSERT_EQ(f.of("TEXT", "").size(), 1u);
    const DXF_TEST_ENTITY& t = *f.of("TEXT", "")[0];
    EXPECT_EQ(t.text(1), "ONE");
    EXPECT_DOUBLE_EQ(t.real(40), 0.2);
    EXPECT_NEAR(t.real(50), 90.0, 1e-9);
}

// Layer names: the file-name part, blanks as '_', characters DXF forbids left out; a layer
// without a name goes to "Layer<n>.dxf" as the DXF layer "L<n>"; layers of one name that are
// not neighbours share their file.
TEST_F(DxfWriterTest, LayerAndFileNames) {
    const int d10 = define_units(10, k_shape_circle, 200);
    for (int l = 1; l <= 4; ++l)
        add_pad(l, 1, d10, at(l, 0));
    ELEMENT_TABLES[0].raise_highest(4);
    layer_desc(1).name = "C:\\out\\top layer.gbr";
    layer_desc(2).name = "";
    layer_desc(3).name = "mid<1>;?.gbr";
    layer_desc(4).name = "TOP LAYER.gbr";
    EXPECT_EQ(dxf_layer_name(1), "top_layer.gbr");
    EXPECT_EQ(dxf_layer_name(2), "L2");
    EXPECT_EQ(dxf_layer_name(3), "mid1.gbr");
    GERBER_EXPORT_RESULT r = export_layers(request(
        EXPORT_DXF, {layer_named(1, layer_desc(1).name), layer_named(2, ""),
                     layer_named(3, layer_desc(3).name), layer_named(4, layer_desc(4).name)}));
    ASSERT_TRUE(r.ok) << g_last_error_text.GetString();
    std::set<std::string> files;
    for (const auto& e : fs::directory_iterator(folder.path()))
        files.insert(e.path().filename().string());
    EXPECT_EQ(files,
              (std::set<std::string>{"top layer.gbr.dxf", "Layer2.dxf", "mid<1>;?.gbr.dxf"}));
    const DXF_TEST_FILE top = read_dxf_test_file(folder.file("top layer.gbr.dxf"));
    EXPECT_EQ(top.layers, (std::vector<std::string>{"0", "top_layer.gbr", "TOP_LAYER.gbr_L4"}));
    EXPECT_EQ(top.of("INSERT", "").size(), 2u);
    EXPECT_EQ(read_dxf_test_file(folder.file("Layer2.dxf")).layers,
              (std::vector<std::string>{"0", "L2"}));
}

// Negative layers, layers with clear parts and "all data as polygons" are written as the area
// of their image: ezdxf's auditor finds no error, and ezdxf's drawing of the hatches covers
// paint minus scratch, a negative layer inverted within its extent grown by 2000 resolution units
// (0.2 inch here).
TEST_F(DxfWriterTest, LayersOfThePolygonPathAreHatchesOfTheirArea) {
    EngineGuard engine;
    struct ResetLayers {
        ~ResetLayers() {
            for (int l = 1; l <= 3; ++l)
                reset_layer_desc(l);
        }
    } reset_layers;
    const int d10 = define(10, k_shape_circle, 0.4);
    // On each layer a 1 inch square with a pad on its corner (a quarter of it inside); on
    // layer 2 a 0.5 inch clear square inside; layer 3 negative.
    for (int layer = 1; layer <= 3; ++layer) {
        layer_desc(layer).state |= LAYER_VISIBLE; // an inactive layer's area is empty
        add_polygon(layer, 1, lRECT(0, 0, at(1, 1).x, at(1, 1).y));
        add_pad(layer, 1, d10, at(1, 1));
    }
    add_polygon(2, 2,
                lRECT(at(0.25, 0.25).x, at(0.25, 0.25).y, at(0.75, 0.75).x, at(0.75, 0.75).y));
    layer_desc(3).state |= LAYER_NEGATIVE;
    ELEMENT_TABLES[0].raise_highest(3);
    const double image = 1.0 + M_PI * 0.04 * 0.75;
    struct Case {
        int layer;
        uint8_t flags;
        double area; // square inches
    };
    // The negative layer: its extent (0 .. 1.2) grown by 0.2 on every side, minus the image.
    for (const Case c :
         {Case{1, 1, image}, Case{2, 0, image - 0.25}, Case{3, 0, 1.6 * 1.6 - image}}) {
        SCOPED_TRACE(c.layer);
        g_app_settings.set(settings_field::dxf_export_flags, c.flags);
        const std::string name = "layer" + std::to_string(c.layer);
        GERBER_EXPORT_RESULT r =
            export_layers(request(EXPORT_DXF, {layer_named(c.layer, name.c_str())}));
        ASSERT_TRUE(r.ok) << g_last_error_text.GetString();
        const std::string dxf = folder.file(name + ".dxf");
        const DXF_TEST_FILE f = read_dxf_test_file(dxf);
        EXPECT_FALSE(f.of("HATCH", "").empty());
        EXPECT_TRUE(f.of("INSERT", "").empty()) << "no pads inserted";
        const std::string list = folder.file("jobs.json");
        const std::string png = folder.file(name + ".png");
        folder.write("jobs.json", "[{\"dxf\": \"" + dxf + "\", \"png\": \"" + png +
                                      "\", \"x0\": -0.5, \"y0\": -0.5, \"w\": 250, "
                                      "\"h\": 250, \"dpi\": 100}]");
        const std::string command = "/usr/bin/python3 '" + std::string(QUILLON_SOURCE_DIR) +
                                    "/tests/export/dxf_oracle.py' '" + list + "' > '" +
                                    folder.file("out.json") + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        const std::string report = folder.read("out.json");
        EXPECT_NE(report.find("\"errors\": 0"), std::string::npos) << report;
        std::vector<uint8_t> gray;
        int w = 0, h = 0;
        ASSERT_TRUE(read_png_gray(png, gray, w, h));
        long dark = 0;
        for (uint8_t g : gray)
            dark += g < 128;
        EXPECT_NEAR(double(dark), c.area * 10000, c.area * 10000 * 0.01) << dark;
    }
}

// A write that fails half-way (the file size limit reached) leaves the old file as it was and
// says so; no temporary file stays.
TEST_F(DxfWriterTest, AFailedWriteKeepsTheOldFile) {
    const int d10 = define_units(10, k_shape_circle, 200);
    for (int k = 0; k < 2000; ++k)
        add_pad(1, 1, d10, at(k * 0.01, 0));
    const std::string old_text = "the old drawing\n";
    folder.write("top.dxf", old_text);
    FileSizeLimit limit(20000);
    ASSERT_TRUE(limit.active());
    ELEMENT_TABLES[0].raise_highest(1);
    GERBER_EXPORT_REQUEST req = request(EXPORT_DXF, {layer_named(1, "top")});
    g_last_error_text.Empty();
    GERBER_EXPORT_RESULT r = export_layers(req);
    limit.restore();
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(g_last_error_text.IsEmpty());
    EXPECT_EQ(folder.read("top.dxf"), old_text);
    size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder.path()))
        ++entries;
    EXPECT_EQ(entries, 1u);
}

} // namespace
