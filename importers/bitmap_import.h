#pragma once
// File > Import > Bitmap: a Windows bitmap (1, 8, 16, 24 or 32 bits per pixel, read by CDib)
// reduced to copper or not per pixel (the "darker" option and the white threshold), its copper
// pixels traced into outlines with holes along the pixel boundaries (Jessop), stored as polygon
// elements on the layer, centred on the origin. The area of the polygons is exactly the copper
// pixel count times the pixel's area. A refused or cancelled import leaves the job as it was.
// Element database state: user-interface thread only.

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
// Time and memory linear in the pixels (a byte a pixel besides the picture, four more with
// `components`, which then receives for every ring the number of the 4-connected component of
// set pixels it bounds); a user abort is polled every 256 rows.
std::vector<std::vector<CORNER>> trace_pixel_boundaries(const std::vector<uint8_t>& set, int width,
                                                        int height,
                                                        std::vector<uint32_t>* components = nullptr);
// The corners the rings of trace_pixel_boundaries will have, counted in one pass over the
// pixel corners without tracing.
uint64_t count_ring_corners(const std::vector<uint8_t>& set, int width, int height);
} // namespace Jessop

// The limits of a bitmap import: pixels of the picture (the tracing needs six bytes each) and
// corners of its traced outlines and holes (tens of bytes each as polygons). A picture beyond
// either is refused with a message naming the file and the count, before anything is traced.
inline constexpr uint64_t k_max_bitmap_pixels = uint64_t(1) << 26; // 67,108,864
inline constexpr uint64_t k_max_bitmap_corners = 8'000'000;

// Reads the bitmap onto `layer`; false (reported) for an unreadable or unsupported file.
bool import_bitmap(const CString& path, int layer);

// Makes the import dispatcher read bitmap files with import_bitmap.
void install_bitmap_import_hooks();
