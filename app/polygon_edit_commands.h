#pragma once
// Edit > Edit Selection > Polygons: Replace With Skeleton... (34136: the "Replace With Skeleton"
// dialog, then the skeleton operation) and Replace With Inscribed Pad (34137: each selected
// polygon becomes a round pad at its inscribed centre). Both run the polygon edit operations of
// editing/polygon_edit.h in one undo step and are enabled while the selection is in use and
// shown. User-interface thread only.

#include "app/CommandRouter.h"

inline constexpr unsigned k_cmd_replace_with_skeleton = 34136;
inline constexpr unsigned k_cmd_replace_with_inscribed_pad = 34137;

// Runs one polygon edit operation over the selected polygons: "There are no polygons in the
// selection" when there are none; otherwise one undo step, the results committed (or, when the
// operation failed, the pending elements returned) and the result message shown. Returns the
// number of polygons replaced, -1 on failure. An exception (a Voronoi kit error, a user abort)
// passes after what was replaced before it is committed in the same undo step.
int polygon_command(int op);

void register_polygon_edit_commands(CommandRouter& router);
