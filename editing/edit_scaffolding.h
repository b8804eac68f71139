#pragma once
// Small pieces every editing operation shares: the commit helpers that close an edit, storing a
// polyline as traces, the XOR line and box shown over the view while an edit is tracked, and the
// guarded runners of layer jobs (the pad deletion, clipping, snapping, fillet and soldermask
// operations run through them). User-interface thread only.
//
// A layer job ends by throwing: an abort point (abort_operation) carries its code to the
// recovery point of run_layer_job, which reports it as a numbered error; a memory failure inside
// a job becomes error 43 "Insufficient memory". Whatever way a job ends, its busy guard and wait
// cursor are released and no undo step is left open; the database keeps what the job had done.

#include "database/kind_actions.h"
#include "foundation/geometry_types.h"

#include <cstdint>
#include <functional>

// The number of elements the running layer job produced (the job adds to it, its caller reports
// it).
extern int32_t g_job_result_count;

// Runs a layer-producing job: "Working" shown, error code, operation counters and D-code flags
// reset, g_job_result_count 0, the operation layer range set; with clear_target the target
// layer's data are deleted first; then the job runs with the target layer as its argument inside
// a busy guard of mode 1 and a recovery point. Returns the code the job ended with (0 when it ran
// to its end). The progress text is cleared in every case.
int run_layer_job(void (*job)(int), bool clear_target, int target_layer);

// Whether the layer jobs' walks that follow keep to the selection frame (g_selection_frame, as
// the caller installs it): operations that offer "inside the job frame only" switch it on before
// their job. On also marks the view for redrawing. It stays as set until set again.
void set_layer_job_hidden(bool on);
bool layer_job_hidden();

// The guarded layer-range operation on one layer (one D code when dcode > 0), kept to the frame
// when set_layer_job_hidden is on; a failed run leaves for the recovery point with -1, a memory
// failure with 43.
void process_layer_or_abort(const KIND_ACTIONS& actions, int layer, int dcode);
// The same with a group filter.
void run_filtered_or_abort(const KIND_ACTIONS& actions, const std::function<bool(REGION*)>& filter,
                           int layer, int dcode);

// Makes v the current element value (g_element_value), finds it by value in table 0 or 1 (by
// bit 0 of its table number), records it for undo in the caller's undo step and frees it. False
// when no element equals it; nothing changes then.
struct ELEMENT_VALUE;
bool undo_and_delete_current(const ELEMENT_VALUE& v);

// Opens an undo step, commits the pending tables into tables 0 and 1 (redrawing when asked),
// refreshes the layer bar and table when anything moved and closes the step. The count moved.
int commit_with_undo(bool redraw);
// Commits inside the caller's undo step and refreshes the layer bar and table when anything
// moved. The count moved.
int commit_and_refresh_layers(bool redraw);

// Stores the polyline last .. first (walked backwards from last) as traces of a D-code slot,
// zero-length segments skipped: with to_pending into the pending tables (the first segment
// selected, table 3, the others table 2) on the current layer; else with to_insert_layers onto
// the insertion layer set, stopping when no layer took one; else onto the current layer (the
// sublayer chosen anew when recompute_sublayer), stopping at the first refusal. The number of
// segments stored.
int store_polyline_traces(int dcode_slot, bool to_insert_layers, const lPOINT* last,
                          const lPOINT* first, bool to_pending, bool recompute_sublayer);

// XOR line and box over the view (view overlays): drawing the same line again takes it away.
// Nothing is drawn for equal points; a box is drawn along its outline corners (one, two or four).
void xor_draw_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void xor_draw_box(const END_PTS& box);
