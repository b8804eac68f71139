#pragma once
// The viewer's built-in sample: a small two-sided board (50 x 30 mm) with plated holes, pads
// and traces on both sides, soldermask with openings over the pads and a silkscreen frame,
// written as 3-D viewer data files (millimetres) so that it is read like any other data.
// No process-wide state.

#include "viewer3d/board_3d_reader.h"

FILES_3D sample_board_files();
// The sample read through the reader.
BOARD_3D sample_board();
