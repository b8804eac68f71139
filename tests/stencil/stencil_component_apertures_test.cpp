// Component apertures: the frames of every arrangement as a table (two pads, a horizontal and a
// vertical row, the four sides of a QFP), a custom pad kept exactly without reduction, round pads,
// the refusals (too many rows, error 164, a size the shape cannot take) that leave the pattern
// chain as it was, and build_apertures routing pair kinds to the pair geometry.
#include "stencil/stencil_model.h"

#include "foundation/messages.h"
#include "foundation/round_to_int.h"
#include "support/boolean_engine_guard.h"
#include "support/database_test_env.h"
#include "support/foundation_units_scope.h"
#include "support/stencil_landings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Database units per mil in these tests (set by the fixture).
int32_t k_mil = 0;

APERTURE shape(int s, int32_t x, int32_t y) {
    return test_aperture(s, x, y);
}

lRECT mil_box(int x1, int y1, int x2, int y2) {
    return {x1 * k_mil, y1 * k_mil, x2 * k_mil, y2 * k_mil};
}

// The groups' boxes in chain order reversed: the pattern order of the landings.
std::vector<lRECT> boxes_in_landing_order(const lPOLYGROUP_CHAIN& c) {
    std::vector<lRECT> out;
    for (const lPOLYGROUP* g = c.head; g; g = g->next)
        out.insert(out.begin(), g->polygons->box);
    return out;
}

class ComponentApertures : public DatabaseTestEnv {
protected:
    UnitsScope units{1000, k_unit_mil};
    EngineGuard engine;
    void SetUp() override {
        DatabaseTestEnv::SetUp();
        k_mil = round_to_int(g_db_units_per_mil);
    }

    static STENCIL_MODEL component(const std::vector<std::pair<lPOINT, APERTURE>>& pads,
                                   const char* reduce) {
        STENCIL_MODEL m(STENCIL_COMPONENT);
        for (const auto& [c, a] : pads)
            m.pattern.landings.push_back(test_landing({c.x * k_mil, c.y * k_mil}, a));
        EXPECT_EQ(m.options.set_reduce_expand(reduce), CString());
        return m;
    }

    static CString failure(STENCIL_MODEL& m) {
        return failure_text([&] { m.build_apertures(); });
    }
};

TEST_F(ComponentApertures, FramesOfEveryArrangement) {
    const APERTURE wide = shape(k_shape_rectangle, 60 * k_mil, 20 * k_mil);
    const APERTURE tall = shape(k_shape_rectangle, 20 * k_mil, 60 * k_mil);
    const APERTURE chip = shape(k_shape_rectangle, 60 * k_mil, 40 * k_mil);
    struct CASE {
        const char* name;
        std::vector<std::pair<lPOINT, APERTURE>> pads;
        std::vector<lRECT> want; // in landing order
    } cases[] = {
        // Left -10 percent: each aperture shrinks on the side facing away from the other pad.
        {"two pads side by side",
         {{{0, 0}, chip}, {{100, 0}, chip}},
         {mil_box(-24, -20, 30, 20), mil_box(70, -20, 124, 20)}},
        // A horizontal row: left and right act in y, no mirroring.
        {"horizontal row",
         {{{0, 0}, tall}, {{50, 0}, tall}, {{100, 0}, tall}},
         {mil_box(-10, -24, 10, 30), mil_box(40, -24, 60, 30), mil_box(90, -24, 110, 30)}},
        // A vertical row: left and right act in x.
        {"vertical row",
         {{{0, 0}, wide}, {{0, 50}, wide}, {{0, 100}, wide}},
         {mil_box(-24, -10, 30, 10), mil_box(-24, 40, 30, 60), mil_box(-24, 90, 30, 110)}},
        // Four sides: the bottom and top pads exchange width and height, the right pads mirror
        // their shift in x, the top pads in y: the outer side shrinks everywhere.
        {"QFP",
         {{{50, 0}, tall},
          {{150, 0}, tall},
          {{0, 50}, wide},
          {{0, 150}, wide},
          {{200, 50}, wide},
          {{200, 150}, wide},
          {{50, 200}, tall},
          {{150, 200}, tall}},
         {mil_box(40, -24, 60, 30), mil_box(140, -24, 160, 30), mil_box(-24, 40, 30, 60),
          mil_box(-24, 140, 30, 160), mil_box(170, 40, 224, 60), mil_box(170, 140, 224, 160),
          mil_box(40, 170, 60, 224), mil_box(140, 170, 160, 224)}},
    };
    for (const CASE& c : cases) {
        STENCIL_MODEL m = component(c.pads, "-10%, 0, 0, 0");
        ASSERT_NO_THROW(m.build_apertures()) << c.name;
        EXPECT_EQ(boxes_in_landing_order(m.pattern.pattern_chain), c.want) << c.name;
    }
}

TEST_F(ComponentApertures, UnreducedCustomPadKeepsItsExactOutline) {
    // An L-shaped pad drawn off its origin.
    const APERTURE ell = ell_aperture(k_mil);
    ASSERT_EQ(ell.shape, k_shape_custom);
    STENCIL_MODEL m = component({{{0, 0}, ell}, {{100, 0}, ell}}, "0");
    ASSERT_EQ(failure(m), CString("no failure"));
    int k = 1;
    for (const lPOLYGROUP* g = m.pattern.pattern_chain.head; g; g = g->next, --k) {
        const lPOLY want = m.pattern.landings[size_t(k)].placed_outline();
        EXPECT_EQ(g->polygons->box, want.box);
        EXPECT_DOUBLE_EQ(std::abs(g->area()), std::abs(lPOLYGROUP(want).area()));
    }
    // The landing's outline group is centred on its box.
    const lRECT b = m.pattern.landings[0].outline_group().get_bbox();
    EXPECT_EQ(b, mil_box(-20, -15, 20, 15));

    // Reduced by 2 mil on every side: the outline offset inwards, over the middle of its pad.
    ASSERT_EQ(m.options.set_reduce_expand("-2 mil"), CString());
    ASSERT_EQ(failure(m), CString("no failure"));
    const lRECT r = m.pattern.pattern_chain.head->polygons->box; // the second landing
    const lRECT pad = m.pattern.landings[1].placed_box();
    EXPECT_NEAR(r.xmin, pad.xmin + 2 * k_mil, 2);
    EXPECT_NEAR(r.xmax, pad.xmax - 2 * k_mil, 2);
    EXPECT_NEAR(r.ymin, pad.ymin + 2 * k_mil, 2);
    EXPECT_NEAR(r.ymax, pad.ymax - 2 * k_mil, 2);
}

TEST_F(ComponentApertures, RoundPadsShrinkAsCirclesOrObrounds) {
    const APERTURE round = shape(k_shape_circle, 40 * k_mil, 0);
    STENCIL_MODEL m = component({{{0, 0}, round}, {{100, 0}, round}}, "-10%");
    m.build_apertures();
    for (const lPOLYGROUP* g = m.pattern.pattern_chain.head; g; g = g->next) {
        EXPECT_NEAR(std::abs(g->area()), M_PI * 16.0 * k_mil * 16.0 * k_mil, 1e-4 * 256e6);
        EXPECT_EQ(g->polygons->box.xmax - g->polygons->box.xmin, 32 * k_mil);
    }
    // Reduced unevenly a round pad becomes an obround of the reduced size, not a ring.
    ASSERT_EQ(m.options.set_reduce_expand("-10%, -10%, 0, 0"), CString());
    m.build_apertures();
    const lRECT b = m.pattern.pattern_chain.head->polygons->box;
    EXPECT_EQ(b.xmax - b.xmin, 32 * k_mil);
    EXPECT_EQ(b.ymax - b.ymin, 40 * k_mil);
    EXPECT_GT(std::abs(m.pattern.pattern_chain.head->area()), 0.8 * 32 * 40 * k_mil * k_mil);
}

TEST_F(ComponentApertures, RefusalsKeepThePatternChain) {
    const APERTURE chip = shape(k_shape_rectangle, 60 * k_mil, 40 * k_mil);
    const APERTURE bullet = shape(k_shape_bullet, 60 * k_mil, 40 * k_mil);
    struct CASE {
        const char* name;
        std::vector<std::pair<lPOINT, APERTURE>> pads;
        const char* reduce;
        const char* message; // prefix
        int error_code;
    } cases[] = {
        {"pad in the middle",
         {{{0, 0}, chip}, {{200, 0}, chip}, {{0, 200}, chip}, {{200, 200}, chip}, {{100, 100}, chip}},
         "-5%", "Component has too many rows (max 4 allowed)", 0},
        {"reduced away", {{{0, 0}, chip}, {{100, 0}, chip}}, "-60%, -60%, 0, 0", "", 164},
        {"bullet taller than long", {{{0, 0}, bullet}, {{100, 0}, bullet}},
         "0, 0, 20 mil, 20 mil", "Cannot change ", 0},
    };
    for (const CASE& c : cases) {
        STENCIL_MODEL m = component(c.pads, c.reduce);
        m.pattern.pattern_chain.assign_polygon(lPOLY(lRECT{0, 0, 5, 5}));
        report_error(0);
        const CString got = failure(m);
        EXPECT_EQ(got.Left(int(strlen(c.message))), CString(c.message)) << c.name << ": " << got.GetString();
        EXPECT_EQ(g_last_error_code, c.error_code) << c.name;
        if (c.error_code) {
            ASSERT_FALSE(sink.boxes.empty()) << c.name;
            EXPECT_NE(std::string(sink.boxes.back().text.GetString())
                          .find("Pad dimensions do not allow creation of aperture"),
                      std::string::npos);
        }
        ASSERT_EQ(m.pattern.pattern_chain.count(), 1) << c.name;
        EXPECT_EQ(m.pattern.pattern_chain.head->polygons->box, (lRECT{0, 0, 5, 5})) << c.name;
    }
}

TEST_F(ComponentApertures, PairKindsBuildThePairChain) {
    STENCIL_MODEL m(STENCIL_HOMEBASE);
    const APERTURE chip = shape(k_shape_rectangle, 60 * k_mil, 40 * k_mil);
    m.pattern.landings.push_back(test_landing({0, 0}, chip));
    m.pattern.landings.push_back(test_landing({100 * k_mil, 0}, chip));
    ASSERT_EQ(m.options.set_reduce_expand("0"), CString());
    m.homebase_nose = "20 mil";
    m.homebase_shoulder = "30 mil";
    m.split = m.rounded = m.options.facing_out = false;
    m.build_apertures();
    EXPECT_EQ(m.pattern.pattern_chain.count(), 2);
    EXPECT_EQ(m.pattern.pattern_chain.get_bbox(), mil_box(-30, -20, 130, 20));
}

} // namespace
