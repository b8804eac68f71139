#pragma once
// The cutter-code converter: an RS-274X file (the cutter export's temporary file) read through
// the Gerber reader and written as HPGL for a cutting plotter: "IN;SP1;PA;", then every draw,
// arc and region edge as pen-up moves and pen-down paths (arcs as "AA" about their centre),
// pads by the pad mode, "PU;SP0;" at the end. Coordinates are plotter units of 0.025 mm.
// No process-wide state beyond the reader's own; user-interface thread only.

#include <string>

// Pad modes: 0 pads are not cut, 1 the pen goes down once at the pad's centre, 2 a circle
// ("CI") of the pad's size (the larger extent of its aperture) about its centre.
enum : int { CUTTER_PADS_NONE = 0, CUTTER_PADS_PEN_DOWN = 1, CUTTER_PADS_CIRCLES = 2 };

// Converts the RS-274X file at `gerber_path` into the HPGL file at `hpgl_path` (replaced only
// when written completely). False, after a reported error naming the file, when the Gerber file
// cannot be read or the HPGL file cannot be written.
bool OutputCutterHPGLFile(const char* gerber_path, const char* hpgl_path, int pad_mode);

// The same conversion into a text (tests, and the file writer above).
bool cutter_hpgl_text(const char* gerber_path, int pad_mode, std::string& out);
