// Snap to grid and snap to padmaster: the per-point rule as a table (tolerance per axis, 0 for
// no limit, points that would leave the range), the trace and arc rules, the selection after the
// command, a real layer (rs232_cm.top) jittered by one mil and snapped back, and a pad layer of
// ekf2 offset by one mil snapped onto the board's drill centres against a brute-force nearest
// centre; each run is one undo step giving back the identical elements.
#include "editing/snapping.h"

#include "database/LYDESC.h"
#include "database/selection_moves.h"
#include "foundation/messages.h"
#include "foundation/units.h"
#include "geometry/transform.h"
#include "gerber_nc_import/nc_import.h"
#include "support/foundation_test_folder.h"
#include "support/imported_test_copy.h"
#include "support/trace_repair_env.h"
#include "view/SCREEN_GRID.h"

#include <cmath>
#include <cstdlib>
#include <map>

namespace {

class Snapping : public TraceRepairEnv {
protected:
    void SetUp() override {
        TraceRepairEnv::SetUp();
        slot_ = define_test_dcode(10, k_shape_circle, 100, 0);
        saved_grid_ = g_screen_grid;
        g_screen_grid.origin = lPOINT(0, 0);
        g_screen_grid.spacing = lPOINT(5000, 5000);
        g_screen_grid.spacing_setting = g_screen_grid.spacing;
        g_app_settings.set(settings_field::snap_tolerance, 300);
    }
    void TearDown() override {
        g_screen_grid = saved_grid_;
        g_app_settings.reset_to_defaults();
        TraceRepairEnv::TearDown();
    }
    int slot_ = 0;
    SCREEN_GRID saved_grid_;
};

void grid_fn(dPOINT* p) {
    const lPOINT q =
        grid_snapped_point(lPOINT(int32_t(std::lround(p->x)), int32_t(std::lround(p->y))),
                           g_screen_grid.origin, g_screen_grid.spacing);
    *p = dPOINT(q.x, q.y);
}

struct POINT_CASE {
    lPOINT p;
    int32_t tolerance;
    bool moves;
    lPOINT to;
};

TEST_F(Snapping, PointRuleTable) {
    TRANSFORM_STATE state;
    set_transform_function(grid_fn);
    const POINT_CASE cases[] = {
        {{10100, 0}, 300, true, {10000, 0}},           // within the tolerance
        {{11000, 0}, 300, false, {11000, 0}},          // too far
        {{10100, 12400}, 300, false, {10100, 12400}},  // y too far (axes apart)
        {{10300, -10300}, 300, true, {10000, -10000}}, // exactly the tolerance
        {{11000, 2400}, 0, true, {10000, 0}},          // no limit
        {{10000, 5000}, 300, false, {10000, 5000}},    // already on the grid
        {{-12500, 0}, 0, true, {-15000, 0}},           // halves away from zero
    };
    for (const POINT_CASE& c : cases) {
        g_app_settings.set(settings_field::snap_tolerance, c.tolerance);
        lPOINT p = c.p;
        EXPECT_EQ(snap_point(p), c.moves) << c.p.x << "," << c.p.y;
        EXPECT_EQ(p, c.to) << c.p.x << "," << c.p.y;
    }
    // A grid point beyond the coordinate range: the point stays.
    g_app_settings.set(settings_field::snap_tolerance, 0);
    g_screen_grid.origin = lPOINT(1000, 0);
    lPOINT edge(999999900, 0);
    EXPECT_FALSE(snap_point(edge));
    EXPECT_EQ(edge, lPOINT(999999900, 0));
}

TEST_F(Snapping, SegmentRules) {
    TRANSFORM_STATE state;
    set_transform_function(grid_fn);
    g_app_settings.set(settings_field::snap_tolerance, 0);
    // Both ends near one grid point: only the first moves there.
    lPOINT short_trace[2] = {{10100, 100}, {10200, 150}};
    EXPECT_TRUE(snap_segment(short_trace));
    EXPECT_EQ(short_trace[0], lPOINT(10000, 0));
    EXPECT_EQ(short_trace[1], lPOINT(10200, 150));
    // Its end already on that point: it stays.
    lPOINT on_point[2] = {{10100, 100}, {10000, 0}};
    EXPECT_FALSE(snap_segment(on_point));
    EXPECT_EQ(on_point[0], lPOINT(10100, 100));
    // A trace spanning two grid points: both ends move.
    lPOINT long_trace[2] = {{100, 100}, {4900, 5100}};
    EXPECT_TRUE(snap_segment(long_trace));
    EXPECT_EQ(long_trace[0], lPOINT(0, 0));
    EXPECT_EQ(long_trace[1], lPOINT(5000, 5000));
}

TEST_F(Snapping, ArcsKeepTheirBendAndCirclesTheirCentre) {
    g_app_settings.set(settings_field::snap_tolerance, 0);
    // A half circle over the x axis, its ends 100 off the grid.
    arc(1, 1, slot_, make_arc({0, 0}, 10100, {-10100, 0}, {10100, 0}));
    // A major arc (three quarters), ends off the grid.
    arc(1, 1, slot_, make_arc({50000, 0}, 4900, {0, 4900}, {-4900, 0}));
    // A full circle about an off-grid centre.
    arc(1, 1, slot_, make_arc({20200, 20100}, 4900, {4900, 0}, {4900, 0}));
    const auto before = elements();
    ASSERT_TRUE(snap_selection_to_grid());
    std::vector<lARC> arcs;
    for (SUBLAYER* s = ELEMENT_TABLES[1].layers[1].head; s; s = s->next)
        for (REGION* r = s->first; r; r = r->next)
            for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                arcs.push_back(static_cast<ARC_ITEM*>(i)->arc);
    ASSERT_EQ(arcs.size(), 3u) << "the snapped elements stay selected";
    int found = 0;
    for (const lARC& a : arcs) {
        if (a.is_full_circle()) {
            EXPECT_EQ(a.centre, lPOINT(20200, 20100));
            EXPECT_EQ(a.start_abs(), lPOINT(25000, 20000));
            EXPECT_EQ(a.radius, int32_t(std::lround(std::hypot(4800.0, 100.0))));
            ++found;
        } else if (a.start_abs().x < 0) {
            EXPECT_EQ(a.start_abs(), lPOINT(-10000, 0));
            EXPECT_EQ(a.end_abs(), lPOINT(10000, 0));
            EXPECT_EQ(a.radius, 10000) << "the radius scales with the chord";
            EXPECT_GT(a.mid_point().y, 0) << "still bulging upwards";
            ++found;
        } else {
            EXPECT_EQ(a.start_abs(), lPOINT(50000, 5000));
            EXPECT_EQ(a.end_abs(), lPOINT(45000, 0));
            EXPECT_TRUE(a.is_major()) << "a major arc stays major";
            ++found;
        }
    }
    EXPECT_EQ(found, 3);
    undo_all();
    EXPECT_EQ(elements(), before);
}

TEST_F(Snapping, OnlyTheSnappedElementsEndSelectedAndTheCountIsReported) {
    pad(1, 1, slot_, {10100, 0});                      // moves
    pad(1, 1, slot_, {11000, 0});                      // too far
    pad(1, 1, slot_, {20000, 5000});                   // on the grid
    trace(1, 1, slot_, END_PTS(100, 100, 4900, 5100)); // moves
    trace(0, 1, slot_, END_PTS(100, 100, 4900, 5000)); // unselected: stays
    const auto before = elements(false);
    ASSERT_TRUE(snap_selection_to_grid());
    EXPECT_EQ(count_kind(1, KIND_PAD), 1);
    EXPECT_EQ(count_kind(1, KIND_TRACE), 1);
    EXPECT_EQ(count_kind(0, KIND_PAD), 2);
    EXPECT_EQ(count_kind(0, KIND_TRACE), 1);
    EXPECT_EQ(g_status_text.str().rfind("2 elements snapped to grid=", 0), 0u) << g_status_text;
    undo_all();
    EXPECT_EQ(elements(false), before) << "Undo gives the elements back where they were";
}

TEST_F(Snapping, NothingToSnapRecordsNothing) {
    pad(1, 1, slot_, {20000, 5000});
    ASSERT_TRUE(snap_selection_to_grid());
    EXPECT_FALSE(undo_available());
}

// ---- Real layers ------------------------------------------------------------------------------

std::map<std::string, int> multiset(const std::vector<std::string>& v) {
    std::map<std::string, int> m;
    for (const auto& s : v)
        ++m[s];
    return m;
}

TEST_F(Snapping, JitteredRs232TopSnapsBack) {
    TestFolder folder;
    ASSERT_NO_FATAL_FAILURE(import_gerber_test_copy(folder, "gerbv/example/orcad/rs232_cm.top", 1));
    const int32_t mil = int32_t(std::lround(g_db_units_per_mil));
    ASSERT_GT(mil, 0);
    const int32_t grid = 5 * mil;
    g_screen_grid.spacing = lPOINT(grid, grid);
    g_app_settings.set(settings_field::snap_tolerance, int32_t(std::lround(1.5 * mil)));
    const auto on_grid = [&](lPOINT p) { return p.x % grid == 0 && p.y % grid == 0; };
    // Jitter every element whose points lie on the 5 mil grid by a deterministic offset of up
    // to one mil per axis; the others are left where they are.
    int jittered = 0, k = 0;
    std::vector<std::string> originals; // of the jittered elements
    for (SUBLAYER* s = ELEMENT_TABLES[0].layers[1].head; s; s = s->next)
        for (REGION* r = s->first; r; r = r->next)
            for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                const lPOINT d((k % 3 - 1) * mil, ((k / 3) % 3 - 1) * mil);
                ++k;
                if (r->kind == KIND_PAD) {
                    auto* p = static_cast<PAD_ITEM*>(i);
                    if (on_grid(p->pos)) {
                        originals.push_back(signature(0, 1, s, r, i));
                        p->pos += d;
                        ++jittered;
                    }
                } else if (r->kind == KIND_TRACE) {
                    auto* t = static_cast<TRACE_ITEM*>(i);
                    if (on_grid(t->seg.p1) && on_grid(t->seg.p2)) {
                        originals.push_back(signature(0, 1, s, r, i));
                        t->seg.p1 += d;
                        t->seg.p2 += d;
                        ++jittered;
                    }
                }
            }
    ASSERT_GT(jittered, 50);
    select_all(true);
    const auto jittered_job = elements(false);
    ASSERT_TRUE(snap_selection_to_grid());
    // Every jittered element is back exactly where it was.
    std::map<std::string, int> now = multiset(elements(false));
    int back = 0;
    for (const std::string& o : originals)
        if (now[o]-- > 0)
            ++back;
    EXPECT_EQ(back, jittered);
    undo_all();
    EXPECT_EQ(elements(false), jittered_job);
}

TEST_F(Snapping, Ekf2PadsOffsetByOneMilSnapOntoTheDrillCentres) {
    TestFolder folder;
    const std::string drill = folder.file("drill0.exc");
    std::filesystem::copy_file(std::string(QUILLON_TESTDATA_DIR) + "/gerbv/example/ekf2/drill0.exc",
                               drill);
    ASSERT_TRUE(import_nc_file(drill.c_str(), 1)) << g_last_error_text;
    ASSERT_NO_FATAL_FAILURE(import_gerber_test_copy(folder, "gerbv/example/ekf2/l0.grb", 2));
    const int32_t mil = int32_t(std::lround(g_db_units_per_mil));
    const int32_t tolerance = 2 * mil;
    g_app_settings.set(settings_field::snap_tolerance, tolerance);
    std::vector<lPOINT> centres;
    for (int t = 0; t < 2; ++t)
        for (SUBLAYER* s = ELEMENT_TABLES[t].layers[1].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                if (r->kind == KIND_PAD)
                    for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                        centres.push_back(static_cast<PAD_ITEM*>(i)->pos);
    ASSERT_GT(centres.size(), 50u);
    // Offset the pad layer by one mil and work out, by brute force, where each pad must go.
    std::vector<std::string> expected;
    int onto_centres = 0;
    for (SUBLAYER* s = ELEMENT_TABLES[0].layers[2].head; s; s = s->next)
        for (REGION* r = s->first; r; r = r->next) {
            if (r->kind != KIND_PAD)
                continue;
            for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                auto* p = static_cast<PAD_ITEM*>(i);
                const bool on_centre =
                    std::find(centres.begin(), centres.end(), p->pos) != centres.end();
                p->pos += lPOINT(mil, mil);
                double best = 1e300;
                lPOINT q = p->pos;
                for (const lPOINT& c : centres) {
                    const double d = std::hypot(double(c.x) - p->pos.x, double(c.y) - p->pos.y);
                    if (d < best) {
                        best = d;
                        q = c;
                    }
                }
                const bool moves = std::abs(q.x - p->pos.x) <= tolerance &&
                                   std::abs(q.y - p->pos.y) <= tolerance && q != p->pos;
                if (on_centre) {
                    EXPECT_TRUE(moves);
                    ++onto_centres;
                }
                expected.push_back(std::to_string(moves ? q.x : p->pos.x) + "," +
                                   std::to_string(moves ? q.y : p->pos.y));
            }
        }
    ASSERT_GT(onto_centres, 20);
    std::sort(expected.begin(), expected.end());
    const auto drill_layer = [] {
        std::vector<std::string> out;
        for (SUBLAYER* s = ELEMENT_TABLES[0].layers[1].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                    out.push_back(TraceRepairEnv::signature(0, 1, s, r, i));
        std::sort(out.begin(), out.end());
        return out;
    };
    const auto drills_before = drill_layer();
    const auto before = elements(false);
    LAYER_CHOOSER_BASE layers;
    layers.set(1, true); // the padmaster among the picked layers is never snapped
    layers.set(2, true);
    const int n = snap_to_padmaster(1, layers, 0);
    EXPECT_GT(n, onto_centres - 1);
    std::vector<std::string> got;
    for (int t = 0; t < 2; ++t)
        for (SUBLAYER* s = ELEMENT_TABLES[t].layers[2].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                if (r->kind == KIND_PAD)
                    for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                        const lPOINT p = static_cast<PAD_ITEM*>(i)->pos;
                        got.push_back(std::to_string(p.x) + "," + std::to_string(p.y));
                    }
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, expected);
    EXPECT_EQ(drill_layer(), drills_before);
    EXPECT_EQ(g_status_text.str(), std::to_string(n) + " elements snapped");
    undo_all();
    EXPECT_EQ(elements(false), before);
}

TEST_F(Snapping, PadmasterWithoutPadsIsRefusedAndChangesNothing) {
    trace(0, 1, slot_, END_PTS(0, 0, 1000, 0));
    pad(0, 2, slot_, {10, 10});
    const auto before = elements();
    LAYER_CHOOSER_BASE layers;
    layers.set(2, true);
    EXPECT_EQ(snap_to_padmaster(1, layers, 0), -1);
    EXPECT_EQ(g_last_error_code, 52);
    EXPECT_EQ(elements(), before);
    EXPECT_FALSE(undo_available());
}

} // namespace
