#pragma once
// The walk over the placed components of the job: every component item of the unselected and
// the selected table, on the layers of a set, entering step-and-repeat blocks. User-interface
// thread only (the element walks keep process-wide state).

#include "foundation/geometry_types.h"

#include <functional>

struct REGION;
struct COMP_ITEM;
class LAYER_CHOOSER_BASE;

struct COMPONENT_VISIT {
    REGION* region = nullptr; // the component group
    COMP_ITEM* item = nullptr;
    lPOINT offset{0, 0}; // the step-and-repeat copy (0, 0 unless copies are expanded)
    int layer = 0;
    int table = 0;
};

// Tables 0 then 1, layers ascending (only the set's when one is given; only shown layers and
// visible groups with visible_only); with expand_copies every step-and-repeat copy of a
// component is visited with its offset, otherwise each item once.
void for_each_component_item(bool visible_only, bool expand_copies, const LAYER_CHOOSER_BASE* layers,
                             const std::function<void(const COMPONENT_VISIT&)>& fn);

// Commits the pending tables (2 into 0, 3 into 1) as one undo step that also holds every layer
// descriptor as it was before `change_layers` ran inside it (names, types, colours and
// visibility of the layers the new data went to). Returns the number of elements committed.
int commit_with_layer_changes(const std::function<void()>& change_layers);
