// Rout paths written back as traces and arcs: a closed rectangle path with an arc corner becomes
// traces and an arc of a round D code of the tool's diameter on the path's layer (the compensated
// position when asked); one Undo gives the path back; an open path writes no closing edge; with
// nothing selected nothing changes.
#include "fabrication/group_to_paths.h"

#include "database/APERTURE.h"
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/EL_PLACE.h"
#include "database/LAYER_DATA.h"
#include "database/PATH_ITEM.h"
#include "database/REGION.h"
#include "database/TOOL_TABLE.h"
#include "database/element_items.h"
#include "database/selection_moves.h"
#include "database/undo_execution.h"
#include "database/undo_recording.h"
#include "geometry/ROUTING_PATH.h"
#include "geometry/lPOLY_COLLECTOR.h"
#include "geometry/lPOLY_EDGE.h"
#include "support/boolean_engine_guard.h"
#include "support/foundation_units_scope.h"
#include "support/trace_repair_env.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

namespace {

// The arc corner is a tenth of the side, so the two edges that meet it keep a length of 9000000.
// Half the tool diameter, 100000, is the shift the compensated test looks for.
constexpr int32_t k_side = 10000000;
constexpr int32_t k_corner = 1000000;
constexpr int32_t k_tool_diameter = 200000;

struct LAYER_CONTENT {
    int traces = 0;
    int arcs = 0;
    int paths = 0;
    // The box starts inside out, so the first point taken in sets all four sides. Path items do
    // not touch it: a layer with paths alone leaves it inside out.
    lRECT box{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    int32_t slot = -1;
};

class RoutingPathsToTraces : public TraceRepairEnv {
protected:
    void SetUp() override {
        TraceRepairEnv::SetUp();
        TOOL_DESC d;
        // The paths below are made with tool 3, and the D code written for them is checked against
        // the diameter entered here.
        d.tool = 3;
        d.diameter = k_tool_diameter;
        d.type = k_tool_rout;
        g_tool_table.set_tool(d);
    }
    // Counter-clockwise rectangle (0, 0)-(k_side, k_side) whose upper-right corner is a quarter
    // arc of radius k_corner.
    static void rounded_rectangle(int table, int side) {
        lPOLY_COLLECTOR c;
        c.start();
        c.add_point(0, 0);
        c.add_point(k_side, 0);
        // The header goes in before the arc's two end points. Its centre is (9000000, 9000000),
        // and the points (10000000, 9000000) and (9000000, 10000000) that follow both lie 1000000
        // from it.
        const int32_t header[5] = {ARC_MARKER, k_side - k_corner, k_side - k_corner, k_corner, 3};
        c.add_arc_header(header);
        c.add_point(k_side, k_side - k_corner);
        c.add_point(k_side - k_corner, k_side);
        c.add_point(0, k_side);
        // Repeating the first point closes the outline. That makes five edges, bottom, right, arc,
        // top and left, hence the 4 traces and 1 arc expected after conversion.
        c.add_point(0, 0);
        ROUTING_PATH p = make_routing_path(c, 3, side, true);
        ASSERT_TRUE(store_routing_path(EL_PLACE{table, 1, 1}, std::move(p)));
        ELEMENT_TABLES[table].raise_highest(1);
    }
    static LAYER_CONTENT content(int table) {
        LAYER_CONTENT out;
        auto grow = [&](lPOINT p) {
            out.box.xmin = std::min(out.box.xmin, p.x);
            out.box.ymin = std::min(out.box.ymin, p.y);
            out.box.xmax = std::max(out.box.xmax, p.x);
            out.box.ymax = std::max(out.box.ymax, p.y);
        };
        // Counts items, not regions. The kind is read from the region, and it decides which type
        // the item link is cast to.
        for (SUBLAYER* s = ELEMENT_TABLES[table].layers[1].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                    if (r->kind == KIND_PATH) {
                        ++out.paths;
                    } else if (r->kind == KIND_TRACE) {
                        ++out.traces;
                        out.slot = r->slot;
                        grow(static_cast<TRACE_ITEM*>(i)->seg.p1);
                        grow(static_cast<TRACE_ITEM*>(i)->seg.p2);
                    } else if (r->kind == KIND_ARC) {
                        ++out.arcs;
                        // Just the arc's ends enter the box. That is enough for the quarter
                        // corner, whose ends already reach its largest x and y.
                        grow(static_cast<ARC_ITEM*>(i)->arc.start_abs());
                        grow(static_cast<ARC_ITEM*>(i)->arc.end_abs());
                    }
                }
        return out;
    }
    // What the menu command does around the conversion: one undo step, then the commit.
    static int convert(bool compensated, int& paths) {
        // The step is opened before the conversion so that removing the path and adding the traces
        // undo together. There is no commit when n is 0, and an empty conversion must leave
        // nothing to undo.
        UndoStepScope step;
        const int n = convert_selected_routing_paths(compensated, paths);
        if (n > 0)
            commit_pending(true, false);
        return n;
    }
    EngineGuard engine_;
    UnitsScope units{1000, 0};
};

TEST_F(RoutingPathsToTraces, ClosedPathGivesTracesAndAnArcAndUndoGivesThePathBack) {
    rounded_rectangle(1, 0);
    clear_undo();
    int paths = -1;
    EXPECT_EQ(convert(false, paths), 5);
    EXPECT_EQ(paths, 1);
    const LAYER_CONTENT after = content(1);
    EXPECT_EQ(after.paths, 0);
    EXPECT_EQ(after.traces, 4);
    EXPECT_EQ(after.arcs, 1);
    EXPECT_EQ(after.box, (lRECT{0, 0, k_side, k_side}));
    const APERTURE* a = aperture_of_slot(after.slot);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->shape, k_shape_circle);
    EXPECT_EQ(a->x, k_tool_diameter);

    ASSERT_TRUE(undo_last_step());
    const LAYER_CONTENT undone = content(1);
    EXPECT_EQ(undone.paths, 1);
    EXPECT_EQ(undone.traces + undone.arcs, 0);
}

TEST_F(RoutingPathsToTraces, CompensatedPositionWhenAsked) {
    rounded_rectangle(1, 2);
    for (const bool compensated : {false, true}) {
        SCOPED_TRACE(compensated);
        int paths = 0;
        EXPECT_GT(convert(compensated, paths), 0);
        EXPECT_EQ(paths, 1);
        const LAYER_CONTENT after = content(1);
        EXPECT_GE(after.arcs, 1);
        // The tool centre runs half a diameter beside the drawn path.
        const int32_t shift = compensated ? k_tool_diameter / 2 : 0;
        // The sign is dropped because the tool may run on either side of the outline: with a shift
        // of 100000, xmin may be -100000 or 100000.
        EXPECT_EQ(std::abs(after.box.xmin), shift);
        EXPECT_EQ(std::abs(after.box.ymin), shift);
        EXPECT_EQ(std::abs(after.box.xmax - k_side), shift);
        // Gives the path back, so the compensated pass converts the same figure as the first one.
        ASSERT_TRUE(undo_last_step());
    }
}

TEST_F(RoutingPathsToTraces, OpenPathWritesNoClosingEdge) {
    // Three points give two edges when open. A closing edge from (k_side, k_side) back to (0, 0)
    // would raise the trace count to 3.
    const lPOINT pts[3] = {{0, 0}, {k_side, 0}, {k_side, k_side}};
    lPOLY poly(pts, 3);
    poly.flags |= POLY_OPEN;
    ASSERT_TRUE(store_routing_path(EL_PLACE{1, 1, 1}, ROUTING_PATH(poly, 3, 0, 0)));
    ELEMENT_TABLES[1].raise_highest(1);
    int paths = 0;
    EXPECT_EQ(convert(false, paths), 2);
    EXPECT_EQ(paths, 1);
    const LAYER_CONTENT after = content(1);
    EXPECT_EQ(after.traces, 2);
    EXPECT_EQ(after.paths, 0);
}

TEST_F(RoutingPathsToTraces, NothingSelectedChangesNothing) {
    // The figure goes into table 0 here, while the other tests use table 1; the conversion takes
    // nothing from table 0.
    rounded_rectangle(0, 0);
    clear_undo();
    int paths = -1;
    EXPECT_EQ(convert(false, paths), 0);
    EXPECT_EQ(paths, 0);
    EXPECT_EQ(content(0).paths, 1);
    EXPECT_EQ(content(0).traces, 0);
    EXPECT_FALSE(undo_available());
}

} // namespace
