#pragma once
// The raster design-rule engine: each checked board layer's copper rendered by the program's
// raster kit (view/RENDER_JOB.h, the renderer the raster netlist uses) at the raster
// resolution, pads, traces, arcs and polygons of both the unselected and the selected
// elements; the copper pixels joined into areas (8-connected, one net of the board layer
// each), and every boundary pixel of an area searched over the disc of the largest rule for
// boundary pixels of other areas. The gap of two pixels is their centre distance less one
// pixel (the copper edges lie within half a pixel of the pixel boundaries), so a reported gap
// is within one pixel of the true one. A gap whose two pixels both lie on pads (a second
// render of the pads alone) is a pad to pad gap, one pad pixel a trace to pad gap, else a
// trace to trace gap; below the rule of its kind (with its option bit on) it is a violation,
// reported at the two facing pixel edges with its measured value. Along one pair of areas the
// places within 20 mil of a closer one are dropped.
//
// A gap narrower than about a pixel closes on the raster: its two areas are one there and
// the gap is not reported (the vector and contour checks measure it; a finer resolution
// resolves it). The image is limited to 256 MB: a larger layer is rendered with coarser
// pixels, and the note says so. Annular rings: the distance from a hole's centre to the nearest pixel off the
// copper, less the hole's radius, against the ring rule of the layer's kind (as the contour
// engine classes them; a hole on no copper of an outer layer is code 9). A user abort polled
// on the way throws. User-interface thread only.

#include "analyses/drc/drc_settings.h"
#include "analyses/drc/drc_violations.h"
#include "database/LAYER_CHOOSER_BASE.h"
#include "foundation/geometry_types.h"
#include "platform/CString.h"

#include <cstdint>
#include <vector>

// A board layer's copper as rendered for the raster check and the raster netlist: one byte per
// pixel (1 set), rows from the top, the border pixels clear; pixel (c, r) covers x from
// x0 + c p and y down from ytop - r p (database units).
struct LAYER_IMAGE {
    int32_t w = 0, h = 0;
    std::vector<uint8_t> copper, pad;
    double x0 = 0, ytop = 0, p = 0;
    double pixel_mils = 0; // in use (coarser than asked when the image was limited)

    double cx(int32_t c) const { return x0 + (c + 0.5) * p; }
    double cy(int32_t r) const { return ytop - (r + 0.5) * p; }
};

// Renders the layers (both element tables, only the element kinds of `kinds`, DISPLAY_PADS,
// DISPLAY_TRACES, DISPLAY_POLYGONS of database/db_services.h) over the extent at the pixel
// size (mils; the image limited to 256 MB), inside the frame when one is given, into `out`.
// The first render of an image sets its size and place; a later one must match it. False
// when nothing could be rendered.
bool render_layer_bytes(const std::vector<int>& layers, const lRECT& extent, double pixel_mils,
                        const lRECT* frame, unsigned char kinds, LAYER_IMAGE& image,
                        std::vector<uint8_t>& out);

// One gap found on the raster (tests and the bench): the smallest of its place.
struct RASTER_GAP {
    int board_layer = 0;
    int32_t code = 0;
    double distance = 0; // database units
    END_PTS points;      // the facing pixel edges
};

// The gaps below `limit` (database units) at the pixel size (mils); `pixel_used` receives the
// pixel size of the last board layer rendered (coarser when the image was limited). With
// `spacing`, only the places below the rule of their kind (drc_spacing_rule) count, so that a
// closer place of a pair that breaks no rule never stands in for one that does.
std::vector<RASTER_GAP> raster_area_gaps(const LAYER_CHOOSER_BASE& layers, int32_t limit,
                                         double pixel_mils, const lRECT* frame = nullptr,
                                         double* pixel_used = nullptr, CString* note = nullptr,
                                         const DRC_PARAMETERS* rings = nullptr,
                                         std::vector<CDRCViolation>* ring_out = nullptr,
                                         const DRC_PARAMETERS* spacing = nullptr);

// One too narrow place of copper found on the raster (a neck; tests and the bench): the
// facing pixel edges across it and its width.
struct RASTER_WIDTH {
    int board_layer = 0;
    int32_t area = 0;    // the area's number on the board layer's raster
    double distance = 0; // width, database units
    END_PTS points;      // the copper's two edges across the neck
};

// The places of the layers' copper narrower than `limit` (database units) at the pixel size
// (mils): pairs of boundary pixels of one area that face each other across copper (their
// outward normals opposed, the line between them through copper), the width their centre
// distance plus a pixel, so within one pixel of the true width; along one area the places
// within 20 mil of a narrower one are dropped. A copper part narrower than about a pixel may
// break up on the raster, and the tip of a notch sharper than a pixel fills in (a waist between
// two such notches measures wider by the depth at which each opens to a pixel). The raster check
// of the menu reports these against the copper width rule (drc_min_width).
std::vector<RASTER_WIDTH> raster_area_widths(const LAYER_CHOOSER_BASE& layers, int32_t limit,
                                             double pixel_mils, const lRECT* frame = nullptr,
                                             double* pixel_used = nullptr);

// The check: the gaps and rings below the rules as violations appended to `out`. The number
// added.
int run_raster_engine(const DRC_PARAMETERS& rules, const LAYER_CHOOSER_BASE& layers,
                      double pixel_mils, std::vector<CDRCViolation>& out,
                      const lRECT* frame = nullptr, CString* note = nullptr);
