#pragma once
// Centroid data: the pads of the chosen layers numbered as components. Every pad gets one
// record in the job's centroid file ("<job>.cen", appended to), a cross marker over it and its
// number beside it as stroke text. The run is one undo step; the file is rewritten as a whole
// through a temporary file, so a failed run leaves it as it was.
// Process-wide settings; user-interface thread only.

#include "foundation/geometry_types.h"
#include "platform/CString.h"

#include <cstdint>

class LAYER_CHOOSER_BASE;

struct CENTROID_SETTINGS {
    int32_t starting_number = 1; // the next component number, carried across runs
    int32_t label_size = 0;      // height of the number text; 0: 18 mils
    uint8_t format = 0;          // 0 the program's own report lines, 1 universal pick-and-place
    uint8_t sorted = 0;          // number the pads of each D code from the left (then bottom)
};
extern CENTROID_SETTINGS g_centroid_settings;

// The label height of the settings in database units (18 mils when not set).
int32_t centroid_label_size();
// The job's name without extension (its folder included), for the centroid file; filled by the
// application shell. While empty the file is "centroid.cen" in the current folder.
extern CString (*g_centroid_job_title)();
CString centroid_file_name();

// One record line (no line end): "(%d) %s" with the position in the display unit, or the
// universal format "%04d> %+06d %+06d +00000 +00000 +00000 +00000 +00000 D O" with whole mils
// (English database) or hundredths of a millimetre (metric).
CString centroid_record_line(int number, lPOINT position, int format);

// Numbers the pads of the source layers (shown elements of the unselected table); positions
// are relative to the origin. New markers and texts go to the destination layer (0: each pad's
// own layer). Error 89 when there is no pad. True when records were written.
bool generate_centroid_data(const LAYER_CHOOSER_BASE& sources, int destination, lPOINT origin);
