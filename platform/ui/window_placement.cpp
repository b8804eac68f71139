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
    window->setGeometry(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top));
    if (maximised)
        window->setWindowState(window->windowState() | Qt::WindowMaximized);
    return true;
}

QPoint position_off_place(const QRect& frame, QPoint place, const QRect& area, int margin) {
    if (!frame.adjusted(-margin, -margin, margin, margin).contains(place))
        return frame.topLeft();
    const bool right = place.x() < area.center().x();
    const bool below = place.y() < area.center().y();
    const int x = right ? std::max(area.left(), area.right() + 1 - frame.width()) : area.left();
    const int y = below ? std::max(area.top(), area.bottom() + 1 - frame.height()) : area.top();
    return QPoint(x, y);
}
