#pragma once
// Our IPC-D-356 writer: bare-board test netlists as the netlist reader reads them. Test records
// 317 (through, with a hole), 327 (surface) and 307 (via, layers in column 75 as "L%dL%d"),
// 378 conductors with 078 continuations, a "UNITS" record, "NNAME" records for net names longer
// than the 14-column net field, and 999 at the end. Positions and sizes are given in database
// units and written in the job's system: tenths of a thousandth of an inch, or thousandths of a
// millimetre, rounded half away from zero.
//
// The file is written whole or not at all (a temporary file renamed over the target). A value
// that does not fit its field fails with a message naming the record, and nothing is written.
// User-interface thread only (the messages).

#include "platform/CString.h"

#include <cstdint>
#include <vector>

struct NETLIST_PAD {
    CString net;       // empty: written as "N/C"
    CString reference; // at most 6 characters are kept
    CString pin;       // at most 4 characters are kept
    int32_t x = 0;
    int32_t y = 0;
    int access = 0;   // 0 through (both sides), else the layer it is reached from
    int32_t hole = 0; // drill diameter, 0 for none
    bool plated = true;
    int32_t size_x = 0; // feature size; size_y 0 is a round feature of size_x
    int32_t size_y = 0;
    int rotation = 0; // degrees
    bool mid_point = false;
    int via_first = 0; // a via (307) when via_second > 0
    int via_second = 0;
};

struct NETLIST_CONDUCTOR {
    CString net;
    int layer = 1;
    int32_t width = 0;
    std::vector<std::pair<int32_t, int32_t>> points; // one polyline
};

struct NETLIST_FILE {
    CString title; // the comment line at the top
    std::vector<NETLIST_PAD> pads;
    std::vector<NETLIST_CONDUCTOR> conductors;
};

// The records as text with "\n" line ends; false after a message when a value does not fit.
bool netlist_file_text(const NETLIST_FILE& file, CString& text);
// netlist_file_text written to path ("\r\n" line ends).
bool write_netlist_file(const char* path, const NETLIST_FILE& file);
