#pragma once
// The contour netlist engine: board layers handed over as copper areas, each area one net of its
// board layer (the net number in bits 6 and up of the group's tag), joined into the nets of the
// board through the holes of the netlist drill layer (plated, via and pad apertures; non-plated
// and tooling holes join nothing) and through the holes of via layers over their span. A hole
// joins every area its barrel meets (its aperture's outline, handed over with the D codes,
// placed at the hole; without one the area at its centre or just outside it). Without
// combining (CNL_PARAMS bit 0x0001) the signal and outer copper board layers are not joined to
// each other or to the inner layers; the inner layers always are. The
// engine then writes the board's net numbers (1, 2, ... in board layer order) into the elements
// of the copper layers and into the holes, and exports them as an IPC-D-356 file (".f01", the
// netlist writer of importers/netlist_writer.h). Pads that carried named nets before the run (a
// net-info, ODB++ or IPC-2581 import) tell where the copper shorts two of them: those points go
// to the short-circuit file ("<base>.sct", the form analyses/drc/drc_violations.h reads), written
// by every extraction named by a file or the job (empty when there is no short).
//
// It is called in the order the front end of analyses/drc/board_layer_netlist.h keeps:
// cnl_init, cnl_start, cnl_put_dcode_data per used D code, cnl_put_NC_data,
// cnl_ready_for_board_data, cnl_build_layer_data per board layer, cnl_extract_nets; and for an
// export cnl_init, cnl_start (operation 1), the D codes, cnl_put_NC_data, cnl_export_net_list.
// cnl_extract_nets (nullptr, nullptr) releases the engine's state. Results: 0 success, 8 a user
// abort, anything else a failure (the message in the parameters' message field).
// The job is read; only net words change. User-interface thread only.

#include "foundation/geometry_types.h"
#include "platform/CString.h"

#include <cstdint>

class lPOLYGROUP;
class lPOLYGROUP_CHAIN;
class TOOL_TABLE;
struct LIMITS_ARRAY;

// What the front end tells the engine about the run.
struct CEX_APP_PARAMS {
    bool metric = false;
    CString job_base;      // the job's path name without its extension
    int32_t operation = 0; // 0 net extraction, 1 net-list export, 2 design-rule check
    CString message;       // the engine's message, emptied before each call
    // The output file given by the caller (may be null); for the connectivity tool the
    // parameter text "Combine=..., IdentifyMidpoints=...".
    const char* file = nullptr;
    CString result; // key=value items, "BaseFilename" naming the files written
    bool silent = false;
    const LIMITS_ARRAY* limits = nullptr; // the limit frames when they are active
    const lRECT* job_frame = nullptr;     // when silent
    bool limits_flag = false;
    double resolution = 100.0;
    int32_t units_per_mil = 0;
};

// Netlist options kept in the settings (two words).
struct CNL_PARAMS {
    uint16_t word1 = 0;
    uint16_t word2 = 0;
};
enum : uint16_t {
    k_cnl_no_combine = 0x0001,
    k_cnl_adjacency = 0x0004,
    k_cnl_phase_test = 0x0008,
    k_cnl_quick = 0x0010, // only the drill-layer count is checked; no polygons file
    k_cnl_export = 0x0020,
};
constexpr uint16_t k_cnl_net_n_names = 0x0100; // in word2: nets written as "N<number>"

// One used D code. Kinds: 0 plated, 1 non-plated, 2 tooling, 3 via (NC tools), 4 other pad
// apertures, 5 apertures no pad uses, 6 blank, zero-size or without an outline.
struct CEX_DCODE_DATA {
    int32_t number = 0;
    int32_t slot = 0;
    int32_t kind = 6;
    uint8_t shape = 0;
    lPOINT reference;
    // The aperture's outline about the origin when asked (the engine takes them over; what it
    // leaves, the caller frees); null without outlines.
    lPOLYGROUP_CHAIN* outlines = nullptr;
    int32_t x_size = 0;
    int32_t y_size = 0;
    int32_t tool = 0;
    lPOINT centre;
};

int cnl_init(CEX_APP_PARAMS* params, CNL_PARAMS* options);
int cnl_start(CEX_APP_PARAMS* params, CNL_PARAMS* options);
int cnl_put_dcode_data(CEX_DCODE_DATA* data);
void cnl_put_NC_data(const TOOL_TABLE* tools);
int cnl_ready_for_board_data();
// The copper areas of one board layer (the engine copies them); 8 when the user aborted.
int cnl_build_layer_data(int board_layer, lPOLYGROUP* const* groups, int count);
int cnl_extract_nets(CEX_APP_PARAMS* params, CNL_PARAMS* options);
int cnl_export_net_list();
// Whether a caller's file field holds a parameter text ("Combine=..., ...", the connectivity
// tool's and the quote form's) rather than an output file name.
bool is_parameter_text(const char* file);
// The progress hook of a run: false when the user asked to stop.
bool cnl_progress_message(const char* text);

// What the last extraction found (tests and the result texts).
struct CNL_SUMMARY {
    int nets = 0;         // nets of the board
    int board_layers = 0; // board layers handed over
    int holes = 0;        // holes that joined copper
    int hole_count = 0;   // holes of the drill and via layers that may join
    int shorts = 0;       // short-circuit points written
};
const CNL_SUMMARY& cnl_last_summary();
