#pragma once
// The design-rule check runs: the layer check of the picked layers, the three checks on our own
// engines (raster: analyses/engines/raster_drc.h, vector: vector_drc.h, contour:
// contour_drc.h), the result texts, and the
// automation entry `DRC`. Every run clears the violation list first and leaves its findings in
// g_drc_violations. User-interface thread only.

#include "database/LAYER_CHOOSER_BASE.h"
#include "platform/CString.h"

// The layers a check looks at: the picked active layers; when no layer is picked at all (a
// script that chose none), every active layer with data.
LAYER_CHOOSER_BASE drc_layers_to_check();
// op 3 only clears the violations; otherwise true when one of drc_layers_to_check is a copper
// layer with data; else error 180 whose detail says which layers were seen and what to set where
// (types and board layer numbers in Setup > Layers, the layers on the sheet or ChosenLayers),
// or, when only via, paste and silkscreen layers were seen, that those are auxiliary layers.
bool check_drc_layers(int op);
// The raster (true) or contour (false) check of the picked layers, with its result text.
bool run_raster_or_contour_drc(bool raster);
// The vector check: op 1 check, 2 histogram, 3 only clear the violations.
bool run_vector_drc(int op);
// "DRC finished: <time>.  <count text>" as the runs show it (for tests).
extern CString g_drc_last_result_text;
// What the last check could not measure as asked (layers measured another way, a coarser
// raster); empty when everything was. The result text ends with it.
extern CString g_drc_last_note;

// Automation: the method name matched (ignoring case) as a prefix of "Raster", "Vector",
// "HistogramVector", "ClearErrors", "Contour" in this order; the number of violations, or -1
// (error 136 for an unknown method).
long DRC(const char* method);
// The method names of DRC and ExtractNetlist: the name (ignoring case) as a prefix of "Raster",
// "Vector", "HistogramVector", "ClearErrors", "Contour" in this order; -1 when none fits (an
// empty name fits none).
enum { k_drc_method_raster = 0, k_drc_method_vector, k_drc_method_histogram, k_drc_method_clear,
       k_drc_method_contour };
int drc_method_index(const char* method);
