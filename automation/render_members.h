#pragma once
// RenderBitmap (205) and CreateRaster (272): the job rendered into memory that the client
// shares. The client passes the memory as a descriptor with its request (a memfd or a file it
// opened read-write, sent with SCM_RIGHTS); FileMap is that descriptor's position among the
// ones passed with the request (0 the first) and ProcessID must be the client's own pid, as the
// socket reports it. Nothing of another process is ever opened. The descriptor must be a
// regular file (a memfd is one) at least as large as the planes need, checked before anything
// is written; the rows are written with pwrite, so a client that shrinks its file meanwhile
// cannot fault this program. RenderBitmap: one plane per board layer of BoardLayers (and one
// of the selected elements with Flags bit 1), rows of the width rounded up to 16 pixels;
// CreateRaster: the shown data, rows rounded up to 8 pixels. Joined by
// install_core_automation_members; user-interface thread only.

#include <cstddef>
#include <cstdint>

void install_render_automation_members();

// The largest total of the planes one call renders (the client's memory is checked against
// what is needed, and what is needed against this): 1 GiB.
inline constexpr uint64_t k_render_member_max_bytes = uint64_t(1) << 30;

// The number of planes RenderBitmap makes for a board-layer list and flags (items of the list
// separated by commas, empty items skipped, plus one with flags bit 1).
uint64_t render_bitmap_planes(const char* board_layers, uint32_t flags);

// The descriptor of the running call named by FileMap when ProcessID is the client's pid and the
// descriptor is a regular file of at least `needed` bytes; -1 otherwise.
int client_mapping(long file_map, long process_id, uint64_t needed);
