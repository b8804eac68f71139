#pragma once
// The options of frame and pick selection that Select > Options... edits ("Selection and
// Alignment Options"), read from and stored into where they live: g_select_inside, the
// settings' crossing and ends-only bits, the selection state's layer, D-code and net limits and
// its element-type filter. Storing checks the D code first and stores nothing when it names no
// D code. User-interface thread only.

#include "foundation/DATA_EXCHANGE.h"
#include "platform/CString.h"

// Control ids of the dialog's fields.
namespace select_dlg {
constexpr int inside = 1329, outside = 1111, crossing = 1331, endpoints = 1330, layer_only = 1253,
              layer_combo = 1116, dcode_only = 1254, dcode = 1352, net_only = 1255, net = 1339,
              special = 1120;
}

struct SELECTION_OPTIONS {
    bool inside = true;
    bool crossing = false;
    bool endpoints = false;
    bool layer_only = false;
    bool dcode_only = false;
    bool net_only = false;
    CString dcode_text;
    CString net_text;
    int special = 0; // row of the selection criteria
};

SELECTION_OPTIONS current_selection_options();
// Frame selection takes what lies inside the frame (else what lies outside it): g_select_inside.
void SetSelectInside(bool inside);
// Frame selection also takes what crosses the frame: the crossing bit of the settings' select
// flags.
void SetSelectCrossing(bool crossing);
// On OK, in order: the D code (must be defined: it becomes current; else dx fails on the D-code
// field and nothing is stored), the type filter, the layer and D-code scope, inside/outside,
// crossing, ends-only, the net filter (an empty text keeps it) and the net scope.
bool store_selection_options(DATA_EXCHANGE& dx, const SELECTION_OPTIONS& options);
