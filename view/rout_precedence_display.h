#pragma once
// The view's display of the routing paths' cutting order: while bit 1 of the rout display flags
// is set, the view writes each routing path's precedence number beside its plunge point (the
// start of its lead-in, else the first vertex of its compensated path), for the visible paths of
// the unselected and selected tables, every step-and-repeat copy included. A rout sort switches
// it on; View > Turn Off Overlays switches it off. Process-wide state; user-interface thread
// only.

#include "foundation/geometry_types.h"

#include <cstdint>
#include <vector>

// Bit 1: the precedence numbers are shown.
extern uint8_t g_rout_display_flags;
constexpr uint8_t k_rout_show_precedence = 0x02;

// Sets or clears the precedence display and redraws the view when it changed.
void set_show_precedence(bool on);
bool precedence_shown();

struct PRECEDENCE_LABEL {
    lPOINT at; // the plunge point, copy offset included
    int32_t precedence;
    bool operator==(const PRECEDENCE_LABEL&) const = default;
};
// The labels of the visible routing paths whose plunge point lies in the box (every path for an
// inverted box), in the order of the element walk (database/element_walks.h) with copies
// expanded: layers ascending, unselected table before selected, step-and-repeat copies (nested
// ones included) from the last to the first, each at its copy offset.
std::vector<PRECEDENCE_LABEL> precedence_labels(const lRECT& box);
