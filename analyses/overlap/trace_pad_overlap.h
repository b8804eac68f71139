#pragma once
// Trace/pad overlap processing on copper layers: the operations of the "Overlap" sheet and the
// automation method TracePadOverlap. The sheet's radio index (0 to 10) names an operation code
// and its variant bits; a run works layer by layer on the picked source layers and reports
// "%d found".
//
// Code 0 moves every pad, trace or arc that duplicates another one of its layer to the
// destination layer (or selects it on its own layer when the destination is Same). Codes 1 to 4
// work pad D code by pad D code through the trace-trimming engine (fabrication/
// trace_trim_engine.h): 1 cuts traces back from the holes (a round pad of half its size, rounded
// up, grown by the trace's half width and the margin), 2 cuts them back to inside the pads (the
// pad shrunk by the trace's half width) or, with OVERLAP_OUTSIDE, to outside them (grown by it),
// 3 transfers the traces that lie wholly in one such window, 4 brings trace ends on a pad's
// border (with OVERLAP_FROM_INSIDE also ends inside it) to the pad's centre and deletes traces
// with both ends inside one pad. Code 5 joins facing trace ends of one D code within its size
// plus the margin; code 6 transfers the traces and arcs with no end touching another element,
// then those with one free end; code 7 merges exactly collinear touching traces of one D code
// until nothing changes. Codes 1, 2, 4, 5 and 7 never use the destination layer.
//
// A run is one undo step; a run that changes nothing records nothing. Settings are process
// globals (not in the settings file). User-interface thread only.

#include "database/LAYER_CHOOSER_BASE.h"

#include <cstdint>

enum : uint8_t {
    OVERLAP_CLEAR_DESTINATION = 0x01,
    OVERLAP_IN_FRAME = 0x02,
    OVERLAP_OUTSIDE = 0x04,     // obstructed / outside pad borders
    OVERLAP_FROM_INSIDE = 0x08, // extend from inside pads
    OVERLAP_MILESTONE = 0x10,
};

struct OVERLAP_SETTINGS {
    uint8_t code = 0;
    uint8_t flags = 0;
    int32_t margin = 0;        // database units
    LAYER_CHOOSER_BASE layers; // the layer page's remembered set
};
extern OVERLAP_SETTINGS g_overlap;

inline constexpr int k_overlap_radio_count = 11;

// The operation code of a radio index with its variant bits set or cleared in *flags; -1 (flags
// untouched) for an index outside 0 to 10.
int overlap_code_of_radio(int radio, uint8_t* flags);
// The radio index that presets the sheet for a code and its variant bits.
int overlap_radio_of_code(int code, uint8_t flags);

// Runs g_overlap's operation on the layers; `destination` takes transferred elements (0: they
// are selected on their own layer). The number found; error 136 and -1 for a code above 7.
int run_trace_pad_overlap(const LAYER_CHOOSER_BASE& layers, int destination);

// Automation: clear the destination first, only inside the reference frame, the radio index and
// the margin in the display unit; runs on the picked layers to g_destination_layer. Error 136
// and -1, with nothing run, for a radio index outside 0 to 10 or a bad margin.
int TracePadOverlap(long clear_destination, long frame_only, long radio, double margin);
