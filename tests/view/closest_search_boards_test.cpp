// The closest-element search on real boards: for random points over every layer of the
// hellboard and the tracespace boards, the best distance and the set of equally near elements
// equal a plain brute-force measure written here from scratch (distances to pad positions, to
// trace and arc centre lines, arcs and polygon arc edges densified, to polygon boundaries);
// points whose true distance lies within a hair of a rounding step are not judged on the tie
// set. Repeated picks at one point step through the ties in layer, sublayer, kind, slot order.
#include "database/DCODE_TABLE.h"
#include "database/EL_PLACE.h"
#include "database/LYDESC.h"
#include "database/VIEW_WINDOW.h"
#include "database/aperture_services.h"
#include "database/layer_operations.h"
#include "foundation/messages.h"
#include "geometry/lARC.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLY_EDGE.h"
#include "gerber_nc_import/IMPORT_OPTIONS.h"
#include "gerber_nc_import/import_dispatch.h"
#include "gerber_nc_import/nc_import.h"
#include "view/closest_search.h"
#include "view/selection_aperture_env.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

const std::string k_data = QUILLON_TESTDATA_DIR;

double point_segment(double px, double py, double ax, double ay, double bx, double by) {
    const double vx = bx - ax, vy = by - ay;
    const double vv = vx * vx + vy * vy;
    double t = vv > 0 ? ((px - ax) * vx + (py - ay) * vy) / vv : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(px - (ax + t * vx), py - (ay + t * vy));
}

// A clockwise arc from start to end around the centre (a full circle when they meet and the
// arc says so) as a dense polyline; the smallest distance of the point to it.
double point_arc(double px, double py, double cx, double cy, double sx, double sy, double ex,
                 double ey, bool full) {
    const double r = std::hypot(sx - cx, sy - cy);
    const double a0 = std::atan2(sy - cy, sx - cx);
    double sweep = a0 - std::atan2(ey - cy, ex - cx); // clockwise
    while (sweep <= 0)
        sweep += 2 * M_PI;
    if (full)
        sweep = 2 * M_PI;
    const int n = std::max(64, int(sweep * std::sqrt(std::max(r, 1.0)) * 8));
    double best = HUGE_VAL, lx = sx, ly = sy;
    for (int i = 1; i <= n; ++i) {
        const double a = a0 - sweep * i / n;
        const double x = cx + r * std::cos(a), y = cy + r * std::sin(a);
        best = std::min(best, point_segment(px, py, lx, ly, x, y));
        lx = x;
        ly = y;
    }
    return best;
}

double point_polygon_boundary(double px, double py, const lPOLYGROUP& group) {
    double best = HUGE_VAL;
    for (const lPOLY* p = group.outline(); p; p = p->next) {
        const int edges = p->is_open() ? p->count - 1 : p->count;
        for (int k = 0, i = 0; k < edges; ++k, i = p->next_vertex_index(i)) {
            const lPOLY_EDGE e = p->get_edge(i);
            const END_PTS ends = e.end_points();
            if (!e.is_arc()) {
                best = std::min(best,
                                point_segment(px, py, ends.p1.x, ends.p1.y, ends.p2.x, ends.p2.y));
            } else {
                // Traversal order; a counter-clockwise edge is the clockwise arc backwards.
                const lPOINT a = e.is_ccw() ? ends.p2 : ends.p1, b = e.is_ccw() ? ends.p1 : ends.p2;
                best = std::min(best, point_arc(px, py, e.centre.x, e.centre.y, a.x, a.y, b.x, b.y,
                                                e.is_circle()));
            }
        }
    }
    return best;
}

struct MEASURED {
    const ITEM_LINK* item;
    double distance;
};

// Every element of the visible layers of tables 0 and 1, measured from scratch.
std::vector<MEASURED> brute_force(const lPOINT& q) {
    std::vector<MEASURED> out;
    const double px = q.x, py = q.y;
    for (int t : {0, 1})
        for (int l = 1; l <= ELEMENT_TABLES[t].highest_layer; ++l)
            for (SUBLAYER* s = ELEMENT_TABLES[t].layers[l].head; s; s = s->next)
                for (REGION* r = s->first; r; r = r->next)
                    for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                        double d = HUGE_VAL;
                        if (r->kind == KIND_PAD) {
                            const lPOINT p = static_cast<PAD_ITEM*>(i)->pos;
                            d = std::hypot(px - p.x, py - p.y);
                        } else if (r->kind == KIND_TRACE) {
                            const END_PTS e = static_cast<TRACE_ITEM*>(i)->seg;
                            d = point_segment(px, py, e.p1.x, e.p1.y, e.p2.x, e.p2.y);
                        } else if (r->kind == KIND_ARC) {
                            const lARC& a = static_cast<ARC_ITEM*>(i)->arc;
                            d = point_arc(px, py, a.centre.x, a.centre.y, a.start_abs().x,
                                          a.start_abs().y, a.end_abs().x, a.end_abs().y,
                                          a.is_full_circle());
                        } else if (r->kind == KIND_POLYGON) {
                            d = point_polygon_boundary(px, py, static_cast<POLY_ITEM*>(i)->group);
                        }
                        if (d != HUGE_VAL)
                            out.push_back({i, d});
                    }
    return out;
}

class ClosestSearchBoardsTest : public SelectionApertureEnv,
                                public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        SelectionApertureEnv::SetUp();
        saved_box_ = g_view_state.view_box;
        g_view_state.view_box = lRECT(); // no view: the pick box limits nothing
        for (int layer = 0; layer < 256; ++layer)
            reset_layer_desc(layer);
    }
    void TearDown() override {
        g_view_state.view_box = saved_box_;
        g_closest_candidates.clear();
        SelectionApertureEnv::TearDown();
    }
    void import_folder(const std::string& folder, const std::vector<std::string>& gerbers,
                       const std::vector<std::string>& drills) {
        int layer = 1;
        for (const std::string& f : gerbers) {
            init_gerber_options(g_import_options, true);
            g_import_kind = 0;
            ASSERT_TRUE(import_gerber_file((folder + f).c_str(), layer++))
                << f << ": " << g_last_error_text.GetString();
        }
        for (const std::string& f : drills)
            ASSERT_TRUE(import_nc_file((folder + f).c_str(), layer++))
                << f << ": " << g_last_error_text.GetString();
    }
    void import_board(const std::string& name) {
        if (name == "hellboard")
            import_folder(k_data + "/gerbv/example/hellboard/",
                          {"hellboard.front.gbr", "hellboard.back.gbr", "hellboard.group1.gbr",
                           "hellboard.group2.gbr", "hellboard.fab.gbr"},
                          {"hellboard.plated-drill.cnc"});
        else if (name == "arduino")
            import_folder(k_data + "/tracespace/boards/arduino-uno/",
                          {"arduino-uno.cmp", "arduino-uno.sol", "arduino-uno.plc",
                           "arduino-uno.stc", "arduino-uno.sts", "arduino-uno.gko"},
                          {"arduino-uno.drd"});
        else if (name == "core")
            import_folder(k_data + "/tracespace/boards/core/",
                          {"core.GTL", "core.GBL", "core.GTO", "core.GTS", "core.GBS", "core.GTP",
                           "core.MIL"},
                          {"core.TXT"});
        else
            import_folder(
                k_data + "/tracespace/boards/8bit-mixtape/",
                {"mixtape.gtl", "mixtape.gbl", "mixtape.gto", "mixtape.gts", "mixtape.gml"},
                {"mixtape.txt"});
    }
    lRECT saved_box_;
};

TEST_P(ClosestSearchBoardsTest, CandidatesEqualABruteForceMeasure) {
    import_board(GetParam());
    ASSERT_FALSE(HasFatalFailure());
    const lRECT box = extent_all_tables(false, false, true, 0);
    ASSERT_FALSE(box.is_inverted());
    std::mt19937 rng(43);
    std::uniform_int_distribution<int32_t> x(box.xmin, box.xmax), y(box.ymin, box.ymax);
    int judged = 0;
    for (int k = 0; k < 60; ++k) {
        const lPOINT q(x(rng), y(rng));
        const std::vector<MEASURED> all = brute_force(q);
        ASSERT_FALSE(all.empty());
        double best = HUGE_VAL;
        for (const MEASURED& m : all)
            best = std::min(best, m.distance);
        find_closest_element(q, NO_DISTANCE, 4, false, 7);
        ASSERT_FALSE(g_closest_candidates.empty()) << q.x << "," << q.y;
        // The rounded best distance, give or take the densification of arcs.
        EXPECT_NEAR(double(g_nearest_distance), best, 1.01) << q.x << "," << q.y;
        const double step = std::floor(best) + 0.5;
        if (std::fabs(best - step) < 0.05 || std::fabs(best - (step - 1)) < 0.05)
            continue; // too near a rounding step to judge the tie set
        std::set<const ITEM_LINK*> expected, got;
        for (const MEASURED& m : all)
            if (std::floor(m.distance + 0.5) == std::floor(best + 0.5))
                expected.insert(m.item);
        for (const CLOSEST_CANDIDATE& c : g_closest_candidates)
            got.insert(c.element.item);
        EXPECT_EQ(got, expected) << GetParam() << " at " << q.x << "," << q.y;
        ++judged;
    }
    EXPECT_GT(judged, 40);
}

TEST_P(ClosestSearchBoardsTest, RepeatedPicksStepThroughTiesInTheirOrder) {
    import_board(GetParam());
    ASSERT_FALSE(HasFatalFailure());
    // The first pad of the lowest layer with pads: the pads at its position on other layers
    // (drills, masks, both coppers) are equally near ties.
    lPOINT at(INVALID_COORD, INVALID_COORD);
    for (int l = 1; l <= ELEMENT_TABLES[0].highest_layer && at.x == INVALID_COORD; ++l)
        for (SUBLAYER* s = ELEMENT_TABLES[0].layers[l].head; s && at.x == INVALID_COORD;
             s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                if (r->kind == KIND_PAD && r->items.next) {
                    at = static_cast<PAD_ITEM*>(r->items.next)->pos;
                    break;
                }
    ASSERT_NE(at.x, INVALID_COORD);
    find_closest_element(at, NO_DISTANCE, 4, false, 7);
    const size_t ties = g_closest_candidates.size();
    ASSERT_GE(ties, 1u);
    using KEY = std::tuple<int, int, int, int>;
    std::vector<KEY> keys;
    ELEMENT_VALUE pick;
    for (size_t i = 0; i < ties + 1; ++i) {
        find_closest_element(at, NO_DISTANCE, 4, false, 7);
        ASSERT_NE(choose_closest_candidate(pick, &pick), nullptr);
        keys.push_back(KEY{pick.layer, pick.sublayer, pick.kind, pick.slot});
    }
    // Non-decreasing through the distinct keys, then round to the first again.
    std::vector<KEY> distinct;
    for (size_t i = 0; i < ties; ++i)
        if (distinct.empty() || distinct.back() != keys[i])
            distinct.push_back(keys[i]);
    EXPECT_TRUE(std::is_sorted(distinct.begin(), distinct.end()));
    if (distinct.size() == ties) {
        EXPECT_EQ(keys[ties], keys[0]);
    }
}

INSTANTIATE_TEST_SUITE_P(Boards, ClosestSearchBoardsTest,
                         ::testing::Values("hellboard", "arduino", "core", "mixtape"),
                         [](const auto& info) { return std::string(info.param); });

} // namespace
