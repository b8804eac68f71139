#pragma once
// Straightening a custom aperture: its macro is turned so that the longest straight edge of its
// outline lies along x, and the turn is handed back as the angle the aperture must be drawn at
// to look as before. Apertures that are the same shape in different turns then hold the same
// macro, and the angle says how each is turned (the landings of pad patterns rely on this).
// No process-wide state of its own; user-interface thread only.

struct APERTURE;

// For a custom aperture whose outline (as drawn, its rotation included) is one polygon without
// holes: the direction of its longest straight edge in degrees, in (-90, 90] and rounded to
// two decimals as APERTURE::set_rotation keeps it. The macro is turned by its rotation minus
// that angle and the rotation is set to 0, so that setting the rotation to the returned angle
// draws the aperture exactly as before (up to the rounding of the turned coordinates). 0 and
// the aperture unchanged for any other aperture, for an outline without a straight edge and
// for one that is straight already at rotation 0.
double straighten_custom_aperture(APERTURE& aperture);
