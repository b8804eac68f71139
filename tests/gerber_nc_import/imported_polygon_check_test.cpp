// Region polygons that cross themselves, imported with and without "correct self-intersecting
// polygons": a bow-tie gets a point marker at its crossing and becomes valid polygons whose area
// is shapely's repair of it (make_valid, run with Debian's python3-shapely); without the option
// the ring stays as it was read and no marker is made.
#include "database/ELEMENT_TABLE.h"
#include "database/LYDESC.h"
#include "database/REGION.h"
#include "database/element_items.h"
#include "foundation/messages.h"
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

TEST_F(ImportedPolygonCheckTest, WithoutTheOptionTheRingStaysAsRead) {
    ASSERT_TRUE(import(false));
    EXPECT_TRUE(g_marker_list.markers.empty());
    const auto groups = polygons();
    ASSERT_EQ(groups.size(), 1u);
    lPOINT where;
    EXPECT_TRUE(first_self_crossing(*groups[0], where));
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
