#pragma once
// Contours: closed loops of zero-width traces and arcs (outlines drawn with an F aperture, or
// with apertures of zero size) found among the traces of a sublayer and turned into polygons,
// which are grouped into outlines with holes and handed to a per-sublayer callback (F To
// Polygons, the IPC-2581 import), or, when a loop is a circle or a rectangle, replaced by a
// flashed pad of a matching D code (Flash Contours in Selection). The traces of every accepted
// loop (and every full circle that became a polygon) are deleted with undo at the end; the
// traces of open paths stay as they were.
//
// Loops are traced through the end-point tree of polyops/edge_connectivity.h: at a junction the
// walk takes the sharpest counter-clockwise turn (the longer chord on equal turns), a dead end
// reverses the trace once, bridges a gap up to the tolerance, or backs off; a straight trace
// drawn twice joins the loop once and the copy stays in the layer.
//
// Process-wide state: `g_contour_converter` (F To Polygons' options, kept between runs) and
// `g_open_loop_location` (the dead end of the open loop with the smallest gap of the last run,
// the invalid point when every loop closed). The gap tolerance is an option only: the smallest
// open gap of a run is reported in `reported_gap` and never written over the tolerance, so a run
// never bridges gaps that it was not told to. User-interface thread only. A user abort (the
// progress steps poll for one) throws USER_CANCEL_EXCEPTION before any trace is deleted: the
// polygons already added stay pending for the command's guard to commit, and no loop loses its
// traces without its polygon. A D code that cannot be made while flashing throws KRV_EXCEPTION
// with an empty text after the D-code table's own message.

#include "database/kind_actions.h"
#include "foundation/values_with_units.h"
#include "geometry/lPOLYGROUP_CHAIN.h"

#include <cstdint>
#include <functional>
#include <list>

class lPOLY;
struct LAYER_DATA;
struct REGION;
struct SUBLAYER;

// The prompts of the commands that run a conversion.
inline constexpr const char* k_f_to_polygons_prompt =
    "Replace F trace contours in selection with polygons";
inline constexpr const char* k_flash_contours_prompt =
    "Replace zero-width contours in selection with pads";

struct CONTOUR_CONVERTER {
    // 0: no gap bridging; undefined unit or negative value: bridging without a distance limit.
    VALUE_WITH_UNITS gap_tolerance{0.0, 1};
    uint8_t group = 1;          // group the polygons found into outlines with holes
    uint8_t report_open = 1;    // keep the smallest open gap for the caller's report
    uint8_t break_first = 1;    // break intersecting traces of each layer first
    uint32_t grouping_mode = 1; // the mode of group_polygons
    uint8_t zero_width = 0;     // 0: traces of F apertures; 1: traces of apertures of zero size
    uint8_t progress = 0;       // the per-layer progress text "Contours in layer %d: %%d"
    lPOLYGROUP_CHAIN chain;     // the polygon groups found so far
    DBP_COLLECTION to_delete;   // the traces of accepted loops and converted full circles
    std::function<bool(const lPOLY&)> accept = [](const lPOLY&) { return true; };
    // Empty: the groups become polygon elements (add_contour_polygons), so that the traces that
    // contours_to_polygons deletes never go without their polygons.
    std::function<void(SUBLAYER&)> per_sublayer;
    uint32_t smallest_gap = UINT32_MAX; // database units; UINT32_MAX: no open loop
    // The smallest open gap of the last run in the tolerance's unit (undefined unit when every
    // loop closed or report_open is off).
    VALUE_WITH_UNITS reported_gap;

    // F To Polygons over the selected table: every shown layer (its crossings broken first when
    // break_first), every sublayer searched and handed to per_sublayer, then "Removing F traces"
    // and the collected traces deleted with undo (the caller commits). New elements go to the
    // pending selected table. Returns the number of traces deleted.
    int contours_to_polygons();
    // The search over the sublayers of one layer; the groups stay in `chain`, nothing is added
    // or deleted.
    void convert_layer_contours(LAYER_DATA& layer);
    // The search over one sublayer (see the header comment); groups go to `chain`.
    void sublayer_contours(SUBLAYER& sublayer);
    // The loops of the trace and arc groups of a sublayer that the filter accepts, as polygons
    // (the caller owns them); `pass` numbers the progress.
    std::list<lPOLY*> find_contours(SUBLAYER& sublayer,
                                    const std::function<bool(const REGION&)>& filter, int pass);
    // Empties the chain and the traces to delete and forgets the last run's gap.
    void reset_results();

private:
    int layer_ = 0;
    int loops_ = 0;
};

extern CONTOUR_CONVERTER g_contour_converter;
extern lPOINT g_open_loop_location;

// The closed polygons of a layer's traces and arcs with the converter's settings (the
// converter's convert_layer_contours); with report_open the dead end of the open loop with the
// smallest gap is left in g_open_loop_location.
inline void build_layer_contours(CONTOUR_CONVERTER& settings, LAYER_DATA& layer) {
    settings.convert_layer_contours(layer);
}

// A per-sublayer callback: every group of the converter's chain becomes a polygon element of
// the pending selected table at the sublayer's layer and number; the chain is emptied.
void add_contour_polygons(CONTOUR_CONVERTER& converter, SUBLAYER& sublayer);

// F To Polygons' report of an open loop: ". Open found at %s (gap=%s)" with the location and the
// gap in the user unit; empty when every loop closed.
CString open_contour_text(const CONTOUR_CONVERTER& converter);

// Flash Contours in Selection: zero-width loops that are circles or rectangles become pads of
// matching D codes (equal shapes share one) in the pending selected table, their traces are
// deleted with undo. Returns the number of traces replaced; `pads` gets the number of pads.
int flash_contours(int* pads = nullptr);
// The flashing callback: the chain's circles and rectangles as pads at the sublayer's place.
// Returns the number of pads added.
int contours_to_pads(CONTOUR_CONVERTER& converter, SUBLAYER& sublayer);

// Breaks the crossing traces and arcs of one layer of the selected table (visible groups of
// paint sublayers; full circles left out): the pieces are added at their elements' places and
// the broken elements deleted with undo, then the pending tables are committed selected.
// Returns the number of elements broken.
int break_layer_crossings(LAYER_DATA& layer);
