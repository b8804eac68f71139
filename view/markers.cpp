/*
 * Maintains a list of markers, describes them in texts and files, moves the view to them and
 * stores their outlines as corrections. A marker's box is held in its own units; int_box divides
 * it by the scale, and locations, values, sorting, texts and zooming build on that result. The
 * list also carries a current position, with the end iterator standing for none; stepping moves it
 * and sorting clears it. Drawing outlines and showing layers go through hooks of
 * g_view_window_seam, which are tested before use.
 */
#include "view/markers.h"

#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_VALUE.h"
#include "database/LYDESC.h"
#include "database/db_lengths.h"
#include "database/element_values.h"
#include "database/element_walks.h"
#include "database/region_apertures.h"
#include "foundation/coord_text.h"
#include "foundation/file_helpers.h"
#include "foundation/messages.h"
#include "foundation/number_text.h"
#include "foundation/units.h"
#include "geometry/lARC.h"
#include "geometry/lPOLYGROUP.h"
#include "view/element_containing_point.h"
#include "view/element_insertion.h"
#include "view/selection_state.h"
#include "view/view_window_ops.h"
#include "view/view_window_seam.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <tuple>

MARKER_LIST g_marker_list;
bool g_markers_shown = false;

namespace {

// Marker boxes come from files and automation: values that are no numbers or lie beyond the
// 32-bit range saturate instead of overflowing the conversion.
int32_t round_away(double v) {
    return round_to_int_saturating(v);
}

lPOINT middle(const lRECT& b) {
    // The sum is formed in doubles, so corners near the ends of the 32-bit range cannot overflow
    // it.
    return lPOINT(round_away((double(b.xmin) + b.xmax) / 2),
                  round_away((double(b.ymin) + b.ymax) / 2));
}

bool is_pair(const GX_MARKER& m) {
    return m.kind == 2 || m.kind == 3;
}

// The point the markers file and the sorting name: the first point (kinds 1 and 3) or the middle.
lPOINT marker_point(const GX_MARKER& m) {
    return m.location();
}

} // namespace

lRECT GX_MARKER::int_box() const {
    // A scale of 0 counts as 1, which avoids the division by zero. A box value of 5 with scale
    // 0.01 gives 500 database units. The corners keep their given order, so an arrow from x 10 to
    // x 4 yields xmin 10 and xmax 4.
    const double s = scale != 0 ? scale : 1.0;
    return lRECT(round_away(box[0] / s), round_away(box[1] / s), round_away(box[2] / s),
                 round_away(box[3] / s));
}

lPOINT GX_MARKER::location() const {
    const lRECT b = int_box();
    if (kind == 1 || kind == 3)
        return lPOINT(b.xmin, b.ymin);
    // The integer middle of the corners, halves toward zero.
    return lPOINT(int32_t((int64_t(b.xmin) + b.xmax) / 2), int32_t((int64_t(b.ymin) + b.ymax) / 2));
}

int64_t GX_MARKER::value() const {
    const lRECT b = int_box();
    const double d = std::hypot(double(b.xmax) - b.xmin, double(b.ymax) - b.ymin);
    // The length of the diagonal, so the order of the corners does not matter: sides of 30 and 40
    // give 50.
    const int64_t v = std::llround(d);
    if (v <= 100)
        return v;
    // Lengths above 100 are rounded to the nearest ten, with fives going up: 104 gives 109 / 10 *
    // 10 = 100, and 105 gives 110.
    return (v + 5) / 10 * 10;
}

GX_MARKER& add_marker(MARKER_LIST& list, GX_MARKER marker) {
    // This is asked before the insertion so that adding a marker does not make it current. List
    // nodes do not move, so a current marker and references returned earlier stay valid.
    const bool had_current = list.has_current();
    list.markers.push_back(std::move(marker));
    if (!had_current)
        list.current = list.markers.end();
    return list.markers.back();
}

GX_MARKER& add_point_marker(MARKER_LIST& list, int layer, int second_layer, lPOINT at) {
    GX_MARKER m;
    m.kind = 1;
    m.layer = layer;
    m.second_layer = second_layer;
    // Both corners hold the same point. It is already in database units, hence the scale of 1.
    m.box[0] = m.box[2] = at.x;
    m.box[1] = m.box[3] = at.y;
    m.scale = 1.0;
    return add_marker(list, std::move(m));
}

GX_MARKER& add_pair_marker(MARKER_LIST& list, int layer, int second_layer, const lRECT& box) {
    GX_MARKER m;
    m.kind = 2;
    m.layer = layer;
    m.second_layer = second_layer;
    m.box[0] = box.xmin;
    m.box[1] = box.ymin;
    m.box[2] = box.xmax;
    m.box[3] = box.ymax;
    return add_marker(list, std::move(m));
}

void next_marker(MARKER_LIST& list) {
    if (list.markers.empty())
        return;
    // Without a current marker, stepping starts at the first one and does not beep; only wrapping
    // past the end does.
    if (!list.has_current()) {
        list.current = list.markers.begin();
        return;
    }
    if (++list.current == list.markers.end()) {
        sound_warning_beep();
        list.current = list.markers.begin();
    }
}

void previous_marker(MARKER_LIST& list) {
    if (list.markers.empty())
        return;
    if (!list.has_current()) {
        list.current = std::prev(list.markers.end());
        return;
    }
    // The first marker is tested before the decrement, because a list iterator must not be moved
    // in front of begin.
    if (list.current == list.markers.begin()) {
        sound_warning_beep();
        list.current = std::prev(list.markers.end());
        return;
    }
    --list.current;
}

std::list<GX_MARKER>::iterator closest_marker(MARKER_LIST& list, const lPOINT& p) {
    auto best = list.markers.end();
    int64_t best_distance = 0;
    for (auto it = list.markers.begin(); it != list.markers.end(); ++it) {
        const lPOINT q = it->location();
        const int64_t d = std::llround(std::hypot(double(q.x) - p.x, double(q.y) - p.y));
        // The strict comparison keeps the earlier marker on a tie. Distances are rounded first, so
        // 9.6 and 10.4 both count as 10 and tie. An empty list returns its end iterator.
        if (best == list.markers.end() || d < best_distance) {
            best = it;
            best_distance = d;
        }
    }
    return best;
}

void sort_markers(MARKER_LIST& list) {
    const auto key = [](const GX_MARKER& m) {
        const lPOINT p = marker_point(m);
        const int64_t r = std::llround(std::hypot(double(p.x), double(p.y)));
        return std::make_tuple(m.layer, m.second_layer, r, pseudo_angle(p.x, p.y));
    };
    list.markers.sort([&](const GX_MARKER& a, const GX_MARKER& b) {
        if (a.layer != b.layer || a.second_layer != b.second_layer)
            return std::tie(a.layer, a.second_layer) < std::tie(b.layer, b.second_layer);
        if (is_pair(a) && is_pair(b) && a.value() != b.value())
            return a.value() < b.value();
        return key(a) < key(b);
    });
    // List iterators survive the sort, but the old position would mean little in the new order, so
    // the next step starts from an end of the list.
    list.current = list.markers.end();
}

lRECT markers_box(const MARKER_LIST& list) {
    lRECT box;
    for (const GX_MARKER& m : list.markers) {
        const lRECT b = m.int_box();
        // Both corners are added as single points, so a box whose corners run backwards is covered
        // as well.
        box.include_point(b.xmin, b.ymin);
        box.include_point(b.xmax, b.ymax);
    }
    return box;
}

CString marker_value_text(const GX_MARKER& marker) {
    if (!is_pair(marker))
        return "0.0";
    return format_db_length_d(double(marker.value()));
}

CString marker_text(const GX_MARKER& m) {
    // A pair on layers 3 and 5 reads "Layers 3 & 5: ", its value, " at " and the middle of its
    // box. A point marker gives only its position, and a marker text follows after a full stop.
    CString text = m.second_layer != 0 ? format_string("Layers %d & %d", m.layer, m.second_layer)
                                       : format_string("Layer %d", m.layer);
    text += ": ";
    if (is_pair(m)) {
        const lPOINT c = middle(m.int_box());
        text += marker_value_text(m) + " at " + point_to_text(c.x, c.y, " ", false);
    } else {
        const lPOINT p = m.location();
        text += point_to_text(p.x, p.y, " ", false);
    }
    if (!m.text.IsEmpty())
        text += CString(". ") + m.text;
    return text;
}

namespace {

// The box of the pad, trace, arc or text of the layer whose area holds the point: the point grown
// by the element's aperture; false when no such element holds it.
bool element_box_at(lPOINT point, int layer, lRECT& box) {
    if (layer < 1 || layer > 255)
        return false;
    LAYER_CHOOSER_BASE layers;
    layers.set(layer, true);
    ELEMENT_VALUE value;
    if (!element_containing_point(point, layers, true, value))
        return false;
    const bool sized = value.kind == KIND_PAD || value.kind == KIND_TRACE ||
                       value.kind == KIND_ARC || value.kind == KIND_TEXT;
    // The slot indexes the D code entries below, so one that is negative or lies at or beyond
    // k_no_dcode_slot has to be refused first.
    if (!sized || value.slot < 0 || value.slot >= k_no_dcode_slot)
        return false;
    box = lRECT(point.x, point.y, point.x, point.y);
    inflate_by_aperture(box, g_dcode_table.entries[value.slot].aperture);
    // A box without any extent is refused, because the caller needs a size to zoom to.
    return !box.is_inverted() && (box.xmax > box.xmin || box.ymax > box.ymin);
}

} // namespace

void go_to_marker(const GX_MARKER& m, bool zoom, bool show_layers) {
    const lPOINT p = m.location();
    if (zoom) {
        lRECT target = m.int_box();
        // Arrow corners can run in any direction, so they are put in order before the box serves
        // as a zoom target.
        target.normalize();
        double margin = 0.1;
        // A single point has no size of its own. Its outline is preferred as the target, then the
        // element under it; with neither, the point itself is zoomed to with the default margin.
        if (target.xmin == target.xmax && target.ymin == target.ymax) {
            lRECT element;
            if (m.has_outline()) {
                target = lRECT();
                group_chain_bbox(target, m.outline.head);
            } else if (element_box_at(p, std::abs(m.layer), element)) {
                // A point on a pad, trace, arc or text: the view shows that element's size.
                target = element;
                margin = 0.08;
            }
        }
        g_view_window.zoom_to_rect_relative(target, margin, 30);
    }
    if (show_layers) {
        g_selection_state.set_current_layer(m.layer, false);
        if (g_view_window_seam.show_layers) {
            LAYER_CHOOSER_BASE layers;
            layers.set(m.layer, true);
            if (m.second_layer > 0)
                layers.set(m.second_layer, true);
            g_view_window_seam.show_layers(layers);
        }
    }
    // Centring comes last, after any zoom to an outline or element box, and also happens when zoom
    // is false.
    center_on(p.x, p.y, true);
}

void GX_MARKER::draw_outlines() const {
    if (!g_view_window_seam.draw_group_chain || !has_outline())
        return;
    const bool negative = layer >= 1 && layer <= 255 && LAYER_DESCRIPTORS[layer].is_negative();
    const int mode = paint == 1 ? 3 : 2;
    // The comparison gives 0 or 1, so the polarity is -2 or -1. Nonzero paint gives -1 on a
    // positive layer and -2 on a negative one; zero paint gives the reverse.
    const int polarity = int(negative != (paint != 0)) - 2;
    g_view_window_seam.draw_group_chain(outline, layer, mode, polarity);
}

int correct_marker(GX_MARKER& m) {
    // A refused marker returns 0 and is left unchanged, with its corrected flag untouched.
    if (!m.correctable() || m.layer < 1 || m.layer > 255)
        return 0;
    const bool paint = m.paint == 1;
    const uint8_t saved_table = g_target_table;
    int stored = 0;
    for (const lPOLYGROUP* g = m.outline.head; g; g = g->next) {
        ELEMENT_VALUE v;
        v.kind = KIND_POLYGON;
        v.slot = NO_SLOT;
        v.layer = m.layer;
        // Each polygon of the chain becomes an element of its own, so the copy is cut off from any
        // following polygon.
        v.polygon = new lPOLYGROUP(*g);
        v.polygon->next = nullptr;
        // choose_sublayer_number exchanges paint and scratch itself on a negative layer.
        v.sublayer = choose_sublayer_number(!paint, m.layer, v.bounding_box());
        // Paint goes to table 2 and scratch to table 3. The global target table is switched for
        // this and put back after the loop.
        g_target_table = paint ? 2 : 3;
        v.table = g_target_table;
        if (store_value(v, false))
            ++stored;
    }
    g_target_table = saved_table;
    m.corrected = true;
    return stored;
}

bool save_markers_file(const MARKER_LIST& list, const char* path) {
    std::string text = "Korvath markers file V1\r\n";
    text += std::string("Units=") + current_unit_name() + "\r\n";
    // The count equals the number of point lines that follow, one for each marker in list order.
    text += "Count=" + std::to_string(list.markers.size()) + "\r\n";
    for (const GX_MARKER& m : list.markers) {
        const lPOINT p = marker_point(m);
        text += point_to_text(p.x, p.y, ", ", false).str() + "\r\n";
    }
    return write_text_file(path, text.c_str());
}

CString markers_report_text(const MARKER_LIST& list, const char* title) {
    CString text;
    // A null or empty title leaves out the heading line.
    if (title && *title)
        text += CString(title) + "\n";
    for (const GX_MARKER& m : list.markers)
        text += marker_text(m) + "\n";
    return text;
}
