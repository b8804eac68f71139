// Trimming and connecting traces: a table of duplicates, full circles, pair clips at corners and
// X overhangs, connections by extension and by bridging (parallel and folding), limits off and
// unlimited; and a real copper layer trimmed with every moved end within the limits given.

#include "database/DBP.h"
#include "database/ELEMENT_TABLE.h"
#include "database/EL_PLACE.h"
#include "database/element_insert.h"
#include "database/element_items.h"
#include "database/element_visits.h"
#include "geometry/lARC.h"
#include "polyops/trim_traces.h"
#include "support/database_test_dcode.h"
#include "support/foundation_test_folder.h"
#include "support/imported_test_copy.h"
#include "support/nc_import_env.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// One input element. For a circle, seg.p1 is the centre and seg.p2.x the radius, not a second end
// point. The dcode is the number, turned into a slot when the element is added.
struct STROKE {
    END_PTS seg;
    int dcode = 10;
    bool circle = false;
};

STROKE s(int x1, int y1, int x2, int y2, int dcode = 10) {
    return STROKE{END_PTS(x1, y1, x2, y2), dcode, false};
}

STROKE circle_at(int x, int y, int r) {
    return STROKE{END_PTS(x, y, r, 0), 10, true};
}

using SEGMENT = std::pair<lPOINT, lPOINT>;

// The pair keeps its direction, start then end, so an expected segment written the other way round
// does not match.
SEGMENT seg(int x1, int y1, int x2, int y2) {
    return {lPOINT(x1, y1), lPOINT(x2, y2)};
}

// A connect or clip_length of 0 switches that step off, and a connect of UINT32_MAX lifts its
// limit. A stroke whose end moves is listed twice: its index in deleted, since the old item goes,
// and its new course in changed. A bridge replaces nothing and so adds no index.
struct TRIM_CASE {
    const char* name;
    std::vector<STROKE> strokes;
    uint32_t connect;
    uint32_t clip_length;
    double fraction;
    std::set<int> deleted;        // indexes of the strokes to delete
    std::vector<SEGMENT> changed; // the result edges that keep an item, as segments
    std::vector<SEGMENT> bridges; // the result edges without item
};

// Lets the test framework print a failing case by its name instead of dumping its bytes.
std::ostream& operator<<(std::ostream& os, const TRIM_CASE& c) {
    return os << c.name;
}

class TrimTraces : public NcImportEnv, public ::testing::WithParamInterface<TRIM_CASE> {
protected:
    void SetUp() override {
        NcImportEnv::SetUp();
        define_test_dcode(10, k_shape_circle, 40, 0);
        define_test_dcode(11, k_shape_circle, 60, 0);
    }
};

// Adds the strokes in table order, trims them, and translates the outcome back into stroke indexes
// and segments. Anything deleted, changed or bridged beyond the expected sets fails as well.
TEST_P(TrimTraces, ChangeExactlyTheEndsWithinTheLimits) {
    const TRIM_CASE& c = GetParam();
    std::vector<DBP> all;
    for (const STROKE& st : c.strokes) {
        EL_PLACE{1, 1, 1}.add_region(st.circle ? KIND_ARC : KIND_TRACE, dcode_slot_of(st.dcode));
        if (st.circle)
            ASSERT_TRUE(add_arc_item(lARC::make_circle(st.seg.p1, st.seg.p2.x)));
        else
            ASSERT_TRUE(add_trace_item(st.seg));
        // The position in this vector is the stroke's index in the table, which the lookup after
        // trimming relies on.
        all.push_back(g_walk_cursor);
    }
    ELEMENT_TABLES[1].raise_highest(1);
    DBP_LIST elements;
    elements.items.assign(all.begin(), all.end());
    std::list<EDGE> result;
    trim_traces(elements, c.connect, c.clip_length, c.fraction, result);
    // The list goes in holding all strokes and comes back holding those to delete, so each
    // remaining entry is matched to its index here.
    std::set<int> deleted;
    for (const DBP& d : elements.items)
        for (size_t k = 0; k < all.size(); ++k)
            if (all[k] == d)
                deleted.insert(int(k));
    EXPECT_EQ(deleted, c.deleted);
    // Multisets leave the order of the result free but still count duplicates, so the same bridge
    // made twice would fail.
    std::multiset<SEGMENT> changed, bridges;
    // An edge that carries an item is the new course of an existing stroke; one without an item is
    // a bridge.
    for (const EDGE& e : result)
        (e.item ? changed : bridges).insert({e.start_point(), e.end_point()});
    EXPECT_EQ(changed, std::multiset<SEGMENT>(c.changed.begin(), c.changed.end()));
    EXPECT_EQ(bridges, std::multiset<SEGMENT>(c.bridges.begin(), c.bridges.end()));
}

// In PairClipFillsACorner the lines meet at (1000, 0), so each end moves 10, within the clip
// length of 50 and the fraction 0.2 * 990 = 198. OverhangBeyondTheClipLengthStays needs 100 and
// changes nothing. ConnectExtendsARightAngle has ends about 14 apart, and both move to (1010, 0).
// In the fold-back case the ends are about 28 apart and are joined directly, both traces keeping
// their course. FullCircleTakesNoPart starts a trace 10 from the circle, near enough to connect,
// yet nothing changes. With no limit, the far ends 6000 apart are bridged too.
INSTANTIATE_TEST_SUITE_P(
    Cases, TrimTraces,
    ::testing::Values(
        TRIM_CASE{"IdenticalTracesOneDeleted",
                  {s(0, 0, 1000, 0), s(0, 0, 1000, 0)},
                  50,
                  50,
                  0.2,
                  {1},
                  {},
                  {}},
        TRIM_CASE{"IdenticalTracesOfOtherDCodesStay",
                  {s(0, 0, 1000, 0), s(0, 0, 1000, 0, 11)},
                  50,
                  50,
                  0.2,
                  {},
                  {},
                  {}},
        TRIM_CASE{"FullCircleTakesNoPart",
                  {circle_at(0, 0, 500), s(510, 0, 2000, 0)},
                  50,
                  50,
                  0.2,
                  {},
                  {},
                  {}},
        TRIM_CASE{"PairClipFillsACorner",
                  {s(0, 0, 990, 0), s(1000, 10, 1000, 1000)},
                  0,
                  50,
                  0.2,
                  {0, 1},
                  {seg(0, 0, 1000, 0), seg(1000, 0, 1000, 1000)},
                  {}},
        TRIM_CASE{"PairClipCutsBothOverhangsOfAnX",
                  {s(0, 0, 1010, 0), s(1000, -10, 1000, 1000)},
                  0,
                  50,
                  0.2,
                  {0, 1},
                  {seg(0, 0, 1000, 0), seg(1000, 0, 1000, 1000)},
                  {}},
        TRIM_CASE{"OverhangBeyondTheClipLengthStays",
                  {s(0, 0, 1100, 0), s(1000, -100, 1000, 1000)},
                  0,
                  50,
                  0.2,
                  {},
                  {},
                  {}},
        TRIM_CASE{"ConnectExtendsARightAngle",
                  {s(0, 0, 1000, 0), s(1010, 10, 1010, 1000)},
                  50,
                  0,
                  0.2,
                  {0, 1},
                  {seg(0, 0, 1010, 0), seg(1010, 0, 1010, 1000)},
                  {}},
        TRIM_CASE{"ConnectBridgesParallelTraces",
                  {s(0, 0, 1000, 0), s(1040, 0, 2000, 0)},
                  50,
                  0,
                  0.2,
                  {},
                  {},
                  {seg(1040, 0, 1000, 0)}},
        TRIM_CASE{"ConnectBridgesWhereTracesWouldFoldBack",
                  {s(0, 0, 1000, 0), s(1020, 20, 100, 300)},
                  50,
                  0,
                  0.2,
                  {},
                  {},
                  {seg(1020, 20, 1000, 0)}},
        TRIM_CASE{"EndsBeyondTheConnectDistanceStay",
                  {s(0, 0, 1000, 0), s(1100, 0, 2000, 0)},
                  50,
                  0,
                  0.2,
                  {},
                  {},
                  {}},
        TRIM_CASE{"UnlimitedConnectReachesAnyDistance",
                  {s(0, 0, 1000, 0), s(5000, 0, 6000, 0)},
                  UINT32_MAX,
                  0,
                  0.2,
                  {},
                  {},
                  {seg(5000, 0, 1000, 0), seg(6000, 0, 0, 0)}},
        TRIM_CASE{
            "EverythingOff", {s(0, 0, 990, 0), s(1000, 10, 1000, 1000)}, 0, 0, 0.2, {}, {}, {}}),
    [](const ::testing::TestParamInfo<TRIM_CASE>& info) { return std::string(info.param.name); });

class TrimRealLayer : public NcImportEnv {};

TEST_F(TrimRealLayer, NoEndMovesFartherThanTheLimits) {
    TestFolder folder;
    // A fatal failure inside the import helper only leaves the helper, so this wrapper is what
    // stops the test.
    ASSERT_NO_FATAL_FAILURE(
        import_gerber_test_copy(folder, "tracespace/boards/arduino-uno/arduino-uno.cmp", 1));
    DBP_LIST elements;
    collect_visible_paint_traces(ELEMENT_TABLES[0].layers[1], elements);
    // The edges are copied before trimming, keyed by item, so that each result edge can be
    // measured against the course it had.
    std::map<const ITEM_LINK*, EDGE> before;
    for (const DBP& d : elements.items)
        before.emplace(d.item, EDGE(d));
    // Guards against an import that yields few or no traces, on which the checks below would mean
    // little.
    ASSERT_GT(before.size(), 100u);
    const uint32_t connect = 2000, clip = 2000;
    const double fraction = 0.25;
    std::list<EDGE> result;
    trim_traces(elements, connect, clip, fraction, result);
    int moved = 0;
    for (const EDGE& e : result) {
        if (!e.item) {
            // A bridge may be as long as the connect distance; the extra unit leaves room for
            // rounding to whole coordinates.
            EXPECT_LE(std::hypot(double(e.end_point().x) - e.start_point().x,
                                 double(e.end_point().y) - e.start_point().y),
                      connect + 1.0);
            continue;
        }
        // Throws for an unknown item, so an edge that carries an item must stem from one of the
        // collected traces.
        const EDGE& old = before.at(e.item);
        // Start is compared with start and end with end, which relies on trimming to keep an
        // edge's direction; a reversed edge would show up as two large moves.
        for (int which = 0; which < 2; ++which) {
            const lPOINT a = which ? old.end_point() : old.start_point();
            const lPOINT b = which ? e.end_point() : e.start_point();
            const double d = std::hypot(double(a.x) - b.x, double(a.y) - b.y);
            if (d == 0)
                continue;
            ++moved;
            // The result does not tell whether connecting or clipping moved the end, so the larger
            // of the two limits applies.
            EXPECT_LE(d, std::max<double>(connect, clip) + 1.0);
            EXPECT_LE(d, fraction * old.length() + 1.0 + (d <= connect ? connect : 0));
        }
    }
    // An empty result would pass the whole loop without a single check, so at least one changed
    // edge or bridge is required.
    EXPECT_GT(moved + int(result.size()), 0) << "the layer has something to trim";
}

} // namespace
