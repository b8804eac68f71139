#pragma once
// The start of Clip And Replace (view/clip_tools.h): it asks its pad's D code in the "D Code For
// Pad" dialog. Registered once at start-up.

void install_clip_tool_start();
