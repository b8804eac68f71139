#pragma once
// The main frame's option commands as rows: preference switches (one bit or one byte of the
// option store, checked while on), and radio groups (messages mode, transcode report, pin 1
// rendering, toolbar button size) whose update handler puts the radio mark on the item of the
// current value. A switch always flips exactly its own bit. Registered in the frame's table of
// the command router. User-interface thread only.

#include "app/CommandRouter.h"

#include <cstdint>
#include <span>

struct OPTION_SWITCH {
    unsigned id;
    uint32_t offset; // byte offset in the option store
    uint8_t mask;    // the bit; 0: the whole byte is a flag (0 or 1)
    bool checked_when_clear;
    bool redraws; // the view draws again after the flip
};

// The preference switches, in menu order.
std::span<const OPTION_SWITCH> option_switches();
// Whether the switch is on now (before any inversion for the check mark).
bool option_switch_on(const OPTION_SWITCH& row);
void flip_option_switch(const OPTION_SWITCH& row);

// Registers every switch and radio group with the router's frame table.
void register_frame_option_commands(CommandRouter& router);
