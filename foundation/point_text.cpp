#include "foundation/point_text.h"

#include "foundation/coord_text.h"

void point_text(CString& out, const lPOINT& p, const char* separator) {
    out = point_to_text(p.x, p.y, separator, false);
}

void point_text_with_unit(CString& out, const lPOINT& p, const char* separator) {
    out = point_to_text(p.x, p.y, separator, true);
}

CString point_paren_text(const lPOINT& p) {
    return CString("(") + point_to_text(p.x, p.y, ", ", false) + ")";
}

CString box_to_text(const lRECT& box) {
    return point_paren_text(box.min_corner()) + " " + point_paren_text(box.max_corner());
}
