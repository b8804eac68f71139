#pragma once
// The measures that Info To Clipboard When Selecting puts on the clipboard for one selected pad
// or polygon: the width and height of its outline's box, its perimeter and its area, joined by
// blanks, in the display unit with its decimals (the area without its unit word). A pad is
// measured by its aperture's shape (its rotation included); a polygon by its group (outline
// and holes). Reads the D-code table; user-interface thread only; nothing throws.

#include "platform/CString.h"

struct DBP;

// The four measures; empty for other kinds and for an empty outline. A pad whose aperture
// shape has no measurable outline yet (custom, thermal and the other composed shapes) gives the
// text that says so instead of numbers.
CString outline_info_text(const DBP& element);
