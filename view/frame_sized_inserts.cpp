/*
 * Inserts a contour, a polygon or a rectangular pad the size of the job frame. Each entry point
 * first checks the frame with usable_frame, then builds its values and hands them to insert_value
 * or insert_values, which assign D code, layers and sublayer. The pad also needs a rectangle
 * aperture of the frame's size, so it finds or makes a D code first.
 */
#include "view/frame_sized_inserts.h"

#include "database/APERTURE.h"
#include "database/DCODE_TABLE.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/units.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "view/VIEW_OVERLAYS.h"
#include "view/element_insertion.h"
#include "view/selection_state.h"

#include <cmath>

namespace {

// The job frame when it has area; otherwise the refusal is shown and false returned.
bool usable_frame(lRECT& frame) {
    frame = job_frame();
    if (frame.is_inverted() || frame.width() <= 0 || frame.height() <= 0) {
        show_error("Frame is null. Please create a non-null frame around elements");
        return false;
    }
    return true;
}

} // namespace

// Returns a value whose kind is still KIND_NONE when no D code could be found or made. On success
// it also changes the current D code, and that stays changed even if the insertion later fails.
ELEMENT_VALUE MakeFrameSizedPad(const lRECT& rect, int start) {
    ELEMENT_VALUE value;
    value.slot = k_no_dcode_slot;
    APERTURE rectangle;
    rectangle.reset(k_shape_rectangle);
    rectangle.x = int32_t(rect.width());
    rectangle.y = int32_t(rect.height());
    const auto mil = int32_t(std::lround(db_units_per(k_unit_mil)));
    const int slot = find_or_make_dcode_for(rectangle, 4, start, mil, 0, false);
    if (slot == k_no_dcode_slot)
        return value;
    g_selection_state.set_current_dcode(g_dcode_table.entries[slot].number);
    value.kind = KIND_PAD;
    value.slot = slot;
    value.point = mid_point(lPOINT(rect.xmin, rect.ymin), lPOINT(rect.xmax, rect.ymax));
    return value;
}

int insert_frame_sized_contour() {
    lRECT f;
    if (!usable_frame(f))
        return 0;
    // The first corner is repeated at the end so that side 3 runs from (xmin, ymax) back to (xmin,
    // ymin) and closes the contour.
    const lPOINT corners[5] = {{f.xmin, f.ymin}, {f.xmax, f.ymin}, {f.xmax, f.ymax},
                               {f.xmin, f.ymax}, {f.xmin, f.ymin}};
    ELEMENT_VALUE sides[4];
    for (int i = 0; i < 4; ++i) {
        sides[i].kind = KIND_TRACE;
        sides[i].seg = END_PTS(corners[i], corners[i + 1]);
    }
    // One call for all four sides puts them in one undo step.
    return insert_values(sides, 4, true);
}

int insert_frame_sized_polygon() {
    lRECT frame;
    if (!usable_frame(frame))
        return 0;
    ELEMENT_VALUE value;
    value.kind = KIND_POLYGON;
    value.polygon = new lPOLYGROUP(lPOLY(frame));
    return insert_value(value, true);
}

int insert_frame_sized_pad(int start) {
    lRECT frame;
    if (!usable_frame(frame))
        return 0;
    ELEMENT_VALUE pad = MakeFrameSizedPad(frame, start);
    if (pad.kind == KIND_NONE)
        return 0;
    // The pad keeps the D code made for it.
    const int32_t override = g_dcode_override;
    // insert_values overwrites the slot with the current or override D code. With the override at
    // 0 it picks the current one, which MakeFrameSizedPad has just set to the pad's own. The
    // previous override is put back on the normal path and when an exception passes through.
    g_dcode_override = 0;
    int n = 0;
    try {
        n = insert_value(pad, true);
    } catch (...) {
        g_dcode_override = override;
        throw;
    }
    g_dcode_override = override;
    return n;
}
