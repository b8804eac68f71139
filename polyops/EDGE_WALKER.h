#pragma once
// The edge walker of the set operations: one per side, a cursor that moves along that side's
// polygons from crossing to crossing and decides for the piece of boundary that starts at a
// crossing whether it lies inside the other side.
//
// A piece runs from `position` to `target` on `edge`; `next` is the record where it ends (null
// when it ends at a vertex). The inside test runs under a PIP_TOLERANCE_SCOPE (0.3 fine, else
// 0.74) and publishes the walker's edge index in `g_walk_edge_index` for point tests that need
// it; both are process-wide, so walks are not re-entrant (user-interface thread only). The
// walker refers to records in its own arrays and to polygons it does not own.

#include "foundation/geometry_types.h"
#include "polyops/EDGE_CROSSING.h"

#include <cstdint>
#include <functional>
#include <initializer_list>

class pkPOLY;

// The edge index the current inside test runs for (-1 outside a test).
extern int32_t g_walk_edge_index;

enum : uint32_t {
    WALKER_ZERO_PIECE = 0x4, // the piece has zero length (step at most 0.3)
};

struct EDGE_WALKER {
    CROSSING_VIEW view;             // crossings and events of this side, sorted
    pkPOLY* own = nullptr;          // this side's polygon set
    pkPOLY* other = nullptr;        // the other side's, for the direct point test
    EDGE_WALKER* partner = nullptr; // the other side's walker
    // Whether a point lies inside the other side (the operation's rule).
    std::function<bool(pkPOLY*, const dPOINT&)> inside;
    EDGE_CROSSING* current = nullptr; // where the current piece starts
    EDGE_CROSSING* next = nullptr;    // where it ends; null at a vertex
    dPOINT position;
    dPOINT target;
    double step = 0.0; // max(|dx|, |dy|) from position to target
    lpEDGE_PTR edge;
    uint32_t status = 0;

    void update_step();
    void set_piece(const lpEDGE_PTR& e, const dPOINT& from, const dPOINT& to);
    // Moves to the following edge of the polygon: the piece runs from its start to its first
    // event, or to its end.
    void next_vertex();
    // next := the event after `key` on the same edge at a different point (target and step
    // follow); returns whether that step is mostly vertical. Without one, next is null and the
    // piece runs to the edge's end.
    bool seek_next(const EDGE_CROSSING* key);
    // The point that far along the current piece (on the edge's line or circle).
    dPOINT point_at_fraction(double fraction) const;
    bool point_at_fraction_inside(double fraction);
    // The inside test of the current piece: short pieces (step below 4) at their midpoint (and
    // at 0.9 when the callable says no; `direct` asks the other set's point test instead:
    // true when the midpoint is neither inside nor on its boundary), longer ones at the listed
    // fractions until one is inside.
    bool piece_inside(bool fine, bool direct, std::initializer_list<double> fractions);
    // Fine tolerance; a piece longer than 9 tested at 0.2, then 0.7.
    bool piece_inside_fine();
    // edges_run_against of the walker's edge and `e`; when true the current records of this
    // walker and of its partner get the coincident mark.
    bool mark_if_against(const lpEDGE_PTR& e, bool fine);
    // 1 when the piece starting at the current record lies inside the other side, else 0 (also
    // for zero-length and coincident pieces). `direct` chooses the direct point test.
    int start_piece(bool direct);
    // The same for a self operation (both sides are one set).
    int start_piece_shared();

private:
    int test_piece(bool fine, bool direct, bool shared);
    bool coincident_at_start(bool straight_pair, bool check_next_other);
    // A piece that ends at the next event: zero-length, coincident or tested.
    int judge_piece_to_next(bool direct, bool check_next_other);
};
