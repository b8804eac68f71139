#pragma once
// The text of one D-code row of the D-code lists: "%cD%d\t%c\t%s\t%s\t%s\t%s\t%s\t%s" with the
// used mark ('*' when pads, traces or arcs use the D code), the number, the shape letter, the X
// and Y texts of the aperture's column text, the trace count (traces plus arcs), "(arcs)", the
// pad count (each empty when zero) and the rotation text. Reads the D-code table.

#include "platform/CString.h"

struct DIX_DESC;

CString dcode_row_text(const DIX_DESC& entry);
