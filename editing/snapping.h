#pragma once
// Snapping elements onto target points: Snap To Grid moves the selected pads, traces and arcs
// onto the view's snap grid, Snap To Padmaster moves the pads (and, when asked, trace and arc
// ends) of the picked layers onto the centres of the nearest pads of the padmaster layer. Only
// points that lie within the snap tolerance of their target (in x and in y separately; 0 means no
// limit) move, and a point whose target would leave the coordinate range never moves.
//
// The per-element rules are shared: the target of a point is the current point transform
// (geometry/transform.h), which each operation sets for its run. A trace whose end would land on
// its other end stays; an arc whose ends move keeps its bend (its radius scaled by the ratio of
// the new chord to the old one, the centre on the same side as before); a full circle keeps its
// centre and passes through the snapped point. Each run is one undo step; a run that moves
// nothing records nothing. User-interface thread only.

#include "database/LAYER_CHOOSER_BASE.h"
#include "database/element_engine.h"
#include "foundation/APP_SETTINGS.h"
#include "foundation/geometry_types.h"

#include <cstdint>

namespace settings_field {
// Snap To Padmaster's options, stored with bit 0x80 set once written (0: the default 0x10).
inline constexpr Setting<uint8_t> snap_padmaster_flags_stored{4130};
} // namespace settings_field

enum : uint8_t {
    SNAP_PM_IN_FRAME = 0x01,
    SNAP_PM_CURRENT_DCODE = 0x02,
    SNAP_PM_TRACES = 0x04,
    SNAP_PM_MILESTONE = 0x08,
    SNAP_PM_SELECT_RESULT = 0x10,
};
uint8_t snap_padmaster_flags();
void set_snap_padmaster_flags(uint8_t flags);

// The largest coordinate a snapped point may take.
inline constexpr int32_t k_snap_coordinate_limit = 1000000000;

// The rules through the current point transform; true when the point (segment) changed.
bool snap_point(lPOINT& p);
bool snap_segment(lPOINT ends[2]);

// The element callbacks on the item under the walk cursor: 0 kept, 2 changed (recorded for undo,
// into the pending table).
ACT_V snap_pad_item();
ACT_V snap_trace_item();
ACT_V snap_arc_item();

// p snapped to the view's grid: per axis the nearest whole number of spacings from the origin
// (halves away from zero); an axis of spacing 0 stays.
lPOINT grid_snapped_point(lPOINT p, lPOINT origin, lPOINT spacing);

// The selection snapped to the view's grid with snap_tolerance; the status line shows "<n>
// elements snapped to grid=<spacing>" and the snapped elements alone end up selected. False when
// the run failed (nothing reported, nothing committed).
bool snap_selection_to_grid();

// The picked layers (the padmaster layer itself left out) snapped to the pads of `padmaster`
// with snap_tolerance and the flags. Error 52 "No pads selected in layer %d" (nothing changes)
// when the padmaster layer holds no visible pad. Returns the number of elements snapped, -1 on
// failure.
int snap_to_padmaster(int padmaster, const LAYER_CHOOSER_BASE& layers, uint8_t flags);
