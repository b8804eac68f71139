#pragma once
// The current net as the Current bar's net box types it: a text of blank-separated tokens turned
// into a net word (net number shifted left by 6; flag 16 short circuit, 32 no connection; -64 no
// net) and the word back into its text. The selection state keeps the word; the frame's box
// shows it. User-interface thread only; no window system here.

#include "platform/CString.h"

#include <cstdint>

// The net word of a typed text. Each token: digits give a net number below 2^25 (a larger
// number ends the reading without effect: the word read so far is the result); "N/C" sets flag
// 32 and "S/C" flag 16; any other token is a named net, whose number is taken, or, when no net
// has that name, "Net '<token>' does not exist" goes to the status line with a beep and the
// reading goes on. An empty text gives -64; flags without a number give the number part -2.
int32_t net_word_of_text(const CString& text);

// With apply, the text's net word becomes the current net word; in every case the text becomes
// the display text of the current net word.
void set_current_net_from_text(bool apply, CString& text);
