#pragma once
// POLARITY_STACK: a stack of polygon sets of alternating polarity, from the bottom up. Each layer
// is a GRP_QT that owns its groups and whose layer word is a number whose parity gives its
// polarity: odd dark (paint), even clear (scratch). Merging paints the dark layers into a result
// set and cuts the clear ones out of it, bottom to top, so that a later clear layer cuts holes in
// what the earlier dark ones painted and a later dark layer paints over those holes again.
//
// The custom apertures (polysets/aperture_outlines.h) and the layer outline stacks
// (polyops/layer_outline_stacks.h) fill it. Process-wide state: none of its own; every layer it
// makes leaves the current polygon set (g_current_grp_qt) as it was. User-interface thread only.
// Allocation failure throws std::bad_alloc, a user abort USER_CANCEL_EXCEPTION from the polygon
// set operations; the stack then still owns every group it held.

#include "polysets/GRP_QT.h"

#include <cstdint>
#include <list>
#include <memory>

class POLARITY_STACK {
public:
    // Bottom layer first.
    std::list<std::unique_ptr<GRP_QT>> layers;
    lRECT box = lRECT::empty();
    int32_t total = 0;
    // Set when the stack stands for a layer of more than 3 sublayers: the layers keep search
    // trees and groups may sink into existing layers (append_layer).
    bool large = false;
    // Cleared when the build that fills the stack was stopped.
    bool ok = true;

    POLARITY_STACK() = default;
    POLARITY_STACK(const POLARITY_STACK&) = delete;
    POLARITY_STACK& operator=(const POLARITY_STACK&) = delete;

    bool empty() const { return layers.empty(); }
    // The number of the top layer, 0 for an empty stack.
    uint32_t top_number() const;

    // The chain's groups (taken) as the next run: an empty chain is ignored; a run of the top
    // layer's polarity joins the top layer; otherwise a new layer of the next number is made,
    // except that a clear run on an empty stack is freed (there is nothing below it to cut).
    void add_groups(lPOLYGROUP_CHAIN& chain, bool dark);
    // A filled polygon set (its groups are taken) as the next layer, numbered by the set's own
    // layer word. In a large stack of two layers or more its groups sink into the layers below
    // (see the .cpp); the rest make a new layer at the top.
    void append_layer(GRP_QT& set);
    // Every layer's groups united; empty groups removed; box and total summed.
    void prepare();
    // Paints the dark layers into the result and cuts the clear ones out of it, bottom to top
    // (progress detail " (n)" with the layers still above, " scratch polygons" before a cut);
    // the result's tree is dropped at the end. The layers are emptied. Each layer is normalised
    // first; a dark layer coming into an empty result moves in as normalised, not united again.
    void merge_into(GRP_QT& result);

    void drop_layer_trees();
    void remove_empty_layers();
    void build_trees();
    void drop_trees();
};

// The answer for a polygon-set search entry: its index prepared, true when it interacts with the
// current probe (g_current_pkpoly).
bool pick_interacting_pkPOLY(GRP_QT_ENTRY& entry);
