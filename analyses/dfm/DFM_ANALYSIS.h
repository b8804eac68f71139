#pragma once
// The common machinery of the DFM checks: an analysis object for the chosen layers with the rule
// values of the check that runs, a runner that walks the layers (each layer's copper loaded as
// one polygon set) and calls the check's per-layer function, the recording of violations as
// markers in the process-wide marker list (view/markers.h), and the results: a report text and
// the marker navigator, or the scripted result file.
//
// Markers: kind 0 a layer without measurable spacing (the report prints and drops it), kind 1 a
// point, kind 2 a measured segment (box = its two ends). A violation inside a limit frame is not
// recorded. The budget of violations ends a run with TOO_MANY_ERRORS, which the runner catches.
//
// Process-wide state: g_dfm_analysis (the analysis alive), the marker list. User-interface thread
// only; nothing here is reentrant.

#include "database/LAYER_CHOOSER_BASE.h"
#include "database/LIMITS_INDEX.h"
#include "foundation/geometry_types.h"
#include "platform/CString.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class GRP_QT;
class lPOLY;
class lPOLYGROUP;
struct GX_MARKER;
struct lPOLY_EDGE;

class DFM_ANALYSIS {
public:
    // Spacing rules.
    uint8_t spacing_between_areas = 0;
    uint8_t spacing_within_area = 0;
    uint8_t open_acid_traps = 0;
    uint8_t closed_acid_traps = 0;
    int32_t spacing = 0;
    int32_t open_acid_trap = 0;
    int32_t closed_acid_trap = 0;
    int32_t acid_trap_swell = 0;
    double acid_trap_aspect_ratio = 0;
    // Spacing against the board outline.
    uint8_t check_bol = 0;
    std::vector<lPOLY_EDGE> bol_edges;
    int32_t bol_layer = 0;
    // Width: 0 feature size ignoring slivers, 1 slivers only, 2 both.
    uint8_t check_width = 0;
    int32_t feature_size = 0;
    int32_t sliver_size = 0;
    int32_t width_method = 0;
    // Drill rules.
    uint8_t check_drill = 0;
    uint8_t annular_ring = 0, plated_clearance = 0, nonplated_clearance = 0,
            min_drill_size_on = 0, double_hits = 0, hole_spacing_on = 0;
    int32_t annular_ring_outer = 0, annular_ring_inner = 0, clearance_outer = 0,
            clearance_inner = 0, clearance_nonplated = 0, min_drill_size = 0, hole_spacing = 0,
            hole_spacing_large = 0, hs_diam_large = 0;

    int32_t search_margin = 1000;
    int32_t violations_left = 2147483647;
    uint8_t inside_frame = 0;
    LIMITS_INDEX limits;
    int32_t current_layer = 0;
    int32_t other_layer = 0;
    // The copper of the current layer.
    std::unique_ptr<GRP_QT> polygons;
    // The group the acid-trap search examines (not owned).
    lPOLYGROUP* current_group = nullptr;
    LAYER_CHOOSER_BASE layers;
    LAYER_CHOOSER_BASE drill_layers;
    // The hole sets of the drill layers (drill check).
    std::vector<std::unique_ptr<GRP_QT>> drill_sets;

    DFM_ANALYSIS(uint8_t inside_frame, uint8_t check_bol, const LAYER_CHOOSER_BASE& layers);
    ~DFM_ANALYSIS();
    DFM_ANALYSIS(const DFM_ANALYSIS&) = delete;
    DFM_ANALYSIS& operator=(const DFM_ANALYSIS&) = delete;

    // A point marker on the current layer; null inside a limit frame.
    GX_MARKER* add_point_violation(int32_t x, int32_t y);
    // A point marker carrying the shape's outline swollen by acid_trap_swell.
    GX_MARKER* add_point_violation_with_outline(int32_t x, int32_t y, const lPOLY& shape);
    // A segment marker (a point marker when both ends coincide), with the shape's outline and
    // the text when given; null when its box touches a limit frame.
    GX_MARKER* add_segment_violation(const END_PTS& segment, const lPOLY* shape = nullptr,
                                     const char* text = nullptr);
    GX_MARKER* add_point_violation_text(int32_t x, int32_t y, const char* text);
    // Progress with the current layer: a format such as "Looking for violations in layer %d".
    void progress(const char* format);

private:
    void count_violation();
};

extern DFM_ANALYSIS* g_dfm_analysis;

using DFM_LAYER_FUNCTION = void (*)(DFM_ANALYSIS& analysis);

// Loads one layer's copper (its sublayers merged, clipped to the job frame with inside_frame)
// into the analysis' polygon set. Throws "Frame has 0 dimensions" for an empty frame.
void load_dfm_layer(DFM_ANALYSIS& analysis, int layer);
// The runner: checks every layer with data, in ascending order, through the per-layer function
// (drill layers first when the drill check is on), then shows the results.
bool run_dfm_check(DFM_ANALYSIS& analysis, const char* name, const char* short_name,
                   DFM_LAYER_FUNCTION per_layer, bool show_text);
bool show_dfm_results(bool completed, const char* name, const char* short_name, bool inside_frame,
                      bool show_text);
// The report lines of the marker list (kind-0 entries are printed and taken out of the list).
CString dfm_report_text(const char* short_name);
// One line per marker of a kind other than 0: "layer, x1, y1, x2, y2" in user units; nothing
// when the last error code is not 0 or the path is empty.
void write_dfm_violations_file(const char* path);
// The markers whose kind is not 0.
uint32_t count_dfm_markers();
// A marker of kind 0 for the layer (no spacing could be measured).
void add_no_spacing_entry(int layer);
