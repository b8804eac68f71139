#pragma once
// The main frame's selection and active-element rows: Go > Active Element (First, Next,
// Previous), Go > Closest Active Element (Properties, Center Of Closest), Go > Center Of
// Selection, View > Selection > Properties, View > Info > Components Text (enabled while the
// document holds component text), and Select > Special by sizes and polarity with
// their prompts. The size thresholds
// asked for are kept for the next prompt while the program runs. User-interface thread only.

#include "app/CommandRouter.h"

#include <cstdint>
#include <functional>

// Thresholds of the Select > Special prompts, in database units.
struct SPECIAL_THRESHOLDS {
    int32_t larger_than = 0;
    int32_t smaller_than = 0;
    int32_t range_low = 0;
    int32_t range_high = 0;
    int32_t diameter_larger_than = 0;
    int32_t diameter_smaller_than = 0;
    int32_t shorter_than = 0;
};
extern SPECIAL_THRESHOLDS g_special_thresholds;

// Go > Center Of Selection: the crosshair to the middle of the selected elements of the visible
// layers, the view centred on it; a beep when nothing is selected.
void center_of_selection();

// Registers the rows with the frame's table; `focus_view` gives the keyboard back to the view.
void register_selection_commands(CommandRouter& router, std::function<void()> focus_view);
