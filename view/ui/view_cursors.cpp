#include "view/ui/view_cursors.h"

#include <QPixmap>

#include <map>

namespace {

// Crosshair images have their hot spot at the crossing, arrows at the tip, the magnifier at the
// centre of its glass and the hand in its palm.
const std::map<int, QPoint>& hot_spots() {
    static const std::map<int, QPoint> table = [] {
        std::map<int, QPoint> t;
        const int crosshairs[] = {284, 285, 286, 287, 288,  289,  290,  291,  292, 293, 294,
                                  295, 304, 305, 306, 307,  308,  311,  312,  313, 314, 315,
                                  452, 486, 520, 524, 561,  563,  564,  567,  568, 569, 570,
                                  571, 572, 573, 632, 1353, 1354, 1355, 1358, 2067};
        for (int id : crosshairs)
            t[id] = QPoint(15, 15);
        const int arrows[] = {283, 309, 310, 477, 610, 611, 612, 617, 618, 619, 869, 870, 871, 894};
        for (int id : arrows)
            t[id] = QPoint(0, 0);
        t[301] = QPoint(12, 12);
        t[303] = QPoint(12, 12);
        t[543] = QPoint(15, 15);
        return t;
    }();
    return table;
}

} // namespace

QPoint view_cursor_hot_spot(int id) {
    const auto it = hot_spots().find(id);
    return it == hot_spots().end() ? QPoint(-1, -1) : it->second;
}

QCursor view_cursor_shape(int id) {
    const QPoint hot = view_cursor_hot_spot(id);
    if (hot.x() < 0)
        return QCursor(Qt::ArrowCursor);
    const QPixmap image(QString(":/cursors/%1.png").arg(id));
    if (image.isNull())
        return QCursor(Qt::ArrowCursor);
    return QCursor(image, hot.x(), hot.y());
}
