#pragma once
// File > Import > Bitmap: a Windows bitmap (1, 8, 16, 24 or 32 bits per pixel, read by CDib)
// reduced to copper or not per pixel (the "darker" option and the white threshold), its copper
// pixels traced into outlines with holes along the pixel boundaries (Jessop), stored as polygon
// elements on the layer, centred on the origin. The area of the polygons is exactly the copper
// pixel count times the pixel's area. Element database state: user-interface thread only.

#include "platform/CString.h"

#include <cstdint>
#include <vector>

namespace Jessop {
// The rings around the set pixels of a picture (width x height, y counted upward from the
// bottom row, pixel (x, y) the square [x, x + 1] x [y, y + 1]): outlines counter-clockwise,
// holes clockwise, collinear points merged; pixels touching only at a corner belong to separate
// rings. Each ring is a list of its corners in pixel units.
struct CORNER {
    int32_t x, y;
};
std::vector<std::vector<CORNER>> trace_pixel_boundaries(const std::vector<uint8_t>& set, int width,
                                                        int height);
} // namespace Jessop

// Reads the bitmap onto `layer`; false (reported) for an unreadable or unsupported file.
bool import_bitmap(const CString& path, int layer);

// Makes the import dispatcher read bitmap files with import_bitmap.
void install_bitmap_import_hooks();
