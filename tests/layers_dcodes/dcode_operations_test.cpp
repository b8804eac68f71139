// The D-code table operations: the swell, grow, scale and round rules as a table of apertures,
// the walk that stops at the first failing D code, deleting with its guards, the allocator, and
// on a real board (rs232_cm.top) that Delete Unused, Delete of chosen D codes and a failing
// Round are each taken back whole by Undo.
#include "layers_dcodes/dcode_operations.h"

#include "database/DCODE_TABLE.h"
#include "database/MACRO_BUILDER.h"
#include "database/aperture_primitives.h"
#include "geometry/lPOLYGROUP.h"
#include "foundation/messages.h"
#include "gerber_nc_import/IMPORT_OPTIONS.h"
#include "gerber_nc_import/import_dispatch.h"
#include "polysets/aperture_outlines.h"
#include "support/database_undo_env.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <map>
#include <string>

namespace {

// Error codes of the boxes shown ("Error %d:" prefix).
std::vector<int> error_codes_of(const std::vector<std::string>& texts) {
    std::vector<int> codes;
    for (const auto& text : texts) {
        int code = 0;
        if (std::sscanf(text.c_str(), "Error %d:", &code) == 1)
            codes.push_back(code);
    }
    return codes;
}

class DcodeOperations : public UndoTestEnv {
protected:
    static APERTURE make(int shape, int32_t x, int32_t y) {
        APERTURE a;
        a.reset(shape);
        a.x = x;
        a.y = y;
        return a;
    }
    // A custom aperture of the records under the name as D code `number`.
    static bool define_custom_dcode(PrimListBuffer& records, const char* name, int number) {
        MACRO_BUILDER builder(name);
        builder.add_list(records.header());
        APERTURE m;
        return builder.assign_to(m) && define_dcode(m, number);
    }
    // Number -> (shape, x, y, rotation) of every D code.
    static std::map<int, std::string> table_image() {
        std::map<int, std::string> out;
        for_each_dcode([&](DIX_DESC& e) {
            out[e.number] = std::to_string(e.aperture.shape) + " " + std::to_string(e.aperture.x) +
                            " " + std::to_string(e.aperture.y) + " " +
                            std::to_string(e.aperture.rotation) + " " +
                            std::to_string(e.aperture.secondary);
        });
        return out;
    }
};

// One swell/grow/scale case: the aperture before and the sizes after.
struct SizeCase {
    const char* name;
    int op; // DCODE_TABLE_OP
    double parameter;
    int shape;
    int32_t x, y;
    int32_t x_after, y_after;
};

class ApertureSizes : public DcodeOperations, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(ApertureSizes, ChangeAsTheRulesSay) {
    const SizeCase& c = GetParam();
    ASSERT_TRUE(define_dcode(make(c.shape, c.x, c.y), 20));
    g_dcode_swell_amount = static_cast<int32_t>(c.parameter);
    g_dcode_scale_factor = c.parameter;
    EXPECT_EQ(run_dcode_table_operation(static_cast<DCODE_TABLE_OP>(c.op), DCODES_LIST(20)), 1);
    const APERTURE& a = find_dcode(20)->aperture;
    EXPECT_EQ(a.x, c.x_after);
    EXPECT_EQ(a.y, c.y_after);
}

const SizeCase k_size_cases[] = {
    {"SwellRoundWithHole", k_op_swell, 10, k_shape_circle, 100, 40, 110, 30},
    {"SwellHoleStopsAtZero", k_op_swell, 10, k_shape_circle, 100, 5, 110, 0},
    {"GrowRoundWithHole", k_op_grow, 10, k_shape_circle, 100, 40, 110, 50},
    {"SwellRoundWithoutHole", k_op_swell, 10, k_shape_circle, 100, 0, 110, 0},
    {"SwellDiamondBySqrtTwo", k_op_swell, 10, k_shape_diamond, 100, 0, 114, 0},
    {"SwellRectangleBothSides", k_op_swell, 10, k_shape_rectangle, 100, 50, 110, 60},
    {"ShrinkObround", k_op_swell, -10, k_shape_obround, 100, 50, 90, 40},
    {"ScaleDimensions", k_op_scale_dimensions, 1.5, k_shape_rectangle, 100, 50, 150, 75},
    {"ScaleAreaByFourDoublesSizes", k_op_scale_area, 4, k_shape_rectangle, 100, 50, 200, 100},
};

INSTANTIATE_TEST_SUITE_P(Cases, ApertureSizes, ::testing::ValuesIn(k_size_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DcodeOperations, NullOperationsChangeNothing) {
    const auto before = table_image();
    g_dcode_swell_amount = 0;
    EXPECT_EQ(run_dcode_table_operation(k_op_swell, DCODES_LIST(0)), 0);
    g_dcode_scale_factor = 1.0;
    EXPECT_EQ(run_dcode_table_operation(k_op_scale_area, DCODES_LIST(0)), 0);
    EXPECT_EQ(table_image(), before);
    EXPECT_FALSE(undo_available());
    ASSERT_FALSE(box_texts().empty());
    EXPECT_NE(box_texts().back().find("Null operation"), std::string::npos);
}

TEST_F(DcodeOperations, RoundingOnTheStepCountsNothing) {
    // D10 .. D13 are circles of 1000 .. 1300 units: already on a step of 100.
    EXPECT_EQ(round_dcodes(100, DCODES_LIST(0)), 0);
    EXPECT_EQ(std::string(g_status_text.GetString()), "No D Codes rounded");
    ASSERT_TRUE(define_dcode(make(k_shape_circle, 1049, 0), 20));
    EXPECT_EQ(round_dcodes(100, DCODES_LIST(0)), 1);
    EXPECT_EQ(find_dcode(20)->aperture.x, 1000);
}

TEST_F(DcodeOperations, FirstFailingDcodeEndsTheWalkWithError42) {
    // D11 becomes a round of 150 that a swell of -200 makes negative.
    ASSERT_TRUE(redefine_dcode(11, make(k_shape_circle, 150, 0)));
    g_dcode_swell_amount = -200;
    const int count = run_dcode_table_operation(k_op_swell, DCODES_LIST(0));
    EXPECT_EQ(count, 1);
    EXPECT_EQ(find_dcode(10)->aperture.x, 800);  // done before the failure: kept
    EXPECT_EQ(find_dcode(12)->aperture.x, 1200); // after it: untouched
    EXPECT_EQ(error_codes_of(box_texts()), std::vector<int>{42});
    EXPECT_NE(box_texts().back().find("D11: Cannot swell shape or its primitives"),
              std::string::npos);
}

// One swell or grow of a custom aperture with an outline or polygon-set primitive: a dark
// circle of 5000 at the centre, and the square of side 1000 (with a hole of side 400 for a
// polygon set) of the given polarity; after the operation the polygon primitives' boxes, the
// first one's area, and the circle's diameter.
struct PolygonSwellCase {
    const char* name;
    int op;
    int32_t amount;
    uint8_t polarity;
    bool polyset; // a polygon set with a hole, else an outline record
    int records;  // polygon primitives after the operation
    int32_t side_after;
    int32_t hole_after; // -1: no hole
    double area_after;  // of the first polygon primitive
    int32_t circle_after;
    int type_after;
};

class PolygonPrimitiveSwell : public DcodeOperations,
                              public ::testing::WithParamInterface<PolygonSwellCase> {};

lPOLY square_of(int32_t side) {
    const int32_t h = side / 2;
    const std::vector<lPOINT> v{{-h, -h}, {h, -h}, {h, h}, {-h, h}, {-h, -h}};
    return lPOLY(v.data(), int(v.size()));
}

TEST_P(PolygonPrimitiveSwell, MovesTheBoundaryByHalfTheAmount) {
    const PolygonSwellCase& c = GetParam();
    PrimListBuffer b;
    b.append_circle(1, 5000, 0, 0);
    if (c.polyset) {
        lPOLYGROUP group(square_of(1000));
        group.add_hole(new lPOLY(square_of(400)));
        b.append_polyset(c.polarity, group);
    } else {
        b.append_outline(c.polarity, {{-500, -500}, {500, -500}, {500, 500}, {-500, 500}, {-500, -500}});
    }
    ASSERT_TRUE(define_custom_dcode(b, "M1", 20));
    g_dcode_swell_amount = c.amount;
    EXPECT_EQ(run_dcode_table_operation(static_cast<DCODE_TABLE_OP>(c.op), DCODES_LIST(20)), 1);
    std::vector<std::unique_ptr<lPOLYGROUP>> polygons;
    int32_t circle = -1;
    int type = 0;
    for_each_primitive_fn(find_dcode(20)->aperture.macro_list_header(), [&](const PRIM_TYPE* r) {
        if (r->type == k_prim_circle) {
            circle = r->body()[0];
        } else {
            EXPECT_EQ(r->polarity, c.polarity);
            type = r->type;
            polygons.push_back(r->to_poly_group());
        }
        return true;
    });
    EXPECT_EQ(circle, c.circle_after);
    ASSERT_EQ(int(polygons.size()), c.records);
    if (polygons.empty())
        return;
    EXPECT_EQ(type, c.type_after);
    const lPOLYGROUP& g = *polygons.front();
    EXPECT_EQ(g.outline()->box.width(), c.side_after);
    EXPECT_EQ(g.outline()->box.height(), c.side_after);
    if (c.hole_after < 0) {
        EXPECT_EQ(g.holes(), nullptr);
    } else {
        ASSERT_NE(g.holes(), nullptr);
        EXPECT_EQ(g.holes()->box.width(), c.hole_after);
    }
    EXPECT_NEAR(std::fabs(g.area()), c.area_after, 2.0);
    // Undo gives the primitives back as they were.
    ASSERT_TRUE(undo_last_step());
    EXPECT_TRUE(compare_primitive_lists(find_dcode(20)->aperture.macro_list_header(), b.header()));
}

constexpr double k_pi = 3.14159265358979323846;
// A square of side s grown by h with round corners, and shrunk by h (sharp corners).
constexpr double grown_square(double s, double h) {
    return s * s + 4 * s * h + k_pi * h * h;
}
constexpr double shrunk_square(double s, double h) {
    return (s - 2 * h) * (s - 2 * h);
}

const PolygonSwellCase k_polygon_swell_cases[] = {
    // A dark outline grows with the aperture, as its dark circle does.
    {"DarkOutlineSwellsOutward", k_op_swell, 10, 1, false, 1, 1010, -1, grown_square(1000, 5),
     5010, k_prim_polyset},
    // Half of 1 is 0: the outline stays as it is, the circle grows.
    {"OneUnitLeavesTheOutline", k_op_swell, 1, 1, false, 1, 1000, -1, 1000000.0, 5001,
     k_prim_outline},
    {"DarkOutlineShrinks", k_op_swell, -100, 1, false, 1, 900, -1, shrunk_square(1000, 50), 4900,
     k_prim_polyset},
    // A clear outline is a hole: swelling the aperture shrinks it, growing it grows it.
    {"ClearOutlineShrinksWhenSwelling", k_op_swell, 10, 0, false, 1, 990, -1,
     shrunk_square(1000, 5), 5010, k_prim_polyset},
    {"ClearOutlineGrowsWhenGrowing", k_op_grow, 10, 0, false, 1, 1010, -1, grown_square(1000, 5),
     5010, k_prim_polyset},
    // A polygon set's hole shrinks as its outline grows.
    {"PolygonSetHoleShrinks", k_op_swell, 10, 1, true, 1, 1010, 390,
     grown_square(1000, 5) - shrunk_square(400, 5), 5010, k_prim_polyset},
    {"PolygonSetShrinkWidensTheHole", k_op_swell, -40, 1, true, 1, 960, 440,
     shrunk_square(1000, 20) - grown_square(400, 20), 4960, k_prim_polyset},
    // A shrink beyond half the side empties the outline: the primitive is dropped.
    {"ShrinkThatEmptiesDropsThePrimitive", k_op_swell, -1200, 1, false, 0, 0, -1, 0, 3800, 0},
};

INSTANTIATE_TEST_SUITE_P(Cases, PolygonPrimitiveSwell, ::testing::ValuesIn(k_polygon_swell_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Remove Holes of custom apertures: the records of the aperture, whether it changes, and the
// area of its one polygon-set primitive afterwards.
struct RemoveHolesCase {
    const char* name;
    void (*records)(PrimListBuffer&);
    bool changed;
    double area_after;
    int shape_after = k_shape_custom; // a standard shape: its X size is area_after
};

class CustomRemoveHoles : public DcodeOperations,
                          public ::testing::WithParamInterface<RemoveHolesCase> {};

TEST_P(CustomRemoveHoles, KeepsTheOutlineOfOneHoledShape) {
    const RemoveHolesCase& c = GetParam();
    PrimListBuffer b;
    c.records(b);
    ASSERT_TRUE(define_custom_dcode(b, "HOLED", 20));
    const auto before = table_image();
    EXPECT_EQ(run_dcode_table_operation(k_op_remove_holes, DCODES_LIST(20)), c.changed ? 1 : 0);
    EXPECT_EQ(error_codes_of(box_texts()), std::vector<int>{});
    const APERTURE& a = find_dcode(20)->aperture;
    if (!c.changed) {
        EXPECT_EQ(table_image(), before);
        EXPECT_TRUE(compare_primitive_lists(a.macro_list_header(), b.header()));
        return;
    }
    if (c.shape_after != k_shape_custom) {
        EXPECT_EQ(a.shape, c.shape_after);
        EXPECT_EQ(a.x, int32_t(c.area_after));
        EXPECT_EQ(a.y, 0);
        ASSERT_TRUE(undo_last_step());
        EXPECT_TRUE(
            compare_primitive_lists(find_dcode(20)->aperture.macro_list_header(), b.header()));
        return;
    }
    ASSERT_EQ(a.shape, k_shape_custom);
    EXPECT_STREQ(a.macro_header()->name, "HOLED");
    int records = 0;
    for_each_primitive_fn(a.macro_list_header(), [&](const PRIM_TYPE* r) {
        ++records;
        EXPECT_EQ(r->type, k_prim_polyset);
        EXPECT_EQ(r->polarity, 1);
        const std::unique_ptr<lPOLYGROUP> g = r->to_poly_group();
        EXPECT_EQ(g->holes(), nullptr);
        EXPECT_NEAR(std::fabs(g->area()), c.area_after, 1e-4 * c.area_after);
        return true;
    });
    EXPECT_EQ(records, 1);
    ASSERT_TRUE(undo_last_step());
    EXPECT_TRUE(compare_primitive_lists(find_dcode(20)->aperture.macro_list_header(), b.header()));
}

const RemoveHolesCase k_remove_holes_cases[] = {
    // What is left is a round of 1000: the aperture becomes one.
    {"ClearCircleInADarkCircle",
     [](PrimListBuffer& b) {
         b.append_circle(1, 1000, 0, 0);
         b.append_circle(0, 400, 100, 0);
     },
     true, 1000, k_shape_circle},
    {"RingPrimitive", [](PrimListBuffer& b) { b.append_ring(1, 1000, 600, 0, 0); }, true, 1000,
     k_shape_circle},
    // A round away from the flash point stays a custom aperture.
    {"OffCentreRingStaysCustom",
     [](PrimListBuffer& b) { b.append_ring(1, 1000, 600, 3000, 0); }, true,
     3.14159265358979 * 500 * 500},
    {"SquareWithAHoleBecomesASquare",
     [](PrimListBuffer& b) {
         b.append_rect(1, 2000, 2000, 0, 0);
         b.append_circle(0, 500, 0, 0);
     },
     true, 2000, k_shape_square},
    {"PolygonSetWithAHoleBesideALine",
     [](PrimListBuffer& b) {
         lPOLYGROUP group(square_of(1000));
         group.add_hole(new lPOLY(square_of(400)));
         b.append_polyset(1, group);
         b.append_line(1, k_prim_line_round, 100, 500, 0, 900, 0);
     },
     true, 1000.0 * 1000 + 400 * 100 + 3.14159265358979 * 50 * 50 / 2},
    // A clear square over the edge is a notch, not a hole.
    {"NotchIsNoHole",
     [](PrimListBuffer& b) {
         b.append_rect(1, 1000, 1000, 0, 0);
         b.append_rect(0, 200, 200, 500, 0);
     },
     false, 0},
    // Two shapes apart, one with a hole: not one outline with holes.
    {"TwoShapesStayAsTheyAre",
     [](PrimListBuffer& b) {
         b.append_circle(1, 1000, 0, 0);
         b.append_circle(0, 400, 0, 0);
         b.append_circle(1, 1000, 3000, 0);
     },
     false, 0},
    // A hole filled again by a later dark primitive.
    {"FilledHoleIsNoHole",
     [](PrimListBuffer& b) {
         b.append_circle(1, 1000, 0, 0);
         b.append_circle(0, 400, 0, 0);
         b.append_circle(1, 500, 0, 0);
     },
     false, 0},
};

INSTANTIATE_TEST_SUITE_P(Cases, CustomRemoveHoles, ::testing::ValuesIn(k_remove_holes_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DcodeOperations, DeletingKeepsTheLastDcode) {
    remove_dcode(find_dcode(11));
    remove_dcode(find_dcode(12));
    remove_dcode(find_dcode(13));
    EXPECT_EQ(delete_dcodes(DCODES_LIST(0)), 0);
    EXPECT_EQ(g_dcode_table.count, 1);
    EXPECT_EQ(delete_unused_dcodes(), 0);
    EXPECT_EQ(g_dcode_table.count, 1);
}

TEST_F(DcodeOperations, DeleteUnusedKeepsWhatAUsedDrawnTargetDrawsWith) {
    APERTURE target = make(k_shape_cross, 5000, 12);
    ASSERT_TRUE(define_dcode(target, 20));
    pad(0, 1, 1, slot(20), 0, 0);
    EXPECT_EQ(delete_unused_dcodes(), 3); // D10, D11, D13
    EXPECT_NE(find_dcode(12), nullptr);
    EXPECT_NE(find_dcode(20), nullptr);
}

// A text block names its D code without any element counter counting it: the D code stays,
// also when the block sits inside a step-and-repeat block.
TEST_F(DcodeOperations, DeleteKeepsTheDcodeOfATextBlock) {
    SUBLAYER* s = ELEMENT_TABLES[0].layers[1].get_sublayer(1);
    SR_BLOCK* sr = sr_block(s, 2, 1, 1000, 0);
    text_block(sr);
    sr->first->slot = slot(13);
    EXPECT_EQ(delete_dcodes(DCODES_LIST(13)), 0);
    EXPECT_EQ(delete_unused_dcodes(), 3); // D10, D11, D12
    EXPECT_NE(find_dcode(13), nullptr);
}

TEST_F(DcodeOperations, DeletionIsUndoneAndKeepsEarlierSteps) {
    // An earlier undoable step survives the deletion.
    g_dcode_swell_amount = 10;
    ASSERT_EQ(run_dcode_table_operation(k_op_swell, DCODES_LIST(10)), 1);
    const auto before = table_image();
    pad(0, 1, 1, slot(11), 0, 0);
    EXPECT_EQ(delete_dcodes(DCODES_LIST(0)), 3);
    EXPECT_EQ(g_dcode_table.count, 1);
    ASSERT_TRUE(undo_last_step());
    EXPECT_EQ(table_image(), before);
    ASSERT_TRUE(undo_last_step()); // the swell
    EXPECT_EQ(find_dcode(10)->aperture.x, 1000);
}

TEST_F(DcodeOperations, AllocatorReusesCloseApertures) {
    NEW_DCODE_ALLOCATOR allocator(100, 101, 1.0, 0);
    const int a = allocator.allocate(make(k_shape_circle, 10000, 0));
    const int b = allocator.allocate(make(k_shape_circle, 10050, 0));
    EXPECT_EQ(a, b);
    const int c = allocator.allocate(make(k_shape_circle, 20000, 0));
    EXPECT_NE(a, c);
    EXPECT_EQ(g_dcode_table.entries[c].number, 101);
    try {
        allocator.allocate(make(k_shape_circle, 30000, 0));
        FAIL() << "the range is used up";
    } catch (const KRV_EXCEPTION& e) {
        EXPECT_EQ(std::string(e.message().GetString()),
                  "Cannot generate any more new D Codes in the range:100-101");
    }
}

TEST_F(DcodeOperations, BlankingTogglesAndReportsNoChange) {
    EXPECT_TRUE(set_dcode_blanked(1, 10));
    EXPECT_EQ(find_dcode(10)->aperture.shape, k_shape_blanked);
    EXPECT_FALSE(set_dcode_blanked(1, 10));
    EXPECT_TRUE(set_dcode_blanked(-1, 10));
    EXPECT_EQ(find_dcode(10)->aperture.shape, k_shape_circle);
    EXPECT_FALSE(set_dcode_blanked(0, 99));
    EXPECT_EQ(set_dcodes_blanked({11, 12}, {10}), 2);
    ASSERT_TRUE(undo_last_step());
    EXPECT_EQ(find_dcode(11)->aperture.shape, k_shape_circle);
}

// gerbv's macro test file: each macro aperture swelled by 3 mil covers the area of its shape
// offset by 1.5 mil: a convex outline or polygon gains perimeter x 1.5 mil plus a 1.5 mil circle
// (round corners), the line primitives grow 3 mil in width and length (square ends).
TEST_F(DcodeOperations, MacroAperturesOfARealFileSwellByTheOffsetArea) {
    clear_dcode_table();
    init_gerber_options(g_import_options, true);
    g_import_kind = 0;
    const std::string path = std::string(QUILLON_TESTDATA_DIR) + "/gerbv/example/am-test/am-test.gbx";
    ASSERT_TRUE(import_gerber_file(path.c_str(), 1)) << path;
    const double inch = g_db_units_per_mil * 1000.0, d = 0.0015;
    const struct {
        int dcode;
        double area_after; // square inches
    } cases[] = {
        {12, 1.003 * 0.053},                                   // vector line 1 x 0.05
        {13, 0.303 * 0.053},                                   // centre line 0.3 x 0.05
        {14, 0.803 * 0.503},                                   // lower-left line 0.8 x 0.5
        {15, 0.25 + 2.0 * d + k_pi * d * d},                   // outline: square of 0.5
        {16, 0.0811899 + 3 * 0.4330127 * d + k_pi * d * d},    // triangle in a 0.5 circle
        {17, 0.1623798 + 6 * 0.25 * d + k_pi * d * d},         // hexagon in a 0.5 circle
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("D" + std::to_string(c.dcode));
        const DIX_DESC* e = find_dcode(c.dcode);
        ASSERT_NE(e, nullptr);
        APERTURE a = e->aperture;
        const int32_t amount = static_cast<int32_t>(std::lround(3 * g_db_units_per_mil));
        ASSERT_TRUE(swell_aperture(a, false, amount, amount, false));
        ASSERT_TRUE(build_aperture_outline(a));
        EXPECT_NEAR(std::fabs(aperture_groups.area()) / inch / inch / c.area_after, 1.0, 2e-4);
    }
}

// The real board: one Gerber file of the gerbv examples imported into layer 1.
class DcodeOperationsOnBoard : public DcodeOperations {
protected:
    void SetUp() override {
        DcodeOperations::SetUp();
        clear_dcode_table();
        init_gerber_options(g_import_options, true);
        g_import_kind = 0;
        const std::string path =
            std::string(QUILLON_TESTDATA_DIR) + "/gerbv/example/orcad/rs232_cm.top";
        ASSERT_TRUE(import_gerber_file(path.c_str(), 1)) << path;
        clear_undo();
        ASSERT_GT(g_dcode_table.count, 3);
        before_table_ = table_image();
        before_elements_ = job_signature();
    }
    void expect_as_before() {
        EXPECT_EQ(table_image(), before_table_);
        EXPECT_EQ(job_signature(), before_elements_);
    }
    std::map<int, std::string> before_table_;
    std::vector<std::string> before_elements_;
};

TEST_F(DcodeOperationsOnBoard, DeleteUnusedIsUndone) {
    // An unused D code to delete beside the file's own.
    ASSERT_TRUE(define_dcode(make(k_shape_circle, 777, 0), 9999));
    before_table_ = table_image();
    EXPECT_GE(delete_unused_dcodes(), 1);
    EXPECT_EQ(find_dcode(9999), nullptr);
    ASSERT_TRUE(undo_last_step());
    expect_as_before();
}

TEST_F(DcodeOperationsOnBoard, DeleteOfChosenDcodesIsUndone) {
    ASSERT_TRUE(define_dcode(make(k_shape_circle, 777, 0), 9998));
    ASSERT_TRUE(define_dcode(make(k_shape_circle, 778, 0), 9999));
    before_table_ = table_image();
    DCODES_LIST list;
    ASSERT_TRUE(list.from_text("9998-9999, 10"));
    EXPECT_EQ(delete_dcodes(list), 2); // D10 is used by the file: kept
    ASSERT_TRUE(undo_last_step());
    expect_as_before();
}

TEST_F(DcodeOperationsOnBoard, FailingRoundIsUndone) {
    // A bullet that rounding to a coarse step makes invalid (X no longer above Y), after the
    // file's D codes, which are rounded before it.
    ASSERT_TRUE(define_dcode(make(k_shape_bullet, 149, 101), 9999));
    before_table_ = table_image();
    EXPECT_EQ(round_dcodes(200, DCODES_LIST(0)), -1);
    EXPECT_NE(before_table_, table_image());
    ASSERT_TRUE(undo_last_step());
    expect_as_before();
}

} // namespace
