#pragma once
// The keyboard of the view: almost every letter, digit and navigation key posts a menu command
// to the main frame, chosen by the modifiers held (key_command); a few act directly: Enter and
// Tab click for the active tool, the digits choose layers (Ctrl+Shift with digits types a layer
// number that becomes current when Shift or Ctrl is released), the arrows move the crosshair, F8
// cycles the Edit Traces tools. Keys are virtual-key codes (letters and digits their upper-case
// characters). Modifiers come from modifier_keys() (tool_state.h). User-interface thread only.

#include <cstdint>
#include <functional>

namespace vk {
constexpr int back = 0x08, tab = 0x09, enter = 0x0D, shift = 0x10, control = 0x11, space = 0x20,
              page_up = 0x21, page_down = 0x22, end = 0x23, home = 0x24, left = 0x25, up = 0x26,
              right = 0x27, down = 0x28, insert = 0x2D, del = 0x2E, numpad0 = 0x60, subtract = 0x6D,
              f5 = 0x74, f8 = 0x77, scroll_lock = 0x91, equal = 0xBB, minus = 0xBD;
}

// The layer number being typed with Ctrl+Shift and digits; 0 when none.
extern int32_t g_typed_layer;

// Posts the command of the modifier state's slot (0 none, 1 Shift, 2 Ctrl, 3 Ctrl+Shift) unless
// it is 0; returns the state (4 or more with Alt, without posting).
int key_command(unsigned plain, unsigned shift, unsigned ctrl, unsigned ctrl_shift);
// A key pressed in the view; false when the framework's default is to handle it.
bool view_key_down(int key);
// A key released: Shift or Ctrl makes a typed layer current and refreshes the tool's cursor.
void view_key_up(int key);
void digit_key(int digit);
void arrow_key(int direction);
void trace_tool_key();
// Tab: anchors the keyboard frame at the crosshair, or finishes it there.
void tab_key();
