#pragma once
// Window placement on the desktop: a stored normal-position rectangle is put back so that the
// window is reachable even when the screen it was saved on is gone or smaller. User-interface
// thread only.

#include "foundation/VIEW_MAPPING.h"

#include <QPoint>
#include <QRect>

class QWidget;

// The stored rectangle moved to the desktop's top-left corner (size kept) when its top-left
// corner lies outside the desktop, then clamped as clamp_rect_to_desktop does with min_size.
DESKTOP_RECT placement_on_desktop(DESKTOP_RECT normal, const DESKTOP_RECT& desktop,
                                  int32_t min_size);
// Gives the window that placement (maximised when asked); false for a null window.
bool set_placement_on_desktop(QWidget* window, const DESKTOP_RECT& normal, bool maximised,
                              const DESKTOP_RECT& desktop, int32_t min_size);

// Where a window whose frame is `frame` goes so that it does not cover `place` (with `margin`
// pixels around it): its own position when it is clear of the place already, else the corner of
// `area` diagonally away from the place (the window kept inside `area` where it fits), and a
// window too large for that corner right beside the place on the side with the most room.
QPoint position_off_place(const QRect& frame, QPoint place, const QRect& area, int margin);
