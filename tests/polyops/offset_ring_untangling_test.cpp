// Offset rings that skip the Boolean clean-up (their only tangles cut off where they cross)
// against the same rings cleaned by the engine: on the regions of the largest pour layer of the
// shared test data (hellboard's back copper, read in place) and on the offset oracle's random
// groups, both ways give the same region within the rounding of crossing points: boundaries
// within a unit and a half of each other (GEOS), areas within half a unit along the boundary.
// The fast road must carry most rings, or the comparison says nothing.

#include "geometry/EDGE_CHAIN.h"
#include "geometry/edge_builders.h"
#include "polyops/offset_ring_untangling.h"
#include "polyops/polygon_offset.h"
#include "polysets/regroup_chain.h"
#include "support/boolean_engine_guard.h"
#include "support/geometry_random_polygons.h"
#include "support/geos_polygons.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <regex>
#include <string>
#include <vector>

namespace {

// The G36/G37 regions of an RS-274X file with straight edges only (absolute coordinates, as
// hellboard writes them), one group each, coordinates as written.
std::vector<lPOLYGROUP> straight_regions(const std::string& path) {
    std::ifstream in(path);
    EXPECT_TRUE(in) << path;
    std::vector<lPOLYGROUP> out;
    std::vector<lPOINT> ring;
    bool region = false;
    int64_t x = 0, y = 0;
    const std::regex coord("(?:X(-?[0-9]+))?(?:Y(-?[0-9]+))?D0?([12])\\*");
    std::string line;
    while (std::getline(in, line)) {
        if (line.find("G36") != std::string::npos) {
            region = true;
            ring.clear();
            continue;
        }
        if (line.find("G37") != std::string::npos) {
            region = false;
            while (ring.size() > 1 && ring.front() == ring.back())
                ring.pop_back();
            if (ring.size() >= 3) {
                lPOLY p(ring.data(), int(ring.size()));
                p.orient(false);
                out.emplace_back(p);
            }
            continue;
        }
        if (!region)
            continue;
        for (std::sregex_iterator it(line.begin(), line.end(), coord), end; it != end; ++it) {
            const std::smatch& m = *it;
            if (m[1].matched)
                x = std::stoll(m[1].str()) * 10;
            if (m[2].matched)
                y = std::stoll(m[2].str()) * 10;
            const lPOINT p{int32_t(x), int32_t(y)};
            if (m[3].str() == "2")
                ring.clear();
            if (ring.empty() || !(ring.back() == p))
                ring.push_back(p);
        }
    }
    return out;
}

// The regions of the largest pour layer of the shared test data (hellboard's back copper).
std::vector<lPOLYGROUP> back_copper_pours() {
    std::vector<lPOLYGROUP> regions = straight_regions(
        std::string(QUILLON_TESTDATA_DIR) + "/gerbv/example/hellboard/hellboard.back.gbr");
    EXPECT_GT(regions.size(), 2000u);
    return regions;
}

struct ROADS {
    lPOLYGROUP_CHAIN fast, engine;
};

ROADS offset_both_ways(const lPOLYGROUP& group, int w) {
    ROADS r;
    g_offset_rings_always_cleaned = false;
    r.fast = lPOLYGROUP_CHAIN(offset_group(group, w, false));
    g_offset_rings_always_cleaned = true;
    r.engine = lPOLYGROUP_CHAIN(offset_group(group, w, false));
    g_offset_rings_always_cleaned = false;
    return r;
}

// The offset with no corner cut, no short joints joined and every raw ring cleaned by the
// engine: the region the quick untangling's shortcuts must give.
lPOLYGROUP_CHAIN offset_with_every_loop_to_the_engine(const lPOLYGROUP& group, int w) {
    g_offset_concave_corners_cut = false;
    g_offset_short_joints_joined = false;
    g_offset_rings_always_cleaned = true;
    lPOLYGROUP_CHAIN engine(offset_group(group, w, false));
    g_offset_rings_always_cleaned = false;
    g_offset_short_joints_joined = true;
    g_offset_concave_corners_cut = true;
    return engine;
}

double perimeter_of(const lPOLYGROUP_CHAIN& c) {
    double p = 0;
    for (const lPOLYGROUP* g = c.head; g; g = g->next)
        p += g->perimeter();
    return p;
}

// The union of a chain's groups, each made valid first; `invalid` counts the groups GEOS finds
// invalid.
GEOSGeometry* valid_union(GEOSContextHandle_t ctx, const lPOLYGROUP_CHAIN& chain, int& invalid) {
    std::vector<GEOSGeometry*> parts;
    for (const lPOLYGROUP* g = chain.head; g; g = g->next) {
        GEOSGeometry* p = geos_polygon(ctx, *g);
        if (GEOSisValid_r(ctx, p) != 1) {
            ++invalid;
            GEOSGeometry* v = GEOSMakeValid_r(ctx, p);
            GEOSGeom_destroy_r(ctx, p);
            p = v;
        }
        parts.push_back(p);
    }
    GEOSGeometry* all = GEOSGeom_createCollection_r(ctx, GEOS_GEOMETRYCOLLECTION, parts.data(),
                                                    unsigned(parts.size()));
    GEOSGeometry* u = GEOSUnaryUnion_r(ctx, all);
    GEOSGeom_destroy_r(ctx, all);
    return u;
}

// Both roads' regions agree: areas within half a unit along the boundaries, boundaries within
// `reach` units (1.5: a crossing rounded to whole units each way, and the engine's shifts of
// arc ends by a row).
void expect_same_region(GeosContext& geos, const ROADS& r, const std::string& label,
                        double reach = 1.5) {
    const double allowance = 0.5 * (perimeter_of(r.fast) + perimeter_of(r.engine)) + 1;
    EXPECT_NEAR(r.fast.area(), r.engine.area(), allowance) << label;
    EXPECT_EQ(r.fast.count(), r.engine.count()) << label;
    if (r.fast.is_empty() || r.engine.is_empty())
        return;
    int fast_invalid = 0, engine_invalid = 0;
    GEOSGeometry* a = valid_union(geos.ctx, r.fast, fast_invalid);
    GEOSGeometry* b = valid_union(geos.ctx, r.engine, engine_invalid);
    // The fast road makes nothing invalid that the engine's is not.
    EXPECT_LE(fast_invalid, engine_invalid) << label;
    GEOSGeometry* ba = GEOSBoundary_r(geos.ctx, a);
    GEOSGeometry* bb = GEOSBoundary_r(geos.ctx, b);
    double hd = 0;
    GEOSHausdorffDistance_r(geos.ctx, ba, bb, &hd);
    EXPECT_LE(hd, reach) << label;
    for (GEOSGeometry* g : {a, b, ba, bb})
        GEOSGeom_destroy_r(geos.ctx, g);
}

TEST(OffsetRingUntangling, PourRegionsGiveTheEnginesRegion) {
    EngineGuard engine;
    GeosContext geos;
    const std::vector<lPOLYGROUP> regions = back_copper_pours();
    // Shrunk by a 5 mil aperture (as the fill with traces does, in units of a tenth of the
    // file's) and grown by a 10 mil one.
    for (int w : {-500, 1000}) {
        g_offset_rings_untangled = 0;
        size_t rings = 0;
        // Growing, every third region.
        for (size_t k = 0; k < regions.size(); k += w < 0 ? 1 : 3) {
            const ROADS r = offset_both_ways(regions[k], w);
            expect_same_region(geos, r, "region " + std::to_string(k) + " w " + std::to_string(w));
            rings += r.engine.is_empty() ? 0 : 1;
            if (HasFailure())
                return;
        }
        // Most rings take the fast road both ways (growing, the loops of the concave corners
        // stay inside the ring).
        EXPECT_GT(g_offset_rings_untangled, rings / 2) << "w " << w;
    }
}

// The largest region of the front copper (its pour), shrunk by 500 units and grown and shrunk
// by 100 (the offset benchmark's plane and widths): the loops of its concave corners are cut
// off where the ring crosses itself, at the joint arcs beyond short edges too, and the loops
// inside the concave corners of the grown ring are left inside it, so the one ring skips the
// engine each time and gives the engine's region.
TEST(OffsetRingUntangling, FrontPourSkipsTheEngineBothWays) {
    EngineGuard engine;
    GeosContext geos;
    const std::vector<lPOLYGROUP> regions = straight_regions(
        std::string(QUILLON_TESTDATA_DIR) + "/gerbv/example/hellboard/hellboard.front.gbr");
    ASSERT_FALSE(regions.empty());
    const lPOLYGROUP* pour = &regions.front();
    for (const lPOLYGROUP& g : regions)
        if (std::fabs(g.outline()->area()) > std::fabs(pour->outline()->area()))
            pour = &g;
    for (int w : {-1000, -200, 200}) {
        g_offset_rings_untangled = 0;
        const ROADS r = offset_both_ways(*pour, w);
        expect_same_region(geos, r, "front pour w " + std::to_string(w));
        EXPECT_EQ(g_offset_rings_untangled, 1u) << "w " << w;
    }
}

// Random star polygons of straight edges (many short edges, spikes and deep notches) and random
// groups with holes and arcs, at widths of both signs.
TEST(OffsetRingUntangling, RandomGroupsGiveTheEnginesRegion) {
    EngineGuard engine;
    GeosContext geos;
    std::mt19937 rng(2718);
    std::uniform_int_distribution<int> width{-4000, 4000}, holes{0, 4};
    static const std::vector<lPOINT> lattice = lattice_circle_points(5525);
    g_offset_rings_untangled = 0;
    for (int run = 0; run < 100; ++run) {
        const auto group = run % 2 ? random_group_with_holes(rng, {0, 0}, holes(rng))
                                   : std::make_unique<lPOLYGROUP>(
                                         random_star_polygon(rng, {0, 0}, 5525, lattice, false));
        const int w = width(rng);
        expect_same_region(geos, offset_both_ways(*group, w), "run " + std::to_string(run));
        if (HasFailure())
            return;
    }
    EXPECT_GT(g_offset_rings_untangled, 0u); // spiky stars mostly need the engine
}

// The direct shrink of straight rings (the fill with traces' road) against the engine's
// region: `direct` says whether the direct road answered.
ROADS shrink_directly_and_by_engine(const lPOLYGROUP& group, int w, bool& direct) {
    ROADS r;
    direct = shrink_straight_outline_directly(group, w, r.fast);
    g_offset_rings_always_cleaned = true;
    r.engine = lPOLYGROUP_CHAIN(offset_group(group, w, false));
    g_offset_rings_always_cleaned = false;
    return r;
}

// Every pour of the largest pour layer, shrunk by the fill's 5 mil aperture: where the direct
// shrink answers it gives the engine's region, and it answers for most of them (the others
// have necks narrower than the aperture or vanish).
TEST(OffsetRingUntangling, DirectShrinkOfPoursGivesTheEnginesRegion) {
    EngineGuard engine;
    GeosContext geos;
    const std::vector<lPOLYGROUP> regions = back_copper_pours();
    size_t direct_count = 0;
    for (size_t k = 0; k < regions.size(); ++k) {
        bool direct = false;
        const ROADS r = shrink_directly_and_by_engine(regions[k], -500, direct);
        if (!direct) {
            EXPECT_TRUE(r.fast.is_empty()) << "region " << k;
            continue;
        }
        ++direct_count;
        expect_same_region(geos, r, "region " + std::to_string(k));
        if (HasFailure())
            return;
    }
    EXPECT_GT(direct_count, regions.size() / 2);
}

// Star polygons of straight edges (many short edges, spikes and deep notches, where moved edges
// are swallowed beside convex corners and beside concave arcs) shrunk by widths from a unit to
// most of their size: wherever the direct shrink answers, it gives the engine's region. The
// boundaries lie within 2.5 units: the general offset slides a point where an edge meets an
// arc on tangent up to three units along the tangent, and moves arc ends onto the rounded
// radius, where the direct shrink rounds every point to the nearest unit.
TEST(OffsetRingUntangling, DirectShrinkOfStarsGivesTheEnginesRegion) {
    EngineGuard engine;
    GeosContext geos;
    std::mt19937 rng(1414);
    std::uniform_int_distribution<int> width{-3000, -2};
    static const std::vector<lPOINT> lattice = lattice_circle_points(5525);
    int answered = 0;
    for (int run = 0; run < 300; ++run) {
        const lPOLYGROUP star(random_star_polygon(rng, {0, 0}, 5525, lattice, false));
        const int w = width(rng);
        bool direct = false;
        const ROADS r = shrink_directly_and_by_engine(star, w, direct);
        if (!direct)
            continue;
        ++answered;
        expect_same_region(geos, r, "run " + std::to_string(run) + " w " + std::to_string(w),
                           2.5);
        if (HasFailure())
            return;
    }
    EXPECT_GT(answered, 20); // most stars have necks narrower than the shrink
}

// What the direct shrink leaves to the general offset: a neck narrower than the shrink (the two
// halves come apart), a ring that vanishes, holes, arcs, growing.
TEST(OffsetRingUntangling, DirectShrinkLeavesNecksHolesArcsAndGrowthToTheGeneralOffset) {
    EngineGuard engine;
    // Two 1000-unit squares joined by a neck 100 units wide, with a notch in each square.
    const std::vector<lPOINT> dumbbell{{0, 0},       {1000, 0},    {1000, 450}, {1500, 450},
                                       {1500, 0},    {2500, 0},    {2500, 1000}, {1500, 1000},
                                       {1500, 550},  {1000, 550},  {1000, 1000}, {600, 1000},
                                       {500, 900},   {400, 1000},  {0, 1000}};
    const lPOLYGROUP group(lPOLY(dumbbell.data(), int(dumbbell.size())));
    lPOLYGROUP_CHAIN out;
    EXPECT_FALSE(shrink_straight_outline_directly(group, -200, out));
    EXPECT_TRUE(out.is_empty());
    // Narrower than the neck the shrink answers, with the engine's region.
    GeosContext geos;
    bool direct = false;
    const ROADS r = shrink_directly_and_by_engine(group, -60, direct);
    EXPECT_TRUE(direct);
    expect_same_region(geos, r, "dumbbell w -60");
    EXPECT_FALSE(shrink_straight_outline_directly(group, -3000, out)); // vanishes
    EXPECT_FALSE(shrink_straight_outline_directly(group, 200, out));   // grows
    lPOLYGROUP with_hole(group);
    with_hole.add_hole(new lPOLY(lRECT{1800, 200, 2200, 800}));
    with_hole.orient(true);
    EXPECT_FALSE(shrink_straight_outline_directly(with_hole, -60, out));
    const lPOLYGROUP round(lPOLY::from_circle(0, 0, 1000));
    EXPECT_FALSE(shrink_straight_outline_directly(round, -60, out));
    EXPECT_TRUE(out.is_empty());
}

// A square's ring with a dent (or bump) in its top side, a chorded round notch or chorded
// round corners, as the real layers draw them; a group with a chorded round hole; the top side
// broken by a true arc rising above it (concave corners where it meets the side) or dipping
// below it (convex ones).
lPOLYGROUP shaped_group(const std::string& shape) {
    auto chorded = [](std::vector<lPOINT>& ring, lPOINT c, double r, double from, double to,
                      double chord) {
        const int steps = std::max(2, int(std::ceil(std::fabs(to - from) * r / chord)));
        for (int k = 0; k <= steps; ++k) {
            const double a = from + (to - from) * k / steps;
            ring.push_back({int32_t(std::lround(c.x + r * std::cos(a))),
                            int32_t(std::lround(c.y + r * std::sin(a)))});
        }
    };
    // A ring of straight edges and arcs: arc k runs from vertex k to vertex k + 1 about its
    // centre, counter-clockwise or not.
    using ARCS = std::map<size_t, std::pair<lPOINT, bool>>;
    auto ring_of = [](const std::vector<lPOINT>& v, const ARCS& arcs) {
        EDGE_CHAIN chain;
        for (size_t k = 0; k < v.size(); ++k) {
            const lPOINT a = v[k], b = v[(k + 1) % v.size()];
            const auto arc = arcs.find(k);
            chain.append_edge(arc != arcs.end()
                                  ? arc_edge_about(arc->second.first, a, b, arc->second.second)
                                  : straight_edge(a, b));
        }
        chain.open = false;
        lPOLY ring;
        ring.assign_edge_chain(chain);
        return ring;
    };
    constexpr double PI = 3.14159265358979323846;
    lPOLY poly;
    if (shape == "chamfered pad") {
        // A clearance in a plane of a real layer (arduino-uno's top copper, at a tenth of its
        // size): a rectangle with chamfered corners, one chamfer broken by a short side and a
        // dent of a true arc of 4,000 units, tighter than a growth of 5,000: the arc moves past
        // its centre.
        EDGE_CHAIN chain;
        const lPOINT v[] = {{10457, 0},     {0, 10457},     {0, 43143},     {10457, 53600},
                            {68652, 53600}, {79200, 43134}, {79200, 10466}, {77888, 9164},
                            {76954, 8237},  {68652, 0}};
        for (size_t k = 0; k < std::size(v); ++k) {
            const lPOINT a = v[k], b = v[(k + 1) % std::size(v)];
            chain.append_edge(k == 7 ? arc_edge_about({80200, 5900}, a, b, true)
                                     : straight_edge(a, b));
        }
        chain.open = false;
        poly.assign_edge_chain(chain);
    } else if (shape == "trace fork") {
        // Two 5-mil traces of a real layer (arduino-uno's top copper) leaving a round-ended
        // stub, a slot of 50,000 units between them: grown by 50,000, crossings of its loops
        // round onto the ends of the pieces they cut.
        EDGE_CHAIN chain;
        const lPOINT v[] = {{25000, 50000},   {0, 25000},      {25000, 0},      {175000, 0},
                            {200000, 25000},  {175000, 50000}, {125000, 50000}, {125000, 325000},
                            {100000, 350000}, {25000, 350000}, {0, 325000},     {25000, 300000},
                            {75000, 300000},  {75000, 50000}};
        const std::map<size_t, lPOINT> arc_centres{
            {0, {25000, 25000}},   {1, {25000, 25000}},  {3, {175000, 25000}}, {4, {175000, 25000}},
            {7, {100000, 325000}}, {9, {25000, 325000}}, {10, {25000, 325000}}};
        for (size_t k = 0; k < std::size(v); ++k) {
            const lPOINT a = v[k], b = v[(k + 1) % std::size(v)];
            const auto centre = arc_centres.find(k);
            chain.append_edge(centre != arc_centres.end()
                                  ? arc_edge_about(centre->second, a, b, true)
                                  : straight_edge(a, b));
        }
        chain.open = false;
        poly.assign_edge_chain(chain);
    } else if (shape == "pad neck") {
        // A real layer's outline (StickHub's front copper, shifted): a small round-cornered
        // pad joined to a larger one by a neck 59,054 units wide, narrower than a growth of
        // 50,000 on each side; the loop through the neck's swallowed sites crosses itself.
        const std::vector<lPOINT> v{
            {1279044, 182538}, {1180619, 280963}, {1091461, 224232}, {1082356, 227146},
            {1088583, 253540}, {1088583, 371656}, {1029531, 430708}, {537399, 430708},
            {478347, 371656},  {478347, 361810},  {330708, 361810},  {330708, 391339},
            {311024, 411023},  {114172, 411023},  {94488, 391339},   {94488, 273227},
            {114172, 253543},  {311024, 253543},  {330708, 273227},  {330708, 302756},
            {478347, 302756},  {478347, 253540},  {537399, 194488},  {1010024, 194488},
            {1083762, 165013}, {1083767, 165012}, {1180619, 84113}};
        const ARCS arcs{{0, {{1180619, 182538}, true}},  {1, {{1180619, 182538}, true}},
                        {2, {{1173894, 497481}, false}}, {3, {{1029531, 253540}, true}},
                        {5, {{1029531, 371656}, true}},  {7, {{537399, 371656}, true}},
                        {11, {{311024, 391339}, true}},  {13, {{114172, 391339}, true}},
                        {15, {{114172, 273227}, true}},  {17, {{311024, 273227}, true}},
                        {21, {{537399, 253540}, true}},  {23, {{1173898, 497480}, true}},
                        {25, {{1180619, 182538}, true}}, {26, {{1180619, 182538}, true}}};
        poly = ring_of(v, arcs);
    } else if (shape == "trace and vias") {
        // A real layer's outline (StickHub's front copper): a 5-mil trace bending between two
        // round vias, its bends' outer corners true arcs, steps of a few units and arcs a few
        // units high beside them. Grown by 50,000, a joint arc and a moved side cut a loop off
        // at 0.013 radian, and the arc's circle meets the side again 34 steps (two units) from
        // the rounded crossing.
        const std::vector<lPOINT> v{
            {59771654, -46673191}, {59771654, -43700825}, {59732246, -43661417},
            {59384277, -43661417}, {59272397, -43549537}, {59272021, -43549154},
            {58972756, -43425196}, {58972750, -43425196}, {58972507, -43425197},
            {58423208, -43425197}, {58422351, -43425209}, {58249217, -43353128},
            {58249215, -43353127}, {58249078, -43352990}, {57943545, -43047456},
            {57943406, -43047316}, {57923220, -42999300}, {57923228, -42998601},
            {57923228, -42716042}, {57933071, -42716535}, {58031496, -42618110},
            {57933071, -42519685}, {57887559, -42530840}, {57280407, -41923689},
            {57280270, -41923552}, {57280270, -41923551}, {57204714, -41741717},
            {57204714, -41741700}, {57204719, -41741155}, {57204719, -41329299},
            {57204720, -41329056}, {57204720, -41329054}, {57349599, -40978860},
            {57349894, -40978569}, {57644285, -40684178}, {57736568, -40748379},
            {57834993, -40649954}, {57736568, -40551529}, {57642676, -40620427},
            {57636752, -40620427}, {57615873, -40629075}, {57308516, -40936432},
            {57308133, -40936808}, {57145664, -41329054}, {57145664, -41329056},
            {57145665, -41329299}, {57145665, -41740468}, {57145657, -41741155},
            {57145657, -41741156}, {57238512, -41965311}, {57238712, -41965509},
            {57845801, -42572597}, {57834646, -42618110}, {57864174, -42688400},
            {57864174, -42997692}, {57864160, -42998601}, {57864160, -42998606},
            {57901652, -43089080}, {57901850, -43089276}, {58207258, -43394685},
            {58207455, -43394884}, {58422447, -43484266}, {58423206, -43484267},
            {58423208, -43484267}, {58424180, -43484251}, {58972507, -43484251},
            {58972750, -43484252}, {58972756, -43484252}, {59229956, -43590607},
            {59230261, -43590916}, {59338613, -43699268}, {59338582, -43700825},
            {59338582, -46673191}, {59377990, -46712599}, {59732246, -46712599}};
        const lPOINT via1{57933071, -42618110}, via2{57736568, -40649954};
        const ARCS arcs{{1, {{59732246, -43700825}, true}},
                        {4, {{59251142, -43570034}, true}},
                        {5, {{58972756, -43848425}, true}},
                        {9, {{58423208, -43454724}, true}},
                        {10, {{58423228, -43179134}, false}},
                        {15, {{57992126, -42998583}, false}},
                        {16, {{57893701, -42998601}, true}},
                        {18, {via1, true}},
                        {19, {via1, true}},
                        {20, {via1, true}},
                        {21, {via1, true}},
                        {25, {{57462677, -41741142}, false}},
                        {27, {{57175192, -41741155}, true}},
                        {31, {{57700394, -41329054}, false}},
                        {32, {{57329016, -40957690}, true}},
                        {34, {via2, true}},
                        {35, {via2, true}},
                        {36, {via2, true}},
                        {37, {via2, true}},
                        {39, {{57636752, -40649954}, true}},
                        {41, {{57329013, -40957687}, true}},
                        {42, {{57700394, -41329054}, true}},
                        {46, {{57175185, -41741155}, true}},
                        {48, {{57462677, -41741142}, true}},
                        {51, {via1, true}},
                        {52, {via1, true}},
                        {54, {{57893688, -42998601}, true}},
                        {56, {{57992126, -42998583}, true}},
                        {60, {{58423228, -43179134}, true}},
                        {63, {{58423208, -43454739}, true}},
                        {67, {{58972756, -43848425}, false}},
                        {68, {{59251139, -43570037}, true}},
                        {70, {{59377990, -43700825}, true}},
                        {72, {{59377990, -46673191}, true}},
                        {74, {{59732246, -46673191}, true}}};
        poly = ring_of(v, arcs);
    } else if (shape == "pads and via") {
        // A real layer's outline (StickHub's front copper): two round-cornered pads joined by
        // short necks to each other and to a round via. Grown by 50,000, the loop beside the
        // via crosses itself where a joint arc meets a moved side.
        const std::vector<lPOINT> v{
            {58631890, -41496066}, {58631890, -41486220}, {58779528, -41486220},
            {58779528, -41515749}, {58799212, -41535433}, {58996064, -41535433},
            {59015748, -41515749}, {59015748, -41397637}, {58996064, -41377953},
            {58799212, -41377953}, {58779528, -41397637}, {58779528, -41427166},
            {58631890, -41427166}, {58631890, -41377950}, {58572838, -41318898},
            {58080706, -41318898}, {58021654, -41377950}, {58021654, -41407481},
            {57962808, -41407481}, {57962819, -41406028}, {57864394, -41307603},
            {57765969, -41406028}, {57864394, -41504453}, {57942024, -41466535},
            {58021654, -41466535}, {58021654, -41496066}, {58080706, -41555118},
            {58572838, -41555118}};
        const lPOINT via{57864394, -41406028};
        const ARCS arcs{{3, {{58799212, -41515749}, true}},
                        {5, {{58996064, -41515749}, true}},
                        {7, {{58996064, -41397637}, true}},
                        {9, {{58799212, -41397637}, true}},
                        {13, {{58572838, -41377950}, true}},
                        {15, {{58080706, -41377950}, true}},
                        {19, {via, true}},
                        {20, {via, true}},
                        {21, {via, true}},
                        {22, {via, true}},
                        {25, {{58080706, -41496066}, true}},
                        {27, {{58572838, -41496066}, true}}};
        poly = ring_of(v, arcs);
    } else if (shape == "arc corners") {
        // Corners rounded by true arcs of 3,000 units, tighter than a shrink of 5,000.
        EDGE_CHAIN chain;
        const int32_t r = 3000;
        chain.append_edge(straight_edge({r, 0}, {40000 - r, 0}));
        chain.append_edge(arc_edge_about({40000 - r, r}, {40000 - r, 0}, {40000, r}, true));
        chain.append_edge(straight_edge({40000, r}, {40000, 20000 - r}));
        chain.append_edge(
            arc_edge_about({40000 - r, 20000 - r}, {40000, 20000 - r}, {40000 - r, 20000}, true));
        chain.append_edge(straight_edge({40000 - r, 20000}, {r, 20000}));
        chain.append_edge(arc_edge_about({r, 20000 - r}, {r, 20000}, {0, 20000 - r}, true));
        chain.append_edge(straight_edge({0, 20000 - r}, {0, r}));
        chain.append_edge(arc_edge_about({r, r}, {0, r}, {r, 0}, true));
        chain.open = false;
        poly.assign_edge_chain(chain);
    } else if (shape == "arcs meeting") {
        // Two true arcs meeting at the top, turning by 1/60,000 of a radian there: grown, their
        // joint arc is a fraction of a unit long.
        EDGE_CHAIN chain;
        const lPOINT a{40000, 0}, p{20000, 20000}, b{-24720, 0};
        chain.append_edge(arc_edge_about({20000, 0}, a, p, true));
        chain.append_edge(arc_edge_about({20001, -40000}, p, b, true));
        chain.append_edge(straight_edge(b, a));
        chain.open = false;
        poly.assign_edge_chain(chain);
    } else if (shape == "arc bump" || shape == "arc dip") {
        const bool bump = shape == "arc bump";
        EDGE_CHAIN chain;
        const lPOINT a{40000, 0}, b{40000, 20000}, c{28000, 20000}, d{12000, 20000}, e{0, 20000},
            o{0, 0};
        chain.append_edge(straight_edge(o, a));
        chain.append_edge(straight_edge(a, b));
        chain.append_edge(straight_edge(b, c));
        chain.append_edge(arc_edge_about({20000, bump ? 14000 : 26000}, c, d, bump));
        chain.append_edge(straight_edge(d, e));
        chain.append_edge(straight_edge(e, o));
        chain.open = false;
        poly.assign_edge_chain(chain);
    } else {
        std::vector<lPOINT> ring;
        if (shape == "dent" || shape == "bump") {
            // The top side turns by less than a hundredth of a degree halfway.
            ring = {{0, 0},
                    {40000, 0},
                    {40000, 20000},
                    {20000, shape == "dent" ? 19999 : 20001},
                    {0, 20000}};
        } else if (shape == "step up" || shape == "step down") {
            // The top side steps by a unit over 150 units halfway (a turn of 1/150 radian): up
            // (a concave joint, then a convex one) or down.
            const int32_t to = shape == "step up" ? 20001 : 19999;
            ring = {{0, 0}, {40000, 0}, {40000, 20000}, {20100, 20000}, {19950, to}, {0, to}};
        } else if (shape == "slot" || shape == "wide slot" || shape == "shallow slot") {
            // A slot in the top side with a round end in chords of 660 units, 5,800 units wide
            // and 11,000 deep to its end's centre (as a real pour draws the gap between two
            // pads), 12,000 wide, or with walls of 2,000 only.
            const int32_t half = shape == "wide slot" ? 6000 : 2900;
            const int32_t end = shape == "shallow slot" ? 18000 : 9000;
            ring = {{0, 0}, {40000, 0}, {40000, 20000}, {20000 + half, 20000}};
            chorded(ring, {20000, end}, half, 0, -PI, 660);
            ring.push_back({20000 - half, 20000});
            ring.push_back({0, 20000});
        } else if (shape == "finger") {
            // A finger 5,800 units wide and 11,000 long on the top side, its end round in
            // chords of 660.
            ring = {{0, 0}, {40000, 0}, {40000, 20000}, {22900, 20000}};
            chorded(ring, {20000, 31000}, 2900, 0, PI, 660);
            ring.push_back({17100, 20000});
            ring.push_back({0, 20000});
        } else if (shape == "notch") {
            // A half-round notch of radius 8,000 in the top side, in chords of 900 units.
            ring = {{0, 0}, {40000, 0}, {40000, 20000}};
            chorded(ring, {20000, 20000}, 8000, 0, -PI, 900);
            ring.push_back({0, 20000});
        } else {
            // Corners rounded to 6,000 units in chords of 900.
            chorded(ring, {34000, 6000}, 6000, -PI / 2, 0, 900);
            chorded(ring, {34000, 34000}, 6000, 0, PI / 2, 900);
            chorded(ring, {6000, 34000}, 6000, PI / 2, PI, 900);
            chorded(ring, {6000, 6000}, 6000, PI, 1.5 * PI, 900);
        }
        poly = lPOLY(ring.data(), int(ring.size()));
    }
    lPOLYGROUP group(poly);
    if (shape == "holed") {
        std::vector<lPOINT> hole;
        chorded(hole, {20000, 20000}, 8000, 0, 2 * PI, 900);
        hole.pop_back();
        group.add_hole(new lPOLY(hole.data(), int(hole.size())));
    }
    group.orient(true);
    return group;
}

struct CORNER_CUT_CASE {
    const char* shape;
    int w;
};

// Where the two moved sites of a concave joint cross, the ring is cut there and the loop
// through the vertex left out: the region is the one the engine gives the raw ring with every
// loop in it, near-straight corners whose loop is a needle a fraction of a unit wide, runs of
// sites shorter than the offset whose loops overlap, an arc crossing a straight site, and
// corner arcs tighter than a shrink (moved past their centres, between sides that cross) alike,
// growing and shrinking; an arc moved past its centre between sides that do not cross goes as
// its chord, a detour like a vertex's. Where two sites nearly meet, their joint arc a fraction of a
// unit long is left out. So is a short step in a side, up or down, whose neighbour crosses the
// joint arc beyond it at a shallow angle. Where a crossing rounds onto the end of a piece it
// cuts, the piece goes and the loop starts (or ends) with the piece beyond. A loop whose
// swallowed sites cross each other (a neck between two pads) is split where it crosses, and so
// is one whose joint arc meets a moved side once (beside a via). Where a joint arc and a side
// cross at a small angle, their circle and line meet again within the crossing's rounding
// (a trace between vias). The outlines take the fast road once cut.
TEST(OffsetRingUntangling, CutConcaveCornersGiveTheRawRingsRegion) {
    EngineGuard engine;
    GeosContext geos;
    const CORNER_CUT_CASE cases[] = {
        {"dent", 100},
        {"bump", -100},
        {"dent", 10000},
        {"notch", 10000},
        {"notch", -2000},
        {"round", -10000},
        {"round", 10000},
        {"holed", 10000},
        {"holed", -10000},
        {"arc bump", 10000},
        {"arc dip", -2000},
        {"arc corners", -10000},
        {"arcs meeting", 10000},
        {"step up", 100000},
        {"step down", 100000},
        {"chamfered pad", 10000},
        {"trace fork", 100000},
        {"pad neck", 50000},
        {"trace and vias", 100000},
        {"pads and via", 100000},
    };
    for (const CORNER_CUT_CASE& c : cases) {
        const lPOLYGROUP group = shaped_group(c.shape);
        const std::string label = std::string(c.shape) + " w " + std::to_string(c.w);
        ROADS r;
        g_offset_rings_untangled = 0;
        r.fast = lPOLYGROUP_CHAIN(offset_group(group, c.w, false));
        const size_t untangled = g_offset_rings_untangled;
        r.engine = offset_with_every_loop_to_the_engine(group, c.w);
        expect_same_region(geos, r, label);
        EXPECT_GE(untangled, 1u) << label;
    }
}

struct POCKET_CASE {
    const char* shape;
    int w;
    bool closes; // the pocket is cut off before the raw ring is built
};

// A slot narrower than twice the offset that a grow fills, and a finger as narrow that a shrink
// takes away, are cut off before the raw ring is built (their short end sites no longer leave
// loops crossing one another), and the region is the one the engine gives the raw ring with
// every loop in it; where the slot's walls are too short for a cut across them, the cut goes
// across its round end. A slot too wide for the grow and a grow too small keep their pockets,
// and their regions too.
TEST(OffsetRingUntangling, PocketsTheOffsetClosesAreCutOffFirst) {
    EngineGuard engine;
    GeosContext geos;
    const POCKET_CASE cases[] = {
        {"slot", 10000, true},         {"slot", 14000, true}, {"finger", -10000, true},
        {"wide slot", 10000, false},   {"slot", 2000, false}, {"finger", 10000, false},
        {"shallow slot", 10000, true},
    };
    for (const POCKET_CASE& c : cases) {
        const lPOLYGROUP group = shaped_group(c.shape);
        const std::string label = std::string(c.shape) + " w " + std::to_string(c.w);
        ROADS r;
        g_offset_pockets_closed_count = 0;
        r.fast = lPOLYGROUP_CHAIN(offset_group(group, c.w, false));
        const size_t closed = g_offset_pockets_closed_count;
        r.engine = offset_with_every_loop_to_the_engine(group, c.w);
        expect_same_region(geos, r, label);
        EXPECT_EQ(closed > 0, c.closes) << label;
    }
}

// A 20,000-unit square plane with thermals: each a 2,000-unit pad in a 200-unit gap cut in four
// sides, the spokes at the pad's corners 212 units across between the gaps' ends.
lPOLYGROUP thermal_plane(const std::vector<lPOINT>& pads) {
    lPOLYGROUP plane(lPOLY(lRECT{0, 0, 20000, 20000}));
    for (const lPOINT& c : pads) {
        const int32_t x = c.x, y = c.y;
        for (const lRECT& gap : {lRECT{x - 850, y + 1000, x + 850, y + 1200},
                                 lRECT{x - 850, y - 1200, x + 850, y - 1000},
                                 lRECT{x - 1200, y - 850, x - 1000, y + 850},
                                 lRECT{x + 1000, y - 850, x + 1200, y + 850}})
            plane.add_hole(new lPOLY(gap));
    }
    plane.orient(true);
    return plane;
}

struct THERMAL_CASE {
    const char* label;
    std::vector<lPOINT> pads;
    int w;
    int groups;      // plane and islands
    size_t clusters; // cut apart from the engine's run
    size_t walked;   // cluster shapes united by walking their rings
};

// Shrunk by more than a spoke's half width, a thermal's four grown gaps become one ring round
// its pad, which is left as an island; shrunk less, they overlap nowhere though their boxes
// meet. Cut cluster by cluster, the plane and the islands are the region one engine run over
// every hole gives; a thermal 300 units from the plane's side goes with the engine. A cluster
// whose grown gaps cross cleanly (shrunk by 400) is united by walking its rings, and gives the
// region the engine gives it; where the gaps' moved sides meet end to end (300) or the gaps
// touch (212), the engine unites them.
TEST(OffsetHoleClusters, ThermalsCutApartGiveTheEnginesRegion) {
    EngineGuard engine;
    GeosContext geos;
    const THERMAL_CASE cases[] = {
        {"one thermal", {{10000, 10000}}, -300, 2, 1, 0},
        {"one thermal shrunk more", {{10000, 10000}}, -400, 2, 1, 1},
        {"two thermals alike", {{6000, 6000}, {14000, 13000}}, -300, 3, 2, 0},
        {"two thermals alike shrunk more", {{6000, 6000}, {14000, 13000}}, -400, 3, 2, 1},
        {"gaps apart", {{10000, 10000}}, -200, 1, 1, 1},
        {"gaps touching", {{10000, 10000}}, -212, 1, 1, 0},
        {"at the edge", {{10000, 1500}}, -300, 2, 0, 0},
    };
    for (const THERMAL_CASE& c : cases) {
        const lPOLYGROUP plane = thermal_plane(c.pads);
        ROADS r;
        g_offset_hole_clusters_cut = 0;
        g_offset_hole_clusters_walked_count = 0;
        r.fast = lPOLYGROUP_CHAIN(offset_group(plane, c.w, false));
        EXPECT_EQ(g_offset_hole_clusters_cut, c.clusters) << c.label;
        EXPECT_EQ(g_offset_hole_clusters_walked_count, c.walked) << c.label;
        g_offset_hole_clusters_apart = false;
        r.engine = lPOLYGROUP_CHAIN(offset_group(plane, c.w, false));
        g_offset_hole_clusters_apart = true;
        EXPECT_EQ(r.fast.count(), c.groups) << c.label;
        expect_same_region(geos, r, c.label);
        // The walked clusters against the same clusters united by the engine.
        ROADS walked;
        walked.fast = r.fast;
        g_offset_hole_clusters_walked = false;
        walked.engine = lPOLYGROUP_CHAIN(offset_group(plane, c.w, false));
        g_offset_hole_clusters_walked = true;
        expect_same_region(geos, walked, std::string(c.label) + ", walked");
    }
}

struct GROWN_AREAS_CASE {
    const char* label;
    std::vector<lPOLYGROUP> areas;
    int w;
    size_t walked; // groups of grown areas united by walking their outlines
};

// Grown areas that overlap: round pads and a trace, a plane with a hole and a pad grown across
// the hole's side (two areas and a hole), a pad inside the hole grown over all of it. Where the
// grown outlines cross cleanly they are united along them; where a grown pad's side runs on a
// grown trace's (boxes of one height side by side) the engine unites them. Either way the
// region, once regrouped, is the engine's.
TEST(OffsetGrownAreas, WalkedUnionGivesTheEnginesRegion) {
    EngineGuard engine;
    GeosContext geos;
    auto circle = [](int32_t x, int32_t y, int32_t r) {
        lPOLY p = lPOLY::from_circle(x, y, r);
        p.orient(false);
        return lPOLYGROUP(p);
    };
    auto box = [](int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
        lPOLY p(lRECT{x0, y0, x1, y1});
        p.orient(false);
        return lPOLYGROUP(p);
    };
    auto plane_with_hole = [] {
        lPOLY outline(lRECT{0, 0, 20000, 20000});
        outline.orient(false);
        lPOLYGROUP g(outline);
        lPOLY* hole = new lPOLY(lRECT{6000, 6000, 14000, 14000});
        hole->orient(true);
        g.add_hole(hole);
        return g;
    };
    std::vector<GROWN_AREAS_CASE> cases;
    cases.push_back({"pads and a trace",
                     {circle(0, 0, 1000), box(500, -300, 9500, 300), circle(10000, 0, 1000)},
                     400,
                     1});
    cases.push_back(
        {"a pad across a hole's side", {plane_with_hole(), circle(6500, 10000, 1200)}, 500, 1});
    cases.push_back(
        {"a pad over a hole", {plane_with_hole(), box(6200, 6200, 13800, 13800)}, 500, 1});
    cases.push_back({"boxes of one height side by side",
                     {box(0, 0, 1000, 1000), box(900, 0, 5000, 1000)},
                     400,
                     0});
    for (GROWN_AREAS_CASE& c : cases) {
        lPOLYGROUP_CHAIN chain;
        for (const lPOLYGROUP& g : c.areas)
            chain.push_back(new lPOLYGROUP(g));
        ROADS r;
        r.fast = chain;
        r.engine = chain;
        g_offset_grown_areas_walked_count = 0;
        offset_group_chain(r.fast, c.w, false);
        EXPECT_EQ(g_offset_grown_areas_walked_count, c.walked) << c.label;
        regroup_chain(r.fast, true);
        g_offset_grown_areas_walked = false;
        offset_group_chain(r.engine, c.w, false);
        g_offset_grown_areas_walked = true;
        regroup_chain(r.engine, true);
        EXPECT_EQ(r.fast.count(), 1) << c.label;
        expect_same_region(geos, r, c.label);
    }
}

// Star-shaped holes with round dents (a group of the random groups' generator) in a square
// plane grown by 196: one hole shrinks to a small quadrilateral, and the two loops cut off its
// ring, which meet themselves where their arcs cross straight sides, both go round what is
// left. Where they wind, that is no hole, which the engine's region shows; the loops' windings
// round the ring are now asked.
TEST(OffsetRingUntangling, LoopsRoundWhatIsLeftOfAHoleGoToTheEngine) {
    EngineGuard engine;
    GeosContext geos;
    using ARCS = std::map<size_t, std::pair<lPOINT, bool>>;
    const std::vector<lPOINT> v0{{-63, -716}, {-78, -804}, {0, -765},   {16, -763},  {33, -756},
                                 {39, -752},  {180, -775}, {189, -748}, {195, -700}, {112, -634},
                                 {50, -580},  {-48, -511}, {-75, -520}, {-56, -667}};
    const ARCS a0{{4, {{0, -700}, true}}, {9, {{0, -700}, true}}, {11, {{0, -700}, true}}};
    const std::vector<lPOINT> v1{{-189, -1448}, {-78, -1504}, {0, -1465},   {78, -1504},
                                 {180, -1475},  {126, -1432}, {168, -1301}, {104, -1322},
                                 {39, -1348},   {25, -1340},  {-75, -1220}, {-99, -1232},
                                 {-56, -1367},  {-60, -1375}, {-189, -1352}};
    const ARCS a1{{8, {{0, -1400}, true}}, {12, {{0, -1400}, true}}};
    const std::vector<lPOINT> v2{{-889, -1448}, {-820, -1450}, {-856, -1517}, {-778, -1504},
                                 {-725, -1460}, {-700, -1595}, {-601, -1568}, {-622, -1504},
                                 {-544, -1517}, {-637, -1416}, {-635, -1400}, {-588, -1334},
                                 {-625, -1220}, {-775, -1220}, {-799, -1232}, {-868, -1301}};
    const ARCS a2{
        {9, {{-700, -1400}, true}}, {12, {{-700, -1400}, true}}, {14, {{-700, -1400}, true}}};
    const std::vector<lPOINT> v3{
        {-1589, 652}, {-1517, 544}, {-1466, 588}, {-1400, 505}, {-1301, 532}, {-1283, 544},
        {-1296, 622}, {-1280, 650}, {-1337, 684}, {-1270, 700}, {-1280, 750}, {-1288, 766},
        {-1367, 756}, {-1375, 760}, {-1400, 765}, {-1416, 763}, {-1425, 760}, {-1433, 756},
        {-1478, 804}, {-1568, 799}, {-1463, 716}};
    const ARCS a3{{3, {{-1400, 700}, true}},
                  {6, {{-1400, 700}, true}},
                  {9, {{-1400, 700}, true}},
                  {13, {{-1400, 700}, true}},
                  {15, {{-1400, 700}, true}}};
    const std::pair<const std::vector<lPOINT>*, const ARCS*> holes[] = {
        {&v0, &a0}, {&v1, &a1}, {&v2, &a2}, {&v3, &a3}};
    lPOLYGROUP plane(lPOLY(lRECT{-20000, -20000, 20000, 20000}));
    for (const auto& [v, arcs] : holes) {
        EDGE_CHAIN chain;
        for (size_t k = 0; k < v->size(); ++k) {
            const lPOINT a = (*v)[k], b = (*v)[(k + 1) % v->size()];
            const auto arc = arcs->find(k);
            chain.append_edge(arc != arcs->end()
                                  ? arc_edge_about(arc->second.first, a, b, arc->second.second)
                                  : straight_edge(a, b));
        }
        chain.open = false;
        auto* ring = new lPOLY;
        ring->assign_edge_chain(chain);
        plane.add_hole(ring);
    }
    plane.orient(true);
    expect_same_region(geos, offset_both_ways(plane, 196), "holes grown by 196");
}

struct LONE_HOLE_CASE {
    const char* label;
    int w;
};

// A square with a slot cut in from its right side, and a hole round the slot's end opening
// towards the side: the slot's sides and end lie within the hole's box, so the hole's box meets
// edges of the outline, but none of the hole's edges comes near them. The hole is linked in
// without the engine, growing (the hole shrinks) and shrinking (it grows), and the region is
// the engine's.
TEST(OffsetLoneHoles, AHoleRoundASlotsEndIsLinkedIn) {
    EngineGuard engine;
    GeosContext geos;
    const std::vector<lPOINT> outline{{0, 0},           {100000, 0},    {100000, 45000},
                                      {50000, 45000},   {50000, 55000}, {100000, 55000},
                                      {100000, 100000}, {0, 100000}};
    const std::vector<lPOINT> hole{{30000, 30000}, {70000, 30000}, {70000, 40000}, {40000, 40000},
                                   {40000, 60000}, {70000, 60000}, {70000, 70000}, {30000, 70000}};
    lPOLYGROUP group{lPOLY(outline.data(), int(outline.size()))};
    group.add_hole(new lPOLY(hole.data(), int(hole.size())));
    group.orient(true);
    const LONE_HOLE_CASE cases[] = {{"grown", 4000}, {"shrunk", -4000}};
    for (const LONE_HOLE_CASE& c : cases) {
        g_offset_lone_holes_linked = 0;
        const ROADS r = offset_both_ways(group, c.w);
        EXPECT_EQ(g_offset_lone_holes_linked, 1u) << c.label;
        ASSERT_EQ(r.fast.count(), 1) << c.label;
        EXPECT_NE(r.fast.head->holes(), nullptr) << c.label;
        expect_same_region(geos, r, c.label);
    }
}

} // namespace
