#pragma once
// The automation members of the element clipping and search tools: BreakTraces (the frame of
// Break Traces And Clip Polygons without a modifier key), SelectChain and SelectChainEx (the
// trace chain at the crosshair), SelectTouching (the elements touching the one at the
// crosshair), ClipToPoly (clip a layer by a polygon of another; -1 after a reported error).
// Joined by install_core_automation_members; user-interface thread only.

void install_clip_automation_members();
