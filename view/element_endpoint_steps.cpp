/*
 * Steps the selected point of g_picked_element and centres the view on it. go_to_inspected_point
 * first asks inspected_element_usable, which reports its own errors, and then branches. Routing
 * paths go through step_path_vertex, while other kinds go through toggle_end, which uses step_edge
 * for polygons. The step is stored in the value's vertex and end fields, so repeated calls
 * continue from there.
 */
#include "view/element_endpoint_steps.h"

#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_VALUE.h"
#include "database/LYDESC.h"
#include "database/PATH_ITEM.h"
#include "database/REGION.h"
#include "database/nearest_search.h"
#include "foundation/messages.h"
#include "geometry/lPOLY.h"
#include "view/view_window_ops.h"

namespace {

// The polygon edge before or after the current one (wrapping); false without a polygon edge.
bool step_edge(ELEMENT_VALUE& value, bool back) {
    const lPOLY* p = value.edge_poly();
    if (!p || p->count == 0)
        return false;
    // A vertex index beyond the used entries restarts at 0.
    const int32_t at = value.vertex < p->used ? value.vertex : 0;
    // An open polyline has no closing edge: its last vertex starts no edge.
    const int32_t last =
        p->is_open() ? p->prev_vertex_index(p->last_vertex_index()) : p->last_vertex_index();
    // With vertices at 0 to 3, stepping back from 0 reaches 3 on a closed ring but 2 on an open
    // polyline.
    if (back)
        value.vertex = at == 0 ? last : p->prev_vertex_index(at);
    else
        value.vertex = at == last ? 0 : p->next_vertex_index(at);
    value.end = 0;
    return true;
}

} // namespace

bool toggle_end(ELEMENT_VALUE& value, bool centre_or_back) {
    switch (value.kind) {
    case KIND_ARC:
        if (centre_or_back) {
            // With the centre already selected nothing changes, and the caller reports that as
            // error 51.
            if (value.end == -1)
                return false;
            value.end = -1;
            return true;
        }
        // From the centre, -1, this gives 0, the first end.
        value.end = value.end == 0 ? 1 : 0;
        return true;
    case KIND_POLYGON:
        return step_edge(value, centre_or_back);
    case KIND_TRACE:
        if (centre_or_back)
            return false;
        value.end = value.end == 0 ? 1 : 0;
        return true;
    default:
        return false;
    }
}

bool inspected_element_usable() {
    const ELEMENT_VALUE& v = g_picked_element;
    if (v.kind == KIND_NONE) {
        report_error(83);
        return false;
    }
    // The range test comes first so that layer_desc never sees a layer outside 1 to 255. Elements
    // without a slot skip the blanking test.
    const bool shown = v.layer >= 1 && v.layer <= 255 && layer_desc(v.layer).is_visible() &&
                       kind_is_displayed(v.kind) &&
                       (v.slot == NO_SLOT || !dcode_slot_is_blanked(v.slot));
    if (!shown) {
        report_error(38);
        return false;
    }
    return true;
}

bool go_to_inspected_point(bool arc_centre) {
    if (!inspected_element_usable())
        return false;
    if (g_picked_element.kind == KIND_PATH) {
        // E steps on to the next vertex, Shift+E back; the end of an open path beeps and says so.
        if (!step_path_vertex(g_picked_element, !arc_centre))
            return false;
        const lPOLY* path = g_picked_element.record
                                ? &static_cast<const PATH_ITEM*>(g_picked_element.record)->path.path
                                : nullptr;
        if (!path)
            return false;
        const lPOINT v = path->vertex_point(g_picked_element.vertex);
        center_on(v.x, v.y, true);
        return true;
    }
    if (!toggle_end(g_picked_element, arc_centre)) {
        report_error(51);
        return false;
    }
    // Read after the step, since toggle_end has just changed which point is selected.
    const lPOINT p = g_picked_element.selected_point();
    center_on(p.x, p.y, true);
    return true;
}
