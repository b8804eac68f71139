#pragma once
// Moving elements from D code to D code: Unique Shapes (D codes with equal apertures merged into
// the lowest-numbered one, the emptied ones deleted) and the selection's transcode (every
// selected pad, trace, arc and text block onto one chosen D code). Every renumbering goes to the
// transcode report (g_transcode_report). Each operation is one undo step holding the elements it
// moved and the D-code table as it was, so Undo gives back the deleted D codes too; nothing
// clears the undo history. User-interface thread only.

#include "foundation/values_with_units.h"
#include "platform/CString.h"

#include <cstdint>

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

// Ctrl+T: every selected pad, trace and arc (and the D code of a text block) moves onto the
// D code of `target_slot`. The target receives the source aperture when it has none and all
// elements came from one D code. Returns the number of elements processed; -1 when the
// step-and-repeat question was declined or the target is no D code.
int transcode_selection_to_dcode(int target_slot);
