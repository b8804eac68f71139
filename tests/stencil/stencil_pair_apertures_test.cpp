// Pair apertures: the homebase vertex list and its mirror image, facing out, a pair standing
// vertically, two landings at one place, the refusals of every kind as a table, the split,
// rounded and simple variants against their sharp outlines, and the D-code and custom-shape
// pairs.
#include "stencil/stencil_aperture_geometry.h"
#include "stencil/stencil_model.h"

#include "database/DCODE_TABLE.h"
#include "geometry/lPOLY_COLLECTOR.h"
#include "polysets/aperture_outlines.h"
#include "support/database_test_dcode.h"
#include "foundation/round_to_int.h"
#include "support/boolean_engine_guard.h"
#include "support/database_test_env.h"
#include "support/foundation_units_scope.h"
#include "support/stencil_landings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Database units per mil in these tests (set by the fixture).
int32_t k_mil = 0;

APERTURE rect(int32_t x, int32_t y) {
    return test_aperture(k_shape_rectangle, x, y);
}

std::vector<lPOINT> vertices(const lPOLY& p) {
    std::vector<lPOINT> out;
    for (int32_t i = 0; i < p.used; i += p.vertex_size(i))
        out.push_back(p.vertex_point(i));
    return out;
}

std::vector<lPOINT> mils(std::vector<lPOINT> pts) {
    for (lPOINT& p : pts)
        p = {p.x * k_mil, p.y * k_mil};
    return pts;
}

// The ring equals the expected one read from some vertex on, in either direction.
bool same_ring(std::vector<lPOINT> got, const std::vector<lPOINT>& want) {
    if (got.size() != want.size())
        return false;
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t k = 0; k < got.size(); ++k) {
            std::rotate(got.begin(), got.begin() + 1, got.end());
            if (got == want)
                return true;
        }
        std::reverse(got.begin(), got.end());
    }
    return false;
}

std::vector<const lPOLYGROUP*> groups(const lPOLYGROUP_CHAIN& c) {
    std::vector<const lPOLYGROUP*> out;
    for (const lPOLYGROUP* g = c.head; g; g = g->next)
        out.push_back(g);
    return out;
}

// The group of the chain whose box holds the point (null when none).
const lPOLYGROUP* group_around(const lPOLYGROUP_CHAIN& c, lPOINT p) {
    for (const lPOLYGROUP* g : groups(c))
        if (g->polygons->box.contains(p))
            return g;
    return nullptr;
}

class PairApertures : public DatabaseTestEnv {
protected:
    UnitsScope units{1000, k_unit_mil};
    EngineGuard engine;
    void SetUp() override {
        DatabaseTestEnv::SetUp();
        k_mil = round_to_int(g_db_units_per_mil);
    }

    // A model of the kind over two 60 x 40 mil pads 100 mil apart along x (or, vertical, the
    // pads turned and one above the other), reduce/expand 0, nose 20 mil and shoulder 30 mil.
    static STENCIL_MODEL pair_model(int kind, bool vertical = false) {
        STENCIL_MODEL m(kind);
        const APERTURE pad = vertical ? rect(40 * k_mil, 60 * k_mil) : rect(60 * k_mil, 40 * k_mil);
        m.pattern.landings.push_back(test_landing({0, 0}, pad));
        m.pattern.landings.push_back(
            test_landing(vertical ? lPOINT{0, 100 * k_mil} : lPOINT{100 * k_mil, 0}, pad));
        for (CString& s : m.options.reduce_expand)
            s = "0";
        m.options.facing_out = false;
        m.homebase_nose = "20 mil";
        m.homebase_shoulder = "30 mil";
        m.inverted_nose = "10 mil";
        m.depth = "20 mil";
        m.feet = "8 mil";
        m.split = m.rounded = m.simple = false;
        return m;
    }

    static CString failure(STENCIL_MODEL& m) {
        return failure_text([&] { m.pair_apertures(); });
    }
};

TEST_F(PairApertures, HomebaseVertexListAndItsMirrorImage) {
    STENCIL_MODEL m = pair_model(STENCIL_HOMEBASE);
    const lPOLYGROUP_CHAIN pair = m.pair_apertures();
    ASSERT_EQ(m.pattern.aperture_chain.count(), 1);
    const std::vector<lPOINT> want =
        mils({{-30, 20}, {0, 20}, {30, 10}, {30, -10}, {0, -20}, {-30, -20}});
    EXPECT_EQ(vertices(*m.pattern.aperture_chain.head->polygons), want);

    ASSERT_EQ(pair.count(), 2);
    const lPOLYGROUP* first = group_around(pair, {-29 * k_mil, 0});
    const lPOLYGROUP* second = group_around(pair, {129 * k_mil, 0});
    ASSERT_TRUE(first && second && first != second);
    EXPECT_TRUE(same_ring(vertices(*first->polygons), want));
    EXPECT_TRUE(same_ring(vertices(*second->polygons),
                          mils({{130, 20}, {100, 20}, {70, 10}, {70, -10}, {100, -20},
                                {130, -20}})));
    // Both outlines run the same way round.
    EXPECT_GT(first->area(), 0);
    EXPECT_GT(second->area(), 0);
    EXPECT_DOUBLE_EQ(first->area(), 60.0 * 40 * k_mil * k_mil - 30.0 * 10 * k_mil * k_mil);
}

TEST_F(PairApertures, FacingOutPointsBothNosesAway) {
    STENCIL_MODEL m = pair_model(STENCIL_HOMEBASE);
    m.options.facing_out = true;
    const lPOLYGROUP_CHAIN pair = m.pair_apertures();
    const lPOLYGROUP* first = group_around(pair, {-29 * k_mil, 0});
    const lPOLYGROUP* second = group_around(pair, {129 * k_mil, 0});
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(same_ring(vertices(*first->polygons),
                          mils({{30, -20}, {0, -20}, {-30, -10}, {-30, 10}, {0, 20}, {30, 20}})));
    EXPECT_TRUE(same_ring(vertices(*second->polygons),
                          mils({{70, -20}, {100, -20}, {130, -10}, {130, 10}, {100, 20},
                                {70, 20}})));
}

TEST_F(PairApertures, VerticalPairIsTurnedAndTheMirrorLandsOnTheUpperPad) {
    STENCIL_MODEL m = pair_model(STENCIL_HOMEBASE, true);
    const lPOLYGROUP_CHAIN pair = m.pair_apertures();
    const lPOLYGROUP* lower = group_around(pair, {0, -29 * k_mil});
    const lPOLYGROUP* upper = group_around(pair, {0, 129 * k_mil});
    ASSERT_TRUE(lower && upper && lower != upper);
    EXPECT_TRUE(same_ring(vertices(*lower->polygons),
                          mils({{-20, -30}, {-20, 0}, {-10, 30}, {10, 30}, {20, 0}, {20, -30}})));
    EXPECT_TRUE(same_ring(vertices(*upper->polygons),
                          mils({{-20, 130}, {-20, 100}, {-10, 70}, {10, 70}, {20, 100},
                                {20, 130}})));
}

TEST_F(PairApertures, TwoLandingsAtOnePlaceCountAsVerticalWithPitchZero) {
    STENCIL_MODEL m = pair_model(STENCIL_HOMEBASE);
    m.pattern.landings[1].centre = {0, 0};
    m.pattern.landings[0].aperture = rect(40 * k_mil, 60 * k_mil);
    m.pattern.landings[0].build_outline();
    const lPOLYGROUP_CHAIN pair = m.pair_apertures();
    ASSERT_EQ(pair.count(), 2);
    // Built across the local frame (60 along the axis) and turned: both cover the one pad.
    for (const lPOLYGROUP* g : groups(pair))
        EXPECT_EQ(g->polygons->box, (lRECT{-20 * k_mil, -30 * k_mil, 20 * k_mil, 30 * k_mil}));
}

struct REFUSAL {
    const char* name;
    int kind;
    const char* nose;     // homebase nose (kind 1) or inverted nose
    const char* shoulder; // shoulder (kind 1) or depth
    const char* feet;
    const char* reduce;   // the four sides
    bool rounded;
    const char* message;  // null: accepted
};

TEST_F(PairApertures, RefusalsOfEveryKind) {
    const REFUSAL cases[] = {
        {"shoulder equals width", 1, "20 mil", "60 mil", "8 mil", "0", false,
         "Invalid shoulder dimension"},
        {"shoulder just below width", 1, "20 mil", "59 mil", "8 mil", "0", false, nullptr},
        {"negative shoulder", 1, "20 mil", "-1 mil", "8 mil", "0", false,
         "Invalid shoulder dimension"},
        {"nose equals height", 1, "40 mil", "30 mil", "8 mil", "0", false,
         "Invalid nose dimension"},
        {"nose as a percentage of the height", 1, "100%", "30 mil", "8 mil", "0", false,
         "Invalid nose dimension"},
        {"inverted nose equals height", 2, "40 mil", "20 mil", "8 mil", "0", false,
         "Invalid nose dimension"},
        {"depth equals width", 2, "10 mil", "60 mil", "8 mil", "0", false,
         "Invalid shoulder dimension"},
        {"V homebase ignores the nose", 3, "40 mil", "20 mil", "8 mil", "0", false, nullptr},
        {"V depth equals width", 3, "10 mil", "60 mil", "8 mil", "0", false,
         "Invalid shoulder dimension"},
        {"feet reach half the height", 2, "10 mil", "20 mil", "20 mil", "0", false,
         "Invalid stencil dimensions"},
        {"V feet reach half the height", 3, "10 mil", "20 mil", "20 mil", "0", false,
         "Invalid stencil dimensions"},
        {"rounded feet beyond the depth", 2, "10 mil", "10 mil", "12 mil", "0", true,
         "Invalid stencil dimensions"},
        {"pad reduced away", 1, "20 mil", "30 mil", "8 mil", "-60%", false,
         "Invalid stencil dimensions"},
    };
    for (const REFUSAL& c : cases) {
        STENCIL_MODEL m = pair_model(c.kind);
        if (c.kind == STENCIL_HOMEBASE) {
            m.homebase_nose = c.nose;
            m.homebase_shoulder = c.shoulder;
        } else {
            m.inverted_nose = c.nose;
            m.depth = c.shoulder;
        }
        m.feet = c.feet;
        m.rounded = c.rounded;
        ASSERT_EQ(m.options.set_reduce_expand(c.reduce), CString()) << c.name;
        const CString got = failure(m);
        EXPECT_EQ(got, CString(c.message ? c.message : "no failure")) << c.name;
    }
}

TEST_F(PairApertures, PadReducedToNothingIsRefusedButOneUnitIsKept) {
    // 60 mil less 29.999 and 30 mil leaves 1 unit: accepted; 0 units are refused.
    STENCIL_MODEL m = pair_model(STENCIL_CUSTOM_PAIR);
    m.dcode = 0;
    m.pattern.aperture_chain.assign_group(
        *std::unique_ptr<lPOLYGROUP>(centred_rectangle_group(10, 10)));
    ASSERT_EQ(m.options.set_reduce_expand("-29.999 mil, -30 mil, 0, 0"), CString());
    EXPECT_EQ(failure(m), CString("no failure"));
    ASSERT_EQ(m.options.set_reduce_expand("-30 mil, -30 mil, 0, 0"), CString());
    EXPECT_EQ(failure(m), CString("Invalid stencil dimensions"));
}

// Every variant stays inside the sharp box of the reduced pad and covers less than it; the split
// ones come in two polygons, the rounded ones carry arcs.
TEST_F(PairApertures, VariantsOfTheHomebaseShapes) {
    struct VARIANT {
        const char* name;
        int kind;
        bool split, rounded, simple;
        int polygons;
        bool arcs;
    } variants[] = {
        {"homebase", 1, false, false, false, 1, false},
        {"homebase split", 1, true, false, false, 2, false},
        {"homebase rounded", 1, false, true, false, 1, true},
        {"homebase rounded split", 1, true, true, false, 2, true},
        {"inverted", 2, false, false, false, 1, false},
        {"inverted split", 2, true, false, false, 2, false},
        {"inverted rounded simple", 2, false, true, true, 1, true},
        {"inverted rounded", 2, false, true, false, 1, true},
        {"inverted rounded split", 2, true, true, false, 2, true},
        {"V", 3, false, false, false, 1, false},
        {"V split and rounded do not apply", 3, true, true, false, 1, false},
    };
    for (const VARIANT& v : variants) {
        STENCIL_MODEL m = pair_model(v.kind);
        m.split = v.split;
        m.rounded = v.rounded;
        m.simple = v.simple;
        lPOLYGROUP_CHAIN pair;
        ASSERT_NO_THROW(pair = m.pair_apertures()) << v.name;
        const lPOLYGROUP_CHAIN& single = m.pattern.aperture_chain;
        EXPECT_EQ(single.count(), v.polygons) << v.name;
        EXPECT_EQ(pair.count(), 2 * v.polygons) << v.name;
        bool arcs = false;
        double area = 0;
        for (const lPOLYGROUP* g : groups(single)) {
            arcs = arcs || g->has_arcs();
            const lRECT& b = g->polygons->box;
            EXPECT_GE(b.xmin, -30 * k_mil) << v.name;
            EXPECT_LE(b.xmax, 30 * k_mil) << v.name;
            EXPECT_GE(b.ymin, -20 * k_mil) << v.name;
            EXPECT_LE(b.ymax, 20 * k_mil) << v.name;
            area += std::abs(g->area());
        }
        EXPECT_EQ(arcs, v.arcs) << v.name;
        EXPECT_GT(area, 0.3 * 60 * 40 * k_mil * k_mil) << v.name;
        EXPECT_LT(area, 60.0 * 40 * k_mil * k_mil) << v.name;
    }
}

TEST_F(PairApertures, InvertedHomebasePlainVertexList) {
    STENCIL_MODEL m = pair_model(STENCIL_INVERTED_HOMEBASE);
    m.pair_apertures();
    // W 60, H 40, inverted nose 10, depth 20, feet 8 (m = 8).
    EXPECT_EQ(vertices(*m.pattern.aperture_chain.head->polygons),
              mils({{-30, 20}, {30, 20}, {30, 12}, {22, 12}, {10, 5}, {10, -5}, {22, -12},
                    {30, -12}, {30, -20}, {-30, -20}}));
}

TEST_F(PairApertures, DcodePairTakesTheReducedPadSize) {
    define_test_dcode(20, k_shape_square, 50 * k_mil, 0);
    STENCIL_MODEL m = pair_model(STENCIL_CUSTOM_PAIR);
    m.dcode = 20;
    ASSERT_EQ(m.options.set_reduce_expand("-10%"), CString());
    const lPOLYGROUP_CHAIN pair = m.pair_apertures();
    ASSERT_EQ(pair.count(), 2);
    // 60 x 40 less 10 percent on each side: 48 x 32, rectangles on both pads.
    const lPOLYGROUP* first = group_around(pair, {0, 0});
    const lPOLYGROUP* second = group_around(pair, {100 * k_mil, 0});
    ASSERT_TRUE(first && second && first != second);
    EXPECT_EQ(first->polygons->box, (lRECT{-24 * k_mil, -16 * k_mil, 24 * k_mil, 16 * k_mil}));
    EXPECT_EQ(second->polygons->box, (lRECT{76 * k_mil, -16 * k_mil, 124 * k_mil, 16 * k_mil}));
    EXPECT_DOUBLE_EQ(std::abs(first->area()), 48.0 * 32 * k_mil * k_mil);

    m.dcode = 77;
    EXPECT_EQ(failure(m), CString("D77 is undefined"));
}

TEST_F(PairApertures, AsymmetricReductionOfACustomDcodeIsRefused) {
    // An L-shaped custom aperture: no standard shape.
    const APERTURE ell = ell_aperture(k_mil);
    ASSERT_EQ(ell.shape, k_shape_custom);
    ASSERT_TRUE(define_dcode(ell, 30));
    STENCIL_MODEL m = pair_model(STENCIL_CUSTOM_PAIR);
    m.dcode = 30;
    ASSERT_EQ(m.options.set_reduce_expand("-5 mil, 0, 0, 0"), CString());
    EXPECT_EQ(failure(m), CString("Asymmetrical reduce/expand not supported for custom shapes (M)"));
    // Symmetric: the outline is offset evenly by the smaller change (the height stays 30 mil,
    // so nothing changes) and stays within the reduced 50 x 30 mil.
    ASSERT_EQ(m.options.set_reduce_expand("-5 mil"), CString());
    ASSERT_EQ(failure(m), CString("no failure"));
    const lPOLYGROUP_CHAIN pair = m.pair_apertures();
    ASSERT_EQ(pair.count(), 2);
    const lRECT box = m.pattern.aperture_chain.get_bbox();
    EXPECT_NEAR(box.xmax - box.xmin, 40 * k_mil, 2);
    EXPECT_NEAR(box.ymax - box.ymin, 30 * k_mil, 2);
    // Reduced by 10 mil on every side (40 x 20 mil): the outline shrinks by 5 mil all round.
    ASSERT_EQ(m.options.set_reduce_expand("-10 mil"), CString());
    ASSERT_EQ(failure(m), CString("no failure"));
    const lRECT small = m.pattern.aperture_chain.get_bbox();
    EXPECT_NEAR(small.xmax - small.xmin, 30 * k_mil, 2);
    EXPECT_NEAR(small.ymax - small.ymin, 20 * k_mil, 2);
}

TEST_F(PairApertures, CustomShapeOfThePatternIsUsedUnchanged) {
    STENCIL_MODEL m = pair_model(STENCIL_CUSTOM_PAIR);
    m.dcode = 0;
    m.pattern.aperture_chain.assign_group(
        *std::unique_ptr<lPOLYGROUP>(centred_rectangle_group(20 * k_mil, 10 * k_mil)));
    ASSERT_EQ(m.options.set_reduce_expand("0, -4 mil, 0, 0"), CString());
    const lPOLYGROUP_CHAIN pair = m.pair_apertures();
    // The shape itself stays where it was; the pair's copies carry the shift.
    EXPECT_EQ(m.pattern.aperture_chain.get_bbox(),
              (lRECT{-10 * k_mil, -5 * k_mil, 10 * k_mil, 5 * k_mil}));
    const std::vector<const lPOLYGROUP*> g = groups(pair);
    ASSERT_EQ(g.size(), 2u);
    // First the shape over the first pad (moved by -2 mil), then its mirror image.
    EXPECT_EQ(g[0]->polygons->box, (lRECT{-12 * k_mil, -5 * k_mil, 8 * k_mil, 5 * k_mil}));
    EXPECT_EQ(g[1]->polygons->box, (lRECT{92 * k_mil, -5 * k_mil, 112 * k_mil, 5 * k_mil}));
}

TEST_F(PairApertures, CollectorResetAndRectangleHelpers) {
    lPOLY_COLLECTOR c;
    c.add_point(0, 0);
    c.add_point(10, 0);
    c.reset();
    EXPECT_TRUE(c.empty());
    for (const lPOINT p : {lPOINT{0, 0}, lPOINT{0, 7}, lPOINT{5, 7}, lPOINT{5, 0}})
        c.add_point(p);
    const std::unique_ptr<lPOLYGROUP> g(group_from_collector(c));
    EXPECT_EQ(g->tag, -64);
    EXPECT_EQ(g->polygons->box, (lRECT{0, 0, 5, 7}));
    EXPECT_FALSE(c.empty()); // the collector keeps its contents
    const std::unique_ptr<lPOLYGROUP> r(centred_rectangle_group(7, 4));
    EXPECT_EQ(r->polygons->box, (lRECT{-3, -2, 4, 2}));
    EXPECT_EQ(r->tag, -64);
}

} // namespace
