#pragma once
// Selecting components by name: every pad, polygon and component of the visible, non-scratch
// groups of the active layers has a name, its reference designator (components) or its
// "_Component_Name" property (grouping by reference designator), or its package text or
// "_Component_Type" property (grouping by package / type); an element without one has no name
// and is never listed or chosen. The Components window lists the names of the unselected and the
// selected table and moves chosen names between them; Select One selects every component of one
// reference designator. Process-wide state: the grouping mode. User-interface thread only.

#include "platform/CString.h"

#include <cstdint>
#include <set>
#include <string>

struct DBP;

// 0 by reference designator, 1 by package / type; kept for the life of the process.
extern uint8_t g_component_grouping;

// The element's name in the grouping mode; empty when it has none.
CString component_list_name(const DBP& element, int mode);

struct COMPONENT_NAME_LISTS {
    std::set<std::string> visible;  // names in the unselected table
    std::set<std::string> selected; // names in the selected table
};
COMPONENT_NAME_LISTS component_name_lists(int mode);

// Selects (+1) or deselects (-1) every named element whose name is one of `names`, and zooms to
// the selection when anything changed. The number of elements moved.
int move_chosen_components(int direction, const std::set<std::string>& names, int mode);

// The reference designators of the visible components of both tables, in order.
std::set<std::string> component_designators();
// Deselects everything and selects every visible component of that reference designator; the
// status line shows the change and the view zooms to it when anything was selected. The number
// selected.
int select_components_named(const std::string& designator);
