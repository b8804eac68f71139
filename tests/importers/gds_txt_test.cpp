// GDS-TXT written and read back: a square and a square with a hole keep their counts and areas
// (holes regrouped or kept apart as the option says), the vertex lines of the written file, the
// PHYSUNITS form, file layers onto consecutive layers, a bad PATHTYPE, a path's band, and a
// target that cannot be written.
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/EL_PLACE.h"
#include "database/LYDESC.h"
#include "database/REGION.h"
#include "database/element_insert.h"
#include "database/element_items.h"
#include "database/layer_sets.h"
#include "foundation/units.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLY_COLLECTOR.h"
#include "gerber_nc_import/import_dispatch.h"
#include "importers/GDS_TXT.h"
#include "support/foundation_test_folder.h"
#include "support/netlist_job_env.h"
#include "support/program_output.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/checkout_paths.h"
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

lPOLY* ring(const std::vector<lPOINT>& points) {
    lPOLY_COLLECTOR c;
    c.start();
    for (const lPOINT& p : points)
        c.add_point(p);
    auto poly = std::make_unique<lPOLY>();
    EXPECT_TRUE(c.make_polygon(*poly));
    return poly.release();
}

void add_group(int layer, lPOLYGROUP* group) {
    EL_PLACE{0, layer, -1}.add_region(KIND_POLYGON, k_no_dcode_slot);
    add_polygon_item(group);
    ELEMENT_TABLES[0].raise_highest(layer);
}

struct LAYER_AREA {
    int polygons = 0;
    int holes = 0;
    double area = 0;
};

LAYER_AREA area_of(int layer) {
    LAYER_AREA out;
    for (SUBLAYER* s = ELEMENT_TABLES[0].layers[layer].head; s; s = s->next)
        for (REGION* r = s->first; r; r = r->next)
            for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                if (r->kind != KIND_POLYGON)
                    continue;
                ++out.polygons;
                const lPOLYGROUP& g = static_cast<POLY_ITEM*>(i)->group;
                for (lPOLY* p = g.polygons; p; p = p->next) {
                    out.area += p == g.polygons ? std::fabs(p->area()) : -std::fabs(p->area());
                    out.holes += p != g.polygons;
                }
            }
    return out;
}

class GdsTxt : public NetlistJobEnv {
protected:
    void SetUp() override {
        NetlistJobEnv::SetUp();
        RESOLUTION = 1000;
        METRIC_UNITS = 1;
    }
    std::string write(const std::string& name, const std::string& text) {
        folder.write(name, text);
        return folder.file(name);
    }
    TestFolder folder;
};

TEST_F(GdsTxt, WrittenLayersReadBackWithTheirCountsAndAreas) {
    // Layer 1: a square; layer 2: a square with a square hole.
    add_group(1, new_poly_group(ring({{0, 0}, {0, 100000}, {100000, 100000}, {100000, 0}})));
    lPOLYGROUP* holed =
        new_poly_group(ring({{200000, 0}, {200000, 90000}, {290000, 90000}, {290000, 0}}));
    holed->add_hole(ring({{230000, 30000}, {260000, 30000}, {260000, 60000}, {230000, 60000}}));
    add_group(2, holed);
    const LAYER_AREA before1 = area_of(1);
    const LAYER_AREA before2 = area_of(2);
    ASSERT_EQ(before2.holes, 1);
    LAYER_CHOOSER_BASE layers;
    init_from_text(layers, "1,2");
    const std::string path = folder.file("out.txt");
    ASSERT_TRUE(GDS_TXT_WRITER().export_layers(path.c_str(), layers)) << g_last_error_text.str();
    const std::string text = folder.read("out.txt");
    EXPECT_EQ(text.rfind("HEADER;\nBGNLIB\nLIBNAME lib;\nUNITS ", 0), 0u) << text.substr(0, 80);
    EXPECT_NE(text.find("XY  "), std::string::npos);
    EXPECT_NE(text.find("ENDSTR\nENDLIB\n"), std::string::npos);

    // Grouped: the hole goes back into its outline.
    ASSERT_TRUE(GDS_TXT_READER(true, false).import_file(path.c_str(), 10))
        << g_last_error_text.str();
    const LAYER_AREA after1 = area_of(10);
    const LAYER_AREA after2 = area_of(11);
    EXPECT_EQ(after1.polygons, before1.polygons);
    EXPECT_EQ(after2.polygons, 1);
    EXPECT_EQ(after2.holes, 1);
    EXPECT_NEAR(after1.area, before1.area, 1);
    EXPECT_NEAR(after2.area, before2.area, 1);
    EXPECT_NE(LAYER_DESCRIPTORS[10].name.str().find("out.txt"), std::string::npos);

    // Not grouped: the hole is a polygon of its own.
    ASSERT_TRUE(GDS_TXT_READER(false, false).import_file(path.c_str(), 20));
    EXPECT_EQ(area_of(21).polygons, 2);
    EXPECT_EQ(area_of(21).holes, 0);
}

// Every polygon vertex of a layer, in order of value.
std::vector<std::pair<int32_t, int32_t>> vertices_of(int layer) {
    std::vector<std::pair<int32_t, int32_t>> out;
    for (SUBLAYER* s = ELEMENT_TABLES[0].layers[layer].head; s; s = s->next)
        for (REGION* r = s->first; r; r = r->next)
            for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                if (r->kind != KIND_POLYGON)
                    continue;
                for (lPOLY* p = static_cast<POLY_ITEM*>(i)->group.polygons; p; p = p->next)
                    p->for_each_vertex([&](lPOINT v) { out.push_back({v.x, v.y}); });
            }
    std::sort(out.begin(), out.end());
    return out;
}

// Written and read back in metric and English jobs at both resolutions, every vertex (odd,
// negative and large coordinates, a hole) comes back exactly.
TEST_F(GdsTxt, MetricAndEnglishRoundTripsAreExact) {
    struct UNIT_CASE {
        uint8_t metric;
        int resolution;
    };
    for (const UNIT_CASE u :
         {UNIT_CASE{1, 1000}, UNIT_CASE{1, 100}, UNIT_CASE{0, 1000}, UNIT_CASE{0, 100}}) {
        SCOPED_TRACE(std::to_string(u.metric) + " " + std::to_string(u.resolution));
        clear_database(true, false);
        RESOLUTION = u.resolution;
        METRIC_UNITS = u.metric;
        lPOLYGROUP* holed = new_poly_group(
            ring({{-123457, -98761}, {-123457, 876543}, {765431, 876543}, {765431, -98761}}));
        holed->add_hole(ring({{1, 3}, {777, 3}, {777, 999}, {1, 999}}));
        add_group(1, holed);
        add_group(1,
                  new_poly_group(ring({{999999937, 5}, {999999937, 999999999}, {-7, 999999999}})));
        LAYER_CHOOSER_BASE layers;
        init_from_text(layers, "1");
        const std::string path = folder.file("units.txt");
        ASSERT_TRUE(GDS_TXT_WRITER().export_layers(path.c_str(), layers))
            << g_last_error_text.str();
        ASSERT_TRUE(GDS_TXT_READER(true, false).import_file(path.c_str(), 10))
            << g_last_error_text.str();
        EXPECT_EQ(area_of(10).holes, 1);
        EXPECT_EQ(vertices_of(10), vertices_of(1));
    }
}

TEST_F(GdsTxt, ScratchPartsAreCutOutOfTheWrittenArea) {
    // Sublayer 1 paint: a square; 2 scratch: a square inside it; 3 paint: an island in the
    // scratch square, left selected.
    const auto add = [](int table, int sublayer, lPOLYGROUP* group) {
        EL_PLACE{table, 4, sublayer}.add_region(KIND_POLYGON, k_no_dcode_slot);
        add_polygon_item(group);
        ELEMENT_TABLES[table].raise_highest(4);
    };
    add(0, 1, new_poly_group(ring({{0, 0}, {0, 100000}, {100000, 100000}, {100000, 0}})));
    add(0, 2,
        new_poly_group(ring({{30000, 30000}, {30000, 60000}, {60000, 60000}, {60000, 30000}})));
    add(1, 3,
        new_poly_group(ring({{40000, 40000}, {40000, 50000}, {50000, 50000}, {50000, 40000}})));
    LAYER_CHOOSER_BASE layers;
    init_from_text(layers, "4");
    const std::string path = folder.file("scratch.txt");
    ASSERT_TRUE(GDS_TXT_WRITER().export_layers(path.c_str(), layers)) << g_last_error_text.str();
    EXPECT_FALSE(ELEMENT_TABLES[1].layers[4].has_data()) << "the island was deselected";
    ASSERT_TRUE(GDS_TXT_READER(true, false).import_file(path.c_str(), 10))
        << g_last_error_text.str();
    const LAYER_AREA back = area_of(10);
    EXPECT_EQ(back.polygons, 2); // the square with its hole, and the island
    EXPECT_EQ(back.holes, 1);
    EXPECT_NEAR(back.area, 1e10 - 9e8 + 1e8, 1e3);
}

TEST_F(GdsTxt, SquareVertexLines) {
    add_group(3, new_poly_group(ring({{0, 0}, {0, 100}, {100, 100}, {100, 0}})));
    LAYER_CHOOSER_BASE layers;
    init_from_text(layers, "3");
    const std::string path = folder.file("square.txt");
    ASSERT_TRUE(GDS_TXT_WRITER().export_layers(path.c_str(), layers));
    const std::string text = folder.read("square.txt");
    EXPECT_NE(
        text.find(
            "BOUNDARY\nLAYER 3;\nDATATYPE 0;\nXY  0: 0\n0: 100\n100: 100\n100: 0\n0: 0;\nENDEL\n"),
        std::string::npos)
        << text;
    // Metric at resolution 1000: one file unit is one database unit.
    EXPECT_NE(text.find(" 1e-09;"), std::string::npos) << text.substr(0, 80);
}

TEST_F(GdsTxt, PhysunitsFormAndLayerOrder) {
    const std::string path =
        write("phys.txt", "HEADER 5;\nBGNLIB;\nUNITS;\nPHYSUNITS 1e-09\n"
                          "BOUNDARY\nLAYER 5;\nXY 5\nX:0; Y:0;\nX:0; Y:10;\nX:10; Y:10;\n"
                          "X:10; Y:0;\nX:0; Y:0;\nENDEL\n"
                          "BOUNDARY\nLAYER 2;\nXY 5\nX:0; Y:0;\nX:0; Y:20;\nX:20; Y:20;\n"
                          "X:20; Y:0;\nX:0; Y:0;\nENDEL\nENDLIB\n");
    ASSERT_TRUE(GDS_TXT_READER(true, false).import_file(path.c_str(), 10))
        << g_last_error_text.str();
    EXPECT_NEAR(area_of(10).area, 400, 1e-6); // file layer 2
    EXPECT_NEAR(area_of(11).area, 100, 1e-6); // file layer 5
}

struct BAD_FILE {
    const char* text;
    const char* error;
};

TEST_F(GdsTxt, FaultsOfTheFileAreReportedAndAddNothing) {
    const BAD_FILE cases[] = {
        {"HEADER;\nBGNLIB\nPATH\nLAYER 1;\nPATHTYPE 4;\nWIDTH 10;\nXY 0: 0\n10: 0\nENDEL\n",
         "UNITS"},
        {"UNITS 0.001 1e-9;\nPATH\nLAYER 1;\nPATHTYPE 4;\nWIDTH 10;\nXY 0: 0\n10: 0\nENDEL\n",
         "Invalid PATHTYPE 4"},
        {"UNITS 0.001 0;\n", "Incorrect units"},
        {"UNITS 0.001 1e-9;\nBOUNDARY\nLAYER 1;\nXY 0: 0\n", "Unexpected end of file"},
        {"UNITS 0.001 1;\nBOUNDARY\nLAYER 1;\nXY 0: 0\n0: 5\n5: 5\nENDEL\n", "too large"},
    };
    for (const BAD_FILE& c : cases) {
        const std::string path = write("bad.txt", c.text);
        g_last_error_text.Empty();
        EXPECT_FALSE(GDS_TXT_READER(true, false).import_file(path.c_str(), 1)) << c.text;
        EXPECT_NE(g_last_error_text.str().find(c.error), std::string::npos)
            << g_last_error_text.str();
        EXPECT_EQ(highest_layer_in_use(), 0);
    }
}

TEST_F(GdsTxt, APathBecomesItsBandAndOneVertexAddsNothing) {
    const std::string path =
        write("path.txt", "UNITS 0.001 1e-9;\nPATH\nLAYER 1;\nPATHTYPE 0;\nWIDTH 100;\n"
                          "XY 0: 0\n1000: 0\nENDEL\nPATH\nLAYER 2;\nPATHTYPE 1;\n"
                          "WIDTH 100;\nXY 0: 0\nENDEL\nENDLIB\n");
    ASSERT_TRUE(GDS_TXT_READER(true, false).import_file(path.c_str(), 1))
        << g_last_error_text.str();
    const LAYER_AREA band = area_of(1);
    EXPECT_EQ(band.polygons, 1);
    // 1000 x 100 plus two half circles of radius 50 (as 16 pieces each).
    EXPECT_NEAR(band.area, 100000 + M_PI * 2500, 150);
    EXPECT_EQ(area_of(2).polygons, 0);
}

TEST_F(GdsTxt, ATargetThatCannotBeWrittenIsReportedAndKept) {
    add_group(1, new_poly_group(ring({{0, 0}, {0, 100}, {100, 100}, {100, 0}})));
    LAYER_CHOOSER_BASE layers;
    init_from_text(layers, "1");
    // A folder stands where the file should go.
    std::filesystem::create_directory(folder.file("taken"));
    folder.write("taken/keep.txt", "old");
    EXPECT_FALSE(GDS_TXT_WRITER().export_layers(folder.file("taken").c_str(), layers));
    EXPECT_EQ(g_status_text.str().find("Exported"), std::string::npos);
    EXPECT_EQ(folder.read("taken/keep.txt"), "old");
    EXPECT_FALSE(GDS_TXT_WRITER().export_layers(folder.file("missing/out.txt").c_str(), layers));
    EXPECT_FALSE(std::filesystem::exists(folder.file("missing")));
}

// Each polygon of a layer as its box and its area's size, in order.
std::vector<std::tuple<int32_t, int32_t, int32_t, int32_t, double>> polygons_of(int layer) {
    std::vector<std::tuple<int32_t, int32_t, int32_t, int32_t, double>> out;
    for (SUBLAYER* s = ELEMENT_TABLES[0].layers[layer].head; s; s = s->next)
        for (REGION* r = s->first; r; r = r->next)
            for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                if (r->kind != KIND_POLYGON)
                    continue;
                for (lPOLY* p = static_cast<POLY_ITEM*>(i)->group.polygons; p; p = p->next)
                    out.emplace_back(p->box.xmin, p->box.ymin, p->box.xmax, p->box.ymax,
                                     std::fabs(p->area()));
            }
    std::sort(out.begin(), out.end());
    return out;
}

// A real board's two solder masks written as GDS-TXT, checked with KLayout (Debian klayout) and
// gdspy (python3-gdspy): KLayout reads our text, with our database unit, as exactly the
// polygons gdspy writes from its boundaries (an empty XOR per layer, the same count), and
// KLayout's own GDS2 text of that reading reads back here into the same polygons. Its dialect
// differs from ours: no ';' after values, dates after BGNLIB and BGNSTR, blanks at line ends,
// one blank after XY, no line end after ENDLIB, and polygons normalised (started at another
// vertex, boxes equal, areas within 1e-6).
TEST_F(GdsTxt, KLayoutReadsOurPolygonsAndItsOwnTextReadsBack) {
    ASSERT_EQ(std::system("klayout -v > /dev/null 2>&1"), 0) << "klayout is not installed";
    ASSERT_EQ(std::system("/usr/bin/python3 -c 'import gdspy' 2>/dev/null"), 0)
        << "python3-gdspy is not installed";
    const std::string board =
        std::string(QUILLON_TESTDATA_DIR) + "/tracespace/boards/arduino-uno/arduino-uno.";
    ASSERT_TRUE(import_gerber_file((board + "sts").c_str(), 1));
    ASSERT_TRUE(import_gerber_file((board + "stc").c_str(), 2));
    LAYER_CHOOSER_BASE layers;
    init_from_text(layers, "1,2");
    const std::string ours = folder.file("ours.txt");
    ASSERT_TRUE(GDS_TXT_WRITER().export_layers(ours.c_str(), layers)) << g_last_error_text.str();

    const std::string scripts = std::string(QUILLON_SOURCE_DIR) + "/tests/importers/";
    const std::string reference = folder.file("reference.gds");
    const std::string theirs = folder.file("klayout.txt");
    ASSERT_EQ(std::system(("/usr/bin/python3 '" + scripts + "gds_txt_gdspy.py' '" + ours + "' '" +
                           reference + "' > /dev/null")
                              .c_str()),
              0);
    const std::string text = program_output(
        "QT_QPA_PLATFORM=offscreen klayout -b -r '" + scripts + "gds_txt_klayout.py' -rd ours='" +
        ours + "' -rd reference='" + reference + "' -rd text_out='" + theirs + "' 2>/dev/null");
    const nlohmann::json reading = nlohmann::json::parse(text, nullptr, false);
    ASSERT_TRUE(reading.is_object()) << text;
    // KLayout's database unit is in micrometres.
    EXPECT_DOUBLE_EQ(double(reading["dbu"]), 1e3 / db_units_per(3));
    EXPECT_DOUBLE_EQ(double(reading["reference_dbu"]), double(reading["dbu"]));
    ASSERT_EQ(reading["layers"].size(), 2u) << text;
    for (const char* layer : {"1", "2"}) {
        SCOPED_TRACE(std::string("layer ") + layer);
        const nlohmann::json& l = reading["layers"][layer];
        EXPECT_GT(int(l["polygons"]), 50);
        EXPECT_EQ(int(l["polygons"]), int(l["reference_polygons"]));
        EXPECT_GT(double(l["area"]), 0);
        EXPECT_EQ(double(l["xor_area"]), 0);
    }

    // KLayout's text and ours, each read with every boundary a polygon of its own.
    ASSERT_TRUE(GDS_TXT_READER(false, false).import_file(ours.c_str(), 10))
        << g_last_error_text.str();
    ASSERT_TRUE(GDS_TXT_READER(false, false).import_file(theirs.c_str(), 20))
        << g_last_error_text.str();
    for (int layer : {0, 1}) {
        const auto expected = polygons_of(10 + layer);
        const auto got = polygons_of(20 + layer);
        EXPECT_GT(expected.size(), 50u);
        ASSERT_EQ(got.size(), expected.size()) << "layer " << layer + 1;
        for (size_t k = 0; k < got.size(); ++k) {
            const auto& [ax, ay, bx, by, area] = expected[k];
            const auto& [gx, gy, hx, hy, garea] = got[k];
            // KLayout normalises a polygon as it reads it (its vertex list may change where
            // the outline runs nearly straight): boxes equal, areas within 1e-6.
            EXPECT_TRUE(ax == gx && ay == gy && bx == hx && by == hy &&
                        std::fabs(area - garea) <= 1e-6 * area)
                << "layer " << layer + 1 << " polygon " << k << ": ours " << ax << "," << ay << " "
                << bx << "," << by << " area " << area << "; KLayout's " << gx << "," << gy << " "
                << hx << "," << hy << " area " << garea;
        }
    }
}

} // namespace
