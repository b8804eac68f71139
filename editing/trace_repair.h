#pragma once
// The trace repair commands around the trimming and crossing engines of polyops/: Trim Selected
// Traces (the command form of the trimming engine, which keeps the name `trim_traces`), the Trim
// Traces tool's pick of two traces, Break Intersecting Traces, Select Intersecting Traces and
// Select Dangling Traces. The engines only compute; these functions collect their input layer
// by layer (traces and arcs of paint sublayers), apply the result with undo and report.
//
// An edit is one undo step: the changed and broken elements are deleted with undo records and
// their replacements committed selected, so Undo gives back exactly the elements there were. A
// run that changes nothing records nothing. The selections change only the selection.
// User-interface thread only.

#include "foundation/APP_SETTINGS.h"
#include "polyops/EDGE.h"

#include <cstdint>
#include <list>

struct DBP_LIST;
class lPOLYGROUP_CHAIN;

namespace settings_field {
// Trim parameters: the switches (bit 0 connect, bit 1 clip, bit 7 set once written; 0: both
// on), the lengths in database units (0: the defaults 4 and 2 mil), the clip fraction in
// ten-thousandths plus one (0: the default 0.05).
inline constexpr Setting<uint8_t> trim_switches{4129};
inline constexpr Setting<int32_t> trim_connect_gap{4144};
inline constexpr Setting<int32_t> trim_clip_length{4148};
inline constexpr Setting<uint16_t> trim_clip_fraction_plus_one{4156};
} // namespace settings_field

struct TRIM_PARAMS {
    bool connect = true;
    int32_t connect_gap = 0; // database units
    bool clip = true;
    int32_t clip_length = 0;
    double clip_fraction = 0.05;
};
TRIM_PARAMS stored_trim_params();
void store_trim_params(const TRIM_PARAMS& params);
void register_trim_unit_settings();

// The counts of the last apply: elements changed (replaced) and pieces added.
struct TRACE_EDIT_COUNTS {
    int changed = 0;
    int added = 0;
};
extern TRACE_EDIT_COUNTS g_trace_edit_counts;

// Applies an engine result over the selection: every result edge becomes a trace or arc at its
// source's layer, sublayer and D code (pending selected), the listed source elements are
// deleted with undo records, everything is deselected and the pending tables committed (the new
// pieces stay selected). Shows "<n> traces changed[, <m> traces added]". The number of elements
// changed and added; 0 when nothing changed (nothing recorded).
int apply_trimmed_edges(std::list<EDGE>& result, DBP_LIST& sources);

// Trims the selection layer by layer: connect gap 0 switches connecting off, -1 is no limit; the
// same for the clip length. False when the step-and-repeat question was declined.
bool trim_selected_traces(int32_t connect_gap, int32_t clip_length, double clip_fraction);

// The Trim Traces tool's action on the selection: exactly two selected traces or arcs; when their
// edges cross they are clipped at the crossing (any overhang, no connecting), else connected
// (gap = their distance + 2). Otherwise the message "You need to pick two traces".
bool trim_two_picked_traces();

// Breaks the selected traces and arcs where they cross each other (per layer).
int break_selected_intersecting_traces();

// Selects the traces and arcs of the visible layers (unselected table, paint sublayers) that
// another one crosses at a point other than their ends; everything else is deselected. Fills the
// marker list with "intersecting trace" markers. The number selected, -1 on failure.
int select_intersecting_traces();

// The distance from p to the area of an outline chain: 0 inside (or on it), else the rounded
// distance to its nearest edge (NO_DISTANCE for an empty chain).
uint32_t area_distance(const lPOLYGROUP_CHAIN& chain, const lPOINT& p);

// Selects the dangling traces of the visible layers: a trace (or arc) is kept out when each of
// its two ends reaches an element (inside it or within half the trace's width of it) and the two
// ends reach different elements; zero-width traces are checked against the other traces' centre
// lines only. The number selected, -1 on failure.
int select_dangling_traces();
