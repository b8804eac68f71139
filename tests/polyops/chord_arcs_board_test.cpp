// Chords to arcs on real board outlines: the tracespace boards' outline layers, whose rounded
// corners and curves their CAD tools wrote as runs of short chords, imported and linked into the
// board's ring, then fitted. The fitted ring stays within the tolerance of the chords both ways,
// and no two neighbouring arcs are left that one arc holds.
#include "database/LAYER_CHOOSER_BASE.h"
#include "database/LYDESC.h"
#include "database/layer_types.h"
#include "foundation/messages.h"
#include "foundation/units.h"
#include "geometry/EDGE_CHAIN.h"
#include "geometry/edge_queries.h"
#include "geometry/lPOLY.h"
#include "gerber_nc_import/import_dispatch.h"
#include "polyops/board_outline.h"
#include "polyops/chord_arcs.h"
#include "support/boolean_engine_guard.h"
#include "support/densified_ring.h"
#include "support/nc_import_env.h"
#include "support/test_data_guard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

const std::string k_data = QUILLON_TESTDATA_DIR;

std::vector<lPOLY_EDGE> edges_of(const lPOLY& p) {
    std::vector<lPOLY_EDGE> out;
    EDGE_CHAIN chain(p, false);
    for (lPOLY_EDGE e : chain.edges) {
        e.from_clockwise_form();
        out.push_back(e);
    }
    return out;
}

double distance_to_ring(const std::vector<lPOLY_EDGE>& ring, dPOINT q) {
    double best = std::numeric_limits<double>::max();
    const int32_t x = int32_t(std::lround(q.x)), y = int32_t(std::lround(q.y));
    for (const lPOLY_EDGE& e : ring) {
        const lPOINT c = edge_closest_point(e, x, y);
        best = std::min(best, std::hypot(double(c.x) - q.x, double(c.y) - q.y));
    }
    return best;
}

// The points of an edge at which the fit is measured: its start, its quarter points and its
// middle (arcs sampled along the arc).
std::vector<dPOINT> samples_of(const lPOLY_EDGE& e) {
    std::vector<dPOINT> out;
    const lPOINT s = e.start_point(), t = e.end_point();
    if (!e.is_arc()) {
        for (int k = 0; k < 4; ++k)
            out.push_back({s.x + (t.x - s.x) * k / 4.0, s.y + (t.y - s.y) * k / 4.0});
        return out;
    }
    const double a0 = std::atan2(double(s.y) - e.centre.y, double(s.x) - e.centre.x);
    double sweep = std::atan2(double(t.y) - e.centre.y, double(t.x) - e.centre.x) - a0;
    const double two_pi = 2 * 3.14159265358979323846;
    if (e.is_ccw())
        sweep = std::fmod(sweep + 2 * two_pi, two_pi);
    else
        sweep = -std::fmod(-sweep + 2 * two_pi, two_pi);
    for (int k = 0; k < 8; ++k) {
        const double a = a0 + sweep * k / 8;
        out.push_back({e.centre.x + e.radius * std::cos(a), e.centre.y + e.radius * std::sin(a)});
    }
    return out;
}

// A board's outline file, the rounded corners its outline has (each written as a run of
// chords) and their radius in mils.
struct BOARD_OUTLINE {
    const char* file;
    int corners;
    double corner_radius_mils;
};

void PrintTo(const BOARD_OUTLINE& b, std::ostream* os) {
    *os << b.file;
}

class ChordArcBoards : public NcImportEnv, public ::testing::WithParamInterface<BOARD_OUTLINE> {
protected:
    EngineGuard engine_;
};

TEST_P(ChordArcBoards, ArcsFitTheChordsAndNeighboursJoin) {
    const BOARD_OUTLINE& b = GetParam();
    const std::string path = k_data + "/tracespace/boards/" + b.file;
    ASSERT_TRUE(import_gerber_file(path.c_str(), 1)) << g_last_error_text.GetString();
    keep_reports_out_of_test_data();
    layer_desc(1).type = k_lt_bol;
    LAYER_CHOOSER_BASE set;
    set.set(1, true);
    const std::unique_ptr<lPOLY> board = board_outline_polygon(set);
    ASSERT_NE(board, nullptr);
    const std::vector<lPOLY_EDGE> chords = edges_of(*board);

    // A mil, the tolerance the edit command offers for plotter chords.
    const int t = int(std::lround(db_units_per(k_unit_mil)));
    lPOLY fitted(*board);
    const int saved = fit_arcs(fitted, t, fitted.box.height() >= fitted.box.width());
    const std::vector<lPOLY_EDGE> ring = edges_of(fitted);
    if (b.corners == 0) {
        // An outline of straight edges only is no change.
        EXPECT_EQ(saved, 0);
        EXPECT_EQ(ring.size(), chords.size());
        return;
    }
    // Every corner's run of chords is one arc of the corner's radius (a corner split into two
    // arcs, or an arc short of its run with chords left beside it, shows here), the rest stays.
    int arcs = 0;
    for (const lPOLY_EDGE& e : ring)
        if (e.is_arc()) {
            ++arcs;
            EXPECT_NEAR(e.radius, b.corner_radius_mils * t, t);
        }
    EXPECT_EQ(arcs, b.corners);
    EXPECT_EQ(saved, int(chords.size() - ring.size()));
    int chord_edges = 0;
    for (const lPOLY_EDGE& e : chords)
        chord_edges += std::hypot(double(e.end_point().x) - e.start_point().x,
                                  double(e.end_point().y) - e.start_point().y) < 10.0 * t;
    EXPECT_EQ(ring.size(), chords.size() - chord_edges + size_t(b.corners));

    // Within t (and the rounding of a unit) of the chords both ways.
    double worst_out = 0, worst_back = 0;
    for (const lPOLY_EDGE& e : ring)
        for (const dPOINT& q : samples_of(e))
            worst_out = std::max(worst_out, distance_to_ring(chords, q));
    for (const lPOLY_EDGE& e : chords)
        for (const dPOINT& q : samples_of(e))
            worst_back = std::max(worst_back, distance_to_ring(ring, q));
    EXPECT_LE(worst_out, t + 1.0);
    EXPECT_LE(worst_back, t + 1.0);

    // No two neighbouring arcs on one circle (within t) turning the same way: one arc holds
    // them both, so the joining must have made them one.
    for (size_t k = 0; k < ring.size(); ++k) {
        const lPOLY_EDGE& a = ring[k];
        const lPOLY_EDGE& n = ring[(k + 1) % ring.size()];
        if (!a.is_arc() || !n.is_arc() || &a == &n || a.is_ccw() != n.is_ccw())
            continue;
        const double dc =
            std::hypot(double(a.centre.x) - n.centre.x, double(a.centre.y) - n.centre.y);
        EXPECT_FALSE(dc <= t && std::abs(a.radius - n.radius) <= t)
            << "arcs " << k << " and " << k + 1 << " share the circle about (" << a.centre.x << ", "
            << a.centre.y << ") radius " << a.radius;
    }
}

// The arduino-uno outline has three corners rounded to 1 mm (39.4 mils), each 16 chords; core's and
// the 8bit-mixtape's board outlines are straight edges only.
INSTANTIATE_TEST_SUITE_P(Tracespace, ChordArcBoards,
                         ::testing::Values(BOARD_OUTLINE{"arduino-uno/arduino-uno.gko", 3, 39.4},
                                           BOARD_OUTLINE{"core/core.MIL", 0, 0.0},
                                           BOARD_OUTLINE{"8bit-mixtape/mixtape.gml", 0, 0.0}),
                         [](const auto& info) { return param_text_name(info.param.file); });

} // namespace
