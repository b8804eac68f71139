/*
 * Works out window positions by rectangle arithmetic; one function also applies the result to a
 * widget. A DESKTOP_RECT has exclusive right and bottom edges, while QRect's right() and bottom()
 * are the last pixels inside, hence the + 1 terms.
 */
#include "platform/ui/window_placement.h"

#include <QRect>
#include <QWidget>

#include <algorithm>
#include <cstdint>

DESKTOP_RECT placement_on_desktop(DESKTOP_RECT normal, const DESKTOP_RECT& desktop,
                                  int32_t min_size) {
    const bool inside = normal.left >= desktop.left && normal.left < desktop.right &&
                        normal.top >= desktop.top && normal.top < desktop.bottom;
    if (!inside) {
        // The 64-bit subtraction cannot overflow on extreme stored coordinates. A window stored at
        // 2500 to 3300 on a desktop of 0 to 1920 keeps its width of 800 and lands at 0 to 800; an
        // inverted rectangle counts as size 0.
        const int64_t width = int64_t(normal.right) - normal.left;
        const int64_t height = int64_t(normal.bottom) - normal.top;
        normal.left = desktop.left;
        normal.top = desktop.top;
        normal.right =
            int32_t(std::min<int64_t>(desktop.left + std::max<int64_t>(width, 0), desktop.right));
        normal.bottom =
            int32_t(std::min<int64_t>(desktop.top + std::max<int64_t>(height, 0), desktop.bottom));
    }
    clamp_rect_to_desktop(normal, desktop, min_size);
    return normal;
}

bool set_placement_on_desktop(QWidget* window, const DESKTOP_RECT& normal, bool maximised,
                              const DESKTOP_RECT& desktop, int32_t min_size) {
    if (!window)
        return false;
    const DESKTOP_RECT r = placement_on_desktop(normal, desktop, min_size);
    // The normal rectangle is set before the maximised state, so the window has it to return to.
    window->setGeometry(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top));
    if (maximised)
        window->setWindowState(window->windowState() | Qt::WindowMaximized);
    return true;
}

QPoint position_off_place(const QRect& frame, QPoint place, const QRect& area, int margin) {
    // Place (100, 100) with margin 10 guards pixels 90 to 110 on both axes.
    const QRect guard = QRect(place, place).adjusted(-margin, -margin, margin, margin);
    if (!frame.intersects(guard))
        return frame.topLeft();
    const int w = frame.width(), h = frame.height();
    const auto clear = [&](QPoint at) { return !QRect(at, frame.size()).intersects(guard); };
    // The corner of the area diagonally away from the place, the window kept inside the area
    // where it fits.
    const bool right = place.x() < area.center().x();
    const bool below = place.y() < area.center().y();
    // In an area of 0 to 999 with the place at x = 200, a frame 300 wide goes to x = 700.
    const QPoint corner(right ? std::max(area.left(), area.right() + 1 - w) : area.left(),
                        below ? std::max(area.top(), area.bottom() + 1 - h) : area.top());
    if (clear(corner))
        return corner;
    // A window too large for that: beside the place, on the side with the most room (right or
    // left, then below or above), kept inside the area along the other axis where it fits.
    const auto within = [](int v, int low, int high) { return std::max(low, std::min(v, high)); };
    const int x_in = within(frame.left(), area.left(), std::max(area.left(), area.right() + 1 - w));
    const int y_in = within(frame.top(), area.top(), std::max(area.top(), area.bottom() + 1 - h));
    const QPoint sideways = right ? QPoint(guard.right() + 1, y_in) : QPoint(guard.left() - w, y_in);
    const QPoint upright = below ? QPoint(x_in, guard.bottom() + 1) : QPoint(x_in, guard.top() - h);
    const int room_x = right ? area.right() - guard.right() : guard.left() - area.left();
    const int room_y = below ? area.bottom() - guard.bottom() : guard.top() - area.top();
    // Room counts relative to the window's size: 400 pixels for a width of 800 (0.5) lose to 300
    // for a height of 400 (0.75).
    return double(room_x) / w >= double(room_y) / h ? sideways : upright;
}
