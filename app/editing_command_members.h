#pragma once
// The automation members whose work is a document command: ExportBrantleyEnv (the environment
// file in the version given, 2 to 4, with the ".env Export Options" of the settings) and
// FToPolygons (the F-trace contours of the selection replaced by polygons with the tolerance
// and the grouping flags given; the number of polygons made, -1 for a refused argument).
// Every argument is checked before anything runs. User-interface thread only.

// The F To Polygons options of a Flags argument: -1 keeps the hole mode and switches nesting on
// with the overlap option off; otherwise bits 0-1 choose no nesting (0, the hole mode kept) or
// nesting with hole mode 1, 3 or 5, and bit 3 switches the overlap option on. Bit 2 is unused.
struct CONTOUR_CONVERTER;
void apply_f_to_polygons_flags(CONTOUR_CONVERTER& converter, long flags);

void install_editing_command_members();
