// Edge-to-edge measurement and the conversion of round macro pads to circular pads on small
// jobs: clearances, extents and centre distances as a table of element pairs, the texts, the
// dimension on its own layer, -1.0 for three selected elements; M to C fits (rectangle, circle,
// rounding below and above 5 mil), leaves other elements alone and Undo gives the macro pads
// back.
#include "editing/edge_to_edge.h"
#include "editing/m_to_c.h"

#include "database/DCODE_TABLE.h"
#include "database/EL_PLACE.h"
#include "database/LYDESC.h"
#include "database/MACRO_BUILDER.h"
#include "database/aperture_primitives.h"
#include "database/db_lengths.h"
#include "database/element_insert.h"
#include "database/layer_sets.h"
#include "database/selection_moves.h"
#include "database/undo_execution.h"
#include "editing/annotations.h"
#include "foundation/messages.h"
#include "foundation/units.h"
#include "polyops/DBP_outlines.h"
#include "support/database_test_dcode.h"
#include "support/database_undo_env.h"
#include "support/foundation_units_scope.h"
#include "view/element_insertion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

class EdgeMeasure : public UndoTestEnv {
protected:
    void SetUp() override {
        UndoTestEnv::SetUp();
        set_display_unit(k_unit_mil);
        update_dimension_style();
    }
    void TearDown() override {
        free_cached_outline();
        UndoTestEnv::TearDown();
    }
    static int32_t mils(double m) { return int32_t(std::lround(m * g_db_units_per_mil)); }
    static int define(int number, int shape, int32_t x) {
        return define_test_dcode(number, shape, x, 0);
    }
    static int define_custom(int number, const PrimListBuffer& records) {
        MACRO_BUILDER m("test");
        m.add_list(const_cast<PrimListBuffer&>(records).header());
        APERTURE a;
        EXPECT_TRUE(m.assign_to(a));
        EXPECT_TRUE(define_dcode(a, number));
        return dcode_slot_of(number);
    }
    static void pad(int table, int layer, int slot, lPOINT at) {
        EL_PLACE{table, layer, 1}.add_region(KIND_PAD, slot);
        add_pad_item(at);
    }
    static void trace(int table, int layer, int slot, lPOINT a, lPOINT b) {
        EL_PLACE{table, layer, 1}.add_region(KIND_TRACE, slot);
        add_trace_item(END_PTS(a, b));
    }
    static std::string length(int32_t d) { return format_db_length(d).GetString(); }
};

struct PAIR_CASE {
    const char* name;
    bool traces;
    // Pads: aperture diameters and centres; traces: widths and end points.
    double w1, w2;
    lPOINT a1, a2, b1, b2; // in mils
    double clearance, extent, centre;
};

const PAIR_CASE k_pairs[] = {
    // Round pads 10 and 20 mil, centres 100 mil apart on x.
    {"PadsApart", false, 10, 20, {0, 0}, {}, {100, 0}, {}, 85, 115, 100},
    // Touching and overlapping pads: no inside/outside part.
    {"PadsTouching", false, 10, 10, {0, 0}, {}, {10, 0}, {}, 0, -1, 10},
    {"PadsOverlapping", false, 20, 10, {0, 0}, {}, {3, 0}, {}, 0, -1, 3},
    // Two parallel traces 8 mil wide, 10 mil apart edge to edge.
    {"ParallelTraces", true, 8, 8, {0, 0}, {100, 0}, {0, 18}, {100, 18}, 10, 26, 18},
};

TEST_F(EdgeMeasure, ClearanceExtentAndCentreDistanceOfTwoSelectedElements) {
    for (const PAIR_CASE& c : k_pairs) {
        SCOPED_TRACE(c.name);
        clear_database(true, true);
        const int s1 = define(40, k_shape_circle, mils(c.w1));
        const int s2 = define(41, k_shape_circle, mils(c.w2));
        const auto p = [](lPOINT q) { return lPOINT(mils(q.x), mils(q.y)); };
        if (c.traces) {
            trace(1, 1, s1, p(c.a1), p(c.a2));
            trace(1, 1, s2, p(c.b1), p(c.b2));
        } else {
            pad(1, 1, s1, p(c.a1));
            pad(1, 1, s2, p(c.b1));
        }
        const EDGE_TO_EDGE m = measure_selected_pair(false);
        ASSERT_TRUE(m.ok);
        EXPECT_NEAR(m.clearance, mils(c.clearance), 1);
        EXPECT_NEAR(m.extent, c.extent < 0 ? -1 : mils(c.extent), 1);
        EXPECT_NEAR(m.centre_distance, mils(c.centre), 1);
        std::string text = "Edge to edge=" + length(m.clearance);
        if (m.extent >= 0)
            text += " (inside), " + length(m.extent) + " (outside)";
        text += (c.traces ? ". Centerline to centerline=" : ". Center to center=") +
                length(m.centre_distance);
        EXPECT_EQ(std::string(g_status_text.GetString()), text);
        EXPECT_NEAR(edge_to_edge_distance(), m.clearance / g_user_unit_factor, 1e-9);
    }
}

TEST_F(EdgeMeasure, NotTwoSelectedElementsCannotBeMeasured) {
    const int s = define(40, k_shape_circle, mils(10));
    pad(1, 1, s, lPOINT(0, 0));
    EXPECT_EQ(edge_to_edge_distance(), -1.0);
    EXPECT_FALSE(measure_selected_pair(false).ok);
    EXPECT_STREQ(g_last_error_text.GetString(), "Cannot compute distance");
    pad(1, 1, s, lPOINT(mils(50), 0));
    pad(1, 1, s, lPOINT(mils(100), 0));
    DBP two[2];
    EXPECT_EQ(get_two_selected_items(two), -1);
    EXPECT_EQ(edge_to_edge_distance(), -1.0);
    EXPECT_EQ(closest_points_distance(END_PTS(INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX)), -1);
    EXPECT_EQ(closest_points_distance(END_PTS(0, 0, 3, 4)), 5);
    EXPECT_EQ(closest_points_distance(END_PTS(0, 0, 0, -7)), 7);
}

TEST_F(EdgeMeasure, TheDimensionVariantDrawsOnItsOwnLayer) {
    const int s = define(40, k_shape_circle, mils(10));
    pad(1, 1, s, lPOINT(0, 0));
    pad(1, 1, s, lPOINT(mils(100), 0));
    const EDGE_TO_EDGE m = measure_selected_pair(true);
    ASSERT_TRUE(m.ok);
    EXPECT_NEAR(m.clearance, mils(90), 1);
    int layer = 0;
    for (int l = 1; l < 255; ++l)
        if (LAYER_DESCRIPTORS[l].name == k_edge_to_edge_layer)
            layer = l;
    ASSERT_GT(layer, 1) << "the layer is made on first use";
    EXPECT_GT(ELEMENT_TABLES[0].layers[layer].count_elements() +
                  ELEMENT_TABLES[1].layers[layer].count_elements(),
              0);
    EXPECT_FALSE(g_insert_layers.enabled) << "the insert layers are put back";
}

// A custom aperture of a dark circle of the diameter drawn as an outline of many vertices (so
// that the direct conversion does not apply), at an offset.
PrimListBuffer polygon_circle(double d, int n, lPOINT offset = {}) {
    PrimListBuffer b;
    std::vector<lPOINT> v;
    for (int k = 0; k < n; ++k) {
        const double a = 2 * M_PI * k / n;
        v.push_back(lPOINT(offset.x + int32_t(std::lround(d / 2 * std::cos(a))),
                           offset.y + int32_t(std::lround(d / 2 * std::sin(a)))));
    }
    b.append_outline(1, v);
    return b;
}

TEST_F(EdgeMeasure, RoundAndRectangularMacroPadsBecomeCirclePads) {
    UnitsSnapshot units;
    g_db_units_per_mil = 1000;
    PrimListBuffer rect;
    rect.append_rect(1, 20000, 30000, 0, 0);
    PrimListBuffer round;
    round.append_circle(1, 12340, 0, 0);
    PrimListBuffer small;
    small.append_circle(1, 4960, 0, 0);
    PrimListBuffer two;
    two.append_circle(1, 10000, -20000, 0);
    two.append_circle(1, 10000, 20000, 0);
    const int d_rect = define_custom(50, rect);
    const int d_round = define_custom(51, round);
    const int d_small = define_custom(52, small);
    const int d_two = define_custom(53, two);
    const int d_poly = define_custom(54, polygon_circle(30050, 720));
    const int d_plain = define(55, k_shape_square, 10000);
    pad(1, 1, d_rect, lPOINT(100000, 0));
    pad(1, 1, d_round, lPOINT(200000, 0));
    pad(1, 1, d_small, lPOINT(300000, 0));
    pad(1, 1, d_two, lPOINT(400000, 0));
    pad(1, 1, d_poly, lPOINT(500000, 0));
    pad(1, 1, d_plain, lPOINT(600000, 0));
    trace(1, 1, d_round, lPOINT(0, 0), lPOINT(0, 50000));
    pad(0, 1, d_round, lPOINT(700000, 0)); // not selected
    EXPECT_EQ(convert_m_to_c(), 4);
    EXPECT_STREQ(g_status_text.GetString(), "4 pads converted from M to C");
    std::vector<std::string> got;
    for (int t = 0; t < 2; ++t)
        for (SUBLAYER* s = ELEMENT_TABLES[t].layers[1].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                    const APERTURE& a = g_dcode_table.entries[r->slot].aperture;
                    const lPOINT p = r->kind == KIND_PAD ? static_cast<PAD_ITEM*>(i)->pos
                                                         : lPOINT(-1, -1);
                    std::string size = a.shape == k_shape_circle ? std::to_string(a.x) : "";
                    got.push_back(std::to_string(t) + " " + std::to_string(r->kind) + " " +
                                  shape_letter(a.shape) + size + " " + std::to_string(p.x) +
                                  "," + std::to_string(p.y));
                }
    std::sort(got.begin(), got.end());
    // The converted pads are the selection; everything else selected before is not.
    const std::vector<std::string> expected = {
        "0 0 M 400000,0",      // two circles: left alone
        "0 0 M 700000,0",      // not selected
        "0 0 S 600000,0",      // not a macro
        "0 1 M -1,-1",         // a trace
        "1 0 C12300 200000,0", // 12.34 mil rounded down to 12.3
        "1 0 C20000 100000,0", // the rectangle's shorter side
        "1 0 C30000 500000,0", // the 720-gon of 30.05 mil: inscribed, rounded down
        "1 0 C4960 300000,0",  // below 5 mil: not rounded
    };
    EXPECT_EQ(got, expected);
    // Undo gives the macro pads back and takes the circle pads out.
    ASSERT_TRUE(undo_last_step());
    int macros = 0, circles = 0;
    for (int t = 0; t < 2; ++t)
        for (SUBLAYER* s = ELEMENT_TABLES[t].layers[1].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                if (r->kind == KIND_PAD)
                    for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                        const int shape = g_dcode_table.entries[r->slot].aperture.shape;
                        macros += shape == k_shape_custom;
                        circles += shape == k_shape_circle;
                    }
    EXPECT_EQ(macros, 6);
    EXPECT_EQ(circles, 0);
}

} // namespace
