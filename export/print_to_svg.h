#pragma once
// Print to SVG: the active layers that hold data as SVG pictures (SVG_WRITER), on a black or a
// white background. One layer gives one picture at the path. Layer by layer, two or more layers
// give one picture per layer ("Layer%d.svg", all of one size) packed into a zip archive at the
// path with the extension "zip". The combined picture of two or more layers holds one group per
// layer: the layer's area (dark parts minus clear parts) in its colour at opacity 0.6.
// User-interface thread only.

#include "platform/CString.h"

#include <vector>

// The layers Print to SVG writes: active and holding data, ascending.
std::vector<int> svg_layers();

// Writes the pictures. False for an empty path, nothing written, a picture or archive that could
// not be written (each reported: the old file stays; a failed archive keeps the pictures in the
// folder named in the message, beside the archive), and anything thrown on the way (reported).
// "No visible layers with data" is shown, and true returned, when there is nothing to write.
bool print_to_svg(const char* path, bool layer_by_layer, bool white_background);

// The folder that keeps the layer pictures when the archive at zip_path could not be written:
// the archive's path without its extension, followed by "_svg".
CString svg_kept_pictures_folder(const char* zip_path);
