/*
 * Adjusts marker scales and outline polygons together.
 */
#include "view/marker_rescale.h"

#include "geometry/lPOLYGROUP.h"
#include "view/markers.h"

void rescale_markers(MARKER_LIST& list, double factor) {
    if (!(factor > 0))
        return;
    for (GX_MARKER& m : list.markers) {
        // A scale of 0 counts as 1, so factor 2 turns it into 0.5.
        m.scale = (m.scale != 0 ? m.scale : 1.0) / factor;
        for (lPOLYGROUP* g = m.outline.head; g; g = g->next)
            g->scale(factor);
    }
}
