/*
 * Builds the texts that describe elements, polygon edges and routing paths, and runs the pick that
 * shows one in the status line. status_description, describe_element and describe_element_line
 * each switch on the value's kind, append the geometry, and then add aperture, net or scratch
 * marks where the kind has them. They share small helpers for points, lengths, holes and D-code
 * numbers, so a change in a helper shows in several texts. describe_closest drives the interactive
 * path: it searches into g_picked_element, may move the cursor, and passes the value to
 * describe_and_take_over.
 */
#include "view/element_descriptions.h"

#include "database/APERTURE.h"
#include "database/COMP_ITEM_BASE.h"
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_VALUE.h"
#include "database/EL_PLACE.h"
#include "database/PATH_ITEM.h"
#include "database/TOOL_TABLE.h"
#include "database/db_lengths.h"
#include "database/element_counts.h"
#include "database/net_names.h"
#include "foundation/coord_text.h"
#include "foundation/messages.h"
#include "foundation/point_text.h"
#include "geometry/lARC.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLY_EDGE.h"
#include "view/closest_search.h"
#include "view/selection_engine.h"
#include "view/selection_state.h"
#include "view/view_window_ops.h"

#include "geometry/distance.h"

#include <algorithm>
#include <cmath>

namespace {

CString spaced_point(const lPOINT& p) {
    return point_to_text(p.x, p.y, " ", false);
}

CString two_points(const lPOINT& a, const lPOINT& b) {
    return point_paren_text(a) + " " + point_paren_text(b);
}

int holes_of(const lPOLYGROUP& group) {
    int n = 0;
    for (const lPOLY* h = group.holes(); h; h = h->next)
        ++n;
    return n;
}

} // namespace

CString describe_arc(const lARC& arc) {
    CString text;
    if (arc.is_full_circle()) {
        text = "Circle:";
    } else {
        // Arc length is sweep in radians times radius, rounded to the nearest unit: a quarter turn
        // at radius 1000 gives 1570.8, shown as 1571.
        const int32_t length =
            static_cast<int32_t>(std::floor(arc.sweep_angle() * arc.radius + 0.5));
        text = "Arc: " + two_points(arc.start_abs(), arc.end_abs()) +
               " len=" + format_db_length(length);
    }
    return text + " C=(" + spaced_point(arc.centre) + ") R=" + format_db_length(arc.radius);
}

CString describe_polygon(const lPOLY& polygon, const lPOLYGROUP* group) {
    CString text = format_string(": %d vertices.", polygon.count);
    // The hole count appears only when another polygon follows the outline in the chain. A null
    // group, as passed for a hole, leaves it out.
    if (group && group->outline() && group->outline()->next)
        text += format_string(" Holes=%d", holes_of(*group));
    return text + " " + box_to_text(polygon.box);
}

CString path_summary(ROUTING_PATH& path) {
    // A compensation of 0 reads "None" without asking compensation_name().
    const char* side = path.compensation() == 0 ? "None" : path.compensation_name();
    return format_string("%s, %s, T%d: %s", path.orientation_name(), side, int(path.tool),
                         tool_description(path.tool).GetString());
}

CString describe_path(ROUTING_PATH& path) {
    // The edges the tool runs along: as many as vertices on a closed ring, one fewer on an open
    // polyline.
    int edges = path.compensated_path().count;
    // Five vertices make five edges on a closed ring and four on an open path. An empty open path
    // would reach -1, which the clamp below turns into 0.
    if (path.path.is_open())
        --edges;
    return "Routing Path: " + count_noun_text(std::max(edges, 0), "edge", false) + " " +
           path_summary(path) +
           format_string(", Prec %d. Length=%s", int32_t(path.spare),
                         format_db_length(int32_t(std::lround(path.length()))).GetString());
}

namespace {

// The value's own copy of its routing path; the travel length caches its compensated path.
ROUTING_PATH* path_of(const ELEMENT_VALUE& v) {
    return v.kind == KIND_PATH && v.record ? &static_cast<PATH_ITEM*>(v.record)->path : nullptr;
}

// The value's component record; null for other values.
const KRV::ComponentRecord* component_of(const ELEMENT_VALUE& v) {
    // The cast is valid only for this kind of record, so the kind is tested first. Callers must
    // handle the null result.
    return v.kind == KIND_COMPONENT && v.record ? &static_cast<COMP_ITEM_BASE*>(v.record)->record()
                                                : nullptr;
}

} // namespace

CString status_description(const ELEMENT_VALUE& v, const SELECTION_STATE& state) {
    CString text;
    switch (v.kind) {
    case KIND_PAD:
        text = "Pad: " + spaced_point(v.point + v.offset);
        break;
    case KIND_TRACE: {
        // The ends are printed as edge_ends() returns them, while v.point needs v.offset added.
        const END_PTS e = v.edge_ends();
        text = "Trace: " + two_points(e.p1, e.p2) + " len=" + format_db_length(v.length());
        break;
    }
    case KIND_ARC: {
        // Works on a copy, so the value keeps its own centre. describe_arc prints start_abs() and
        // end_abs(), so this relies on both following the shifted centre.
        lARC a = v.arc;
        a.centre = a.centre + v.offset;
        text = describe_arc(a);
        break;
    }
    case KIND_POLYGON: {
        const lPOLY* current = v.edge_poly();
        const lPOLY* outline = v.polygon ? v.polygon->outline() : nullptr;
        // No current edge polygon counts as the outline, so a value picked as a whole reads
        // "Polygon" and not "Polygon hole".
        const bool is_outline = current == nullptr || current == outline;
        text = is_outline ? "Polygon" : "Polygon hole";
        if (const lPOLY* shown = current ? current : outline) {
            // Only the box of the copy is shifted; its vertices stay where they were. That is
            // enough because describe_polygon reads just the count and the box, but a text that
            // printed vertices would need the offset as well.
            lPOLY moved(*shown);
            moved.box = shown->box.offset_by(v.offset);
            text += describe_polygon(moved, is_outline ? v.polygon : nullptr);
        }
        break;
    }
    case KIND_PATH:
        if (ROUTING_PATH* path = path_of(v))
            text = describe_path(*path);
        break;
    case KIND_COMPONENT:
        if (const KRV::ComponentRecord* c = component_of(v))
            text = "Component: " + c->description(true);
        break;
    case KIND_TEXT:
        text = "Text: " + spaced_point(v.point + v.offset);
        break;
    default:
        break;
    }
    if (v.kind != KIND_NONE && EL_PLACE{v.table, v.layer, v.sublayer}.is_scratch())
        text += " (scratch)";
    // Only pads, traces, arcs and texts are drawn with an aperture. A slot without one adds
    // nothing here.
    if (v.kind <= KIND_ARC || v.kind == KIND_TEXT)
        if (const APERTURE* a = aperture_of_slot(v.slot))
            text += " " + a->describe();
    if (!v.has_no_net() && v.kind <= KIND_PATH)
        text += " Net " + net_word_text(v.attribute, v.kind == KIND_PAD);
    const CString property = state.property_text(false);
    // "?" stands for no property to show and is dropped.
    if (property != "?")
        text += " " + property;
    return text;
}

void describe_and_take_over(SELECTION_STATE& state, const ELEMENT_VALUE& value) {
    // The state must take the value over first, since status_description reads the property text
    // from that state.
    state.take_over(value);
    show_status_text(status_description(value, state).GetString());
}

const char* element_kind_name(int kind) {
    // The order must match the numeric values of the kinds, because the kind is the index. Kind 1
    // gives "Trace"; -1 or 8 falls outside 0 to 7 and gives "?".
    static const char* const names[] = {"Pad",       "Trace", "Arc",  "Polygon", "Path",
                                        "Component", "S&R",   "Text", "?"};
    return kind >= 0 && kind <= 7 ? names[kind] : names[8];
}

namespace {

CString point_suffix(const lPOINT& p) {
    return ": " + spaced_point(p);
}

CString arc_length_text(const lARC& arc) {
    return format_db_length(static_cast<int32_t>(std::floor(arc.sweep_angle() * arc.radius + 0.5)));
}

double degrees(double radians) {
    return radians * 180.0 / M_PI;
}

int dcode_number(int slot) {
    // A slot outside the table yields 0 instead of reading past the entries.
    return slot >= 0 && slot < k_dcode_slots ? g_dcode_table.entries[slot].number : 0;
}

// " T<tool> Length: <length>" of a routing path value; empty for other values.
CString path_tool_and_length(const ELEMENT_VALUE& v) {
    ROUTING_PATH* path = path_of(v);
    if (!path)
        return CString();
    return format_string(" T%u Length: %s", unsigned(path->tool),
                         format_db_length(int32_t(std::lround(path->length()))).GetString());
}

} // namespace

CString describe_element(const ELEMENT_VALUE& v, bool brief) {
    // Rejected before element_kind_name or any geometry is touched.
    if (v.kind > KIND_TEXT)
        return "Undefined";
    CString text = brief ? format_string("Layer %d: %s", v.layer, element_kind_name(v.kind))
                         : format_string("**%s**\n", element_kind_name(v.kind));
    const END_PTS e = v.edge_ends();
    switch (v.kind) {
    case KIND_PAD:
        text +=
            brief ? point_suffix(v.point + v.offset) : "Center" + point_suffix(v.point + v.offset);
        break;
    case KIND_TRACE:
        if (brief) {
            text += two_points(e.p1, e.p2);
        } else {
            // The long forms of trace, arc and polygon return from inside the switch. The other
            // kinds leave it and reach the final return, where only the brief form gains D code
            // and net.
            return text + "Length: " + format_db_length(v.length()) + "\nEndpoints" +
                   point_suffix(e.p1) + ";    " + spaced_point(e.p2);
        }
        break;
    case KIND_ARC:
        if (brief) {
            text += two_points(e.p1, e.p2);
        } else {
            return text + "Center: " + spaced_point(v.arc.centre + v.offset) +
                   format_string("\nRadius: %s   Chord angle: %.1f degrees",
                                 format_db_length(v.arc.radius).GetString(),
                                 degrees(v.arc.sweep_angle())) +
                   "\nLength: " + arc_length_text(v.arc) + "\nEndpoints" + point_suffix(e.p1) +
                   ";    " + spaced_point(e.p2);
        }
        break;
    case KIND_POLYGON: {
        const lPOLY* outline = v.polygon ? v.polygon->outline() : nullptr;
        if (brief) {
            // An outline without vertices has no first point to print, so the text then ends after
            // the kind name.
            if (outline && outline->count > 0)
                text += point_suffix(outline->vertex_point(0) + v.offset);
        } else {
            bool arcs = false;
            // Starts at the outline and follows next through the holes, so an arc in a hole also
            // gives "Yes".
            for (const lPOLY* p = outline; p; p = p->next)
                arcs = arcs || p->has_arcs();
            return text +
                   format_string("Outer: %d vertices. Arcs: %s", outline ? outline->count : 0,
                                 arcs ? "Yes" : "No") +
                   format_string("\nHoles: %d", v.polygon ? holes_of(*v.polygon) : 0);
        }
        break;
    }
    case KIND_PATH:
        text += path_tool_and_length(v);
        break;
    case KIND_COMPONENT:
        // The brief form parts header and description as the other kinds' point suffix does.
        if (const KRV::ComponentRecord* c = component_of(v))
            text += brief ? ": " + c->description(true) : c->description(false);
        break;
    default:
        break;
    }
    if (brief) {
        if (v.kind <= KIND_ARC || v.kind == KIND_TEXT)
            text += format_string("  D%d", dcode_number(v.slot));
        if (!v.has_no_net() && v.kind <= KIND_PATH)
            text += "  Net=" + net_word_text(v.attribute, v.kind == KIND_PAD);
    }
    return text;
}

CString describe_element_line(const ELEMENT_VALUE& v) {
    // The limit is lower than in describe_element: a text element is "Undefined" here but is
    // described there.
    if (v.kind > KIND_COMPONENT)
        return "Undefined";
    CString text = format_string("Layer %d: %s", v.layer, element_kind_name(v.kind));
    const END_PTS e = v.edge_ends();
    switch (v.kind) {
    case KIND_PAD:
        text += point_suffix(v.point + v.offset);
        break;
    case KIND_TRACE:
        text += point_suffix(e.p1) + ";  " + spaced_point(e.p2) +
                " Length: " + format_db_length(v.length());
        break;
    case KIND_ARC:
        text +=
            point_suffix(e.p1) + ";  " + spaced_point(e.p2) + " Length: " + arc_length_text(v.arc) +
            " Center: " + spaced_point(v.arc.centre + v.offset) +
            format_string(" Radius: %s Chord angle: %.1f degrees",
                          format_db_length(v.arc.radius).GetString(), degrees(v.arc.sweep_angle()));
        break;
    case KIND_POLYGON: {
        // The outline may be missing. The point is then left out and both counts read 0, so the
        // line keeps its shape.
        const lPOLY* outline = v.polygon ? v.polygon->outline() : nullptr;
        if (outline && outline->count > 0)
            text += point_suffix(outline->vertex_point(0) + v.offset);
        text += format_string(" Outer: %d vertices", outline ? outline->count : 0) +
                format_string(" Num holes: %d", v.polygon ? holes_of(*v.polygon) : 0);
        break;
    }
    case KIND_PATH:
        text += path_tool_and_length(v);
        break;
    case KIND_COMPONENT:
        if (const KRV::ComponentRecord* c = component_of(v))
            text += ": " + c->description(true);
        break;
    default:
        break;
    }
    if (v.kind <= KIND_ARC) {
        // The number comes from the slot table and the description from the aperture, so a slot
        // with no aperture still prints its number, followed by "(?)".
        const APERTURE* a = aperture_of_slot(v.slot);
        text +=
            format_string(" D%d (%s)", dcode_number(v.slot), a ? a->describe().GetString() : "?");
    }
    if (!v.has_no_net() && v.kind <= KIND_PATH)
        text += " Net: " + net_word_text(v.attribute, v.kind == KIND_PAD);
    // Even sublayers other than 0 are scratch: 2 and 4 get the mark, while 0, 1 and 3 do not.
    if (v.sublayer != 0 && (v.sublayer & 1) == 0)
        text += " (scratch)";
    return text;
}

CString describe_edge(const lPOLY_EDGE& edge) {
    const END_PTS e = edge.end_points();
    if (!edge.is_arc()) {
        // The text ends with the step from first to second point. An edge from (100, 50) to (400,
        // 450) has length 500 and step 300, 400, before conversion to display units.
        const int32_t length =
            static_cast<int32_t>(hypot_rounded(int64_t(e.p2.x) - e.p1.x, int64_t(e.p2.y) - e.p1.y));
        return format_string(
            "Straight=%s; %s (%s)", format_db_length(length).GetString(),
            two_points(e.p1, e.p2).GetString(),
            point_to_text(e.p2.x - e.p1.x, e.p2.y - e.p1.y, " ", false).GetString());
    }
    // Counter-clockwise sweeps are shown negative: a quarter turn prints -90.0 that way and 90.0
    // clockwise.
    const double sweep = degrees(edge.sweep_angle()) * (edge.is_ccw() ? -1.0 : 1.0);
    return format_string(
        "Arc=%s R=%s Angle=%.1f degr %s, C=%s, q=%x",
        format_db_length(static_cast<int32_t>(std::lround(edge.length()))).GetString(),
        format_db_length(edge.radius).GetString(), sweep, spaced_point(e.p2).GetString(),
        spaced_point(edge.centre).GetString(), unsigned(edge.quadrants));
}

bool describe_closest(bool align) {
    // Clears the previous description first, so it cannot be taken for the result of this search.
    show_status_text("");
    const CLOSEST_CANDIDATE* found =
        find_closest_to_cursor(g_picked_element, 4, pick_ends_only(), false, NO_DISTANCE);
    if (!found) {
        sound_warning_beep();
        // The active limits are named because they may be why nothing matched. The selection state
        // is not taken over on this path.
        const CString limits = limits_text(g_selection_state);
        show_status_text(limits.IsEmpty()
                             ? "Nothing found"
                             : format_string("Nothing found (%s)", limits.GetString()).GetString());
        return false;
    }
    if (align) {
        // Uses the same ends-only setting as the search, so the cursor lands on the kind of point
        // that was searched for.
        const lPOINT p = closest_point_of_value(g_picked_element, pick_ends_only());
        set_cursor(p.x, p.y);
    }
    describe_and_take_over(g_selection_state, g_picked_element);
    return true;
}
