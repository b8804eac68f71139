#pragma once
// The line selection's pad outlines: the outline of a slot's aperture (holes and the clear parts
// of a custom aperture cut out) for g_frame_pad_outline, and its installation as the frame's
// builder. User-interface thread only.

class lPOLYGROUP_CHAIN;

// A new chain holding the outline of the slot's aperture about the origin, turned by the
// aperture's angle; null for no D code or an aperture without area. The global aperture outline
// (aperture_groups) is left as it was.
lPOLYGROUP_CHAIN* frame_pad_outline(int slot);

// Installs frame_pad_outline as g_frame_pad_outline_builder.
void install_frame_pad_outline_builder();
