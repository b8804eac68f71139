#pragma once
// Booleans between the copper of two layers, the result written into the first layer as
// polygons: Region Clipping (intersect_layers: layer a becomes its area inside layer b), and the
// Layer Boolean Ops AND (layer_and: elements of a inside b stay, elements crossing b's border
// come back clipped, elements outside b go), OR (layer_or: a becomes the union of a and b) and
// MINUS (layer_minus: a becomes a without b's area). A layer's area is every element of its
// unselected and selected tables as outline polygons (blocks expanded), paint united and scratch
// cut out in sublayer order; the sublayers' polarity is read by number, so a layer whose Scratch
// state is set gives the area it clears, and its result polygons clear the same area.
//
// Each operation is one undo step: the replaced elements are recorded and deleted, the new
// polygons (sublayer 1 of layer a, unselected) committed, and the job marked modified. A run
// that changes nothing records nothing. Refusals throw KRV_EXCEPTION with their text before
// anything changes; an error or a user abort during the polygon work leaves the layers as they
// were. User-interface thread only.
//
// Other names of the same operations: clip_layer_by_layer (Region Clipping), layers_union /
// unite_layers (OR), layers_intersection (AND), layers_difference / subtract_layers (MINUS).

#include "geometry/lPOLYGROUP_CHAIN.h"

#include <vector>

// Every layer number is checked first (error 158 "Invalid layer number: %d\nMust be between 1
// and 255", reported, then thrown without a second report).

// into := the union of both chains (more is consumed); nothing happens when more is empty.
void unite_chains(lPOLYGROUP_CHAIN& into, lPOLYGROUP_CHAIN& more);

// The area of a layer (see above), as groups that share no area.
lPOLYGROUP_CHAIN layer_area(int layer);

// Deletes every element of layer a in tables 0 and 1 (recorded for undo) and adds the chain's
// groups (taken) as unselected polygons in sublayer 1; commits. Returns the number of polygons.
int replace_layer_with_polygons(int a, lPOLYGROUP_CHAIN& chain);

// Region Clipping: "Layer numbers to intersect must be distinct", "There is no data to
// intersect" (either layer without area). Reports "%s replaced with %s in layer %d"; true when
// done.
bool intersect_layers(int a, int b);

// The number of polygons written into layer a (0: nothing changed).
// AND refuses a negative layer a ("Can't intersect negative layer %d"), four or more sublayers,
// two or three sublayers (paint first: run Scratch Holes To Polygons first; scratch first:
// "starts with scratch elements"), and text or step-and-repeat blocks in layer a.
int layer_and(int a, int b);
int layer_or(int a, int b);
int layer_minus(int a, int b);

// Scratch Holes To Polygons: each listed layer of one to three parts whose first part is paint
// is replaced by the polygons of its area (paint and scratch resolved, blocks expanded); other
// layers are left alone. One undo step for all; the areas are all made before anything changes.
// Reports "%s changed" with the layers, or "No changes". Returns the layers changed.
int scratch_holes_to_polygons(const std::vector<int>& layers);
// The layer can be converted (data, one to three parts, the first paint).
bool scratch_holes_convertible(int layer);
// ... and holds scratch parts: the layers the command proposes.
bool layer_has_scratch_holes(int layer);
