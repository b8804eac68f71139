#pragma once
// Fills the clipping tools' hooks (view/clip_tool_hooks.h): the frame of Break Traces And Clip
// Polygons and Clip And Replace runs the element clipping (view/element_clipping.h), Clip And
// Replace asks its pad's D code in the "D Code For Pad" dialog. Called once at start-up.

void install_clip_tool_hooks();
