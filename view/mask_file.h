#pragma once
// The mask file: the blankout areas (database/LIMITS_ARRAY.h) as a small text file of this
// program. Three header lines ("Korvath mask file V1", "Units=inch" or "Units=cm", "Number of
// masks=<n>"), then one line per area with x1 y1 x2 y2 in the file's unit (resolution x 10000
// database units make one inch in an English database and one centimetre in a metric one).
//
// The writer prints as many decimals as one database unit needs, so that a file read back into
// the same database gives the same rectangles; the reader also takes files with fewer
// decimals. The reader parses the whole file into a new list and replaces the areas only when
// every line was good: a bad file reports error 33 and leaves the areas as they were. Files are
// written through a temporary file beside the target. User-interface thread only.

#include "database/LIMITS_ARRAY.h"
#include "platform/CString.h"

#include <string>
#include <vector>

// Largest mask file read (bytes).
inline constexpr size_t k_mask_file_max_bytes = 16u << 20;

// The file's text for these areas, lines ending in "\r\n".
std::string mask_file_text(const std::vector<LIMITS>& areas, bool metric, int resolution);
// Parses a mask file's text for a database of that unit system and resolution. False at the
// first format failure (out then holds what was read before it); degenerate areas (both corners
// equal) are left out.
bool parse_mask_text(const std::string& text, bool metric, int resolution,
                     std::vector<LIMITS>& out);

// Blankouts > Read From File: the areas become the file's on success (status "<n> blankout
// areas read from file <path>"); error 33 with the path on a format failure, the old areas
// kept. Either way the areas are shown afterwards. A file that cannot be read is reported with
// its reason and nothing changes.
bool read_mask_file(const char* path);
// Blankouts > Write To File: status "<n> blankout areas written to file <path>"; false after a
// message when the file could not be written (the old file stays).
bool write_mask_file(const char* path);
