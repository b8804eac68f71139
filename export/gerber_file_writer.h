#pragma once
// The quick single-file Gerber writer of the shape library and the D-code conversions: the
// current layer (quiet) or the operation's layers into one file in a compact X2 dialect at the
// database's own resolution, every coordinate relative to the cursor, the data blocks on one
// line. With a header the file is a standalone Gerber file (format, units, apertures). Without
// one it holds the data blocks and "M02*" only: not a standalone file, for the program's own use
// by callers that supply the format and apertures themselves. A polygon's holes are written
// clear right after its outline, so they stay open. Uses the export writers' process-wide state
// (output file, format, coordinate writer): never while an export runs. User-interface thread.

#include "database/EL_COUNTER.h"
#include "foundation/geometry_types.h"
#include "platform/CString.h"

// quiet: the current layer only, an existing file replaced without a question, no messages.
// paint_only: the groups of scratch sublayers are left out. counts receives pads, traces, arcs
// and polygons written (cleared first). With a frame only the elements inside it are written
// (pads by position, traces by both ends, arcs and polygons by their boxes). True when the file
// was written.
bool write_gerber_file(const char* path, bool quiet, bool with_header, bool paint_only,
                       ELEMENT_COUNTS& counts, const lRECT* frame = nullptr);

// "%u traces (%u arcs), %u polygons, %u pads" (traces counting the arcs), with ", %u paths"
// when any path was counted.
CString element_counts_summary(const ELEMENT_COUNTS& counts);
