#pragma once
// Rout path operations: the cutting order written back as precedences (RoutingSort), the common
// properties of the selected rout paths (SelectedRoutingPaths), the plunge point nearest a point
// and the travel length of the selection. Every change is recorded for undo as one step; a run
// that changes nothing records nothing. User-interface thread only.

#include "database/LAYER_CHOOSER_BASE.h"
#include "fabrication/drill_sort.h"
#include "foundation/APP_SETTINGS.h"
#include "foundation/geometry_types.h"
#include "platform/CString.h"

#include <cstdint>
#include <functional>
#include <set>
#include <string>

class ROUTING_PATH;
struct CHORD_PARAMS;
struct ITEM_LINK;
struct REGION;

namespace settings_field {
// Bit 0: automatic leads are straight (else arcs tangent at the entry point).
inline constexpr Setting<uint8_t> rout_lead_flags{4297};
// The radius of the arcs RoutingChamfers adds (database units; 0 takes 100000).
inline constexpr Setting<int32_t> rout_chamfer_radius{4300};
// The offset of automatic lead-ins from the edge, in mils (0 takes 5 mil).
inline constexpr Setting<float> rout_auto_lead_offset_mil{4308};
// The blend segment of automatic leads in tool diameters (0 to 100; default 0: no blend).
inline constexpr Setting<double> rout_lead_blend_factor{4334};
} // namespace settings_field
int32_t rout_chamfer_radius();
// The blend factor automatic leads use: the setting when it lies in 0..100, else 0.
double rout_lead_blend_factor();

// Orders the rout paths of each layer of the set (sort_export_paths) and numbers them 1, 2, 3 ...
// where that shortens the layer's travel from the origin; reports the lengths
// (report_path_lengths) or "Could not find any routing paths". Returns the old and new totals.
PATH_LENGTHS assign_rout_precedences(const LAYER_CHOOSER_BASE& layers);

// The common properties of the selected rout paths.
struct ROUT_PATH_SUMMARY {
    std::set<int> tools;
    std::set<int> precedences;
    int32_t orientation = -1;    // -1 none yet, 0 several, 1 clockwise, 2 counter-clockwise, 3 open
    int32_t compensation = -1;   // -1 none yet, 0 several, 1 none, 2 left, 3 right
    int32_t count = 0;
    int32_t connector_arcs = -1; // -1 none yet, 0 several, 1 keep, 2 remove
    uint32_t changed = 0;        // 1 tool, 2 precedence, 4 orientation, 8 compensation, 32 arcs
    bool all_open = true;
    double length = 0; // database units

    void add(ROUTING_PATH& path);
    // The setters of the text form; false refuses the value (nothing changed).
    bool set_tools(const char* text);
    bool set_precedences(const char* text);
    bool set_orientation(int value);
    bool set_compensation(int value);
    bool set_connector_arcs(int value);
};

// The remove-connector-arcs flag of a path's compensation flags.
constexpr uint8_t k_rout_remove_connector_arcs = 0x8;

// Adds every rout path of the selected table (layers 255 down to 1).
void summarize_rout_paths(ROUT_PATH_SUMMARY& summary);
// "Tool=..", "Precedence=..", "Orientation=..", "Compensation=..", "ConnectorArcs=..",
// "Count=..", "Length=.." (user units) joined by the separator; empty for no path.
CString rout_summary_text(const ROUT_PATH_SUMMARY& summary, const char* separator);
// Parses "key=value" items (separated by the separator's first character) into the summary's
// setters. False, with the refused item in `refused`, at the first item that is refused or whose
// key is unknown; the summary is then not to be applied.
bool parse_rout_summary_text(ROUT_PATH_SUMMARY& summary, const std::string& text, char separator,
                             std::string& refused);
// Writes the summary's changed properties to every selected path that lacks them, each changed
// path recorded for undo, in one step; "%d %s %s" count message. The number of paths changed.
int apply_rout_change_to_selection(const ROUT_PATH_SUMMARY& summary);

// Sum of ROUTING_PATH::length over the selected rout paths (database units).
double selected_rout_path_length();

// Runs a step over a copy of every selected rout path (layers 1 to the highest) as one undo
// step: a path the step changed (true) is recorded for undo and replaced by the copy, moving to
// the group of its tool. With a verb the count "%d %s %s" ("path", verb) is shown. The number of
// paths changed; -1 when the step-and-repeat question was declined or the run failed.
int run_on_selected_paths(const std::function<bool(ROUTING_PATH&)>& step, const char* verb);

// The automatic lead-in of a compensated closed path without a lead: at the middle of the
// longest edge of its compensated path, on the compensation side (offset 5 mil less half the
// tool, back along the cut by 1.5 tool diameters). False (nothing changed) for any other path
// or when no valid lead results.
bool auto_lead_in(ROUTING_PATH& path);
// The per-path shape steps: arc chamfers of the radius at the corners between straight edges;
// arcs to chords by the criterion; straight runs simplified within the tolerance (the number of
// vertices removed added to *removed).
bool add_rout_chamfers(ROUTING_PATH& path, int32_t radius);
// The remove arc chamfers step: arcs of that radius between two straight edges become the
// corner again (polyops/corner_fillets.h); true when the path changed.
bool remove_rout_chamfers(ROUTING_PATH& path, int32_t radius);
bool rout_arcs_to_chords(ROUTING_PATH& path, const CHORD_PARAMS& criterion);
bool rout_chords_to_arcs(ROUTING_PATH& path, int32_t tolerance, int* removed);

// A routing path picked on the view: its group and item, and the step-and-repeat copy it was
// picked in (its points on the view are the path's plus this offset).
struct PICKED_ROUT_PATH {
    REGION* group = nullptr;
    ITEM_LINK* item = nullptr;
    lPOINT offset;
    ROUTING_PATH& path() const;
};
// The routing path of the operation layers nearest the point, other elements passed over
// (tables as the closest-element search takes them: 4 unselected and selected, 0 unselected
// only, 1 selected only), no farther than `limit` (database units; 0xFFFFFFFF: anywhere in the
// view). False when there is none.
bool pick_rout_path(lPOINT at, int tables, PICKED_ROUT_PATH& out, uint32_t limit = 0xFFFFFFFFu);
// Puts the changed copy in place of the picked path as one undo step, marks the job changed and
// the view for redrawing.
void replace_rout_path(const PICKED_ROUT_PATH& picked, ROUTING_PATH copy);
// The lead the Set Lead-In tool gives a path: straight or tangent as the automatic leads are
// (rout_lead_flags), its blend from rout_lead_blend_factor, reaching the path at the point of
// its tool-centre path nearest `toward` and starting at `start` (both in the path's own
// coordinates). False, the path unchanged, when no lead results (an open path, a start on the
// path or on the wrong side of a compensated cut).
bool set_lead_toward(ROUTING_PATH& path, lPOINT start, lPOINT toward);
