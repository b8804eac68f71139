#pragma once
// A visitor over the elements of a set of layers: for every layer ascending, the sublayers of
// the unselected table (unless only the selected elements are asked for) and then those of the
// selected table. A group the test accepts has each of its elements visited in list order; a
// step-and-repeat or text block is entered only with descend, and then visited once, as stored
// (its copies are not repeated and no copy offset is applied). User-interface thread only; the
// visitor must not change the lists it walks.

#include <cstdint>

class LAYER_CHOOSER_BASE;
struct LIST_HOLDER;
struct REGION;
struct ITEM_LINK;

class INSPECT_DATABASE {
public:
    virtual ~INSPECT_DATABASE() = default;

    // Whether the group (of any kind, blocks included) is looked at.
    virtual bool test(const REGION& group) = 0;
    // One element of an accepted group of kind 0 to 5.
    virtual void visit(REGION& group, ITEM_LINK& item) = 0;

    void run(const LAYER_CHOOSER_BASE& layers);
    // The groups of one list (a sublayer or a block's list).
    void visit_list(LIST_HOLDER* list);

    bool descend = false;
    bool selected_only = false;
};
