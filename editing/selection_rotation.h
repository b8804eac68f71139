#pragma once
// Rotating and mirroring the selection about a centre, with the D codes that follow: a pad,
// trace or arc whose aperture is not the same after the turn moves onto a D code holding the
// turned aperture (found among the D codes from D10 or made). When the whole job is selected
// (nothing unselected, every layer up to the highest shown) the apertures are turned in place
// instead. Polygons, routing paths and components turn with the selection; a text block's
// strokes and origin turn and a rotation adds to its angle.
//
// Checked before anything changes: traces, arcs and text blocks can only follow a turn with a
// round, square or rectangular aperture, and only a round one under an angle that is no quarter
// turn (error 79 lists the D codes, nothing changes). Every D code the turn needs is found or
// made before any element moves.
//
// One undo step holds the elements before and after and the D codes the turn made. A failure
// half-way (an element leaving the coordinate range of +/-1,000,000,000, a memory shortage)
// takes the whole step back, the D codes it made included, so the selection is left exactly as
// it was; only when undo memory ran out during the step is that impossible, and the message
// says so. User-interface thread only.

#include <cstdint>

// Mirror (about the vertical line through the centre when mirror_x, else the horizontal one)
// or rotate counter-clockwise by `angle` degrees about (cx, cy). With a non-empty report_file
// the renumberings are written to that report under the heading "Transcode Report". Returns
// the number of elements turned; 0 for an angle of whole turns (nothing to do); -1 when
// refused (the step-and-repeat question declined, error 79) or failed (nothing changed).
int rotate_or_mirror_selection(int32_t cx, int32_t cy, bool mirror, double angle, bool mirror_x,
                               const char* report_file);
