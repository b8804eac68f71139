#pragma once
// Edit > Edit Selection > Polygons: Replace With Skeleton... (34136: the "Replace With Skeleton"
// dialog, then the skeleton operation) and Replace With Inscribed Pad (34137: each selected
// polygon becomes a round pad at its inscribed centre), Chords To Arcs... (33287) and Flatten
// Short Straights... (34014), each after a "Tolerance" prompt whose answer is kept in the
// settings; Make Well Formed (33282), Separate Holes (33316), Group Holes (544), Offset...
// (34017, a signed "Offset" prompt) and Remove Dents... (34123, a "Depth" prompt), the two
// answers kept in the settings; Replace With Fill... (33317: the fill D code picked from the
// job's D codes, round and of non-zero width, kept in the settings and made current) and
// Replace With Contour Fill... (33887: the same picker, then rings of the D code following each
// polygon inwards) and Replace With Overlaps (33318: each pair of overlapping selected polygons replaced by their
// overlap). All run the polygon edit operations of
// editing/polygon_edit.h in one undo step and are enabled while the selection is in use and
// shown. User-interface thread only.

#include "app/CommandRouter.h"

#include <cstdint>

inline constexpr unsigned k_cmd_replace_with_skeleton = 34136;
inline constexpr unsigned k_cmd_replace_with_inscribed_pad = 34137;
inline constexpr unsigned k_cmd_chords_to_arcs = 33287;
inline constexpr unsigned k_cmd_flatten_short_straights = 34014;
inline constexpr unsigned k_cmd_make_well_formed = 33282;
inline constexpr unsigned k_cmd_separate_holes = 33316;
inline constexpr unsigned k_cmd_group_holes = 544;
inline constexpr unsigned k_cmd_polygon_offset = 34017;
inline constexpr unsigned k_cmd_remove_dents = 34123;
inline constexpr unsigned k_cmd_polygons_to_f = 33222;
inline constexpr unsigned k_cmd_arcs_to_chords = 33288;
inline constexpr unsigned k_cmd_decompose_into_strips = 33294;
inline constexpr unsigned k_cmd_add_round_chamfers = 33995;
inline constexpr unsigned k_cmd_expand_closed_trace_contour = 34033;
inline constexpr unsigned k_cmd_replace_with_fill = 33317;
inline constexpr unsigned k_cmd_replace_with_overlaps = 33318;
inline constexpr unsigned k_cmd_replace_with_contour_fill = 33887;

// Replace With Fill (or, with op 11, Contour Fill) with the fill D code `dcode`: refused with the fill D-code message (and -1)
// when it cannot fill; otherwise the D code becomes the kept fill D code and the current D code
// and the fill runs as polygon_command does. Returns the number of fill traces made, -1 on
// failure.
int replace_with_fill_command(int dcode, int op = 8);

// Runs one polygon edit operation over the selected polygons: "There are no polygons in the
// selection" when there are none; otherwise one undo step, the results committed (or, when the
// operation failed, the pending elements returned) and the result message shown. Returns the
// number of polygons replaced, -1 on failure. An exception (a Voronoi kit error, a user abort)
// passes after what was replaced before it is committed in the same undo step.
// `tolerance` is the database-unit tolerance of ops 3 and 13.
int polygon_command(int op, int32_t tolerance = 0);
// The same, handing back the operation's counts (elements made, vertices removed).
struct POLYGON_EDIT_COUNTS;
int polygon_command_counted(int op, int32_t tolerance, POLYGON_EDIT_COUNTS& counts);

// The shared tolerance prompt: asks "Tolerance" over the kept shared tolerance (database units,
// the one Chords To Arcs uses) and keeps the answer there; true on OK, with the answer in *value.
bool prompt_shared_tolerance(int32_t* value);

void register_polygon_edit_commands(CommandRouter& router);
