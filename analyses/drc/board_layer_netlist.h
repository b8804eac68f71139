#pragma once
// What every netlist extraction and the contour check ask of the job before they start: the
// stack-up validation (the drill layers found, one type per board layer number, no split layers,
// and, on a board with via layers, CPU lowest and CPL highest among the conductive layers) and
// the check that every D code used by the checked layers is mapped (error 192).
// User-interface thread only.

#include "database/LAYER_CHOOSER_BASE.h"

// The netlist drill layer: the first plated (DRI, PTH) layer among the active layers with data,
// else the first PAD layer; 0 none. Every drill layer's holes take part in an extraction.
extern int g_netlist_drill_layer;

// Finds the drill layer; several drill layers are accepted (true).
bool find_netlist_drill_layer();
// The active layers with data.
LAYER_CHOOSER_BASE active_layers_with_data();
// The validation over the active layers with data; with drill_count_only only the drill layers
// are counted. False after the message.
bool validate_stackup(bool drill_count_only);
// Every D code used by the layers is mapped; else error 192 naming the first unmapped one.
bool check_used_dcodes_mapped(const LAYER_CHOOSER_BASE& layers);
// With gaps within the same net asked for, no checked layer may be scratch: error 134.
bool check_scratch_for_same_net(const LAYER_CHOOSER_BASE& layers);

// ---- Board-layer netlist extraction: each board layer's copper merged into areas, each area
// one net of its board layer, the elements given the net of the area they lie on, and the
// board layers handed to the contour netlist engine (analyses/engines/contour_netlist.h),
// which joins them through the holes.

#include "analyses/engines/contour_netlist.h"
#include "foundation/APP_SETTINGS.h"
#include "geometry/lPOLYGROUP_CHAIN.h"

#include <bitset>
#include <map>
#include <memory>
#include <vector>

class GRP_QT;

// The polygons of one extraction, per board layer number.
struct BOARD_LAYER_ARRAY {
    BOARD_LAYER_ARRAY();
    ~BOARD_LAYER_ARRAY();
    std::map<int, lPOLYGROUP_CHAIN> entries; // the numbered areas of each board layer built
    std::bitset<256> built;
    std::unique_ptr<GRP_QT> set; // the board layer being built
    bool assign_nets = false;    // give the elements their nets (and include the via layers)
    bool combine = false;
    const lRECT* frame = nullptr; // only the copper inside it (inside-frame option)
    // Above 0: the areas are the copper rendered at this pixel size (mils) and traced back
    // along the pixel edges (the raster extraction); 0: the elements' merged outlines.
    double pixel_mils = 0;
};

// The copper of the layers rendered as the raster check renders it (render_layer_bytes of
// analyses/engines/raster_drc.h: both tables, every copper kind) over their extent at the pixel
// size (mils; the image is limited to 256 MB, coarser pixels when it would be larger) and
// traced back into areas along the pixel edges, in database units; a one-pixel border is left
// clear. Only the part inside the frame when one is given. False when nothing could be
// rendered.
bool rasterised_areas(const std::vector<int>& layers, double pixel_mils, const lRECT* frame,
                      lPOLYGROUP_CHAIN& out);

// The board layer built or fed is g_op_board_layer (database/LYDESC.h).

// Usage bits of the D codes: 0x20 used by the data checked, 0x80 blanked for the run.
constexpr uint32_t k_dcode_used = 0x20, k_dcode_blanked = 0x80;
void mark_used_dcodes();
// Blanks the used apertures without area (zero width or height); with_nonplated has no further
// effect here: the engine leaves non-plated holes out by their kind.
void blank_for_run(bool with_nonplated);
void unblank_after_run();

void make_cex_params(CEX_APP_PARAMS& params, const char* file, bool silent, bool limits);
std::shared_ptr<CNL_PARAMS> init_contour_netlist(CEX_APP_PARAMS* params);
// The used D codes as engine records; an unmapped aperture gives error 192, an unmapped tool
// error 193; false then, or when the put function does not answer `expected`.
bool put_contour_dcodes(int (*put)(CEX_DCODE_DATA*), int expected, bool with_outlines);

// The areas of the layers passing the test on the current board layer, numbered 1, 2, ... in
// the group tags; false after a reported failure.
bool compute_board_layer_nets(bool (*test)(int layer), bool combine, const lRECT* frame,
                              GRP_QT& set, double pixel_mils = 0);
bool build_board_layer(BOARD_LAYER_ARRAY& array, bool (*test)(int layer));
// The net word of the area the group lies on (first vertex, last vertex, an inner point, then
// any area it meets); NET_NONE when none.
int32_t net_of_polygon(const lPOLYGROUP& group, GRP_QT& set);
// One board layer of a pass: built, its elements given their nets when asked, handed over.
bool feed_board_layer(BOARD_LAYER_ARRAY& array, bool (*test)(int layer));
// The three passes (signal and outer copper, inner copper, soldermask and silkscreen) and the
// engine's extraction. The soldermask and via layers' negative and scratch bits, which the
// passes clear, are given back afterwards.
bool extract_board_layer_nets(BOARD_LAYER_ARRAY& array, CEX_APP_PARAMS* params,
                              CNL_PARAMS* options);
// The same for the connectivity tool ("Combine=..., IdentifyMidpoints=..." in the file field).
bool extract_nets_for_connectivity(BOARD_LAYER_ARRAY& array, bool combine, bool identify_midpoints);
bool export_contour_netlist(CEX_APP_PARAMS* params, CNL_PARAMS* options);

// The netlist options in the settings (two words at 4322 and 4324).
namespace netlist_settings {
inline constexpr Setting<uint16_t> word1{4322};
inline constexpr Setting<uint16_t> word2{4324};
} // namespace netlist_settings
