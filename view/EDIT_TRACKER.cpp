#include "view/EDIT_TRACKER.h"

#include "foundation/messages.h"

EDIT_TRACKER g_edit_tracker;

void EDIT_TRACKER::rubber_frame(int op, bool line, lPOINT p) {
    switch (op) {
    case 1:
        rubber.shown = true;
        rubber.line = line;
        rubber.anchor = p;
        rubber.current = p;
        break;
    case 0:
        if (rubber.shown)
            rubber.current = p;
        break;
    case -1:
        start = rubber.anchor;
        end_point = rubber.current;
        rubber.shown = false;
        break;
    default:
        rubber.shown = false;
        break;
    }
}

lRECT EDIT_TRACKER::rubber_rect() const {
    lRECT r(rubber.anchor.x, rubber.anchor.y, rubber.current.x, rubber.current.y);
    r.normalize();
    return r;
}

void EDIT_TRACKER::end(bool erase) {
    if (rubber.shown)
        rubber_frame(erase ? 2 : -1, false, rubber.current);
    state = 0;
}

bool EDIT_TRACKER::start_mode(int mode) {
    sound_warning_beep();
    show_error("The construction tools of element editing are not built yet (tracker mode %d)",
               mode);
    return false;
}
