// The group chain repair: hand cases of the Parts' edge cases, faults at each engine step, and
// seeded random self-crossing groups checked against GEOS (validity) and Clipper (area).

#include "foundation/exceptions.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "geometry/lPOLY_COLLECTOR.h"
#include "polyops/SET_OPERATION.h"
#include "polyops/group_chain_repair.h"
#include "polyops/self_crossing_split.h"
#include "support/engine_fault_step.h"
#include "support/geometry_lpoly_words.h"
#include "support/geos_polygons.h"
#include "support/random_crossing_rings.h"
#include "support/self_crossing_rings.h"
#include "support/set_operation_oracles.h"
#include "support/thermal_groups.h"

#include "polyops/set_operations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

// The repair reaches the Boolean engine through the polygon sets' hooks, as in the program.
[[maybe_unused]] const bool engine_ready = (install_boolean_engine(), true);

std::string words_of(const lPOLYGROUP_CHAIN& c) {
    std::string s;
    for (const lPOLYGROUP* g = c.head; g; g = g->next) {
        for (const lPOLY* p = g->polygons; p; p = p->next) {
            s += "{";
            for (int32_t i = 0; i < p->used; ++i)
                s += std::to_string(p->coords[i]) + ",";
            s += "}";
        }
        s += "|";
    }
    return s;
}

std::string words_of_group(const lPOLYGROUP& g) {
    std::string s;
    for (const lPOLY* p = g.polygons; p; p = p->next) {
        s += "{";
        for (int32_t i = 0; i < p->used; ++i)
            s += std::to_string(p->coords[i]) + ",";
        s += "}";
    }
    return s;
}

lPOLYGROUP_CHAIN one_group(const lPOLY& outline, const std::vector<lPOLY>& holes = {}) {
    lPOLYGROUP_CHAIN c;
    auto* g = new_poly_group(new lPOLY(outline));
    for (auto it = holes.rbegin(); it != holes.rend(); ++it)
        g->add_hole(new lPOLY(*it));
    c.push_front(g);
    return c;
}

TEST(RepairGroupChain, SimpleDisjointSquaresAreLeftAlone) {
    lPOLYGROUP_CHAIN c = one_group(square_ring(0, 0, 100));
    c.push_front(new_poly_group(new lPOLY(square_ring(200, 0, 100))));
    const std::string before = words_of(c);
    EXPECT_FALSE(repair_group_chain(c, 10, 0));
    EXPECT_EQ(words_of(c), before);
}

struct REPAIR_CASE {
    std::string name;
    std::vector<lPOINT> outline;
    std::vector<std::vector<lPOINT>> holes;
    uint8_t split_first;
    int groups;  // -1: not fixed
    double area; // -1: Clipper's even-odd area of the rings
};

class RepairTable : public FoundationTestEnv, public ::testing::WithParamInterface<REPAIR_CASE> {};

TEST_P(RepairTable, GivesValidGroupsOfTheSameArea) {
    const REPAIR_CASE& c = GetParam();
    std::vector<lPOLY> holes;
    for (const auto& h : c.holes)
        holes.push_back(ring_of_points(h));
    lPOLYGROUP_CHAIN chain = one_group(ring_of_points(c.outline), holes);
    EXPECT_TRUE(repair_group_chain(chain, 10, c.split_first));
    const lPOLYGROUP_CHAIN input = one_group(ring_of_points(c.outline), holes);
    const double area =
        c.area >= 0 ? c.area : clipper_area(input.head, nullptr, SET_UNION, ClipperLib::pftEvenOdd);
    if (c.groups >= 0)
        EXPECT_EQ(chain.count(), c.groups);
    EXPECT_NEAR(chain.area(), area, 0.002 * area + 50);
    EXPECT_EQ(ring_check_failure(chain.head), "");
}

const std::vector<lPOINT> k_figure_eight{{0, 0}, {2000, 2000}, {2000, 0}, {0, 2000}};
const std::vector<lPOINT> k_square{{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}};

INSTANTIATE_TEST_SUITE_P(
    Cases, RepairTable,
    ::testing::Values(
        REPAIR_CASE{"FigureEight", k_figure_eight, {}, 0, 2, 2000000},
        REPAIR_CASE{"FigureEightSplitFirst", k_figure_eight, {}, 1, 2, 2000000},
        // A hole sticking out across the outline: the square minus the part inside.
        REPAIR_CASE{"ProtrudingHole",
                    k_square,
                    {{{800, 200}, {800, 600}, {1200, 600}, {1200, 200}}},
                    0,
                    1,
                    1000000 - 80000},
        REPAIR_CASE{"ProtrudingHoleSplitFirst",
                    k_square,
                    {{{800, 200}, {800, 600}, {1200, 600}, {1200, 200}}},
                    1,
                    1,
                    1000000 - 80000},
        // Two holes overlapping each other: read even-odd, the overlap is material again.
        REPAIR_CASE{"OverlappingHoles",
                    k_square,
                    {{{100, 100}, {100, 500}, {500, 500}, {500, 100}},
                     {{300, 300}, {300, 700}, {700, 700}, {700, 300}}},
                    0,
                    2,
                    1000000 - 280000 + 40000},
        // The outline wound twice round: the inner loop is a hole (even-odd).
        REPAIR_CASE{"DoubleWinding", k_double_winding_ring, {}, 0, -1, -1},
        // A spike that runs out through the outline's edge and back.
        REPAIR_CASE{"Spike",
                    {{0, 0},
                     {1000, 0},
                     {1000, 1000},
                     {500, 1000},
                     {500, 1500},
                     {510, 1500},
                     {510, 1000},
                     {0, 1000}},
                    {},
                    0,
                    -1,
                    1000000 + 5000}),
    [](const ::testing::TestParamInfo<REPAIR_CASE>& info) { return info.param.name; });

TEST(RepairGroupChain, OutlineCollapsingWhileCleanedDisappears) {
    // A bow-tie whose lobes are only a few units wide: nothing of it is kept.
    lPOLYGROUP_CHAIN chain = one_group(ring_of_points({{0, 0}, {4, 4}, {4, 0}, {0, 4}}));
    repair_group_chain(chain, 10, 0);
    EXPECT_NEAR(chain.area(), 0, 20);
}

TEST(RepairGroupChain, TouchingLoopsComeApart) {
    // Two squares touching at one corner, walked as one ring through the shared corner.
    lPOLYGROUP_CHAIN chain = one_group(ring_of_points(k_touching_squares_ring));
    EXPECT_TRUE(repair_group_chain(chain, 10, 0));
    EXPECT_EQ(chain.count(), 2);
    EXPECT_NEAR(chain.area(), 2000000, 100);
}

TEST(MakeValid, RepairsOnlyWhatCrosses) {
    lPOLYGROUP_CHAIN simple = one_group(square_ring(0, 0, 100));
    EXPECT_FALSE(make_valid(simple));
    lPOLYGROUP_CHAIN eight = one_group(ring_of_points(k_figure_eight));
    EXPECT_TRUE(make_valid(eight));
    EXPECT_EQ(eight.count(), 2);
    EXPECT_NEAR(eight.area(), 2000000, 100);
}

// A fault in any step of the Boolean engine leaves the caller's chain as it was.
TEST(RepairGroupChain, FaultAtEachStepLeavesTheInputUntouched) {
    int faults = 0;
    for (int step = 1; step < 4000; ++step) {
        lPOLYGROUP_CHAIN chain =
            one_group(ring_of_points(k_square),
                      {ring_of_points({{800, 200}, {800, 600}, {1200, 600}, {1200, 200}}),
                       ring_of_points({{100, 100}, {100, 500}, {500, 500}, {500, 100}}),
                       ring_of_points({{300, 300}, {300, 700}, {700, 700}, {700, 300}})});
        const std::string before = words_of(chain);
        if (!faults_at_step(step, [&] { repair_group_chain(chain, 10, 0); }))
            break;
        ++faults;
        ASSERT_EQ(words_of(chain), before) << "step " << step;
    }
    EXPECT_GT(faults, 3);
}

// Random self-crossing rings (corners in any order around a centre, some edges half circles),
// some with a self-crossing hole that crosses the outline: the repair and the clean-up give
// groups that GEOS accepts and that cover the outline's rings even-odd minus the holes' rings
// even-odd (Clipper's difference of the two, both even-odd).
class RandomRepair : public GeosTestEnv {};

std::string validity_failure(GEOSContextHandle_t ctx, const lPOLYGROUP_CHAIN& chain) {
    for (const lPOLYGROUP* g = chain.head; g; g = g->next) {
        if (!g->polygons || g->polygons->count < 2 || g->polygons->is_degenerate())
            return "empty group";
        GEOSGeometry* p = geos_polygon(ctx, *g);
        const bool ok = GEOSisValid_r(ctx, p) == 1;
        std::string reason;
        if (!ok) {
            char* text = GEOSisValidReason_r(ctx, p);
            reason = text ? text : "";
            GEOSFree_r(ctx, text);
        }
        GEOSGeom_destroy_r(ctx, p);
        if (!ok)
            return "GEOS finds a group invalid: " + reason + " in " + words_of_group(*g);
    }
    return "";
}

double union_area(GEOSContextHandle_t ctx, const lPOLYGROUP_CHAIN& chain) {
    GEOSGeometry* g = geos_chain(ctx, chain.head);
    GEOSGeometry* u = GEOSUnaryUnion_r(ctx, g);
    double a = -1;
    if (u)
        GEOSArea_r(ctx, u, &a);
    GEOSGeom_destroy_r(ctx, u);
    GEOSGeom_destroy_r(ctx, g);
    return a;
}

// Clipper's area of the group's outline rings even-odd minus its holes' rings even-odd.
double outline_minus_holes_even_odd(const lPOLYGROUP& group) {
    lPOLYGROUP outline_only(*group.outline());
    lPOLYGROUP holes_only;
    holes_only.polygons = copy_poly_chain(group.holes());
    return std::fabs(clipper_area(&outline_only, holes_only.polygons ? &holes_only : nullptr,
                                  SET_DIFFERENCE, ClipperLib::pftEvenOdd));
}

// Why repair_group_chain (which 0) or clean_up_group (1) of a one-group chain fails the
// cross-check: GEOS validity, area against Clipper's `clip` within `tol`, repaired groups sharing
// no area; empty when it passes.
std::string repair_check_failure(GEOSContextHandle_t ctx, const lPOLYGROUP_CHAIN& input,
                                 double clip, double tol, int which) {
    std::string why;
    try {
        lPOLYGROUP_CHAIN out;
        if (which == 0) {
            out = input;
            // A hole lying wholly outside a simple outline crosses nothing: no repair.
            if (!repair_group_chain(out, 10, 0))
                return input.has_crossings(false) ? "crossings left unrepaired" : "";
        } else {
            out = clean_up_group(*input.head);
        }
        why = validity_failure(ctx, out);
        const double ours = union_area(ctx, out);
        if (why.empty() && ours < 0)
            why = "GEOS cannot unite the groups";
        const double sum = std::fabs(out.area());
        if (why.empty() && std::fabs(ours - clip) > tol + 0.71 * chain_perimeter(out.head))
            why = "area " + std::to_string(ours) + " clipper " + std::to_string(clip);
        if (why.empty() && which == 0 && std::fabs(sum - ours) > tol)
            why = "groups overlap: sum " + std::to_string(sum) + " union " + std::to_string(ours);
    } catch (const std::exception& e) {
        why = std::string("threw: ") + e.what();
    }
    return why;
}

// The engine's rounding (0.71 unit along the boundary), a share of the area (a millionth covers
// the densified arcs) and what the repair's clean-up rounds take out as well: needle spikes,
// notches and short edges (up to 10 units).
double repair_area_tolerance(const lPOLYGROUP_CHAIN& input, double clip, double share) {
    return share * clip + 0.71 * chain_perimeter(input.head) + 500.0;
}

// Both repairs of a one-group case checked against Clipper's area within the tolerance's share;
// each failure is reported with the case's label and words. The number of failures.
int check_repair_case(GEOSContextHandle_t ctx, const lPOLYGROUP_CHAIN& input, double share,
                      const std::string& label) {
    const double clip = outline_minus_holes_even_odd(*input.head);
    const double tol = repair_area_tolerance(input, clip, share);
    int failures = 0;
    for (int which = 0; which < 2; ++which) {
        const std::string why = repair_check_failure(ctx, input, clip, tol, which);
        if (!why.empty()) {
            ++failures;
            ADD_FAILURE() << label << (which ? " clean_up_group: " : " repair: ") << why << "\n "
                          << words_of(input);
        }
    }
    return failures;
}

TEST_F(RandomRepair, AgreesWithGeosAndClipperEvenOdd) {
    int failures = 0, with_arcs = 0, with_holes = 0, cases = 0;
    for (int n = 0; n < 200 && failures < 5; ++n) {
        std::mt19937_64 rng(0x5e1f + uint64_t(n));
        const int64_t scale = n % 3 == 0 ? 20000 : 2000000;
        lPOLY outline = random_crossing_ring(rng, scale, {0, 0});
        if (outline.count < 3 || outline.is_degenerate())
            continue;
        lPOLYGROUP_CHAIN input = one_group(outline);
        if (n % 2 == 1) {
            lPOLY hole = random_crossing_ring(rng, scale / 2, {int32_t(scale / 3), 0});
            if (hole.count >= 3 && !hole.is_degenerate()) {
                input.head->add_hole(new lPOLY(hole));
                ++with_holes;
            }
        }
        with_arcs += outline.has_arcs() ? 1 : 0;
        ++cases;
        failures += check_repair_case(ctx, input, 1e-6, "case " + std::to_string(n));
    }
    EXPECT_GT(cases, 150);
    EXPECT_GT(with_arcs, 20);
    EXPECT_GT(with_holes, 50);
}

// QUILLON_CROSSING_SEED_DIR collects the cases as inputs of the repair's fuzz target (an odd
// first byte, then each ring as a length byte and its words), moved to the origin; a case whose
// words the target would fold (beyond 1,000,000) or whose ring is longer than 255 words is left
// out.
void write_repair_seed(const lPOLYGROUP& group, lPOINT at, int n) {
    const char* folder = std::getenv("QUILLON_CROSSING_SEED_DIR");
    if (!folder)
        return;
    std::string bytes(1, '\x01');
    for (const lPOLY* p = group.polygons; p; p = p->next) {
        lPOLY moved(*p);
        moved.translate({-at.x, -at.y});
        if (moved.used > 255)
            return;
        bytes.push_back(char(moved.used));
        for (int32_t i = 0; i < moved.used; ++i) {
            const int32_t w = moved.coords[i];
            if (w != ARC_MARKER && (w > 1000000 || w < -1000000))
                return;
            bytes.append(reinterpret_cast<const char*>(&w), 4);
        }
    }
    std::ofstream(std::string(folder) + "/thermal_" + std::to_string(n), std::ios::binary) << bytes;
}

// Thermals as the aperture code builds them (a ring, its inner circle and the cut lines as holes
// that cross the ring, the inner circle and each other): the real boards' thermal macros and the
// program's thermal model with 1 to 8 cuts, turned to any angle and placed anywhere, some of them
// with a random self-crossing hole as well.
TEST_F(RandomRepair, ThermalsOfRealAperturesAgreeWithGeosAndClipperEvenOdd) {
    std::string unread;
    std::vector<THERMAL_RINGS> pool = board_thermals(QUILLON_TESTDATA_DIR, unread);
    EXPECT_EQ(unread, "");
    const size_t from_boards = pool.size();
    EXPECT_GE(from_boards, 15u);
    std::mt19937_64 sizes(0x7e4a);
    auto uniform = [&](std::mt19937_64& rng, int64_t lo, int64_t hi) {
        return std::uniform_int_distribution<int64_t>(lo, hi)(rng);
    };
    for (int k = 0; k < 40; ++k) {
        // The boards' outer diameters, and the scales of the other random cases.
        const int32_t outer = k < 3 * int(from_boards)
                                  ? pool[size_t(k) % from_boards].rings[0].box.width()
                                  : int32_t(k % 2 ? 20000 : 2000000);
        const int32_t inner = int32_t(outer * uniform(sizes, 30, 90) / 100);
        const int32_t cut = int32_t(std::max<int64_t>(1, outer * uniform(sizes, 3, 30) / 100));
        THERMAL_RINGS t =
            model_thermal(outer, inner, cut, 1 + k % 8, double(uniform(sizes, 0, 35999)) / 100);
        ASSERT_FALSE(t.rings.empty()) << t.source;
        pool.push_back(std::move(t));
    }
    int failures = 0, cases = 0, turned = 0, with_random_hole = 0;
    for (int n = 0; n < 240 && failures < 5; ++n) {
        std::mt19937_64 rng(0x7e12 + uint64_t(n));
        const THERMAL_RINGS& t = pool[size_t(n) % pool.size()];
        const double degrees =
            n % 3 == 0 ? 90.0 * double(uniform(rng, 0, 3)) : double(uniform(rng, 0, 359999)) / 1000;
        turned += degrees != 0 ? 1 : 0;
        const int32_t span = 2000000;
        const lPOINT at{int32_t(uniform(rng, -span, span)), int32_t(uniform(rng, -span, span))};
        lPOLYGROUP_CHAIN input;
        input.push_front(t.group_at(at, degrees).release());
        if (n % 5 == 4) {
            const int32_t r = t.rings[0].box.width() / 2;
            lPOLY hole = random_crossing_ring(rng, r, at);
            if (hole.count >= 3 && !hole.is_degenerate()) {
                input.head->add_hole(new lPOLY(hole));
                ++with_random_hole;
            }
        }
        ++cases;
        write_repair_seed(*input.head, at, n);
        failures += check_repair_case(ctx, input, 1e-6,
                                      "case " + std::to_string(n) + " (" + t.source + ", " +
                                          std::to_string(degrees) + " degrees at " +
                                          std::to_string(at.x) + "," + std::to_string(at.y) + ")");
    }
    EXPECT_EQ(cases, 240);
    EXPECT_GT(turned, 150);
    EXPECT_GT(with_random_hole, 30);
}

} // namespace
