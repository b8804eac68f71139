#include "view/aperture_straightening.h"

#include "database/APERTURE.h"
#include "database/aperture_primitives.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "polysets/aperture_outlines.h"

#include <cmath>

double straighten_custom_aperture(APERTURE& aperture) {
    if (aperture.shape != k_shape_custom)
        return 0;
    lPOLYGROUP_CHAIN chain;
    group_chain_from_aperture(chain, aperture, true);
    if (!chain.head || chain.head->next || !chain.head->polygons || chain.head->holes())
        return 0;
    const lPOLY& outline = *chain.head->polygons;
    double longest = 0;
    double dx = 0, dy = 0;
    for (int32_t i = 0; i < outline.used; i += outline.vertex_size(i)) {
        if (outline.is_arc_vertex(i))
            continue;
        const lPOINT a = outline.vertex_point(i);
        const lPOINT b = outline.vertex_point(outline.next_vertex_index(i));
        const double ex = double(b.x) - a.x, ey = double(b.y) - a.y;
        const double length = std::hypot(ex, ey);
        // The first of equally long edges wins, so that the result does not depend on rounding.
        if (length > longest) {
            longest = length;
            dx = ex;
            dy = ey;
        }
    }
    if (longest == 0)
        return 0;
    // The direction of the edge's line (either way along it) in (-90, 90], rounded as a
    // rotation is stored, so that the turn and the rotation cancel exactly.
    double angle = std::round(std::atan2(dy, dx) * 180.0 / M_PI * 100.0) / 100.0;
    if (angle > 90.0)
        angle -= 180.0;
    else if (angle <= -90.0)
        angle += 180.0;
    if (angle == 0 && aperture.rotation == 0)
        return 0;
    if (!rotate_custom_aperture(aperture, aperture.rotation - angle))
        return 0;
    aperture.rotation = 0;
    return angle;
}
