#pragma once
// Stencil and footprint layers from the placed components: every component's stencil openings,
// or its pins, drawn as polygons, one new layer per side (top from the CMU layers, bottom from
// the CML layers that are active and hold data), on a run of empty layers above the highest
// layer in use; one undo step with the layers' new names and types. User-interface thread only.

namespace KRV {

// The stencil openings on layers typed STU/STL and named "Stencil upper"/"Stencil lower". The
// first layer of the run, or -1 when none could be found or an error was reported.
int generate_stencil_layers();
// The pins on layers typed OTH (colour kept) and named "Footprint upper"/"Footprint lower". The
// first layer of the run, or -1.
int generate_footprint_layers();

} // namespace KRV
