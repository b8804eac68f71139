#pragma once
// What every netlist extraction and the contour check ask of the job before they start: the
// stack-up validation (one drill layer, one type per board layer number, no split layers, CPU
// lowest and CPL highest among the conductive layers) and the check that every D code used by
// the checked layers is mapped (error 192). User-interface thread only.

#include "database/LAYER_CHOOSER_BASE.h"

// The netlist drill layer (the only DRI, PTH or PAD layer among the active layers with data; 0
// none).
extern int g_netlist_drill_layer;

// Finds the drill layer; a second one gives error 184 with both listed, and false.
bool find_netlist_drill_layer();
// The validation over the active layers with data; with drill_count_only only the drill layers
// are counted. False after the message.
bool validate_stackup(bool drill_count_only);
// Every D code used by the layers is mapped; else error 192 naming the first unmapped one.
bool check_used_dcodes_mapped(const LAYER_CHOOSER_BASE& layers);
// With gaps within the same net asked for, no checked layer may be scratch: error 134.
bool check_scratch_for_same_net(const LAYER_CHOOSER_BASE& layers);
