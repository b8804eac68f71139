#include "viewer3d/ui/render_board.h"

#include <QBrush>
#include <QColor>
#include <QPainter>
#include <QPointF>

void render_board(QPainter& painter, int width, int height, const SCENE_3D& scene,
                  const CAMERA_3D& camera) {
    painter.fillRect(0, 0, width, height, QColor::fromRgb(k_backdrop_rgb_3d));
    // No antialiasing: neighbouring triangles of one area then share their edge pixels exactly,
    // with no seam of backdrop between them.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    QPointF points[4];
    for (const SCREEN_POLY& p : scene.project(camera, width, height)) {
        for (int k = 0; k < p.count; ++k)
            points[k] = QPointF(p.x[k], p.y[k]);
        painter.setBrush(QColor(p.colour.r, p.colour.g, p.colour.b, p.colour.a));
        painter.drawPolygon(points, p.count);
    }
}
