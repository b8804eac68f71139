#pragma once
// The limits that bound the time and memory the Gerber reader spends on one file, whatever the
// file holds. Each is listed, with the error it gives, in docs/reader_limits.md. Hitting one
// reports the numbered error, names the file and line in the status ("File '<name>', line <n>:
// reading ended") and ends the read; the job keeps what it had before the import.

#include <cstddef>
#include <cstdint>

// Include files ("IF"): an included file includes others at most this deep, and one read opens
// at most this many included files (a file that names another many times, on every level,
// would otherwise read it exponentially often).
inline constexpr size_t k_max_include_depth = 8;
inline constexpr uint32_t k_max_includes_per_read = 1000;
// Aperture macros: calls (primitive 122) nest at most this deep.
inline constexpr int k_max_macro_depth = 8;
// Primitives of one aperture.
inline constexpr size_t k_max_aperture_primitives = 100000;
// Macro statements visited (calls included) plus the values read in them, while one aperture
// is defined and in one file.
inline constexpr uint64_t k_max_macro_visits = 4000000;
inline constexpr uint64_t k_max_file_macro_visits = 20000000;
// Outline and polygon vertices of one aperture.
inline constexpr uint64_t k_max_aperture_vertices = 1000000;
// Primitives plus vertices of all apertures defined in one file.
inline constexpr uint64_t k_max_file_shape_points = 10000000;
// Elements placed by step and repeat in one file: every element read inside a step-and-repeat
// block counts as many times as the block (with the blocks around it) repeats it.
inline constexpr int64_t k_max_step_repeat_placements = 100000000;
// Primitives plus vertices drawn by the elements of one file: an element of a custom aperture
// counts the aperture's primitives and vertices, times the copies step and repeat makes of it.
inline constexpr uint64_t k_max_file_drawn_shape_points = 500000000;
// Block apertures (%AB): blocks open inside each other, and blocks flashed inside blocks, at
// most this deep. What a block draws counts against the drawn points above each time it is
// flashed.
inline constexpr size_t k_max_block_depth = 16;
