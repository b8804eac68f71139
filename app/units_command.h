#pragma once
// Setup > Units: what happens after the Units and Resolution dialog's OK, without a window.
// A unit change in another unit system converts the job after "Convert existing data" (when it
// has elements); answering No is a cancel: neither the unit nor the resolution changes and no
// "Units changed" is shown. A refused conversion (extents too large) skips the resolution too.
// User-interface thread only.

// The resolution change: nothing when the database already has it; otherwise the job is
// converted (database/database_units.h set_database_resolution) and the undo stack cleared.
// False when refused (job and undo steps unchanged).
bool set_nanometer_resolution(bool fine);

// unit: 0 inch .. 4 micron; fine: the 0.1 microinch / 1 nanometer resolution. True when the
// choice was applied in full (or nothing had to change).
bool apply_units_and_resolution(int unit, bool fine);
