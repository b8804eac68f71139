#pragma once
// What the user has narrowed the work to: the current layer, net and custom property, the
// element-type criterion and the only-current limits, with the filter every selection passes its
// candidates through and the texts that report a selection change. The layer and D-code scope
// flags are the database's ALL_LAYERS_MODE and ALL_DCODES_MODE, and the current D code is
// g_active_dcode: the selection state reads and writes them there. Process-wide, UI thread only.

#include "database/EL_PROP.h"
#include "database/PROP_LIST.h"
#include "foundation/geometry_types.h"
#include "platform/CString.h"

#include <cstdint>

struct DBP;
struct ELEMENT_VALUE;
struct REGION;

struct SELECTION_CRITERION {
    const char* name;
    uint8_t code;
};
// 37 rows and a terminating row with a null name.
extern const SELECTION_CRITERION SELECTION_CRITERIA[38];
constexpr int k_selection_criteria_count = 37;

struct SELECTION_STATE {
    int32_t layer = 1;
    int32_t tool = 0;        // NC tool that replaces the D-code limit (0 none)
    int32_t net = -64;       // current net word
    EL_PROP property;        // current custom property
    PROP_LIST properties;    // the properties of the element last taken over
    uint8_t type_filter = 0; // row of SELECTION_CRITERIA
    uint8_t last_type_filter = 0;
    uint8_t all_nets = 1;
    uint8_t all_properties = 1;

    SELECTION_STATE() = default;
    ~SELECTION_STATE();
    SELECTION_STATE(const SELECTION_STATE&) = delete;
    SELECTION_STATE& operator=(const SELECTION_STATE&) = delete;

    // False when the layer is outside 1..255 or already current.
    bool set_current_layer(int new_layer, bool describe);
    bool all_layers() const;
    void set_layer_scope(bool all);
    bool all_dcodes() const;
    void set_all_dcodes(bool all);
    int32_t dcode() const;
    // Makes an existing D code current (false when the number is not defined).
    bool set_current_dcode(int number);
    // The slot of the current D code; when it no longer exists the lowest defined D code
    // becomes current (the sentinel slot when there is none).
    int current_dcode_index();

    // Stores the row; with remember a non-zero row also becomes last_type_filter and the new
    // row is returned, else the old one.
    int set_select_mode(int index, bool remember);
    int set_type_filter_by_code(int code, bool remember);
    // The first row of which the text is a case-insensitive prefix; false when none.
    bool set_type_filter_by_name(const char* text, bool remember);
    uint8_t type_filter_code() const;
    const char* type_filter_name() const;
    void set_attribute_filter(int32_t word) { net = word; }
    bool set_current_property(const char* text, bool allow_undefined);
    CString property_text(bool force) const;
    bool no_limits() const;
    // Makes the element's D code (pads, traces, arcs, text), net, layer and properties current.
    void take_over(const ELEMENT_VALUE& value);
    void reset();
    // A new or opened job deletes every property definition: the current property, the taken-over
    // list and the property limit refer to them, so they go with the job.
    void forget_job_properties();
};
extern SELECTION_STATE g_selection_state;

// The active limits: "Only L%d", "Only D%d", "Only net %s", "Only <criterion>",
// "Only <property>", joined by ", "; empty when none is active.
CString limits_text(const SELECTION_STATE& state);

// The net limit, the custom-property filter and the element-type criterion. Under "Invalid
// Polygons" the polygon validity check of the polygon operations judges polygons (it throws
// KRV_EXCEPTION when that check is not in the program); the first problem point of a polygon
// that fails it goes to g_match_points.p1.
bool element_passes_select_filter(const ELEMENT_VALUE& value);
// The match tool's points; the Invalid Polygons criterion leaves the last problem point found
// in p1.
extern END_PTS g_match_points;
// A routing path's own tool (its group's slot), else the NC tool of the D code of the slot (0
// when the aperture is no drill).
int item_tool_number(int kind, int slot);
// The D-code limit for a group's kind and slot; a current NC tool (tool != 0) replaces it:
// then only elements of that tool pass, whatever the D-code scope.
bool region_passes_dcode_filter(const SELECTION_STATE& state, int kind, int slot);

// The first element of a plain group of the selected table (none inside step-and-repeat
// blocks), layers ascending; empty when there is none.
DBP first_selected_element();
// That element when it is the only one selected (step-and-repeat copies counted); else empty.
DBP single_selected_element();

// "<n> elements selected" and its add/remove forms with the total now selected, the single
// element's aperture and net, and with_limits the active limits in parentheses.
CString selection_change_text(int mode, int count, bool take_current, bool with_limits);

// Fills the database's hooks that belong to the selection state (current layer and D code,
// the D-code filter, the selection-change text, the property marks of the state's lists).
void install_selection_services();
