// Replace With Fill and Replace With Overlaps on the regions of a real Gerber file and on small
// polygons. The fill traces, stroked by GEOS with the D code's radius, stay inside the polygons
// and cover their opening by the D code (GEOS: shrunk by the radius, grown back) within 3 %;
// the overlaps have the summed areas of GEOS's pairwise intersections; a D code that cannot
// fill is refused before anything changes; a polygon the D code cannot enter asks warning 29
// and stays, a neck it cannot pass asks warning 30; a No ends the command; each run is one
// undo step that gives the job back exactly.

#include "database/APERTURE.h"
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/EL_PLACE.h"
#include "database/element_insert.h"
#include "database/element_items.h"
#include "database/selection_moves.h"
#include "database/undo_execution.h"
#include "database/undo_recording.h"
#include "editing/area_fill.h"
#include "editing/outline_polygons.h"
#include "editing/polygon_edit.h"
#include "foundation/MESSAGE_SCOPE.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/units.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "polyops/polygon_offset.h"
#include "support/geos_polygons.h"
#include "support/imported_test_copy.h"
#include "support/polygon_edit_env.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {

int32_t mil(double m) {
    return int32_t(std::lround(m * db_units_per(k_unit_mil)));
}

// The polygons of a table's layer by sublayer.
std::map<int32_t, std::vector<lPOLYGROUP>> polygons_by_sublayer(int table, int layer) {
    std::map<int32_t, std::vector<lPOLYGROUP>> out;
    for (SUBLAYER* s = ELEMENT_TABLES[table].layers[layer].head; s; s = s->next)
        for (REGION* r = s->first; r; r = r->next)
            if (r->kind == KIND_POLYGON)
                for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                    out[s->number].push_back(static_cast<POLY_ITEM*>(i)->group);
    return out;
}

std::vector<lPOLYGROUP> polygons_of(int table, int layer) {
    std::vector<lPOLYGROUP> out;
    for (auto& [sub, list] : polygons_by_sublayer(table, layer))
        for (const lPOLYGROUP& g : list)
            out.push_back(g);
    return out;
}

std::vector<END_PTS> traces_of(int table, int layer, int slot) {
    std::vector<END_PTS> out;
    for (SUBLAYER* s = ELEMENT_TABLES[table].layers[layer].head; s; s = s->next)
        for (REGION* r = s->first; r; r = r->next)
            if (r->kind == KIND_TRACE && r->slot == slot)
                for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                    out.push_back(static_cast<TRACE_ITEM*>(i)->seg);
    return out;
}

class PolygonFillOverlaps : public PolygonEditEnv {
protected:
    void import_artwork() {
        ASSERT_NO_FATAL_FAILURE(import_gerber_test_copy(
            folder_, "gerbv/example/Mentor-BoardStation/artwork_1.grb", 1));
        ASSERT_GT(polygons_of(0, 1).size(), 2u);
    }

    int define_round(int number, int32_t diameter) {
        APERTURE a;
        a.reset(k_shape_circle);
        a.x = diameter;
        define_dcode(a, number);
        return dcode_slot_of(number);
    }

    void add_polygon(const lPOLYGROUP& g, int table = 1, int layer = 1) {
        EL_PLACE{uint8_t(table), layer, 1}.add_region(KIND_POLYGON, NO_SLOT);
        ASSERT_TRUE(add_polygon_item(new lPOLYGROUP(g)));
        refresh_highest_layers(3);
    }

    POLYGON_EDIT_COUNTS run(int op, int32_t parameter = 0) {
        POLYGON_EDIT_COUNTS counts;
        edit([&] { EXPECT_TRUE(run_polygon_edit(op, counts, parameter)); });
        return counts;
    }

    double area(GEOSGeometry* g) {
        double a = 0;
        GEOSArea_r(ctx_, g, &a);
        return a;
    }

    GEOSGeometry* united(std::vector<GEOSGeometry*>& parts) {
        GEOSGeometry* all = GEOSGeom_createCollection_r(ctx_, GEOS_GEOMETRYCOLLECTION, parts.data(),
                                                        unsigned(parts.size()));
        GEOSGeometry* u = GEOSUnaryUnion_r(ctx_, all);
        GEOSGeom_destroy_r(ctx_, all);
        return u;
    }

    // The traces stroked by the radius (round caps), united.
    GEOSGeometry* stroked(const std::vector<END_PTS>& traces, double radius) {
        std::vector<GEOSGeometry*> parts;
        for (const END_PTS& t : traces) {
            GEOSCoordSequence* seq = GEOSCoordSeq_create_r(ctx_, 2, 2);
            GEOSCoordSeq_setXY_r(ctx_, seq, 0, t.p1.x, t.p1.y);
            GEOSCoordSeq_setXY_r(ctx_, seq, 1, t.p2.x, t.p2.y);
            GEOSGeometry* line = GEOSGeom_createLineString_r(ctx_, seq);
            parts.push_back(GEOSBuffer_r(ctx_, line, radius, 16));
            GEOSGeom_destroy_r(ctx_, line);
        }
        return united(parts);
    }

    // The polygons united, and their opening by the radius (shrunk by it, grown back).
    std::pair<GEOSGeometry*, GEOSGeometry*> polygons_and_opening(
        const std::vector<lPOLYGROUP>& groups, double radius) {
        std::vector<GEOSGeometry*> parts;
        std::vector<GEOSGeometry*> openings;
        for (const lPOLYGROUP& g : groups) {
            GEOSGeometry* p = geos_polygon(ctx_, g);
            GEOSGeometry* in = GEOSBuffer_r(ctx_, p, -radius, 16);
            openings.push_back(GEOSBuffer_r(ctx_, in, radius, 16));
            GEOSGeom_destroy_r(ctx_, in);
            parts.push_back(p);
        }
        return {united(parts), united(openings)};
    }
};

// Every polygon of the artwork that a 4 mil D code can enter is replaced by traces that stay
// inside it and cover its opening by the D code.
TEST_F(PolygonFillOverlaps, FillTracesStayInsideAndCoverTheOpening) {
    ASSERT_NO_FATAL_FAILURE(import_artwork());
    const int32_t width = mil(4);
    const int slot = define_round(700, width);
    const std::vector<lPOLYGROUP> before = polygons_of(0, 1);
    clear_undo();
    const auto signature = job_signature();
    ASSERT_GT(select_all(true), 0);
    const POLYGON_EDIT_COUNTS counts = run(k_polygon_op_fill, 700);
    EXPECT_GT(counts.visited, 0);
    EXPECT_EQ(counts.visited + int(polygons_of(1, 1).size()), int(before.size()))
        << "the polygons the D code cannot enter stay";
    const std::vector<END_PTS> traces = traces_of(1, 1, slot);
    EXPECT_EQ(int(traces.size()), counts.made);
    report_polygon_edit(k_polygon_op_fill, counts);
    EXPECT_EQ(std::string(g_status_text.GetString()),
              std::to_string(counts.visited) + " polygons replaced with " +
                  std::to_string(counts.made) + " traces");

    GEOSGeometry* fill = stroked(traces, width / 2.0);
    auto [polygons, opening] = polygons_and_opening(before, width / 2.0);
    GEOSGeometry* outside = GEOSDifference_r(ctx_, fill, polygons);
    GEOSGeometry* covered = GEOSIntersection_r(ctx_, fill, opening);
    const double fill_area = area(fill), opening_area = area(opening);
    EXPECT_LT(area(outside), fill_area * 1e-4) << "fill outside its polygons";
    EXPECT_GT(area(covered), opening_area * 0.97) << "opening area " << opening_area;
    for (GEOSGeometry* g : {fill, polygons, opening, outside, covered})
        GEOSGeom_destroy_r(ctx_, g);

    ASSERT_TRUE(undo_last_step());
    EXPECT_EQ(job_signature(), signature);
}

// A 10 mil by 30 mil rectangle and a 5 mil D code: rows from the bottom line to the top line
// the D code can reach, no farther apart than its width, each from side to side.
TEST_F(PolygonFillOverlaps, RectangleRowsReachBothEnds) {
    const int32_t w = mil(5);
    const int slot = define_round(701, w);
    add_polygon(lPOLYGROUP(lPOLY(lRECT(0, 0, mil(30), mil(10)))));
    const POLYGON_EDIT_COUNTS counts = run(k_polygon_op_fill, 701);
    EXPECT_EQ(counts.visited, 1);
    std::vector<END_PTS> traces = traces_of(1, 1, slot);
    ASSERT_EQ(traces.size(), 2u);
    std::sort(traces.begin(), traces.end(),
              [](const END_PTS& a, const END_PTS& b) { return a.p1.y < b.p1.y; });
    const int32_t r = (w + 1) / 2;
    EXPECT_NEAR(traces.front().p1.y, r, 1);
    EXPECT_NEAR(traces.back().p1.y, mil(10) - r, 2);
    for (const END_PTS& t : traces) {
        EXPECT_NEAR(std::min(t.p1.x, t.p2.x), r, 1);
        EXPECT_NEAR(std::max(t.p1.x, t.p2.x), mil(30) - r, 1);
    }
    EXPECT_TRUE(polygons_of(1, 1).empty());
}

// Replace With Fill follows the fill angle of the fill setup: an L-shaped polygon filled with a
// 5 mil D code at 90, 45 and -30 degrees gives traces in that direction only, inside the
// polygon (GEOS), covering its opening by the D code; the angle is the setup's, kept for later.
TEST_F(PolygonFillOverlaps, FillFollowsTheFillAngle) {
    const int32_t w = mil(5);
    const int slot = define_round(702, w);
    const std::vector<lPOINT> l_shape = {
        {0, 0},      {mil(60), 0}, {mil(60), mil(20)}, {mil(20), mil(20)}, {mil(20), mil(50)},
        {0, mil(50)}};
    const lPOLYGROUP polygon{lPOLY(l_shape.data(), int(l_shape.size()))};
    int layer = 1; // a layer of its own for each angle
    for (double angle : {90.0, 45.0, -30.0}) {
        SCOPED_TRACE(angle);
        ++layer;
        add_polygon(lPOLYGROUP(polygon), 1, layer);
        g_fill_setup.angle = angle;
        const POLYGON_EDIT_COUNTS counts = run(k_polygon_op_fill, 702);
        EXPECT_EQ(counts.visited, 1);
        const std::vector<END_PTS> traces = traces_of(1, layer, slot);
        ASSERT_GT(traces.size(), 3u);
        for (const END_PTS& t : traces) {
            const double dx = double(t.p2.x) - t.p1.x, dy = double(t.p2.y) - t.p1.y;
            const double len = std::hypot(dx, dy);
            if (len < mil(2))
                continue; // a short trace's direction rounds poorly
            const double a = angle * M_PI / 180.0;
            EXPECT_LT(std::fabs(dx * std::sin(a) - dy * std::cos(a)) / len, 2.0 / len + 1e-3)
                << t.p1.x << "," << t.p1.y << " " << t.p2.x << "," << t.p2.y;
        }
        GEOSGeometry* fill = stroked(traces, w / 2.0);
        auto [polygons, opening] = polygons_and_opening({polygon}, w / 2.0);
        GEOSGeometry* outside = GEOSDifference_r(ctx_, fill, polygons);
        GEOSGeometry* covered = GEOSIntersection_r(ctx_, fill, opening);
        EXPECT_LT(area(outside), area(fill) * 1e-4) << "fill outside its polygon";
        // Round row ends leave scallops along edges slanted to the rows.
        EXPECT_GT(area(covered), area(opening) * 0.85);
        for (GEOSGeometry* g : {fill, polygons, opening, outside, covered})
            GEOSGeom_destroy_r(ctx_, g);
    }
    g_fill_setup.angle = 0;
}

// Contour fill of a 30 mil by 20 mil rectangle with a 5 mil D code: a ring 2.5 mil inside,
// then one 5 mil farther in (15 by 5 mil), then nothing: eight traces, selected.
TEST_F(PolygonFillOverlaps, ContourFillRingsGoInwardsByTheWidth) {
    const int32_t w = mil(5);
    const int slot = define_round(702, w);
    add_polygon(lPOLYGROUP(lPOLY(lRECT(0, 0, mil(30), mil(20)))));
    clear_undo();
    const auto signature = job_signature();
    const POLYGON_EDIT_COUNTS counts = run(k_polygon_op_contour_fill, 702);
    EXPECT_EQ(counts.visited, 1);
    EXPECT_EQ(counts.made, 8);
    const std::vector<END_PTS> traces = traces_of(1, 1, slot);
    ASSERT_EQ(traces.size(), 8u);
    int32_t xmin = INT32_MAX, xmax = INT32_MIN;
    for (const END_PTS& t : traces) {
        xmin = std::min({xmin, t.p1.x, t.p2.x});
        xmax = std::max({xmax, t.p1.x, t.p2.x});
    }
    EXPECT_NEAR(xmin, mil(2.5), 2);
    EXPECT_NEAR(xmax, mil(27.5), 2);
    report_polygon_edit(k_polygon_op_contour_fill, counts);
    EXPECT_EQ(std::string(g_status_text.GetString()), "One polygon replaced with 8 traces");
    ASSERT_TRUE(undo_last_step());
    EXPECT_EQ(job_signature(), signature);
}

// Contour fill of an octagon (5 mil D code, no overlap): the rings are the
// polygon's own offsets by 2.5, 7.5, 12.5 ... mil, as stepping each ring inwards from the one
// before gave them: as many rings, the same total length within a unit per trace.
TEST_F(PolygonFillOverlaps, ContourFillRingsAreTheOffsetsOfThePolygon) {
    const int32_t w = mil(5);
    const int slot = define_round(703, w);
    std::vector<lPOINT> v;
    for (int k = 0; k < 8; ++k)
        v.push_back({int32_t(std::lround(mil(60) * std::cos(M_PI / 8 + k * M_PI / 4))),
                     int32_t(std::lround(mil(60) * std::sin(M_PI / 8 + k * M_PI / 4)))});
    lPOLY outline(v.data(), int(v.size()));
    outline.orient(false);
    const lPOLYGROUP g(outline);
    add_polygon(g);
    const int32_t saved_overlap = g_fill_setup.overlap;
    g_fill_setup.overlap = 0;
    const POLYGON_EDIT_COUNTS counts = run(k_polygon_op_contour_fill, 703);
    g_fill_setup.overlap = saved_overlap;
    // The rings stepped inwards one by one.
    lPOLYGROUP_CHAIN rings(offset_group(g, -w, false));
    double expected_length = 0;
    int expected_traces = 0;
    while (!rings.is_empty()) {
        for (const lPOLYGROUP* r = rings.head; r; r = r->next) {
            expected_length += r->perimeter();
            for (const lPOLY* p = r->polygons; p; p = p->next)
                expected_traces += p->count;
        }
        offset_group_chain(rings, -2 * w, false);
        rings.remove_empty();
    }
    const std::vector<END_PTS> traces = traces_of(1, 1, slot);
    ASSERT_GT(traces.size(), 20u);
    double length = 0;
    for (const END_PTS& t : traces)
        length += std::hypot(double(t.p2.x) - t.p1.x, double(t.p2.y) - t.p1.y);
    EXPECT_EQ(counts.made, int(traces.size()));
    EXPECT_NEAR(double(traces.size()), double(expected_traces), 0.05 * expected_traces);
    EXPECT_NEAR(length, expected_length, 2.0 * double(traces.size()) + 1e-3 * expected_length);
}

// D codes that cannot fill are refused before anything changes.
TEST_F(PolygonFillOverlaps, FillRefusesDCodesThatCannotFill) {
    APERTURE square;
    square.reset(k_shape_rectangle);
    square.x = square.y = mil(5);
    define_dcode(square, 710);
    define_round(711, 0);
    add_polygon(lPOLYGROUP(lPOLY(lRECT(0, 0, mil(30), mil(10)))));
    clear_undo();
    const auto signature = job_signature();
    for (const int number : {710, 711, 712, 3}) {
        EXPECT_EQ(fill_dcode_slot(number), -1) << number;
        POLYGON_EDIT_COUNTS counts;
        try {
            run_polygon_edit(k_polygon_op_fill, counts, number);
            ADD_FAILURE() << number << " was not refused";
        } catch (const KRV_EXCEPTION& e) {
            EXPECT_EQ(std::string(e.message().GetString()), k_fill_dcode_refusal);
        }
        return_pending_elements();
        EXPECT_EQ(job_signature(), signature) << number;
    }
    EXPECT_FALSE(undo_available());
}

// A polygon narrower than the D code asks warning 29 and stays; two squares joined by a neck
// narrower than it ask warning 30 and are filled apart; a No to warning 29 ends the command.
TEST_F(PolygonFillOverlaps, SmallPolygonsAndNecksAskTheirWarnings) {
    const int32_t w = mil(5);
    define_round(720, w);
    add_polygon(lPOLYGROUP(lPOLY(lRECT(0, 0, mil(30), mil(4)))));
    g_last_warning_code = 0;
    POLYGON_EDIT_COUNTS counts = run(k_polygon_op_fill, 720);
    EXPECT_EQ(g_last_warning_code, 10029);
    EXPECT_EQ(counts.visited, 0);
    EXPECT_EQ(polygons_of(1, 1).size(), 1u);

    select_all(false); // the next runs see only their own polygon
    // A 2 mil neck from the right side of one square to a second square.
    const lPOINT pts[] = {{0, 0},           {mil(20), 0},       {mil(20), mil(9)},
                          {mil(40), mil(9)}, {mil(40), 0},       {mil(60), 0},
                          {mil(60), mil(20)}, {mil(40), mil(20)}, {mil(40), mil(11)},
                          {mil(20), mil(11)}, {mil(20), mil(20)}, {0, mil(20)}};
    add_polygon(lPOLYGROUP(lPOLY(pts, 12)), 1, 2);
    g_last_warning_code = 0;
    counts = run(k_polygon_op_fill, 720);
    EXPECT_EQ(g_last_warning_code, 10030);
    EXPECT_EQ(counts.visited, 1);
    EXPECT_GT(counts.made, 0);

    select_all(false);
    add_polygon(lPOLYGROUP(lPOLY(lRECT(0, 0, mil(30), mil(4)))), 1, 3);
    clear_undo();
    const auto signature = job_signature();
    MESSAGE_SCOPE scope;
    scope.remember_answer(29, 1);
    EXPECT_THROW(run_polygon_edit(k_polygon_op_fill, counts, 720), USER_CANCEL_EXCEPTION);
    return_pending_elements();
    EXPECT_EQ(job_signature(), signature);
}

// Three mutually overlapping squares give their three pairwise overlaps; two apart squares
// stay as they were, and the report says so.
TEST_F(PolygonFillOverlaps, OverlapsOfSmallSquares) {
    add_polygon(lPOLYGROUP(lPOLY(lRECT(0, 0, 10000, 10000))));
    add_polygon(lPOLYGROUP(lPOLY(lRECT(5000, 0, 15000, 10000))));
    add_polygon(lPOLYGROUP(lPOLY(lRECT(2000, 4000, 12000, 14000))));
    clear_undo();
    const auto signature = job_signature();
    POLYGON_EDIT_COUNTS counts = run(k_polygon_op_overlaps);
    EXPECT_EQ(counts.visited, 3);
    EXPECT_EQ(counts.made, 3);
    std::vector<double> areas;
    for (const lPOLYGROUP& g : polygons_of(1, 1))
        areas.push_back(std::fabs(g.area()));
    std::sort(areas.begin(), areas.end());
    EXPECT_EQ(areas, (std::vector<double>{4.2e7, 4.8e7, 5e7}));
    report_polygon_edit(k_polygon_op_overlaps, counts);
    EXPECT_EQ(std::string(g_status_text.GetString()), "3 polygons replaced with 3 overlaps");
    ASSERT_TRUE(undo_last_step());
    EXPECT_EQ(job_signature(), signature);

    select_all(false);
    add_polygon(lPOLYGROUP(lPOLY(lRECT(0, 0, 1000, 1000))), 1, 2);
    add_polygon(lPOLYGROUP(lPOLY(lRECT(5000, 0, 6000, 1000))), 1, 2);
    clear_undo();
    const auto apart = job_signature();
    counts = run(k_polygon_op_overlaps);
    EXPECT_EQ(counts.visited, 0);
    EXPECT_EQ(job_signature(), apart);
    report_polygon_edit(k_polygon_op_overlaps, counts);
    EXPECT_EQ(std::string(g_status_text.GetString()), "No overlapping polygons in the selection");
}

// The artwork's copper converted to one polygon per element: the overlaps' areas add up to
// the sum of GEOS's intersections of every overlapping pair.
TEST_F(PolygonFillOverlaps, OverlapsOfConvertedCopperMatchGeos) {
    ASSERT_NO_FATAL_FAILURE(import_artwork());
    ASSERT_GT(select_all(true), 0);
    int made = 0;
    edit([&] { convert_selection_to_polygons(made); });
    ASSERT_GT(made, 2);
    select_all(true);
    const auto by_sublayer = polygons_by_sublayer(1, 1);
    double want = 0;
    int pairs = 0;
    for (const auto& [sub, list] : by_sublayer) {
        std::vector<GEOSGeometry*> g;
        for (const lPOLYGROUP& p : list)
            g.push_back(geos_polygon(ctx_, p));
        for (size_t i = 0; i < list.size(); ++i) {
            // Pairs whose boxes meet but whose areas do not share nothing; the prepared test
            // tells them at a fraction of an intersection's cost.
            const GEOSPreparedGeometry* prepared = nullptr;
            for (size_t j = i + 1; j < list.size(); ++j) {
                const lRECT a = list[i].polygons->box, b = list[j].polygons->box;
                if (a.xmax < b.xmin || b.xmax < a.xmin || a.ymax < b.ymin || b.ymax < a.ymin)
                    continue;
                if (!prepared)
                    prepared = GEOSPrepare_r(ctx_, g[i]);
                if (GEOSPreparedIntersects_r(ctx_, prepared, g[j]) != 1)
                    continue;
                GEOSGeometry* x = GEOSIntersection_r(ctx_, g[i], g[j]);
                const double ax = area(x);
                if (ax > 0) {
                    want += ax;
                    ++pairs;
                }
                GEOSGeom_destroy_r(ctx_, x);
            }
            if (prepared)
                GEOSPreparedGeom_destroy_r(ctx_, prepared);
        }
        for (GEOSGeometry* p : g)
            GEOSGeom_destroy_r(ctx_, p);
    }
    ASSERT_GT(pairs, 0);
    clear_undo();
    const auto signature = job_signature();
    const POLYGON_EDIT_COUNTS counts = run(k_polygon_op_overlaps);
    EXPECT_GT(counts.visited, 0);
    double got = 0;
    for (const lPOLYGROUP& g : polygons_of(1, 1))
        got += std::fabs(g.area());
    EXPECT_NEAR(got, want, want * 1e-3) << pairs << " overlapping pairs";
    ASSERT_TRUE(undo_last_step());
    EXPECT_EQ(job_signature(), signature);
}

} // namespace
