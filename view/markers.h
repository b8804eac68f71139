#pragma once
// Markers: the findings a check leaves on the view (a point, an area, or a measured pair of
// points on a layer), with an optional text and optional outline polygons that correct the
// finding when inserted. The checks fill the process-wide marker list; the navigator steps
// through it (view/ui/CNavigateMarkersDlg.h) and the view draws it while the navigator shows
// markers (g_markers_shown). User-interface thread only.

#include "database/LAYER_CHOOSER_BASE.h"
#include "foundation/geometry_types.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "platform/CString.h"

#include <cstdint>
#include <functional>
#include <list>

class ITEM_LIST;

struct GX_MARKER {
    // 1 a point; 2 a measured pair shown at its middle; 3 a measured pair shown at its first
    // point; any other value an area.
    int32_t kind = 0;
    int32_t layer = 0;
    int32_t second_layer = 0; // 0: none
    CString text;
    // x1, y1, x2, y2 in scaled units (a point marker's point first; a pair's two points).
    double box[4] = {0, 0, 0, 0};
    // The box values divided by this are database units.
    double scale = 1.0;
    // Correction polygons (may be empty).
    lPOLYGROUP_CHAIN outline;
    // 1: the correction is inserted as paint and selected; 0: as scratch.
    uint8_t paint = 0;
    // Its correction was inserted: it is not inserted a second time.
    bool corrected = false;

    GX_MARKER() = default;
    // A marker from a field list (view/marker_geometry.cpp): the layer number, a kind keyword
    // ("Position..." kind 1 with one point x y, "Arrow..." kind 2 with two points x1 y1 x2 y2,
    // letters in any case), then its coordinates as reals in units of `scale`. An unknown keyword
    // gives kind 0 and a zero box. Refused with a KRV_EXCEPTION naming the field: a missing
    // layer or coordinate, a layer outside 0 to 255, a scale that is not a positive number.
    GX_MARKER(ITEM_LIST& fields, double scale);

    // The box in database units (halves away from zero; values that are no numbers or beyond
    // the 32-bit range saturate).
    lRECT int_box() const;
    // Kinds 1 and 3: the first point; every other kind the middle of int_box.
    lPOINT location() const;
    // The location without the scale: kinds 1 and 3 the first point rounded, every other kind
    // the middle of the rounded corners (view/marker_geometry.cpp).
    lPOINT raw_location() const;
    // Stores the flag as `paint`, replaces the outlines by a copy of the chain and swells them
    // by w (round joints, polyops/polygon_offset.h); w of -1, 0 or 1 leaves the copy as it is
    // (view/marker_geometry.cpp).
    void set_outlines(const lPOLYGROUP_CHAIN& chain, uint8_t flag, int w);
    // Kinds 2 and 3: the distance of the two points in database units, a value above 100
    // rounded to the nearest multiple of 10 (halves away from zero).
    int64_t value() const;
    // Draws the correction outlines on the marker's layer through the view's renderer
    // (g_view_window_seam.draw_group_chain; nothing without one): drawing mode 3 (filled) when the
    // flag is 1 (a paint correction), 2 (outlined) otherwise, and the polarity value
    // ((layer negative) XOR (flag is not 0)) - 2, so -1 for what the correction makes dark and -2
    // for what it makes clear.
    void draw_outlines() const;
    bool has_outline() const { return outline.head != nullptr; }
    bool correctable() const { return has_outline() && !corrected; }
};

struct MARKER_LIST {
    std::list<GX_MARKER> markers;
    // The current marker; markers.end() for none.
    std::list<GX_MARKER>::iterator current = markers.end();
    // The result kind the list holds (8: the stencil check's problems); 0 when the check that
    // filled it names none. Clearing the list forgets it.
    int32_t kind = 0;

    MARKER_LIST() = default;
    MARKER_LIST(const MARKER_LIST&) = delete;
    MARKER_LIST& operator=(const MARKER_LIST&) = delete;

    bool has_current() const { return current != markers.end(); }
    void clear() {
        markers.clear();
        current = markers.end();
        kind = 0;
    }
};

extern MARKER_LIST g_marker_list;
// The view draws the marker list (the navigator shows markers).
extern bool g_markers_shown;

GX_MARKER& add_marker(MARKER_LIST& list, GX_MARKER marker);
// A kind-1 marker at the point (scale 1, no text, no outline).
GX_MARKER& add_point_marker(MARKER_LIST& list, int layer, int second_layer, lPOINT at);
// A kind-2 marker of the box (scale 1, no text, no outline).
GX_MARKER& add_pair_marker(MARKER_LIST& list, int layer, int second_layer, const lRECT& box);
// The next marker (the first from none, without a beep; past the last it wraps with a beep).
void next_marker(MARKER_LIST& list);
// The previous one (the last from none; before the first it wraps to the last with a beep).
void previous_marker(MARKER_LIST& list);
// The marker whose location is nearest the point (rounded distance; the first of equally near
// ones); the list's end when it is empty.
std::list<GX_MARKER>::iterator closest_marker(MARKER_LIST& list, const lPOINT& p);
// By layer, second layer, value (both of kind 2 or 3), then the rounded location by distance
// from the origin and pseudo-angle.
void sort_markers(MARKER_LIST& list);
lRECT markers_box(const MARKER_LIST& list);

// Kinds 2 and 3: the value as a display length; other kinds "0.0".
CString marker_value_text(const GX_MARKER& marker);
// "Layer %d" or "Layers %d & %d", ": ", the value " at " the middle (pairs) or the location,
// then ". " and the text when there is one.
CString marker_text(const GX_MARKER& marker);
// Zooms to the marker (zoom), makes its layers current and visible (show_layers), and brings
// its location into view with the crosshair on it.
void go_to_marker(const GX_MARKER& marker, bool zoom, bool show_layers);
// Stores the marker's correction polygons into the pending tables on its layer (paint into the
// table that becomes selected, scratch into the one that stays unselected; a negative layer
// exchanges the two) and marks the marker corrected. The number of polygons stored; 0 for a
// marker without outline or one already corrected. The caller commits.
int correct_marker(GX_MARKER& marker);
// The markers file: "Korvath markers file V1", "Units=<display unit>", "Count=<n>", then each
// marker's point ("x, y" in the display unit). False after a message when it was not written.
bool save_markers_file(const MARKER_LIST& list, const char* path);
// The report's lines: the title when not empty, then marker_text of each marker.
CString markers_report_text(const MARKER_LIST& list, const char* title);
