// Draws that an aperture sweeps into a polygon: diamonds and one-rectangle macros always,
// squares and rectangles only on a slant outside the Gerber import; the swept hexagon covers
// what the aperture passes over.

#include "database/APERTURE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/REGION.h"
#include "database/element_items.h"
#include "database/db_lengths.h"
#include "foundation/messages.h"
#include "foundation/units.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "gerber_nc_import/draw_to_polygon.h"
#include "gerber_nc_import/import_dispatch.h"
#include "support/foundation_test_folder.h"
#include "support/netlist_job_env.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

APERTURE aperture(uint8_t shape, int32_t x, int32_t y = 0, double rotation = 0) {
    APERTURE a;
    a.shape = shape;
    a.x = x;
    a.y = y;
    a.rotation = rotation;
    return a;
}

struct SWEEP_CASE {
    const char* name;
    APERTURE aperture;
    uint32_t kind;
    lPOINT s, e;
    double area; // 0: the draw stays a trace
};

TEST(DrawToPolygon, ApertureShapesAndImportKindsDecideTheSweep) {
    const double diagonal = std::hypot(1000.0, 1000.0);
    const double root_half = std::sqrt(0.5);
    const SWEEP_CASE cases[] = {
        {"round", aperture(k_shape_circle, 100), 6, {0, 0}, {1000, 1000}, 0},
        {"square, Gerber", aperture(k_shape_square, 100), 0, {0, 0}, {1000, 1000}, 0},
        {"square, along x", aperture(k_shape_square, 100), 6, {0, 0}, {1000, 0}, 0},
        {"square, along y", aperture(k_shape_square, 100), 6, {0, 0}, {0, 1000}, 0},
        // The square turns with the draw (a band 100 wide), except in the DPF import, where it
        // keeps its own turn.
        {"square, slanted", aperture(k_shape_square, 100), 6, {0, 0}, {1000, 1000},
         100.0 * 100 + diagonal * 100},
        {"square, slanted, DPF", aperture(k_shape_square, 100), 3, {0, 0}, {1000, 1000},
         100.0 * 100 + diagonal * 200 * root_half},
        {"rectangle, slanted", aperture(k_shape_rectangle, 200, 100), 6, {0, 0}, {1000, 1000},
         200.0 * 100 + diagonal * 100},
        // A diamond 200 across its corners: a square of side 141 at 45 degrees to the draw.
        {"diamond, Gerber, along x", aperture(k_shape_diamond, 200), 0, {0, 0}, {1000, 0},
         141.0 * 141 + 1000 * 141 * 2 * root_half},
        {"diamond, Gerber, slanted", aperture(k_shape_diamond, 200), 0, {0, 0}, {1000, 1000},
         141.0 * 141 + diagonal * 141 * 2 * root_half},
        // In the DPF import it keeps its corners up: along its own side at 45 degrees.
        {"diamond, DPF, slanted", aperture(k_shape_diamond, 200), 3, {0, 0}, {1000, 1000},
         141.0 * 141 + diagonal * 141},
        {"too small", aperture(k_shape_square, 1), 6, {0, 0}, {1000, 1000}, 0},
        {"obround", aperture(k_shape_obround, 200, 100), 6, {0, 0}, {1000, 1000}, 0},
        {"rotated square", aperture(k_shape_square, 100, 0, 10), 6, {0, 0}, {1000, 1000}, 0},
    };
    for (const SWEEP_CASE& c : cases) {
        std::unique_ptr<lPOLYGROUP> swept(DrawToPolygon(c.s, c.e, c.aperture, c.kind));
        if (c.area == 0) {
            EXPECT_FALSE(swept) << c.name;
            continue;
        }
        ASSERT_TRUE(swept) << c.name;
        EXPECT_NEAR(swept->area(), c.area, c.area * 0.005) << c.name;
        // The sweep is centred on the draw.
        const lRECT box = swept->outline()->box;
        EXPECT_NEAR((box.xmin + box.xmax) / 2.0, (c.s.x + c.e.x) / 2.0, 2) << c.name;
        EXPECT_NEAR((box.ymin + box.ymax) / 2.0, (c.s.y + c.e.y) / 2.0, 2) << c.name;
    }
    EXPECT_FALSE(draw_aperture_supported(aperture(k_shape_obround, 200, 100)));
    EXPECT_FALSE(draw_aperture_supported(aperture(k_shape_square, 100, 0, 10)));
    EXPECT_TRUE(draw_aperture_supported(aperture(k_shape_diamond, 100)));
}

class DrawToPolygonImport : public NetlistJobEnv {
protected:
    TestFolder folder;
};

// Through the import sink: in the DPF import's kind a slanted draw of a rectangle comes in as the
// polygon it sweeps (keeping the rectangle's own turn), a round draw beside it as a trace; the
// same file read as Gerber keeps both traces.
TEST_F(DrawToPolygonImport, ASlantedRectangleDrawIsItsSweptPolygonOutsideGerber) {
    folder.write("rect.gbr", "%FSLAX45Y45*%\n%MOMM*%\n%ADD10C,0.1*%\n%ADD11R,0.5X0.2*%\n"
                             "D11*\nX0Y0D02*\nX500000Y500000D01*\n"
                             "D10*\nX1000000Y0D02*\nX1500000Y0D01*\nM02*\n");
    struct KIND_RESET {
        ~KIND_RESET() { g_import_kind = 0; }
    } reset;
    g_import_kind = 3;
    ASSERT_TRUE(import_gerber_file(folder.file("rect.gbr").c_str(), 1, nullptr, "rect"))
        << g_last_error_text.str();
    int traces = 0, polygons = 0;
    double area = 0;
    for (SUBLAYER* s = ELEMENT_TABLES[0].layers[1].head; s; s = s->next)
        for (REGION* r = s->first; r; r = r->next)
            for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                traces += r->kind == KIND_TRACE;
                if (r->kind == KIND_POLYGON) {
                    ++polygons;
                    area += static_cast<POLY_ITEM*>(i)->group.area();
                }
            }
    EXPECT_EQ(traces, 1);
    EXPECT_EQ(polygons, 1);
    for (const std::string& box : box_texts())
        EXPECT_EQ(box.find("not supported for drawing traces"), std::string::npos) << box;
    // 0.5 x 0.2 mm swept 5 * sqrt(2) mm at 45 degrees (database units of the job).
    const double mm = db_units_per(k_unit_mm);
    const double expected = (0.5 * 0.2 + 5 * std::sqrt(2.0) * 0.7 * std::sqrt(0.5)) * mm * mm;
    EXPECT_NEAR(area, expected, expected * 0.01);

    clear_database(true, true);
    g_import_kind = 0;
    ASSERT_TRUE(import_gerber_file(folder.file("rect.gbr").c_str(), 1, nullptr, "rect"));
    int gerber_traces = 0;
    for (SUBLAYER* s = ELEMENT_TABLES[0].layers[1].head; s; s = s->next)
        for (REGION* r = s->first; r; r = r->next)
            for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                gerber_traces += r->kind == KIND_TRACE;
    EXPECT_EQ(gerber_traces, 2);
}

} // namespace
