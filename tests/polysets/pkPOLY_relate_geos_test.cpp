// pkPOLY::interaction against GEOS on real board data: every pair of region contours of a Gerber
// file, and every pair of stroke outlines of a fabrication drawing's traces, whose boxes meet.
// GEOS decides apart (disjoint), within, contains, or boundaries meeting (touches, crosses or
// overlaps); arcs are densified for it to a sagitta of 0.05 unit. Pairs whose boundaries GEOS
// finds apart by less than 1.5 units are within the edge intersection's snapping distance and
// may be read either way: they are counted, not compared.

#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLY_COLLECTOR.h"
#include "gerber_nc_import/GerberReader.h"
#include "gerber_nc_import/IMPORT_TRANSFORM.h"
#include "polysets/pkPOLY.h"
#include "support/foundation_test_env.h"
#include "support/foundation_units_scope.h"
#include "support/geometry_test_arcs.h"
#include "support/geos_polygons.h"
#include "support/gerber_region_groups.h"

#include <geos_c.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// The area a round pen of width w sweeps along p1-p2: two straight sides and two half-circle
// caps (arcs about the ends), counter-clockwise.
std::unique_ptr<lPOLYGROUP> stroke_group(const lPOINT& p1, const lPOINT& p2, int32_t w) {
    const int32_t r = std::max(1, w / 2);
    if (p1 == p2) {
        lPOLY circle(p1.x, p1.y, 2 * r);
        return std::make_unique<lPOLYGROUP>(circle);
    }
    const double dx = double(p2.x) - p1.x, dy = double(p2.y) - p1.y, len = std::hypot(dx, dy);
    const lPOINT o(int32_t(std::lround(-dy / len * r)), int32_t(std::lround(dx / len * r)));
    const lPOINT a = p1 - o, b = p2 - o, c = p2 + o, d = p1 + o;
    // A counter-clockwise half turn about `centre` from `from` to `to`, in the clockwise form the
    // collector takes.
    auto cap = [r](const lPOINT& centre, const lPOINT& from, const lPOINT& to) {
        return lARC(clockwise_arc_edge(centre, r, to, from));
    };
    lPOLY_COLLECTOR col;
    col.start();
    col.add_point(a);
    col.add_point(b);
    col.add_arc(cap(p2, b, c), 1);
    col.add_point(d);
    col.add_arc(cap(p1, d, a), 1);
    lPOLY poly;
    if (!col.make_polygon(poly))
        return nullptr;
    return std::make_unique<lPOLYGROUP>(poly);
}

// The stroke outlines of the draws of a Gerber file, with their apertures' diameters; the
// widest pen is left in `widest`.
std::vector<std::unique_ptr<lPOLYGROUP>> read_strokes(const std::string& path, int32_t& widest) {
    CollectingSink sink;
    read_gerber_objects(path, sink);
    std::vector<std::unique_ptr<lPOLYGROUP>> out;
    for (const CollectedObject& o : sink.objects) {
        if (o.kind != 1 || o.p1 == o.p2)
            continue;
        const auto ap = sink.apertures.find(o.dcode);
        if (ap == sink.apertures.end() || ap->second.x <= 2)
            continue;
        if (auto g = stroke_group(o.p1, o.p2, ap->second.x))
            out.push_back(std::move(g));
        widest = std::max(widest, ap->second.x);
    }
    return out;
}

class RelateCrossCheck : public GeosTestEnv {
protected:
    struct Tally {
        int pairs = 0, ambiguous = 0;
        int by_answer[4] = {0, 0, 0, 0};
    };

    // Every pair of the shapes whose outline boxes meet: within `groups`, or, when `split` is
    // given, every shape before it against every shape from it on.
    Tally check_pairs(std::vector<std::unique_ptr<lPOLYGROUP>> groups, const std::string& what,
                      size_t split = 0) {
        std::vector<GEOSGeometry*> geos;
        std::vector<GEOSGeometry*> boundaries;
        std::vector<std::unique_ptr<pkPOLY>> pk;
        for (auto& g : groups) {
            geos.push_back(geos_polygon(ctx, *g));
            boundaries.push_back(GEOSBoundary_r(ctx, geos.back()));
            pk.push_back(std::make_unique<pkPOLY>(std::move(g)));
            pk.back()->ensure_index(true);
        }
        Tally t;
        int failures = 0;
        for (size_t i = 0; i < pk.size() && failures < 5; ++i) {
            if (!pk[i]->group)
                continue;
            if (split && i >= split)
                break;
            for (size_t j = split ? split : i + 1; j < pk.size() && failures < 5; ++j) {
                if (!pk[j]->group || pk[i]->outline_box().is_disjoint(pk[j]->outline_box()))
                    continue;
                ++t.pairs;
                const INTERACTION_RESULT ours = pk[i]->interaction(*pk[j]);
                const bool meet = GEOSIntersects_r(ctx, boundaries[i], boundaries[j]) == 1;
                int want = INTERACTION_MEET;
                if (!meet) {
                    double d = 0;
                    GEOSDistance_r(ctx, boundaries[i], boundaries[j], &d);
                    if (d < 1.5) {
                        ++t.ambiguous;
                        continue;
                    }
                    if (GEOSWithin_r(ctx, geos[i], geos[j]) == 1)
                        want = INTERACTION_FIRST_INSIDE;
                    else if (GEOSContains_r(ctx, geos[i], geos[j]) == 1)
                        want = INTERACTION_SECOND_INSIDE;
                    else
                        want = INTERACTION_APART;
                }
                ++t.by_answer[want];
                if (ours != want) {
                    ++failures;
                    ADD_FAILURE() << what << " pair " << i << ", " << j << ": ours " << int(ours)
                                  << " GEOS " << want;
                }
            }
        }
        for (GEOSGeometry* g : boundaries)
            GEOSGeom_destroy_r(ctx, g);
        for (GEOSGeometry* g : geos)
            GEOSGeom_destroy_r(ctx, g);
        return t;
    }
};

TEST_F(RelateCrossCheck, MentorArtworkRegions) {
    const std::string path =
        std::string(QUILLON_TESTDATA_DIR) + "/gerbv/example/Mentor-BoardStation/artwork_1.grb";
    ASSERT_TRUE(std::filesystem::exists(path)) << path;
    auto regions = read_regions(path);
    ASSERT_GE(regions.size(), 10u);
    const Tally t = check_pairs(std::move(regions), "artwork_1 regions");
    EXPECT_GT(t.pairs, 10);
    RecordProperty("pairs", t.pairs);
    RecordProperty("ambiguous", t.ambiguous);
}

TEST_F(RelateCrossCheck, HellboardFabricationStrokes) {
    const std::string path =
        std::string(QUILLON_TESTDATA_DIR) + "/gerbv/example/hellboard/hellboard.fab.gbr";
    ASSERT_TRUE(std::filesystem::exists(path)) << path;
    int32_t widest = 0;
    auto strokes = read_strokes(path, widest);
    ASSERT_GE(strokes.size(), 1000u);
    Tally t = check_pairs(std::move(strokes), "hellboard.fab strokes");
    EXPECT_GT(t.by_answer[INTERACTION_MEET], 500);
    // Against the same drawing moved by a little more than a pen width, the strokes also lie
    // apart within each other's boxes, and cross at every angle.
    strokes = read_strokes(path, widest);
    const size_t n = strokes.size();
    for (size_t k = 0; k < n; ++k) {
        auto moved = std::make_unique<lPOLYGROUP>(*strokes[k]);
        moved->polygons->translate({widest * 3 / 2, widest * 7 / 10});
        strokes.push_back(std::move(moved));
    }
    const Tally shifted = check_pairs(std::move(strokes), "hellboard.fab strokes, moved", n);
    EXPECT_GT(shifted.by_answer[INTERACTION_MEET], 500);
    EXPECT_GT(shifted.by_answer[INTERACTION_APART], 500);
    t.pairs += shifted.pairs;
    t.ambiguous += shifted.ambiguous;
    for (int k = 0; k < 4; ++k)
        t.by_answer[k] += shifted.by_answer[k];
    RecordProperty("pairs", t.pairs);
    RecordProperty("ambiguous", t.ambiguous);
    RecordProperty("apart", t.by_answer[0]);
    RecordProperty("inside", t.by_answer[1] + t.by_answer[2]);
    RecordProperty("meet", t.by_answer[3]);
}

} // namespace
