/*
 * Finds a board's layer by exact name and measures the box round its triangles and loops, both by
 * a plain scan over the layers.
 */
#include "viewer3d/BOARD_3D.h"

#include <algorithm>
#include <cstring>

const LAYER_3D* BOARD_3D::layer(const char* name) const {
    for (const LAYER_3D& l : layers)
        if (l.name == name)
            return &l;
    return nullptr;
}

bool BOARD_3D::bounds(double& xmin, double& ymin, double& xmax, double& ymax) const {
    bool any = false;
    auto add = [&](const POINT_2D& p) {
        // The first point sets all four limits, so their earlier values don't matter; without a
        // point they stay untouched and the caller's defaults survive.
        if (!any) {
            xmin = xmax = p.x;
            ymin = ymax = p.y;
            any = true;
            return;
        }
        xmin = std::min(xmin, p.x);
        xmax = std::max(xmax, p.x);
        ymin = std::min(ymin, p.y);
        ymax = std::max(ymax, p.y);
    };
    for (const LAYER_3D& l : layers) {
        for (const TRIANGLE_2D& t : l.triangles)
            for (const POINT_2D& p : t.p)
                add(p);
        for (const LOOP_2D& loop : l.loops)
            for (const POINT_2D& p : loop.points)
                add(p);
    }
    return any;
}
