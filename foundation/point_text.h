#pragma once
// Points and boxes as text in the display unit.

#include "foundation/geometry_types.h"
#include "platform/CString.h"

// Both coordinates separated by `separator`; the second form adds the unit's name.
void point_text(CString& out, const lPOINT& p, const char* separator);
void point_text_with_unit(CString& out, const lPOINT& p, const char* separator);
// "(x, y)".
CString point_paren_text(const lPOINT& p);
// The parenthesised first corner, a blank, the parenthesised second corner.
CString box_to_text(const lRECT& box);
