#pragma once
// The MDA Autoplot dialect of the Gerber writer: the header the photoplotter reads from comment
// blocks ("G04%" text "%*"), i.e. the parameter section (PAR ... EOP), the aperture list in the
// MDA shape statements (APR ... EOA), and the two D codes with which polygon outlines ("EX") and
// their holes ("IN") are stroked in the data section. Sizes of the aperture list are whole mils
// or database units (MDA option bit 0); the coordinate writer is never changed by the list, so
// the data section and any step-and-repeat steps keep the format's unit.
// The polygon codes are process-wide for the file being written; user-interface thread only.
// Failures: numbered errors 7, 50, 116 and 129 are reported and the call returns false or
// throws KRV_EXCEPTION. Polygon primitives with holes are cut open into hole-free subfigures.

#include "export/EXPORT_LAYER.h"
#include "foundation/geometry_types.h"

#include <cstdint>
#include <string>
#include <vector>

struct APERTURE;

// MDA option bits (settings_field::mda_options).
enum : uint8_t {
    MDA_APERTURES_IN_MILS = 0x01,
    MDA_LINE_ENDS = 0x02,
    MDA_MERGE_PAINT_SCRATCH = 0x04,
    MDA_FRAME_AS_FILM_SIZE = 0x08,
    MDA_UNIQUE_LAYER_NAMES = 0x10,
    MDA_CURSOR_OFFSET = 0x20,
    MDA_ENV_COMMENTS = 0x40,
};

// The D codes that stroke polygon outlines and holes in the open MDA file (0: none yet).
struct MDA_POLYGON_CODES {
    int outline = 0;
    int hole = 0;
};
extern MDA_POLYGON_CODES g_mda_polygon_codes;

// The MDA aperture-list entry of D code `dcode` ("G04%A010:CIR,10;-CIR,4.%*"): sizes in mils
// or database units, each block ended by "%*" and, with line_ends, "\r\n". Empty for apertures
// that get no entry (blanked, fill-only). A cross (Y) aperture gives the entry of the D code it
// strokes with. Throws KRV_EXCEPTION (error 116, or a text naming the D code) when the aperture
// cannot be written.
std::string mda_aperture_entry(int dcode, const APERTURE& aperture, bool mils, bool line_ends);

// The MDA header of a file holding `layers` (the second one is the merged partner when merging
// paint and scratch): the parameter section, the user header "MDA_HDR.ADD" of the settings
// folder when there is one, and the aperture list of the D codes the layers use. `cursor` is the
// export origin (database units) for the offset parameters. False after a reported error (129
// same file names, 7 no D code left for the polygon codes).
bool write_mda_header(const std::vector<EXPORT_LAYER>& layers, lPOINT cursor);

// The comment terminator of the open MDA file ("%*", with "\r\n" when line ends are on).
std::string mda_terminator();

// The factor from database units to the units of the MDA aperture list and of the AOI reference:
// mils with the flag (whatever the database's system and resolution), else 1.0.
double set_mda_unit_factor(bool mils);
