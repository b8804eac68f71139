#pragma once
// Giving the current D code (g_active_dcode) an aperture, as readers and the aperture commands
// do when a file or the user defines the D code that is being drawn with.

#include "database/APERTURE.h"

// Finds or creates the entry of the current D-code number; the aperture is normalised (equal-sided
// rectangle -> square, equal-sided obround -> circle) and checked, with errors reported (39 or
// 69). Outside import the aperture is stored in that entry. During an import the importer's
// queue for the current D code is drawn first and then, unless the aperture is undefined, the
// D code is the one find_or_make_dcode gives in match_mode from the current number on (error 94
// when there is none); the current D code keeps its number and takes that slot. False on any
// failure, with the current D code unchanged.
bool set_current_dcode_aperture(const APERTURE& aperture, bool during_import, int match_mode);
