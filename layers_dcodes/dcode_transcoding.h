#pragma once
// Moving elements from D code to D code: Unique Shapes (D codes with equal apertures merged into
// the lowest-numbered one, the emptied ones deleted) and the selection's transcode (every
// selected pad, trace, arc and text block onto one chosen D code). Every renumbering goes to the
// transcode report (g_transcode_report). Each operation is one undo step holding the elements it
// moved and the D-code table as it was, so Undo gives back the deleted D codes too; nothing
// clears the undo history. User-interface thread only.

#include "database/DCODES_LIST.h"
#include "foundation/DC_RANGE.h"
#include "foundation/values_with_units.h"
#include "platform/CString.h"

#include <cstdint>
#include <functional>

// Flag bits of Unique Shapes.
inline constexpr uint8_t k_unique_other_shapes = 1;  // every shape but drill tools
inline constexpr uint8_t k_unique_drill_tools = 2;   // drill-tool apertures ('N')
inline constexpr uint8_t k_unique_active_layers = 4; // only the active layers with data

// The parameters of Unique Shapes kept between runs (process-wide).
struct UNIQUE_SHAPES_PARAMS {
    VALUE_WITH_UNITS tolerance{0.0, 1}; // 0 mil
    uint8_t flags = k_unique_other_shapes | k_unique_drill_tools;
};
extern UNIQUE_SHAPES_PARAMS g_unique_shapes_params;

// The consolidation itself (no report title, no message of its own): candidates are the
// D codes that are not blanked, of the shape classes the flags choose; a later candidate whose
// aperture equals an earlier one's within `tolerance` (database units, relative to the larger
// extent of the earlier one; drill apertures compare diameter and type, not the tool number)
// is merged into it. The groups of the chosen layers of both tables move onto the target,
// D codes used by text blocks keep those uses (with a warning), and a merged D code left unused
// is deleted. Renumberings are recorded into the open report run. Returns the number applied;
// status "No D Codes match the criteria" or "No identical shapes found" with 0, nothing
// changed.
int merge_similar_dcodes(int32_t tolerance, uint8_t flags);
// Command 32950 and TranscodeSimilarDCodes: a report run "Unique Shapes" around the merge, the
// result message on the status line, the job marked changed. Returns the merge's count.
int consolidate_similar_dcodes(int32_t tolerance, uint8_t flags);
// TranscodeSimilarDCodes: the tolerance in user units, 0 to 1,000,000,000 database units (else
// error 136 and -1); then the consolidation of both shape classes over every layer.
int automation_transcode_similar_dcodes(double tolerance);

struct REGION;
// Moves one group (a text block with what it holds) onto the D code of `slot` in place, as one
// change recorded before and after for the open undo step; a pad, trace or arc group joins a
// group of the same kind and slot of its sublayer when there is one (the group may be freed).
void move_group_to_slot(REGION* group, int slot);
// The first half of it: the group recorded before, `change` (when given) run on it with the
// group's uses out of the counts, the slot set, the group recorded after. When `change`
// throws, the group as far as it got is recorded as the after image and the exception passes
// on, the slot unchanged. The group stays where it is, even beside one of the same kind and slot.
void change_group(REGION* group, int slot, const std::function<void(REGION*)>& change);
// Merges a pad, trace or arc group into another group of the same kind and slot of its
// sublayer, freeing it; false when there is none (or the group is no leaf).
bool merge_into_same_group(REGION* group);

// The visible groups of the selected table on the shown layers, highest layer first; `fn` gets
// the group and its layer and may free the group.
void for_each_shown_selected_group(const std::function<void(REGION*, int)>& fn);

// Ctrl+T: every selected pad, trace and arc (and the D code of a text block) moves onto the
// D code of `target_slot`. The target receives the source aperture when it has none and all
// elements came from one D code. Returns the number of elements processed; -1 when the
// step-and-repeat question was declined or the target is no D code.
int transcode_selection_to_dcode(int target_slot);
// The automation member TranscodeSelected: D code `number` (4 to 99999, else error 136 and
// nothing changes) is made when missing, becomes the current D code and the target of
// transcode_selection_to_dcode, whose result it returns.
int automation_transcode_selected(long number);

// The setup table's Transcode: the parameters kept between runs (the target range, the swell
// amount in database units, and whether only the current layer's elements move rather than
// those of the active layers with data).
struct TRANSCODE_TO_RANGE_PARAMS {
    DC_RANGE range{200, 250};
    int32_t swell = 0;
    bool current_layer_only = false;
    // 0 every element; 1 only the elements inside the job's frame; 2 only those outside it.
    uint8_t frame = 0;
};
extern TRANSCODE_TO_RANGE_PARAMS g_transcode_to_range_params;

// Every listed D code that is used moves, on the chosen layers of both tables, to the next
// number of the range that has no D code or an unused one, which receives a copy of its
// aperture (swelled by the amount, made before any element moves). A D code with nothing on
// the chosen layers keeps its elements and the new number goes again. One undo step; a
// report run "F5 Modify" whose message goes to *result. Returns the number transcoded; 0 with
// "There is nothing to transcode" when no listed D code is used; -1 with error 41 when the
// range has too few free numbers (nothing changed). A D code that cannot be transcoded (the
// range used up, a swell that fails) ends the run with error 42; the ones before stay moved.
int transcode_dcodes_to_range(const DCODES_LIST& list, const TRANSCODE_TO_RANGE_PARAMS& params,
                              CString* result);
