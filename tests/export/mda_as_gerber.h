#pragma once
// A test-only translator of MDA Autoplot files into RS-274X, written from the MDA statements
// (not from our writer's code), so that gerbv can render them: the PAR section's FORM, ZERO,
// MODE and UNIT become %FS and %MO, IMTP=NEG becomes %IPNEG, every aperture-list entry (sizes
// in the APR unit) becomes an aperture macro of its statements, and the strokes of the polygon
// codes (POEX, POIN) become dark and clear regions. Arcs of subfigures (ARC, REA, CUR) are written as chords.

#include <string>

// The RS-274X text; empty, with `error` set, when the MDA text cannot be read.
std::string mda_as_gerber(const std::string& mda, std::string& error);
