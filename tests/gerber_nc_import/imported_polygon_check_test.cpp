// Region polygons that cross themselves, imported with and without "correct self-intersecting
// polygons": a bow-tie gets a point marker at its crossing and becomes valid polygons whose area
// is shapely's repair of it (make_valid, run with Debian's python3-shapely); without the option
// the ring stays as it was read and no marker is made. A pentagram, whose centre the ring winds
// round twice, keeps its centre under the non-zero well-forming rule and loses it under the
// even-odd rule. Strokes of POEX and POIN D codes of a parameter section close into polygons
// with holes (two interior D codes in a row give one set of holes); an outline that does not
// close gives warning 2 and no polygon.
#include "database/ELEMENT_TABLE.h"
#include "database/LYDESC.h"
#include "database/REGION.h"
#include "database/element_items.h"
#include "foundation/APP_SETTINGS.h"
#include "foundation/messages.h"
#include "database/selection_moves.h"
#include "geometry/lPOLYGROUP.h"
#include "gerber_nc_import/IMPORT_OPTIONS.h"
#include "gerber_nc_import/ImportSink.h"
#include "gerber_nc_import/import_dispatch.h"
#include "polyops/self_crossing_split.h"
#include "support/database_test_env.h"
#include "support/foundation_test_folder.h"
#include "support/foundation_units_scope.h"
#include "view/markers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

// A bow-tie region 10 by 10 mm crossing at (5, 5) mm.
const char* const k_bow_tie = "%FSLAX33Y33*%\n%MOMM*%\n%ADD10C,0.1*%\nD10*\nG36*\n"
                              "X0Y0D02*\nX10000Y10000D01*\nX10000Y0D01*\nX0Y10000D01*\nX0Y0D01*\n"
                              "G37*\nM02*\n";

class ImportedPolygonCheckTest : public DatabaseTestEnv {
protected:
    void SetUp() override {
        DatabaseTestEnv::SetUp();
        for (int layer = 0; layer < 256; ++layer)
            reset_layer_desc(layer);
        g_verbosity = 0;
        g_marker_list.clear();
        std::ofstream(path_) << k_bow_tie;
    }
    void TearDown() override {
        g_marker_list.clear();
        g_gerber_import_settings.correct_self_intersections = saved_;
        init_gerber_options(g_import_options, true);
        DatabaseTestEnv::TearDown();
    }
    bool import(bool correct) {
        // The import reads the option from the Gerber import settings.
        g_gerber_import_settings.correct_self_intersections = correct ? 1 : 0;
        init_gerber_options(g_import_options, true);
        g_import_options.correct_self_intersections = correct ? 1 : 0;
        g_import_kind = 0;
        return import_gerber_file(path_.c_str(), 1);
    }
    static std::vector<const lPOLYGROUP*> polygons() {
        std::vector<const lPOLYGROUP*> out;
        for (SUBLAYER* s = ELEMENT_TABLES[0].layers[1].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                if (r->kind == KIND_POLYGON)
                    for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                        out.push_back(&static_cast<POLY_ITEM*>(i)->group);
        return out;
    }
    UnitsScope units{1000, 0};
    uint8_t saved_ = g_gerber_import_settings.correct_self_intersections;
    TestFolder folder;
    std::string path_ = folder.file("bowtie.gbr");
};

TEST_F(ImportedPolygonCheckTest, BowTieGetsAMarkerAndBecomesValidPolygons) {
    ASSERT_TRUE(import(true));
    ASSERT_EQ(g_marker_list.markers.size(), 1u);
    const GX_MARKER& m = g_marker_list.markers.front();
    EXPECT_EQ(m.kind, 1);
    EXPECT_EQ(m.layer, 1);
    const double mm = g_db_units_per_mil * 1000 / 25.4;
    EXPECT_NEAR(m.box[0] / m.scale, 5 * mm, 2);
    EXPECT_NEAR(m.box[1] / m.scale, 5 * mm, 2);
    EXPECT_FALSE(m.outline.is_empty());
    const auto groups = polygons();
    ASSERT_FALSE(groups.empty());
    double area = 0;
    for (const lPOLYGROUP* g : groups) {
        lPOINT where;
        EXPECT_FALSE(first_self_crossing(*g, where)) << where.x << " " << where.y;
        area += std::abs(g->area());
    }
    // shapely's repair of the same ring, in square millimetres.
    FILE* pipe = popen("/usr/bin/python3 -c \"from shapely.geometry import Polygon; "
                       "from shapely.validation import make_valid; "
                       "print(make_valid(Polygon([(0,0),(10,10),(10,0),(0,10)])).area)\"",
                       "r");
    ASSERT_NE(pipe, nullptr);
    double shapely_area = 0;
    ASSERT_EQ(fscanf(pipe, "%lf", &shapely_area), 1);
    pclose(pipe);
    EXPECT_NEAR(area / (mm * mm), shapely_area, 1e-3 * shapely_area);
}

TEST_F(ImportedPolygonCheckTest, WellFormingRuleDecidesAboutTwiceWoundAreas) {
    // A pentagram of circumradius 10 mm about (10, 10) mm: points 0, 2, 4, 1, 3.
    const double pi = std::acos(-1.0), R = 10.0;
    std::string g = "%FSLAX33Y33*%\n%MOMM*%\n%ADD10C,0.1*%\nD10*\nG36*\n";
    for (int i = 0; i <= 5; ++i) {
        const double a = pi / 2 + 2 * pi / 5 * ((2 * i) % 5);
        char xy[64];
        std::snprintf(xy, sizeof xy, "X%ldY%ldD0%d*\n", std::lround((10 + R * std::cos(a)) * 1000),
                      std::lround((10 + R * std::sin(a)) * 1000), i == 0 ? 2 : 1);
        g += xy;
    }
    g += "G37*\nM02*\n";
    std::ofstream(path_) << g;
    const double r = R * std::cos(2 * pi / 5) / std::cos(pi / 5);
    const double star = 5 * R * r * std::sin(pi / 5);
    const double pentagon = 2.5 * r * r * std::sin(2 * pi / 5);
    const double mm = g_db_units_per_mil * 1000 / 25.4;
    const uint8_t saved_method = g_app_settings.get(settings_field::polygon_wf_method);
    for (int method : {1, 0}) {
        clear_database(true, true);
        g_marker_list.clear();
        g_app_settings.set(settings_field::polygon_wf_method, uint8_t(method));
        ASSERT_TRUE(import(true));
        EXPECT_EQ(g_marker_list.markers.size(), 1u);
        double area = 0;
        for (const lPOLYGROUP* grp : polygons()) {
            lPOINT where;
            EXPECT_FALSE(first_self_crossing(*grp, where));
            area += std::abs(grp->area());
        }
        const double expected = method == 1 ? star : star - pentagon;
        EXPECT_NEAR(area / (mm * mm), expected, 1e-3 * expected) << "method " << method;
    }
    g_app_settings.set(settings_field::polygon_wf_method, saved_method);
}

TEST_F(ImportedPolygonCheckTest, WithoutTheOptionTheRingStaysAsRead) {
    ASSERT_TRUE(import(false));
    EXPECT_TRUE(g_marker_list.markers.empty());
    const auto groups = polygons();
    ASSERT_EQ(groups.size(), 1u);
    lPOINT where;
    EXPECT_TRUE(first_self_crossing(*groups[0], where));
}

TEST_F(ImportedPolygonCheckTest, BoundaryStrokesCloseIntoPolygonsWithHoles) {
    const std::string par = "G04 %PAR.%*\nG04 %POEX=20%*\nG04 %POIN=21,22%*\nG04 %EOP.%*\n"
                            "%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.010*%\n";
    auto square = [](int x, int y, int side) {
        const std::string x0 = std::to_string(x), y0 = std::to_string(y);
        const std::string x1 = std::to_string(x + side), y1 = std::to_string(y + side);
        return "X" + x0 + "Y" + y0 + "D02*\nX" + x1 + "Y" + y0 + "D01*\nX" + x1 + "Y" + y1 +
               "D01*\nX" + x0 + "Y" + y1 + "D01*\nX" + x0 + "Y" + y0 + "D01*\n";
    };
    std::ofstream(path_) << par << "D20*\n" << square(0, 0, 100000) << "D21*\n"
                         << square(20000, 20000, 20000) << "D22*\n" << square(60000, 60000, 20000)
                         << "D10*\nX50000Y50000D03*\nM02*\n";
    g_last_warning_code = 0;
    ASSERT_TRUE(import(false)) << g_last_error_text.GetString();
    const auto groups = polygons();
    ASSERT_EQ(groups.size(), 1u);
    const double inch = g_db_units_per_mil * 1000;
    EXPECT_NEAR(std::abs(groups[0]->area()) / (inch * inch), 100.0 - 4.0 - 4.0, 1e-6);
    int holes = 0;
    for (const lPOLY* h = groups[0]->holes(); h; h = h->next)
        ++holes;
    EXPECT_EQ(holes, 2);
    int pads = 0, traces = 0;
    for (SUBLAYER* sub = ELEMENT_TABLES[0].layers[1].head; sub; sub = sub->next)
        for (REGION* r = sub->first; r; r = r->next) {
            pads += r->kind == KIND_PAD ? r->item_count() : 0;
            traces += r->kind == KIND_TRACE ? r->item_count() : 0;
        }
    EXPECT_EQ(pads, 1);
    EXPECT_EQ(traces, 0) << "boundary strokes are no traces";
    EXPECT_EQ(g_last_warning_code, 0);

    // An outline that stays open: warning 2, no polygon.
    clear_database(true, true);
    std::ofstream(path_) << par << "D20*\nX0Y0D02*\nX100000Y0D01*\nX100000Y100000D01*\n"
                         << "D10*\nX50000Y50000D03*\nM02*\n";
    ASSERT_TRUE(import(false));
    EXPECT_TRUE(polygons().empty());
    EXPECT_EQ(g_last_warning_code, 10000 + 2); // numbered warning 2
}

// Readers whose regions arrive as separate rings: an outline and a ring inside it become one
// polygon with a hole, handed to the caller or emitted into the layer.
TEST_F(ImportedPolygonCheckTest, SeparateRingsAreGroupedIntoOutlinesWithHoles) {
    const std::vector<lPOINT> outer{{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}};
    const std::vector<lPOINT> inner{{400, 400}, {600, 400}, {600, 600}, {400, 600}};
    g_import_sink.reset(0, 1);
    g_import_sink.polygon(outer);
    g_import_sink.polygon(inner);
    lPOLYGROUP_CHAIN taken = g_import_sink.ImportTakeRegions();
    ASSERT_EQ(taken.count(), 1);
    ASSERT_NE(taken.head->holes(), nullptr);
    EXPECT_NEAR(std::abs(taken.head->area()), 1000.0 * 1000 - 200.0 * 200, 1);
    EXPECT_TRUE(polygons().empty());

    g_import_sink.reset(0, 1);
    g_import_sink.polygon(outer);
    g_import_sink.polygon(inner);
    g_import_sink.ImportEmitRegions();
    g_import_sink.finish();
    const auto groups = polygons();
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_NE(groups[0]->holes(), nullptr);
}

} // namespace

// A flat file draws each hole as a dark outline of its own. Read flat, the outlines of one D code
// that lie inside another become its holes (an island in a hole stays a polygon of its own);
// read as plain Gerber each outline is a filled polygon.
TEST_F(ImportedPolygonCheckTest, FlatFilesGroupInnerOutlinesIntoHoles) {
    auto region = [](int x, int y, int side) {
        const std::string x0 = std::to_string(x), y0 = std::to_string(y);
        const std::string x1 = std::to_string(x + side), y1 = std::to_string(y + side);
        return "G36*\nX" + x0 + "Y" + y0 + "D02*\nX" + x1 + "Y" + y0 + "D01*\nX" + x1 + "Y" +
               y1 + "D01*\nX" + x0 + "Y" + y1 + "D01*\nX" + x0 + "Y" + y0 + "D01*\nG37*\n";
    };
    // 10 mm square, two 2 mm holes, an island of 1 mm inside the first hole, and a separate
    // square beside it.
    std::ofstream(path_) << "%FSLAX33Y33*%\n%MOMM*%\n%ADD10C,0.1*%\nD10*\n"
                         << region(0, 0, 10000) << region(2000, 2000, 2000)
                         << region(2500, 2500, 1000) << region(6000, 6000, 2000)
                         << region(20000, 0, 3000) << "M02*\n";
    struct Case {
        uint32_t flat;
        size_t polygons;
        int holes; // of the largest polygon
        double area_mm2;
    };
    const Case cases[] = {{0, 5, 0, 100 + 4 + 1 + 4 + 9}, {1, 3, 2, 100 - 4 - 4 + 1 + 9}};
    const double mm = g_db_units_per_mil * 1000 / 25.4;
    for (const Case& c : cases) {
        clear_database(true, false);
        g_import_flat = c.flat;
        ASSERT_TRUE(import(false)) << c.flat;
        g_import_flat = 0;
        const auto groups = polygons();
        EXPECT_EQ(groups.size(), c.polygons) << c.flat;
        double area = 0;
        const lPOLYGROUP* largest = nullptr;
        for (const lPOLYGROUP* g : groups) {
            area += std::abs(g->area());
            if (!largest || std::abs(g->area()) > std::abs(largest->area()))
                largest = g;
        }
        EXPECT_NEAR(area / (mm * mm), c.area_mm2, 1e-4) << c.flat;
        ASSERT_NE(largest, nullptr);
        int holes = 0;
        for (const lPOLY* h = largest->holes(); h; h = h->next)
            ++holes;
        EXPECT_EQ(holes, c.holes) << c.flat;
    }
}
