#pragma once
// HP-GL and HP-GL/2 plots to RS-274X: the translator the HPGL import reads plots through
// (`Farrow::PellamTranslateHpgl`). The plot is interpreted instruction by instruction (IN, DF,
// SP, PW, PT, PU, PD, PA, PR, PE polyline-encoded coordinates, CI, AA, AR, EA, ER, SC, IP, RO;
// polygon mode PM with EP outlines and FP fills, RA and RR filled rectangles, EW wedge outlines
// and WG filled wedges with the fill type of FT; labels LB, BL and PB, symbol mode SM and CP in
// the stroke font with the character size SI/SR, direction DI/DR, label origin LO, extra space
// ES and terminator DT; user-defined characters UC on their grid of a quarter of the character
// width by an eighth of its height; comments CO; the other instructions skipped, those that may
// change the picture counted for the import's notice) and written as an extended
// Gerber file in millimetres whose apertures are the pens' round widths: pen n draws with D code
// "first new D code" + n - 1 (a pen whose width changes takes further numbers from the first new
// D code + 200), text with the auto-selected D codes from the first new D code + 100. Arcs and
// circles (AA, AR, CI) and wedge outlines (EW) without a chord parameter are true arcs where
// both axes have one scale; with one, in polygon mode or under uneven scaling, and filled wedges
// always (a fill's arcs are chords), they are cut into chords (5 degrees unless the instruction
// gives its own). Solid fills become regions of the area their rings enclose by the even-odd rule
// (subpolygons inside an odd number of others are holes, crossing rings are taken apart; the
// Boolean engine's resolver, polyops/even_odd_region.h), or by the non-zero winding rule for
// FP's fill method 1,
// hatch fills (FT 3 and 4) lines of the pen; with "Ignore polygon fills" FP, RA, RR and WG fill
// nothing. A fault of the plot (SC with equal bounds, a CT deviation beyond the diameter, a number
// that does not read, coordinates out of range, PM with a wrong digit) ends the translation
// with an error naming the line and column.
// Labels lay out through the process-wide text engine: user-interface thread only.

#include "platform/CString.h"

#include <string>

namespace Farrow {
// What the HPGL import options change in the translation.
// The defaults are those of the settings (first new D code 101, option bits 0x1A).
struct HPGL_TRANSLATE_OPTIONS {
    int first_new_dcode = 101;         // pen 1's D code
    bool ignore_ip = false;            // IP changes nothing ("Ignore IP commands")
    bool isotropic = true;             // SC type 0 scales as type 1 ("Isotropic scaling")
    bool zero_length_pads = false;     // a draw of no length flashes a pad ("Make pads")
    bool auto_text_dcode = true;       // labels take a D code of height / 14 ("Auto-Select ...")
    bool ignore_polygon_fills = false; // FP fills nothing ("Ignore polygon fills")
};
// The options of the HPGL import settings (first new D code and option byte).
HPGL_TRANSLATE_OPTIONS hpgl_options_from_settings();

// The Gerber text of the plot; false with *error ("Error in line %u col %u:", the line's text
// and the detail, one a line) on a fault.
// not_drawn receives the instructions passed over that may change the picture, each mnemonic
// once with its count in order ("AD (2), LA (1)"); empty when there are none.
bool translate_hpgl(const std::string& plot, std::string& gerber, CString* error,
                    CString* not_drawn = nullptr, const HPGL_TRANSLATE_OPTIONS& options = {});
// Reads the HPGL file and writes its translation to a new file created exclusively in the
// private temporary folder; the name goes to *gerber_path. False (error set) when the plot has
// a fault or a file cannot be read or written; no file is left then.
bool PellamTranslateHpgl(const char* hpgl_path, CString* gerber_path, CString* error,
                         CString* not_drawn = nullptr, const HPGL_TRANSLATE_OPTIONS& options = {});
} // namespace Farrow

// Reads the plot onto `layer` through the Gerber import with the HPGL import options of the
// settings; the translation is removed afterwards whatever happened. False (reported) on a fault.
bool import_hpgl(const CString& path, int layer);

// Makes the import dispatcher read HP-GL files with import_hpgl.
void install_hpgl_import_hooks();
