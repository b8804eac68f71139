#pragma once
// The file a reader is working on, as the import dispatcher hands it over: its path, where
// reading starts, its kind, the name shown for it and the bytes the Gerber reader keeps per file.

#include "platform/CString.h"

#include <cstdint>

struct READER_FILE {
    CString path;
    int32_t seek_offset = 0;
    int32_t kind = 0;           // 0 Gerber; the NC and HPGL kinds of the dispatcher
    CString display_text;       // when not empty, the name shown instead of the path
    uint8_t quiet = 0;          // read for a tool rather than imported: no progress, no questions
    int8_t image_polarity = -1; // -1 unknown, 0 positive, 1 negative
    int8_t first_lp = -1;       // -1 unknown, else 1 when the first LP was clear
    uint8_t format_seen = 0;
    uint8_t apertures_defined = 0;
    uint8_t x2_file_polarity = 255; // X2 attribute bytes, 255 until a file attribute sets them
    uint8_t x2_layer_kind = 255;

    const CString& shown_name() const { return display_text.IsEmpty() ? path : display_text; }
};
