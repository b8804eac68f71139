#pragma once
// The measures that Info To Clipboard When Selecting puts on the clipboard for one selected pad
// or polygon: the width and height of its outline's box, its perimeter and its area, joined by
// blanks, in the display unit with its decimals (the area without its unit word). A pad is
// measured by its aperture's shape (its rotation included); a polygon by its group (outline
// and holes); a pad of any other shape (thermal, custom, macro) by its aperture's outline. Reads
// the D-code table and replaces the global aperture outline; user-interface thread only.

#include "platform/CString.h"

struct DBP;

// The four measures; empty for other kinds and for an empty outline.
CString outline_info_text(const DBP& element);
