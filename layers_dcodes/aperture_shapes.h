#pragma once
// The aperture shapes as the editors see them: the shape command of each shape code (both
// ways), the working aperture that every editor changes and the D-code entry it belongs to, the
// editors' size rule, and the storing of an edited aperture into its entry. Process-wide;
// user-interface thread only. Commands leave the working aperture undefined (shape 12) when
// they end, so nothing survives from one command to the next.

#include "database/APERTURE.h"

struct DIX_DESC;

// The aperture being edited and the D-code entry it is edited for (null: none).
extern APERTURE g_working_aperture;
extern DIX_DESC* g_edited_dcode;

// The 17 shape commands (32953 .. 32968, 34083) in the order of the Shape menu.
extern const unsigned k_shape_command_order[17];
// The shape code of a shape command; 19 for any other id.
int shape_of_command(unsigned id);
// The shape command of a shape code; 0 for a shape without one.
unsigned command_of_shape(int shape);
// The editor's title word of a shape ("Circle", "Obround", ...); null when it has none.
const char* shape_dimension_title(int shape);

// The size rule the editors end with: the lenient size check, except that a bullet may be as
// wide as it is long (its message says "equal or larger") and a drill tool must be 1 to 255.
bool edited_sizes_valid(const APERTURE& aperture);

// Stores the aperture into the entry being edited and notes its use; false without an entry.
bool store_edited_aperture(const APERTURE& aperture);
// Resets the working aperture to the undefined shape and forgets the entry.
void end_aperture_editing();
