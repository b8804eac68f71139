// The polygon edit operations Offset, Separate Holes, Attach Holes, Make Well Formed and Remove
// Dents on the regions of a real Gerber file and on small polygons: Offset by +d and -d equals
// GEOS's buffer of d/2 within 1e-3; Separate Holes then Group Holes gives the polygons back;
// Make Well Formed leaves only polygons GEOS finds valid; the custom properties of a changed
// polygon go with its replacements; each run is one undo step that gives the job back.

#include "database/APERTURE.h"
#include "database/DCODE_TABLE.h"
#include "editing/outline_polygons.h"
#include "editing/polygon_edit.h"

#include "database/ELEMENT_TABLE.h"
#include "database/EL_PLACE.h"
#include "database/EL_PROP.h"
#include "database/element_insert.h"
#include "database/element_items.h"
#include "database/selection_moves.h"
#include "database/undo_execution.h"
#include "database/undo_recording.h"
#include "foundation/messages.h"
#include "foundation/units.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "gerber_nc_import/IMPORT_OPTIONS.h"
#include "polyops/set_operations.h"
#include "support/foundation_test_folder.h"
#include "support/geos_polygons.h"
#include "support/imported_test_copy.h"
#include "support/polygon_edit_env.h"
#include "support/test_data_guard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Walks sublayers, regions and items in list order and returns copies of the groups. The test on
// the region's kind is what permits the cast to POLY_ITEM, since items of other kinds share the
// same links.
std::vector<lPOLYGROUP> polygons_of(int table, int layer) {
    std::vector<lPOLYGROUP> out;
    for (SUBLAYER* s = ELEMENT_TABLES[table].layers[layer].head; s; s = s->next)
        for (REGION* r = s->first; r; r = r->next)
            if (r->kind == KIND_POLYGON)
                for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                    out.push_back(static_cast<POLY_ITEM*>(i)->group);
    return out;
}

// Joins both element tables, table 0 first. Table 1 holds what is selected, and an operation may
// leave its results in either table, so a check on the whole layer must not look at one alone.
std::vector<lPOLYGROUP> all_polygons(int layer) {
    std::vector<lPOLYGROUP> out = polygons_of(0, layer);
    for (lPOLYGROUP& g : polygons_of(1, layer))
        out.push_back(g);
    return out;
}

// A failed ASSERT returns from this helper only, not from the test that called it, so callers wrap
// the call in ASSERT_NO_FATAL_FAILURE to stop there too.
void give_property(PROP_LIST& list, const char* name, const char* value) {
    EL_PROP p;
    ASSERT_TRUE(p.set(name, value));
    prop_list_set(list, p);
}

// Properties are joined without a separator, so comparing the result with "Net=GND" also proves
// that the list holds this one property and nothing more.
std::string props_text(const PROP_LIST& list) {
    std::string s;
    prop_list_for_each_const(list, [&](const EL_PROP& p) { s += p.format(false).str(); });
    return s;
}

class PolygonOps : public PolygonEditEnv {
protected:
    // Fills layer 1 and requires more than two polygons, so that a test that loops over them
    // cannot pass on an empty or nearly empty import.
    void import_artwork() {
        ASSERT_NO_FATAL_FAILURE(
            import_gerber_test_copy(folder_, "gerbv/example/Mentor-BoardStation/artwork_1.grb", 1));
        ASSERT_GT(all_polygons(1).size(), 2u);
    }

    // One run as the commands run it.
    POLYGON_EDIT_COUNTS run(int op, int32_t parameter = 0) {
        POLYGON_EDIT_COUNTS counts;
        // The operation must return true even where it finds nothing to change, as with an offset
        // of zero or a selection without holes. The counts, not the result, tell these runs apart.
        edit([&] { EXPECT_TRUE(run_polygon_edit(op, counts, parameter)); });
        return counts;
    }

    double geos_union_area(const std::vector<lPOLYGROUP>& groups) {
        std::vector<GEOSGeometry*> parts;
        for (const lPOLYGROUP& g : groups)
            parts.push_back(geos_polygon(ctx_, g));
        GEOSGeometry* all = GEOSGeom_createCollection_r(ctx_, GEOS_GEOMETRYCOLLECTION, parts.data(),
                                                        unsigned(parts.size()));
        GEOSGeometry* united = GEOSUnaryUnion_r(ctx_, all);
        double a = 0;
        GEOSArea_r(ctx_, united, &a);
        GEOSGeom_destroy_r(ctx_, all);
        GEOSGeom_destroy_r(ctx_, united);
        return a;
    }
};

// Offsets the same polygons once outwards and once inwards, comparing summed areas with GEOS. Each
// round ends with an undo, so the second amount starts from the imported shapes and not from the
// grown ones.
TEST_F(PolygonOps, OffsetEqualsTheGeosBufferOfHalfTheAmount) {
    ASSERT_NO_FATAL_FAILURE(import_artwork());
    const std::vector<lPOLYGROUP> before = all_polygons(1);
    // The amount is the change in total width, shared by two opposite sides: 4 mil moves each edge
    // by 2 mil, which is why the buffer below gets half of it.
    const int32_t d = int32_t(std::lround(4 * db_units_per(k_unit_mil)));
    for (const int32_t amount : {d, -d}) {
        double want = 0;
        for (const lPOLYGROUP& g : before) {
            GEOSGeometry* p = geos_polygon(ctx_, g);
            // Dividing by 2.0 keeps the half of an odd amount. With 64 segments to a quarter
            // circle, a full circle loses about 0.01 % of its area to the chords, well inside the
            // tolerance of 0.1 %.
            GEOSGeometry* b = GEOSBuffer_r(ctx_, p, amount / 2.0, 64);
            double a = 0;
            GEOSArea_r(ctx_, b, &a);
            // Each polygon is buffered alone and the areas are added, so ground where two grown
            // polygons overlap counts twice. The sum over the layer below counts it in the same
            // way as long as the results stay separate polygons.
            want += a;
            GEOSGeom_destroy_r(ctx_, p);
            GEOSGeom_destroy_r(ctx_, b);
        }
        // Earlier steps are dropped and the signature is taken before the run, so that the undo
        // further down can only be the undo of this offset.
        clear_undo();
        const auto signature = job_signature();
        ASSERT_GT(select_all(true), 0);
        const POLYGON_EDIT_COUNTS counts = run(k_polygon_op_offset, amount);
        EXPECT_EQ(counts.visited, int(before.size()));
        report_polygon_edit(k_polygon_op_offset, counts);
        EXPECT_EQ(std::string(g_status_text.GetString()),
                  std::to_string(before.size()) + " polygons offset");
        double got = 0;
        // The absolute value keeps the direction of an outline from turning its area negative, as
        // the GEOS areas it is compared with are not signed.
        for (const lPOLYGROUP& g : all_polygons(1))
            got += std::fabs(g.area());
        EXPECT_NEAR(got, want, want * 1e-3) << amount;
        ASSERT_TRUE(undo_last_step());
        EXPECT_EQ(job_signature(), signature);
        select_all(false);
    }
}

TEST_F(PolygonOps, OffsetByZeroChangesNothing) {
    ASSERT_NO_FATAL_FAILURE(import_artwork());
    clear_undo();
    const auto signature = job_signature();
    ASSERT_GT(select_all(true), 0);
    const POLYGON_EDIT_COUNTS counts = run(k_polygon_op_offset, 0);
    // Although everything is selected, a zero amount counts no polygon as visited, and the report
    // words its message from that count.
    EXPECT_EQ(counts.visited, 0);
    report_polygon_edit(k_polygon_op_offset, counts);
    EXPECT_EQ(std::string(g_status_text.GetString()), "No polygons offset");
    select_all(false);
    EXPECT_EQ(job_signature(), signature);
}

// The diagonals cross at (5000, 5000), so the repair must yield two triangles that meet in that
// point, each with a base of 10000 and a height of 5000. Both must carry the property of the one
// polygon they replace.
TEST_F(PolygonOps, MakeWellFormedGivesValidPolygonsAndKeepsProperties) {
    // A bow tie: its outline crosses itself.
    const lPOINT corners[] = {{0, 0}, {10000, 10000}, {10000, 0}, {0, 10000}};
    const lPOLY bow(corners, 4);
    // The region goes straight into table 1, the selected elements, so the operation finds the
    // polygon without a select_all.
    EL_PLACE{1, 1, 1}.add_region(KIND_POLYGON, NO_SLOT);
    ASSERT_TRUE(add_polygon_item(new lPOLYGROUP(bow)));
    // Relies on the insert leaving the walk cursor on the item it has just added, so it must be
    // read before anything else moves the cursor.
    auto* item = static_cast<POLY_ITEM*>(g_walk_cursor.item);
    ASSERT_NO_FATAL_FAILURE(give_property(item->props, "Net", "GND"));
    clear_undo();
    const auto signature = job_signature();
    const POLYGON_EDIT_COUNTS counts = run(k_polygon_op_well_formed);
    EXPECT_EQ(counts.visited, 1);
    EXPECT_EQ(counts.made, 2);
    const std::vector<lPOLYGROUP> after = all_polygons(1);
    ASSERT_EQ(after.size(), 2u);
    for (const lPOLYGROUP& g : after) {
        GEOSGeometry* p = geos_polygon(ctx_, g);
        EXPECT_EQ(GEOSisValid_r(ctx_, p), 1);
        GEOSGeom_destroy_r(ctx_, p);
    }
    // Looks through both tables, because the two replacements may be selected or not. The cast
    // needs no test of the kind here, as the layer holds polygons only.
    for (int t = 0; t < 2; ++t)
        for (SUBLAYER* s = ELEMENT_TABLES[t].layers[1].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                    EXPECT_EQ(props_text(static_cast<POLY_ITEM*>(i)->props), "Net=GND");
    // A second run finds nothing to repair.
    select_all(true);
    // For this operation the visited count means polygons repaired, not polygons examined: two are
    // selected and the count is 0.
    const POLYGON_EDIT_COUNTS again = run(k_polygon_op_well_formed);
    EXPECT_EQ(again.visited, 0);
    report_polygon_edit(k_polygon_op_well_formed, again);
    EXPECT_EQ(std::string(g_status_text.GetString()),
              "All selected polygons were already well-formed");
    // One undo must bring back the bow tie, which also shows that the second run recorded no step.
    // Had it done so, this call would take back that step and leave the two triangles.
    ASSERT_TRUE(undo_last_step());
    EXPECT_EQ(job_signature(), signature);
}

// Both operations work on the selection, and the separation splits the parts between the two
// tables, so the test has to select again before it can group them.
TEST_F(PolygonOps, SeparateThenGroupHolesGivesThePolygonsBack) {
    // A square with two square holes, selected.
    lPOLYGROUP framed(lPOLY(lRECT(0, 0, 30000, 10000)));
    framed.add_hole(new lPOLY(lRECT(2000, 2000, 8000, 8000)));
    framed.add_hole(new lPOLY(lRECT(12000, 2000, 18000, 8000)));
    lPOLYGROUP_CHAIN chain;
    chain.push_front(new lPOLYGROUP(framed));
    chain.orient(true);
    const double area = chain.area();
    EL_PLACE{1, 1, 1}.add_region(KIND_POLYGON, NO_SLOT);
    ASSERT_EQ(add_polygon_chain_items(chain.head), 1);
    // The inserted items now hold the group, so the chain lets go of it before it goes out of
    // scope.
    chain.head = nullptr;
    clear_undo();
    const auto signature = job_signature();
    const POLYGON_EDIT_COUNTS separated = run(k_polygon_op_separate_holes);
    report_polygon_edit(k_polygon_op_separate_holes, separated);
    // The three are the outline and its two holes, each now a polygon of its own.
    EXPECT_EQ(std::string(g_status_text.GetString()), "One polygon separated into 3");
    EXPECT_EQ(polygons_of(1, 1).size(), 2u) << "the holes stay selected";
    EXPECT_EQ(polygons_of(0, 1).size(), 1u);
    // The outline was left unselected in table 0. Without this call the grouping would see the two
    // holes but not the polygon they belong in.
    select_all(true);
    const POLYGON_EDIT_COUNTS grouped = run(k_polygon_op_attach_holes);
    report_polygon_edit(k_polygon_op_attach_holes, grouped);
    EXPECT_EQ(std::string(g_status_text.GetString()), "3 polygons grouped, 1 resulting");
    const std::vector<lPOLYGROUP> after = all_polygons(1);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_NEAR(after[0].area(), area, 1.0);
    // Two runs made two steps, taken back in reverse order: first the grouping, then the
    // separation. The selecting in between needs no undo of its own.
    ASSERT_TRUE(undo_last_step());
    ASSERT_TRUE(undo_last_step());
    EXPECT_EQ(job_signature(), signature);
}

TEST_F(PolygonOps, SeparateHolesWithoutHolesSaysSo) {
    EL_PLACE{1, 1, 1}.add_region(KIND_POLYGON, NO_SLOT);
    ASSERT_TRUE(add_polygon_item(new lPOLYGROUP(lPOLY(lRECT(0, 0, 1000, 1000)))));
    clear_undo();
    const POLYGON_EDIT_COUNTS counts = run(k_polygon_op_separate_holes);
    report_polygon_edit(k_polygon_op_separate_holes, counts);
    EXPECT_EQ(std::string(g_status_text.GetString()), "No holes in selection");
    // A run that changes nothing must leave no empty step behind, even though it went through the
    // same edit wrapper as the others.
    EXPECT_FALSE(undo_available());
}

// The notch runs from (4000, 0) over (4500, 500) to (5000, 0), so its mouth is 1000 wide, the same
// number that is passed to the operation.
TEST_F(PolygonOps, RemoveDentsKeepsHolesAndProperties) {
    // A square with a notch 500 deep in its bottom edge and one hole.
    const lPOINT points[] = {{0, 0},     {4000, 0},      {4500, 500}, {5000, 0},
                             {10000, 0}, {10000, 10000}, {0, 10000}};
    const lPOLY outline(points, 7);
    lPOLYGROUP_CHAIN chain;
    chain.push_front(new lPOLYGROUP(outline));
    chain.head->add_hole(new lPOLY(lRECT(3000, 3000, 6000, 6000)));
    chain.orient(true);
    // Copies the hole before the chain hands its group over and the edit replaces the polygon, so
    // the later comparison does not depend on either.
    const lPOLYGROUP hole_before(*chain.head->holes());
    EL_PLACE{1, 1, 1}.add_region(KIND_POLYGON, NO_SLOT);
    ASSERT_EQ(add_polygon_chain_items(chain.head), 1);
    chain.head = nullptr;
    ASSERT_NO_FATAL_FAILURE(
        give_property(static_cast<POLY_ITEM*>(g_walk_cursor.item)->props, "Net", "VCC"));
    clear_undo();
    const auto signature = job_signature();
    const POLYGON_EDIT_COUNTS counts = run(k_polygon_op_remove_dents, 1000);
    EXPECT_EQ(counts.visited, 1);
    EXPECT_GT(counts.removed, 0);
    const std::vector<lPOLYGROUP> after = all_polygons(1);
    ASSERT_EQ(after.size(), 1u);
    ASSERT_NE(after[0].holes(), nullptr);
    EXPECT_NEAR(std::fabs(after[0].holes()->area()), std::fabs(hole_before.polygons->area()), 1);
    // The outline began with 7 points. Only a drop is required, not an exact number, so points
    // left on the straightened edge are accepted.
    EXPECT_LT(after[0].polygons->count, 7);
    for (SUBLAYER* s = ELEMENT_TABLES[0].layers[1].head; s; s = s->next)
        for (REGION* r = s->first; r; r = r->next)
            for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                EXPECT_EQ(props_text(static_cast<POLY_ITEM*>(i)->props), "Net=VCC");
    ASSERT_TRUE(undo_last_step());
    EXPECT_EQ(job_signature(), signature);
}

// An O pad of 60 by 20 becomes a draw of length 40 along X with a round aperture of 20, a
// vertical one a draw along Y; an O pad of equal sides stays and is not counted.
TEST_F(PolygonOps, OTypePadsBecomeRoundEndedDraws) {
    APERTURE wide;
    wide.reset(k_shape_obround);
    wide.x = 6000;
    wide.y = 2000;
    define_dcode(wide, 20);
    APERTURE tall = wide;
    tall.x = 2000;
    tall.y = 6000;
    define_dcode(tall, 21);
    // With both sides at 6000 this obround has no long axis and so no draw to turn into, which is
    // the case that must be left alone.
    APERTURE round = wide;
    round.y = 6000;
    define_dcode(round, 22);
    pad(1, 1, 1, slot(20), 1000, 2000);
    pad(1, 1, 1, slot(21), -5000, 0);
    pad(1, 1, 1, slot(22), 9000, 9000);
    clear_undo();
    const auto signature = job_signature();
    int converted = 0;
    edit([&] { converted = convert_o_pads_to_traces(); });
    EXPECT_EQ(converted, 2);
    std::vector<std::pair<END_PTS, int32_t>> draws;
    // Collects traces only, from both tables. The pad that stays is passed over by its kind, so
    // exactly two entries means that it was not converted as well.
    for (int t = 0; t < 2; ++t)
        for (SUBLAYER* s = ELEMENT_TABLES[t].layers[1].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                if (r->kind == KIND_TRACE)
                    for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                        const APERTURE* a = DBP{r, i}.aperture();
                        ASSERT_NE(a, nullptr);
                        EXPECT_EQ(a->shape, k_shape_circle);
                        draws.push_back({static_cast<TRACE_ITEM*>(i)->seg, a->x});
                    }
    ASSERT_EQ(draws.size(), 2u);
    for (const auto& [seg, d] : draws) {
        EXPECT_EQ(d, 2000);
        // The draws may come in either order, so they are told apart by direction. The length is
        // the long side less the short one, 6000 - 2000 = 4000, centred on the pad: the pad at x
        // 1000 gives -1000 to 3000, and the one at y 0 gives -2000 to 2000.
        if (seg.p1.y == seg.p2.y) {
            EXPECT_EQ(seg.p1, lPOINT(-1000, 2000));
            EXPECT_EQ(seg.p2, lPOINT(3000, 2000));
        } else {
            EXPECT_EQ(seg.p1, lPOINT(-5000, -2000));
            EXPECT_EQ(seg.p2, lPOINT(-5000, 2000));
        }
    }
    // Both conversions ran inside one edit, so a single undo must bring both pads back.
    ASSERT_TRUE(undo_last_step());
    EXPECT_EQ(job_signature(), signature);
}

} // namespace
