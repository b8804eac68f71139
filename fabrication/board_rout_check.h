#pragma once
// The board rout check: every closed rout path of a layer must be compensated, and the boundary
// its tool cuts (its compensated path offset back by the tool radius, towards the drawn path)
// must equal the drawn path within a tolerance area: the differences both ways are measured and
// the first piece larger than the tolerance is named by a point inside it. User-interface thread
// only.

#include "platform/CString.h"

// "OK", or "Failed" for a layer outside 1 to 255 or a tolerance that is not at least 0 (square
// database units). A problem raises the program's error (KRV_EXCEPTION): "No closed routing paths
// found", "Uncompensated path found", "Invalid outside cut" or "Difference found at <x> <y>"
// (user units).
CString board_rout_is_ok(int layer, double tolerance);
