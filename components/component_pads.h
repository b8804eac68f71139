#pragma once
// Components and the pads under their pins: Add Component Info to Pads writes each component's
// designator, pin name and package name into the properties of the pads of the copper, mask
// and paste layers of its side that lie under its pins ("_Component_Name", "_Component_Pin",
// "_Component_Type"); Select Pads in Copper Layers selects the copper pads under the pins of
// every component of one package; Select SMD Components selects the components that have a pin
// on a paste pad of their side or, without paste pads, on a mask pad that no plated hole
// pierces. Only active layers with data take part. User-interface thread only.

namespace KRV {

// Both sides; the count is reported as "<n> component info transferred" and the document
// marked modified when it is not 0. The number of pads that received information.
int transfer_component_info();
// One side (0 top, 1 bottom): 0 without an active component layer or pad layer with data.
int transfer_side(int side);

// Deselects everything, then selects every visible pad of the active copper layers of each side
// whose centre lies in a pin of a component of package p on that side. The number selected.
int select_pads_of_package(int p);

// Deselects everything and selects the SMD components of the first active component layer of
// each side; zooms to them when any were found. -1 (with the error "No component layers found
// (CMU/CML)") when neither side has one, else the number selected. Components inside
// step-and-repeat blocks are not selected (no selection takes single items out of a block):
// when they were the only SMD parts found, the error "Cannot select inside a step and repeat
// block" says so; beside selected ones, the status line adds "; %d inside step and repeat
// blocks cannot be selected" with the number of such copies.
int select_smd_components();

} // namespace KRV
