// The polygon edits Polygons To F, Arcs To Chords, Decompose Into Strips and Add Round Chamfers:
// strips cover the polygon's area without holes (GEOS), chamfers take off the corners' area, a
// circle becomes chords within its sagitta, the rings become F traces of the outline and hole D
// codes; every run is one undo step that gives the elements back, and the custom properties go
// with the replacements. Also run on the regions of a real Gerber file.

#include "database/APERTURE.h"
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/EL_PLACE.h"
#include "database/EL_PROP.h"
#include "database/element_insert.h"
#include "database/element_items.h"
#include "database/selection_moves.h"
#include "database/undo_execution.h"
#include "database/undo_recording.h"
#include "editing/arc_conversion.h"
#include "editing/polygon_edit.h"
#include "foundation/APP_SETTINGS.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "support/geos_polygons.h"
#include "support/polygon_edit_env.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// The pointers lead to the live regions in the element table, not to copies, so gather them again
// after an edit or an undo.
std::vector<const REGION*> regions_of(int table, int layer, int kind) {
    std::vector<const REGION*> out;
    for (SUBLAYER* s = ELEMENT_TABLES[table].layers[layer].head; s; s = s->next)
        for (REGION* r = s->first; r; r = r->next)
            if (r->kind == kind)
                out.push_back(r);
    return out;
}

// Looks through both element tables, so a polygon is found whether the edit leaves it in table 0
// or in table 1.
std::vector<lPOLYGROUP> polygons_in(int layer) {
    std::vector<lPOLYGROUP> out;
    for (int t = 0; t < 2; ++t)
        for (const REGION* r : regions_of(t, layer, KIND_POLYGON))
            for (const ITEM_LINK* i = r->first_item(); i; i = i->next)
                out.push_back(static_cast<const POLY_ITEM*>(i)->group);
    return out;
}

std::string status() {
    return g_status_text.GetString();
}

// The tests share one pattern: add a selected polygon, clear the undo history, take the job
// signature and the polygon fingerprint, run the edit, check its result, then undo and compare
// both again.
class PolygonConversions : public PolygonEditEnv {
protected:
    // A selected polygon with a custom property.
    void add_selected(const lPOLYGROUP& group) {
        lPOLYGROUP_CHAIN chain;
        chain.push_front(new lPOLYGROUP(group));
        chain.orient(true);
        // Table 1, layer 1, sublayer 1. Being placed in table 1 is what makes the polygon
        // selected, as no selection call follows. A polygon has no D code, hence NO_SLOT.
        EL_PLACE{1, 1, 1}.add_region(KIND_POLYGON, NO_SLOT);
        // A failed ASSERT leaves only this helper, so the callers wrap it in
        // ASSERT_NO_FATAL_FAILURE to stop as well.
        ASSERT_EQ(add_polygon_chain_items(chain.head), 1);
        // The group now belongs to the added item. The chain has to let go of it, or its
        // destructor would free the group a second time.
        chain.head = nullptr;
        // Relies on the add leaving the walk cursor on the new item, so nothing that moves the
        // cursor may come in between.
        auto* item = static_cast<POLY_ITEM*>(g_walk_cursor.item);
        EL_PROP p;
        ASSERT_TRUE(p.set("Net", "GND"));
        prop_list_set(item->props, p);
    }

    POLYGON_EDIT_COUNTS run(int op) {
        POLYGON_EDIT_COUNTS counts;
        edit([&] { EXPECT_TRUE(run_polygon_edit(op, counts, 0)); });
        // Writes the status text from the counts. Tests that read status() depend on this call, as
        // the edit itself is run without looking at the text.
        report_polygon_edit(op, counts);
        return counts;
    }

    double geos_area(const lPOLYGROUP& g) {
        GEOSGeometry* p = geos_polygon(ctx_, g);
        // Stays 0 if GEOS fails, which the area checks of the callers then reject.
        double a = 0;
        GEOSArea_r(ctx_, p, &a);
        GEOSGeom_destroy_r(ctx_, p);
        return a;
    }

    // Every polygon of layer 1 carries the property.
    static void expect_properties_kept() {
        // With no polygons left this loop checks nothing, so the callers first assert how many
        // polygons there are.
        for (int t = 0; t < 2; ++t)
            for (const REGION* r : regions_of(t, 1, KIND_POLYGON))
                for (const ITEM_LINK* i = r->first_item(); i; i = i->next) {
                    // The properties are joined without a separator, so a missing, extra or
                    // doubled one shows up: twice the same property would read Net=GNDNet=GND.
                    std::string s;
                    prop_list_for_each_const(static_cast<const POLY_ITEM*>(i)->props,
                                             [&](const EL_PROP& p) { s += p.format(false).str(); });
                    EXPECT_EQ(s, "Net=GND");
                }
    }
};

// Every polygon of layer 1 by its rings' vertex words, sorted: equal when the same polygons are
// there, whatever their order.
std::vector<std::vector<int32_t>> polygon_fingerprint() {
    std::vector<std::vector<int32_t>> out;
    for (const lPOLYGROUP& g : polygons_in(1)) {
        std::vector<int32_t> words;
        for (const lPOLY* p = g.polygons; p; p = p->next) {
            // The vertex count in front marks where each ring starts. The coordinate words run up
            // to used, not count. Ring order and starting vertex matter too, so a ring that comes
            // back rotated counts as a change.
            words.push_back(p->count);
            words.insert(words.end(), p->coords, p->coords + p->used);
        }
        out.push_back(std::move(words));
    }
    // Undo may put the polygons back in another order, so only the set of them is compared.
    std::sort(out.begin(), out.end());
    return out;
}

lPOLYGROUP framed_square() {
    lPOLYGROUP g(lPOLY(lRECT(0, 0, 100000, 100000)));
    // The hole is 30000 by 30000 and off centre, which leaves an area of 10^10 - 9 * 10^8 = 9.1 *
    // 10^9. The group takes over the new ring.
    g.add_hole(new lPOLY(lRECT(30000, 40000, 60000, 70000)));
    return g;
}

TEST_F(PolygonConversions, StripsCoverTheAreaWithoutHoles) {
    const lPOLYGROUP framed = framed_square();
    ASSERT_NO_FATAL_FAILURE(add_selected(framed));
    clear_undo();
    const auto signature = job_signature();
    const auto shapes = polygon_fingerprint();
    const POLYGON_EDIT_COUNTS counts = run(k_polygon_op_strips);
    EXPECT_EQ(counts.visited, 1);
    // One polygon without holes cannot cover a framed square, so there are at least two strips.
    // The exact number is left to the decomposition and only has to agree with the status text and
    // the polygons found.
    EXPECT_GE(counts.made, 2);
    EXPECT_EQ(status(), "One polygon split into " + std::to_string(counts.made) + " strips");
    const std::vector<lPOLYGROUP> strips = polygons_in(1);
    ASSERT_EQ(int(strips.size()), counts.made);
    // The strips have no holes, do not overlap, and cover the framed square: the GEOS union of
    // the strips has the framed square's area and their areas add up to it.
    const double expected = 100000.0 * 100000.0 - 30000.0 * 30000.0;
    // Overlapping strips would make this sum larger than the area of their union, so the two
    // together show that there is no overlap.
    double sum = 0;
    std::vector<GEOSGeometry*> parts;
    for (const lPOLYGROUP& s : strips) {
        EXPECT_EQ(s.holes(), nullptr);
        sum += geos_area(s);
        parts.push_back(geos_polygon(ctx_, s));
    }
    // The collection takes over the geometries in parts. They are freed with it below and must not
    // be destroyed one by one.
    GEOSGeometry* all =
        GEOSGeom_createCollection_r(ctx_, GEOS_GEOMETRYCOLLECTION, parts.data(), unsigned(parts.size()));
    GEOSGeometry* united = GEOSUnaryUnion_r(ctx_, all);
    GEOSGeometry* original = geos_polygon(ctx_, framed);
    // The area that lies in only one of the two shapes. Equal areas alone would also accept strips
    // lying in the wrong place.
    GEOSGeometry* xor_area = GEOSSymDifference_r(ctx_, united, original);
    double union_area = 0, difference = 0;
    GEOSArea_r(ctx_, united, &union_area);
    GEOSArea_r(ctx_, xor_area, &difference);
    for (GEOSGeometry* g : {all, united, original, xor_area})
        GEOSGeom_destroy_r(ctx_, g);
    // The tolerance is relative: 10^-9 of 9.1 * 10^9 is about 9 square units.
    EXPECT_NEAR(sum, expected, expected * 1e-9);
    EXPECT_NEAR(union_area, expected, expected * 1e-9);
    EXPECT_LT(difference, expected * 1e-9);
    expect_properties_kept();
    ASSERT_TRUE(undo_last_step());
    EXPECT_EQ(job_signature(), signature);
    EXPECT_EQ(polygon_fingerprint(), shapes);
}

TEST_F(PolygonConversions, StripsOfAPolygonWithoutHolesChangeNothing) {
    ASSERT_NO_FATAL_FAILURE(add_selected(lPOLYGROUP(lPOLY(lRECT(0, 0, 1000, 1000)))));
    // Starts with an empty history, so that undo_available() below speaks of this run alone.
    clear_undo();
    const POLYGON_EDIT_COUNTS counts = run(k_polygon_op_strips);
    EXPECT_EQ(counts.visited, 0);
    EXPECT_EQ(status(), "No holes in selection");
    // A run that finds nothing to do must not leave an empty undo step behind.
    EXPECT_FALSE(undo_available());
}

// A square of side 100000 with every corner rounded: each corner loses r^2 (1 - pi / 4).
struct ChamferCase {
    const char* name;
    // 0 rounds by radius, 1 by offset. It also decides which of the two settings receives the
    // value.
    int method;
    int32_t value;       // radius, or the offset from the vertex
    double radius_after; // the radius the corners get
};

class RoundChamfers : public PolygonConversions,
                      public ::testing::WithParamInterface<ChamferCase> {};

TEST_P(RoundChamfers, CornersLoseTheirShare) {
    const ChamferCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(add_selected(lPOLYGROUP(lPOLY(lRECT(0, 0, 100000, 100000)))));
    // The method and its value are read from global state, so both have to be set before the run.
    g_round_chamfer_method = c.method;
    g_app_settings.set(c.method == 0 ? settings_field::round_chamfer_radius
                                     : settings_field::round_chamfer_offset,
                       c.value);
    clear_undo();
    const auto signature = job_signature();
    const auto shapes = polygon_fingerprint();
    const POLYGON_EDIT_COUNTS counts = run(k_polygon_op_round_chamfers);
    EXPECT_EQ(counts.visited, 1);
    EXPECT_EQ(status(), "One polygon changed");
    const std::vector<lPOLYGROUP> after = polygons_in(1);
    ASSERT_EQ(after.size(), 1u);
    // The corners must be real arcs, not chords that happen to take off about the same area.
    EXPECT_TRUE(after[0].polygons->has_arcs());
    const double r = c.radius_after;
    const double expected = 1e10 - 4 * r * r * (1 - M_PI / 4);
    // The tolerance grows with r^2, so both cases are equally strict. For r = 10000 the corners
    // lose about 8.58 * 10^7 and 4 * 10^6 is allowed, so a square left unrounded fails. The sign
    // of area() is left out of the comparison.
    EXPECT_NEAR(std::fabs(after[0].area()), expected, 4 * r * r * 0.01);
    expect_properties_kept();
    ASSERT_TRUE(undo_last_step());
    EXPECT_EQ(job_signature(), signature);
    EXPECT_EQ(polygon_fingerprint(), shapes);
    // The method is global and outlives the test, so it is put back for the tests that follow.
    g_round_chamfer_method = 0;
}

// By offset d from the vertex of a right angle: r = d / (sqrt(2) - 1).
INSTANTIATE_TEST_SUITE_P(Methods, RoundChamfers,
                         ::testing::Values(ChamferCase{"ByRadius", 0, 10000, 10000.0},
                                           ChamferCase{"ByOffset", 1, 2000,
                                                       2000.0 / (std::sqrt(2.0) - 1)}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PolygonConversions, ArcsToChordsStaysWithinTheSagitta) {
    // The last argument is the diameter: the circle has its centre at the origin and a radius of
    // 100000.
    ASSERT_NO_FATAL_FAILURE(add_selected(lPOLYGROUP(lPOLY(0, 0, 200000))));
    CHORD_PARAMS params;
    params.mode = 3;
    params.sagitta = 100;
    // The edit takes no chord parameters as arguments but reads the stored ones, so they are
    // stored before the run.
    store_chord_params(params);
    clear_undo();
    const auto signature = job_signature();
    const auto shapes = polygon_fingerprint();
    const POLYGON_EDIT_COUNTS counts = run(k_polygon_op_arcs_to_chords);
    EXPECT_EQ(counts.visited, 1);
    EXPECT_EQ(status(), "One polygon changed");
    const std::vector<lPOLYGROUP> after = polygons_in(1);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_FALSE(after[0].polygons->has_arcs());
    // The chords lie inside the circle, no farther from it than the sagitta.
    const double circle = M_PI * 100000.0 * 100000.0;
    const double area = geos_area(after[0]);
    EXPECT_LT(area, circle);
    // Chords that stay within 100 of the circle enclose the concentric circle of radius 100000 -
    // 100 = 99900. The area must therefore lie between about 3.1353 * 10^10 and 3.1416 * 10^10.
    EXPECT_GT(area, M_PI * 99900.0 * 99900.0);
    expect_properties_kept();
    ASSERT_TRUE(undo_last_step());
    EXPECT_EQ(job_signature(), signature);
    EXPECT_EQ(polygon_fingerprint(), shapes);
}

TEST_F(PolygonConversions, PolygonsToFDrawOutlineAndHolesWithTheirDcodes) {
    ASSERT_NO_FATAL_FAILURE(add_selected(framed_square()));
    g_f_trace_dcode = 70;
    clear_undo();
    const auto signature = job_signature();
    const auto shapes = polygon_fingerprint();
    const POLYGON_EDIT_COUNTS counts = run(k_polygon_op_to_f);
    EXPECT_EQ(counts.visited, 1);
    // Four sides of the outline and four of the hole.
    EXPECT_EQ(counts.made, 8);
    EXPECT_EQ(status(), "One polygon converted into 8 traces");
    EXPECT_TRUE(polygons_in(1).empty());
    // The outline with the F aperture 0 by 1 numbered 70, the hole with one 0 by 2.
    int outline = 0, hole = 0;
    // Only table 1 is searched, so this also requires the new traces to be selected.
    for (const REGION* r : regions_of(1, 1, KIND_TRACE)) {
        // A region's slot is an index into the D code table. The number the user sees is stored in
        // the entry, which is why 70 is compared with the entry's number and not with the slot.
        const APERTURE& a = g_dcode_table.entries[r->slot].aperture;
        ASSERT_EQ(a.shape, k_shape_fill);
        // Traces of one D code may share a region, so items are counted, not regions.
        const int n = r->item_count();
        if (a.y == 1) {
            EXPECT_EQ(g_dcode_table.entries[r->slot].number, 70);
            outline += n;
        } else if (a.y == 2) {
            // The hole's D code number is left open. A trace with any other height is counted in
            // neither sum, and the totals below then fall short of 4.
            hole += n;
        }
    }
    EXPECT_EQ(outline, 4);
    EXPECT_EQ(hole, 4);
    ASSERT_TRUE(undo_last_step());
    EXPECT_EQ(job_signature(), signature);
    EXPECT_EQ(polygon_fingerprint(), shapes);
    g_f_trace_dcode = 0;
}

// A closed square of four selected traces of one D code, 100000 on a side.
void square_of_traces(int dcode_slot, int last_slot) {
    const lPOINT c[] = {{0, 0}, {100000, 0}, {100000, 100000}, {0, 100000}};
    for (int i = 0; i < 4; ++i) {
        // The fourth side can take a slot of its own, which lets a test build a closed contour
        // with mixed D codes.
        EL_PLACE{1, 1, 1}.add_region(KIND_TRACE, i == 3 ? last_slot : dcode_slot);
        // The modulo closes the square: for i = 3 the trace runs from (0, 100000) back to (0, 0).
        ASSERT_TRUE(add_trace_item(END_PTS(c[i], c[(i + 1) % 4])));
    }
}

// Measures the traces' centre lines; their width is not included.
lRECT traces_box(int table) {
    // Has to start out empty, not as a point at the origin: a contour contracted to 10000..90000
    // would otherwise measure 90000 instead of 80000.
    lRECT box;
    for (const REGION* r : regions_of(table, 1, KIND_TRACE))
        for (const ITEM_LINK* i = r->first_item(); i; i = i->next) {
            box.include_point(static_cast<const TRACE_ITEM*>(i)->seg.p1);
            box.include_point(static_cast<const TRACE_ITEM*>(i)->seg.p2);
        }
    return box;
}

// With relative unset, length is the change of the whole side, half of it at each end: 20000 moves
// every side out by 10000 and gives 120000. With relative set, percent counts instead: 10 % of
// 100000 gives 110000.
struct ContourCase {
    const char* name;
    bool relative;
    int32_t length;
    double percent;
    int32_t side_after;
};

class ExpandContour : public PolygonConversions, public ::testing::WithParamInterface<ContourCase> {
};

TEST_P(ExpandContour, MovesEverySideByHalfTheAmount) {
    const ContourCase& c = GetParam();
    APERTURE round;
    round.reset(k_shape_circle);
    round.x = round.y = 1000;
    ASSERT_TRUE(define_dcode(round, 10));
    const int slot = dcode_slot_of(10);
    ASSERT_NO_FATAL_FAILURE(square_of_traces(slot, slot));
    clear_undo();
    const auto signature = job_signature();
    int contours = 0;
    edit([&] { contours = expand_closed_trace_contour(c.relative, c.length, c.percent); });
    EXPECT_EQ(contours, 1);
    // The new contour is looked for in table 0, and the check on table 1 below makes sure that no
    // trace of the old one is left selected.
    const lRECT box = traces_box(0);
    // Allows one unit of rounding at each of the two ends.
    EXPECT_NEAR(box.width(), c.side_after, 2);
    EXPECT_NEAR(box.height(), c.side_after, 2);
    EXPECT_TRUE(regions_of(1, 1, KIND_TRACE).empty());
    // Corners may come out as arcs, so arcs are checked along with traces: each must keep the D
    // code of the original contour.
    for (int t = 0; t < 2; ++t)
        for (int kind : {KIND_TRACE, KIND_ARC})
            for (const REGION* r : regions_of(t, 1, kind))
                EXPECT_EQ(r->slot, slot);
    ASSERT_TRUE(undo_last_step());
    EXPECT_EQ(job_signature(), signature);
}

INSTANTIATE_TEST_SUITE_P(Amounts, ExpandContour,
                         ::testing::Values(ContourCase{"Expand", false, 20000, 0, 120000},
                                           ContourCase{"Contract", false, -20000, 0, 80000},
                                           ContourCase{"TenPercent", true, 0, 10, 110000}),
                         [](const auto& info) { return std::string(info.param.name); });

// Gives the text of the refusal, or an empty string if nothing was thrown, so a contour that is
// wrongly accepted fails the comparison with the expected message.
std::string contour_refusal(bool relative, int32_t length) {
    try {
        expand_closed_trace_contour(relative, length, 0);
    } catch (const KRV_EXCEPTION& e) {
        return std::string(e.message().GetString());
    }
    return std::string();
}

TEST_F(PolygonConversions, ExpandContourRefusesTwoDcodes) {
    APERTURE round;
    round.reset(k_shape_circle);
    round.x = round.y = 1000;
    ASSERT_TRUE(define_dcode(round, 10));
    round.x = round.y = 2000;
    ASSERT_TRUE(define_dcode(round, 11));
    // Three sides use D code 10 and the last one D code 11.
    ASSERT_NO_FATAL_FAILURE(square_of_traces(dcode_slot_of(10), dcode_slot_of(11)));
    clear_undo();
    const auto signature = job_signature();
    EXPECT_EQ(contour_refusal(false, 1000), "Selection contains more than one D Code");
    // No undo comes before this comparison: the refusal itself must leave the job as it was.
    EXPECT_EQ(job_signature(), signature);
}

TEST_F(PolygonConversions, ExpandContourRefusesAContractionThatLeavesNothing) {
    APERTURE round;
    round.reset(k_shape_circle);
    round.x = round.y = 1000;
    ASSERT_TRUE(define_dcode(round, 10));
    ASSERT_NO_FATAL_FAILURE(square_of_traces(dcode_slot_of(10), dcode_slot_of(10)));
    clear_undo();
    const auto signature = job_signature();
    // Each side would move in by 100000, while the middle of the square is only 50000 away, so no
    // contour remains.
    EXPECT_EQ(contour_refusal(false, -200000), "Could not process selection");
    EXPECT_EQ(job_signature(), signature);
}

// On the regions of a real board: every edit is one step and Undo gives the elements back.
class PolygonConversionsOnBoard : public PolygonConversions,
                                  public ::testing::WithParamInterface<int> {};

TEST_P(PolygonConversionsOnBoard, UndoGivesTheRegionsBack) {
    ASSERT_NO_FATAL_FAILURE(
        import_gerber_test_copy(folder_, "gerbv/example/Mentor-BoardStation/artwork_1.grb", 1));
    // The import leaves its polygons in table 0, unselected, and the edits work on the selection.
    ASSERT_GT(select_all(true), 0);
    clear_undo();
    // Taken after selecting, so that the selection itself does not count as a change.
    const auto signature = job_signature();
    const auto shapes = polygon_fingerprint();
    POLYGON_EDIT_COUNTS counts;
    edit([&] { EXPECT_TRUE(run_polygon_edit(GetParam(), counts, 0)); });
    // An operation may find nothing to work on in this artwork. There is then no step to undo, and
    // the comparisons at the end check that the run changed nothing.
    if (counts.visited > 0) {
        // Makes sure the edit really changed the polygons, as the comparison after Undo would
        // otherwise prove nothing.
        EXPECT_NE(polygon_fingerprint(), shapes);
        ASSERT_TRUE(undo_last_step());
    }
    EXPECT_EQ(job_signature(), signature);
    EXPECT_EQ(polygon_fingerprint(), shapes);
}

INSTANTIATE_TEST_SUITE_P(Ops, PolygonConversionsOnBoard,
                         ::testing::Values(k_polygon_op_to_f, k_polygon_op_arcs_to_chords,
                                           k_polygon_op_strips, k_polygon_op_round_chamfers));

} // namespace
