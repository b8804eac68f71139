// Clipping active elements to a box: pads by their position (the box's edge counts as inside),
// traces cut into up to three pieces, arcs and full circles cut at the box's lines, polygons cut
// by the Boolean engine, the replacing pad of a deleting call, and the clip side setting that a
// deleting call must leave as the user set it. On gerbv's ekf2 l1.grb the pieces of the clipped
// traces add up to the traces' length.

#include "database/APERTURE.h"
#include "database/DBP.h"
#include "database/ELEMENT_TABLE.h"
#include "database/EL_PLACE.h"
#include "database/element_insert.h"
#include "database/element_items.h"
#include "database/element_walks.h"
#include "database/selection_moves.h"
#include "database/undo_execution.h"
#include "database/undo_recording.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "geometry/lARC.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "gerber_nc_import/import_dispatch.h"
#include "polyops/SET_OPERATION.h"
#include "support/boolean_engine_guard.h"
#include "support/database_test_dcode.h"
#include "support/foundation_test_folder.h"
#include "support/imported_test_copy.h"
#include "support/merged_layer_area.h"
#include "support/nc_import_env.h"
#include "view/element_clipping.h"

#include "geometry/lPOLY_COLLECTOR.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct FOUND {
    int table = 0;
    int layer = 0;
    int kind = 0;
    int32_t slot = 0;
    int32_t net = NET_NONE;
    lPOINT pad;
    END_PTS seg;
    lARC arc;
    double area = 0; // polygons
};

struct WALK_CONTEXT {
    int table;
    int layer;
    std::vector<FOUND>* out;
};

bool collect(void* context) {
    auto* c = static_cast<WALK_CONTEXT*>(context);
    const DBP& e = g_walk_cursor;
    FOUND f;
    f.table = c->table;
    f.layer = c->layer;
    f.kind = e.kind();
    f.slot = e.region->slot;
    switch (f.kind) {
    case KIND_PAD:
        f.pad = static_cast<PAD_ITEM*>(e.item)->pos;
        f.net = static_cast<PAD_ITEM*>(e.item)->net;
        break;
    case KIND_TRACE:
        f.seg = static_cast<TRACE_ITEM*>(e.item)->seg;
        f.net = static_cast<TRACE_ITEM*>(e.item)->net;
        break;
    case KIND_ARC:
        f.arc = static_cast<ARC_ITEM*>(e.item)->arc;
        f.net = static_cast<ARC_ITEM*>(e.item)->net;
        break;
    case KIND_POLYGON: {
        const lPOLYGROUP& g = static_cast<POLY_ITEM*>(e.item)->group;
        for (const lPOLY* p = g.polygons; p; p = p->next)
            f.area += p == g.polygons ? std::fabs(p->area()) : -std::fabs(p->area());
        break;
    }
    default:
        break;
    }
    c->out->push_back(f);
    return true;
}

std::vector<FOUND> job_elements() {
    std::vector<FOUND> out;
    for (int t = 0; t < 2; ++t)
        for (int l = 1; l <= 255; ++l) {
            WALK_CONTEXT c{t, l, &out};
            layer_walk_items(ELEMENT_TABLES[t].layers[l], collect, &c);
        }
    return out;
}

std::vector<FOUND> of_kind(const std::vector<FOUND>& all, int kind, int table) {
    std::vector<FOUND> out;
    for (const FOUND& f : all)
        if (f.kind == kind && (table < 0 || f.table == table))
            out.push_back(f);
    return out;
}

double trace_length(const END_PTS& s) {
    return std::hypot(double(s.p2.x) - s.p1.x, double(s.p2.y) - s.p1.y);
}

class ElementClipping : public NcImportEnv {
protected:
    void SetUp() override {
        NcImportEnv::SetUp();
        thin_ = define_test_dcode(10, k_shape_circle, 0, 0);
        round_ = define_test_dcode(11, k_shape_circle, 1000, 0);
        g_clip_inside = 1;
        g_clip_polygons = 1;
    }
    void TearDown() override {
        g_clip_inside = 1;
        g_clip_polygons = 1;
        NcImportEnv::TearDown();
    }

    static void add_trace(int slot, END_PTS s, int32_t net = NET_NONE) {
        EL_PLACE{0, 1, 1}.add_region(KIND_TRACE, slot);
        add_trace_item(s);
        static_cast<TRACE_ITEM*>(g_walk_cursor.item)->net = net;
        ELEMENT_TABLES[0].raise_highest(1);
    }
    static void add_pad(int slot, lPOINT p) {
        EL_PLACE{0, 1, 1}.add_region(KIND_PAD, slot);
        add_pad_item(p);
        ELEMENT_TABLES[0].raise_highest(1);
    }
    static void add_arc(int slot, const lARC& a) {
        EL_PLACE{0, 1, 1}.add_region(KIND_ARC, slot);
        add_arc_item(a);
        ELEMENT_TABLES[0].raise_highest(1);
    }
    static void add_square_polygon(lRECT r) {
        EL_PLACE{0, 1, 1}.add_region(KIND_POLYGON, NO_SLOT);
        add_polygon_item(new lPOLYGROUP(lPOLY(r)));
        ELEMENT_TABLES[0].raise_highest(1);
    }

    EngineGuard engine;
    int thin_ = 0, round_ = 0;
    const END_PTS box_{0, 0, 10000, 10000};
};

// A pad of a zero-size aperture on the box's edge is inside; one a unit beyond is not.
TEST_F(ElementClipping, PadOnTheBoxEdgeCountsAsInside) {
    add_pad(thin_, {10000, 5000});
    add_pad(thin_, {10001, 5000});
    EXPECT_EQ(clip_elements_to_box(true, false, box_), 1);
    const auto all = job_elements();
    ASSERT_EQ(of_kind(all, KIND_PAD, 1).size(), 1u);
    EXPECT_EQ(of_kind(all, KIND_PAD, 1)[0].pad, lPOINT(10000, 5000));
    EXPECT_EQ(of_kind(all, KIND_PAD, 0)[0].pad, lPOINT(10001, 5000));
}

// Selecting the inside grows the box by half the aperture: a round pad of 1000 reaching 400
// units into the box is selected.
TEST_F(ElementClipping, ApertureReachingIntoTheBoxCountsWhenSelecting) {
    add_pad(round_, {10400, 5000});
    EXPECT_EQ(clip_elements_to_box(true, false, box_), 1);
    EXPECT_EQ(of_kind(job_elements(), KIND_PAD, 1).size(), 1u);
}

// A trace crossing the whole box becomes three traces with the net kept: the two outer ones
// unselected, the middle one selected; their lengths add up to the trace's.
TEST_F(ElementClipping, TraceCrossingTheBoxBecomesThreePieces) {
    add_trace(thin_, END_PTS(-5000, 5000, 15000, 5000), 4 << 6);
    EXPECT_EQ(clip_elements_to_box(true, false, box_), 1);
    const auto all = job_elements();
    const auto selected = of_kind(all, KIND_TRACE, 1);
    const auto kept = of_kind(all, KIND_TRACE, 0);
    ASSERT_EQ(selected.size(), 1u);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(selected[0].seg, END_PTS(0, 5000, 10000, 5000));
    std::vector<END_PTS> outer{kept[0].seg, kept[1].seg};
    std::sort(outer.begin(), outer.end());
    EXPECT_EQ(outer[0], END_PTS(-5000, 5000, 0, 5000));
    EXPECT_EQ(outer[1], END_PTS(10000, 5000, 15000, 5000));
    for (const FOUND& f : all) {
        EXPECT_EQ(f.net, 4 << 6);
        EXPECT_EQ(f.slot, thin_);
    }
}

// With the outside as the clipped side the roles swap: the outer pieces are selected.
TEST_F(ElementClipping, OutsideSideSelectsTheOuterPieces) {
    add_trace(thin_, END_PTS(-5000, 5000, 15000, 5000));
    EXPECT_EQ(clip_elements_to_box_side(true, false, box_), 1);
    const auto all = job_elements();
    EXPECT_EQ(of_kind(all, KIND_TRACE, 1).size(), 2u);
    ASSERT_EQ(of_kind(all, KIND_TRACE, 0).size(), 1u);
    EXPECT_EQ(of_kind(all, KIND_TRACE, 0)[0].seg, END_PTS(0, 5000, 10000, 5000));
    EXPECT_EQ(g_clip_inside, 1) << "the side was for that call only";
}

// Deleting and replacing: the middle piece is gone and a pad with a rectangular aperture of the
// box's size stands at the box's centre, on the trace's layer. Undo gives the trace back.
TEST_F(ElementClipping, DeleteAndReplacePlacesARectangularPad) {
    set_undo_memory_limit(k_undo_memory_ceiling);
    clear_undo();
    add_trace(thin_, END_PTS(-5000, 5000, 15000, 5000));
    EXPECT_EQ(clip_elements_to_box(true, true, END_PTS(10000, 8000, 0, 2000), 20), 1);
    const auto all = job_elements();
    const auto traces = of_kind(all, KIND_TRACE, -1);
    EXPECT_EQ(traces.size(), 2u);
    const auto pads = of_kind(all, KIND_PAD, -1);
    ASSERT_EQ(pads.size(), 1u);
    EXPECT_EQ(pads[0].pad, lPOINT(5000, 5000));
    EXPECT_EQ(pads[0].layer, 1);
    const APERTURE* a = aperture_of_slot(pads[0].slot);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->shape, k_shape_rectangle);
    EXPECT_EQ(a->x, 10000);
    EXPECT_EQ(a->y, 6000);
    EXPECT_TRUE(undo_last_step());
    const auto undone = job_elements();
    ASSERT_EQ(undone.size(), 1u);
    EXPECT_EQ(undone[0].seg, END_PTS(-5000, 5000, 15000, 5000));
}

// A plain clip moves whole elements into the selection; Undo gives every one of them back.
TEST_F(ElementClipping, UndoGivesBackElementsSelectedWhole) {
    set_undo_memory_limit(k_undo_memory_ceiling);
    clear_undo();
    add_pad(thin_, {5000, 5000});
    add_pad(thin_, {50000, 5000});
    add_trace(thin_, END_PTS(-5000, 5000, 15000, 5000));
    EXPECT_EQ(clip_elements_to_box_side(true, false, box_), 2);
    EXPECT_TRUE(undo_last_step());
    // Undo gives the elements back selected.
    const auto undone = job_elements();
    EXPECT_EQ(of_kind(undone, KIND_PAD, -1).size(), 2u);
    ASSERT_EQ(of_kind(undone, KIND_TRACE, -1).size(), 1u);
    EXPECT_EQ(of_kind(undone, KIND_TRACE, -1)[0].seg, END_PTS(-5000, 5000, 15000, 5000));
    EXPECT_EQ(undone.size(), 3u);
}

// A polygon operation that fails during the walk: the error passes to the caller, the
// traces cut before it stay cut and on record, and Undo gives the job back.
TEST_F(ElementClipping, FailingPolygonOperationLeavesTheJobWholeAndUndoable) {
    set_undo_memory_limit(k_undo_memory_ceiling);
    clear_undo();
    add_square_polygon(lRECT(5000, 2000, 15000, 8000));
    add_trace(thin_, END_PTS(-5000, 5000, 15000, 5000)); // its group comes first in the walk
    g_set_operation_fault_countdown = 0;
    EXPECT_THROW(clip_elements_to_box(true, false, box_), KRV_EXCEPTION);
    g_set_operation_fault_countdown = -1;
    auto all = job_elements();
    EXPECT_EQ(of_kind(all, KIND_TRACE, -1).size(), 3u) << "the trace was cut before the fault";
    EXPECT_EQ(of_kind(all, KIND_POLYGON, -1).size(), 1u) << "the polygon is still there";
    EXPECT_EQ(ELEMENT_TABLES[2].count_elements() + ELEMENT_TABLES[3].count_elements(), 0);
    EXPECT_TRUE(undo_last_step());
    all = job_elements();
    ASSERT_EQ(of_kind(all, KIND_TRACE, -1).size(), 1u);
    EXPECT_EQ(of_kind(all, KIND_TRACE, -1)[0].seg, END_PTS(-5000, 5000, 15000, 5000));
    EXPECT_EQ(of_kind(all, KIND_POLYGON, -1).size(), 1u);
}

// Nothing clipped, nothing replaced.
TEST_F(ElementClipping, NothingClippedPlacesNoPad) {
    add_trace(thin_, END_PTS(20000, 5000, 25000, 5000));
    EXPECT_EQ(clip_elements_to_box(true, true, box_, 20), 0);
    EXPECT_TRUE(of_kind(job_elements(), KIND_PAD, -1).empty());
}

// The fault: a deleting call must not leave the user's clip side forced to the inside.
TEST_F(ElementClipping, DeletingCallLeavesTheClipSideAsTheUserSetIt) {
    g_clip_inside = 0;
    add_trace(thin_, END_PTS(-5000, 5000, 15000, 5000));
    clip_elements_to_box(true, true, box_, 20);
    EXPECT_EQ(g_clip_inside, 0);
    // The next plain clip selects the outside, as set.
    clear_database(true, true);
    add_trace(thin_, END_PTS(-5000, 5000, 15000, 5000));
    EXPECT_EQ(clip_elements_to_box(true, false, box_), 1);
    EXPECT_EQ(of_kind(job_elements(), KIND_TRACE, 1).size(), 2u);
}

struct ARC_CASE {
    const char* name;
    lARC arc;
    size_t selected, kept; // arcs in tables 1 and 0
};

lARC circle(lPOINT c, int32_t r) {
    return lARC::make_circle(c, r);
}

lARC arc_from(lPOINT c, lPOINT start_rel, lPOINT end_rel) {
    lARC a;
    a.centre = c;
    a.start = start_rel;
    a.end = end_rel;
    a.radius = int32_t(std::lround(std::hypot(start_rel.x, start_rel.y)));
    a.update_quadrants();
    return a;
}

class ArcClipping : public ElementClipping, public ::testing::WithParamInterface<ARC_CASE> {};

TEST_P(ArcClipping, PiecesFollowTheBoxLines) {
    const lARC arc = GetParam().arc;
    add_arc(thin_, arc);
    clip_elements_to_box(true, false, box_);
    const auto all = job_elements();
    EXPECT_EQ(of_kind(all, KIND_ARC, 1).size(), GetParam().selected);
    EXPECT_EQ(of_kind(all, KIND_ARC, 0).size(), GetParam().kept);
    // The pieces sweep the arc's angle together, about its centre.
    double sweep = 0;
    for (const FOUND& f : of_kind(all, KIND_ARC, -1)) {
        EXPECT_EQ(f.arc.centre, arc.centre);
        sweep += f.arc.sweep_angle();
    }
    EXPECT_NEAR(sweep, arc.sweep_angle(), 1e-3);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ArcClipping,
    ::testing::Values(
        // A circle about a point of the right edge: half inside, half outside.
        ARC_CASE{"FullCircleOverOneEdge", circle({10000, 5000}, 2000), 1, 1},
        ARC_CASE{"FullCircleInside", circle({5000, 5000}, 2000), 1, 0},
        ARC_CASE{"FullCircleOutside", circle({20000, 5000}, 2000), 0, 1},
        // A quarter arc from the top to the right of a centre on the right edge: it leaves the
        // box at the edge.
        // Clockwise from the top to the right of a centre 1000 inside the right edge: it
        // leaves the box at 60 degrees.
        ARC_CASE{"QuarterArcLeavingTheBox", arc_from({9000, 5000}, {0, 2000}, {2000, 0}), 1, 1},
        // Clockwise from the left round over the top to the bottom: it leaves and comes back.
        ARC_CASE{"ArcLeavingAndComingBack", arc_from({9000, 5000}, {-2000, 0}, {0, -2000}), 2, 1},
        ARC_CASE{"HalfArcOverTheEdge", arc_from({10000, 5000}, {0, 2000}, {0, -2000}), 0, 1},
        ARC_CASE{"HalfArcCrossingTheEdge", arc_from({10000, 5000}, {-2000, 0}, {2000, 0}), 1, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// A polygon is cut into its inside and outside parts, which add up to its area; with polygons
// switched off it is left alone.
TEST_F(ElementClipping, PolygonIsCutIntoInsideAndOutside) {
    add_square_polygon(lRECT(5000, 2000, 15000, 8000));
    EXPECT_EQ(clip_elements_to_box(true, false, box_), 1);
    const auto all = job_elements();
    const auto inside = of_kind(all, KIND_POLYGON, 1);
    const auto outside = of_kind(all, KIND_POLYGON, 0);
    ASSERT_EQ(inside.size(), 1u);
    ASSERT_EQ(outside.size(), 1u);
    EXPECT_NEAR(inside[0].area, 5000.0 * 6000, 1);
    EXPECT_NEAR(outside[0].area, 5000.0 * 6000, 1);
}

TEST_F(ElementClipping, PolygonsTakeNoPartWhenSwitchedOff) {
    g_clip_polygons = 0;
    add_square_polygon(lRECT(5000, 2000, 15000, 8000));
    EXPECT_EQ(clip_elements_to_box(true, false, box_), 0);
    const auto all = job_elements();
    ASSERT_EQ(of_kind(all, KIND_POLYGON, 0).size(), 1u);
    EXPECT_NEAR(of_kind(all, KIND_POLYGON, 0)[0].area, 10000.0 * 6000, 1);
}

// The traces of a real copper layer clipped to a box in its middle: every piece lies on one
// side, and the pieces' lengths add up to the traces' within a unit per cut.
TEST_F(ElementClipping, RealLayerTracesKeepTheirLength) {
    TestFolder folder;
    ASSERT_NO_FATAL_FAILURE(import_gerber_test_copy(folder, "gerbv/example/ekf2/l1.grb", 1));
    auto total = [](const std::vector<FOUND>& all) {
        double sum = 0;
        for (const FOUND& f : all)
            if (f.kind == KIND_TRACE)
                sum += trace_length(f.seg);
        return sum;
    };
    const auto before = job_elements();
    const double length = total(before);
    const double area = merged_layer_area(1);
    ASSERT_GT(area, 0);
    ASSERT_GT(length, 0);
    lRECT extent = ELEMENT_TABLES[0].extent(false, false, true);
    const int64_t w = extent.width(), h = extent.height();
    const END_PTS box(int32_t(extent.xmin + w / 4), int32_t(extent.ymin + h / 4),
                      int32_t(extent.xmin + 3 * w / 4), int32_t(extent.ymin + 3 * h / 4));
    const int clipped = clip_elements_to_box(true, false, box);
    ASSERT_GT(clipped, 10);
    const auto after = job_elements();
    const size_t traces_before = of_kind(before, KIND_TRACE, -1).size();
    const size_t traces_after = of_kind(after, KIND_TRACE, -1).size();
    // Each cut trace gives at most three pieces: at most two cuts per clipped trace.
    EXPECT_NEAR(total(after), length, 2.0 * double(clipped));
    EXPECT_GE(traces_after, traces_before);
    // The pieces cover what the traces covered: cut ends lie under the neighbouring piece's
    // round end.
    select_all(false);
    EXPECT_NEAR(merged_layer_area(1), area, area * 1e-6);
    // Elements other than traces, arcs and polygons are not touched.
    EXPECT_EQ(of_kind(after, KIND_PAD, -1).size(), of_kind(before, KIND_PAD, -1).size());
    // No selected trace sticks out of the box grown by the widest aperture.
    lRECT grown(box.p1.x, box.p1.y, box.p2.x, box.p2.y);
    grown.inflate(int32_t(0.1 * std::max(w, h)));
    for (const FOUND& f : of_kind(after, KIND_TRACE, 1)) {
        EXPECT_TRUE(grown.contains(f.seg.p1));
        EXPECT_TRUE(grown.contains(f.seg.p2));
    }
}

} // namespace

namespace {

// Splitting at a line: a trace at the crossing, not at its own end; a full circle by a chord
// into two arcs; an arc crossed twice into three; a polygon crossed from side to side into two
// pieces of its area; a segment ending inside a polygon, and an element whose box only touches
// the segment's box, left alone.
class SplitAtLine : public ElementClipping {};

TEST_F(SplitAtLine, TraceIsSplitAtTheCrossingButNotAtItsEnd) {
    add_trace(thin_, END_PTS(0, 0, 10000, 0));
    EXPECT_EQ(split_elements_by_line(END_PTS(4000, -1000, 4000, 1000)), 1);
    auto all = job_elements();
    ASSERT_EQ(of_kind(all, KIND_TRACE, 0).size(), 1u);
    ASSERT_EQ(of_kind(all, KIND_TRACE, 1).size(), 1u);
    EXPECT_EQ(of_kind(all, KIND_TRACE, 0)[0].seg, END_PTS(0, 0, 4000, 0));
    EXPECT_EQ(of_kind(all, KIND_TRACE, 1)[0].seg, END_PTS(4000, 0, 10000, 0));
    EXPECT_EQ(split_elements_by_line(END_PTS(10000, -1000, 10000, 1000)), 0);
}

TEST_F(SplitAtLine, FullCircleByAChordGivesTwoArcs) {
    add_arc(thin_, circle({0, 0}, 1000));
    EXPECT_EQ(split_elements_by_line(END_PTS(-2000, 0, 2000, 0)), 1);
    const auto all = job_elements();
    ASSERT_EQ(of_kind(all, KIND_ARC, 0).size(), 1u);
    ASSERT_EQ(of_kind(all, KIND_ARC, 1).size(), 1u);
    EXPECT_NEAR(of_kind(all, KIND_ARC, 0)[0].arc.sweep_angle(), M_PI, 1e-3);
    EXPECT_NEAR(of_kind(all, KIND_ARC, 1)[0].arc.sweep_angle(), M_PI, 1e-3);
}

TEST_F(SplitAtLine, ArcCrossedTwiceGivesThreePieces) {
    // Clockwise from the left over the top to the right; a horizontal line at y = 500 crosses
    // it twice.
    add_arc(thin_, arc_from({0, 0}, {-1000, 0}, {1000, 0}));
    EXPECT_EQ(split_elements_by_line(END_PTS(-2000, 500, 2000, 500)), 1);
    const auto all = job_elements();
    EXPECT_EQ(of_kind(all, KIND_ARC, 0).size(), 2u);
    EXPECT_EQ(of_kind(all, KIND_ARC, 1).size(), 1u);
}

TEST_F(SplitAtLine, PolygonCrossedFromSideToSideIsCutInTwo) {
    add_square_polygon(lRECT(0, 0, 10000, 6000));
    EXPECT_EQ(split_elements_by_line(END_PTS(4000, -1000, 4000, 7000)), 1);
    const auto all = job_elements();
    ASSERT_EQ(of_kind(all, KIND_POLYGON, 0).size(), 1u);
    ASSERT_EQ(of_kind(all, KIND_POLYGON, 1).size(), 1u);
    const double a = of_kind(all, KIND_POLYGON, 0)[0].area,
                 b = of_kind(all, KIND_POLYGON, 1)[0].area;
    EXPECT_NEAR(a + b, 10000.0 * 6000, 2);
    EXPECT_NEAR(std::min(a, b), 4000.0 * 6000, 2);
}

TEST_F(SplitAtLine, SegmentEndingInsideAPolygonOrOnlyTouchingBoxesChangesNothing) {
    add_square_polygon(lRECT(0, 0, 10000, 6000));
    EXPECT_EQ(split_elements_by_line(END_PTS(4000, -1000, 4000, 3000)), 0);
    add_trace(thin_, END_PTS(20000, 0, 30000, 0));
    // The segment's box touches the trace's box at x = 20000 only.
    EXPECT_EQ(split_elements_by_line(END_PTS(19000, -1000, 20000, 1000)), 0);
    EXPECT_EQ(of_kind(job_elements(), KIND_TRACE, 0).size(), 1u);
}

// The segment lies in the notch of an L and touches no edge; its carrier line crosses the upright
// arm. Nothing is cut (the carrier line alone used to cut the arm off).
TEST_F(SplitAtLine, SegmentNearAPolygonButNotOnItCutsNothing) {
    const std::vector<lPOINT> ell = {{0, 0},       {10000, 0},    {10000, 2000},
                                     {2000, 2000}, {2000, 10000}, {0, 10000}};
    lPOLY_COLLECTOR c;
    c.start();
    for (const lPOINT& p : ell)
        c.add_point(p.x, p.y);
    lPOLY ring;
    c.make_polygon(ring);
    EXPECT_FALSE(line_crosses_polygon(ring, END_PTS(3000, 4000, 8000, 6000)));
    EXPECT_TRUE(line_crosses_polygon(ring, END_PTS(1000, 4000, 8000, 6000)));
    EL_PLACE{0, 1, 1}.add_region(KIND_POLYGON, NO_SLOT);
    add_polygon_item(new lPOLYGROUP(ring));
    ELEMENT_TABLES[0].raise_highest(1);
    EXPECT_EQ(split_elements_by_line(END_PTS(3000, 4000, 8000, 6000)), 0);
    EXPECT_EQ(of_kind(job_elements(), KIND_POLYGON, 0).size(), 1u);
    // Across the upright arm from side to side: cut in two.
    EXPECT_EQ(split_elements_by_line(END_PTS(-1000, 5000, 3000, 5000)), 1);
    EXPECT_EQ(job_elements().size(), 2u);
}

struct CROSSING_CASE {
    const char* name;
    END_PTS segment;
    std::vector<lPOINT> expected;
};

class SegmentCrossings : public ::testing::TestWithParam<CROSSING_CASE> {};

TEST_P(SegmentCrossings, AreTheEdgeMeetingsInOrder) {
    const lPOLY square(lRECT(0, 0, 1000, 1000));
    EXPECT_EQ(polygon_segment_crossings(square, GetParam().segment), GetParam().expected);
    EXPECT_EQ(line_crosses_polygon(square, GetParam().segment), !GetParam().expected.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Square, SegmentCrossings,
    ::testing::Values(
        CROSSING_CASE{"Through", END_PTS(-500, 500, 1500, 500), {{0, 500}, {1000, 500}}},
        CROSSING_CASE{"Backwards", END_PTS(1500, 500, -500, 500), {{0, 500}, {1000, 500}}},
        CROSSING_CASE{"ClosingEdge", END_PTS(-500, 300, 500, 300), {{0, 300}}},
        CROSSING_CASE{"ThroughACorner", END_PTS(-500, -500, 500, 500), {{0, 0}}},
        CROSSING_CASE{"Inside", END_PTS(200, 200, 800, 800), {}},
        CROSSING_CASE{"OutsideTheBox", END_PTS(2000, 0, 3000, 1000), {}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
