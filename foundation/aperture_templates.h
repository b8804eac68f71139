#pragma once
// The static primitive lists of the standard aperture designs, built before any aperture code
// runs. A primitive list is a 12-byte header {u32 byte count of the records; u32 record count;
// i8 polarity summary (1 no clear record, -1 only clear records, 0 both); 3 zero bytes}
// followed by the records, each {u8 polarity (1 dark, 0 clear); u8 kind; u16 vertex count
// (outlines only)} and then 32-bit signed values by kind:
//   1 circle {diameter, centre x, centre y}                 16 bytes
//   2 rectangle {width, height, centre x, centre y}         20 bytes
//   3 square-ended line {width, x1, y1, x2, y2}             24 bytes
//   4 round-ended line {width, x1, y1, x2, y2}              24 bytes
//   5 ring {outer diameter, inner diameter, centre x, y}    20 bytes
//   6 outline {n vertices (x, y)}                           4 + 8n bytes
//   9 a record filled at call time                          40 bytes
// All little-endian. The lists live for the whole process; the aperture code reads the target
// and placeholder designs (drawn at size 10000, to be scaled by size / 10000) and fills the
// per-shape and computed-target buffers in place when it lists an aperture's primitives.

#include <cstdint>
#include <vector>

namespace aperture_templates {

constexpr uint32_t k_list_header_size = 12;
constexpr int32_t k_design_size = 10000;

// The design of a target aperture by its TargetType (0, 1, 7, 9, 10, 11 to 14 the arrow that
// the aperture code turns by (type - 11) x 90 degrees, any other type the default design).
// Types 2 to 5 and 8 are computed at call time: this gives their buffer, with only the record
// kinds set (2 to 5: circle, two rectangles, a kind-9 record; 8: two outlines of four
// vertices, the second clear).
std::vector<uint8_t>& target_design(int target_type);
// The undefined aperture's design: a question mark in a ring.
const std::vector<uint8_t>& placeholder_design();
// The buffer of a standard shape (0 round, 1 square, 2 rectangle, 3 obround, 4 drawn obround,
// 8 diamond, 13 drawn target, 16 octagon, 17 rounded rectangle, 18 bullet) with its record
// kinds, polarities and vertex counts set and every size and position 0; null for other
// shapes. Shapes 1 and 2 share one buffer, as do 3 and 4.
std::vector<uint8_t>* shape_buffer(int shape);

} // namespace aperture_templates
