#pragma once
// Barco DPF import: File > Import > DPF and DPF files that the import dispatcher recognises.
// The conversion (Dunmore) turns a DPF file of the dialect our DPF export writes (units and
// extent line, named nets, aperture definitions with simple, COMPLEX, CONTOUR and BLOCK
// apertures, flash, move, draw, arc, net and vector-text statements) into an extended Gerber
// file in a folder made for that conversion in the private temporary root; the Gerber reader
// then reads it into the layer. Nets become X2 object attributes, COMPLEX apertures aperture
// macros of outlines, CONTOUR apertures regions (REVERSE ones clear), BLOCK apertures flashed on
// a regular grid step-and-repeat blocks (other placements are copied out), and vector texts
// their strokes.
//
// Faults mended: the folder holding the converted file is removed only when it is the folder
// this conversion made in the private temporary root (never a folder a converter named
// elsewhere); bad DPF text is refused with the line that holds it; output is capped.
//
// Process-wide state: user-interface thread only.

#include "platform/CString.h"

#include <string>

namespace KRV {
class IErrorMessages;
}

namespace Dunmore {

struct DPF_TO_EXTENDED_GERBER_INFO {
    const char* source = nullptr; // full path of the DPF file (the caller's)
    const char* output = nullptr; // the converted Gerber file, set on success
};

// 0 quiet, 1 the converter's notes go to the message interface too.
void SetVerbosity(int mode);

// Converts the source; non-zero when the converted file was written (its path in output, valid
// until the next conversion). Problems go to the message interface.
unsigned char DPFToExtendedGerber(DPF_TO_EXTENDED_GERBER_INFO* info, KRV::IErrorMessages* messages);

// The conversion of a DPF text held in memory; false with the reason in error.
bool dpf_to_gerber_text(const std::string& dpf, std::string& gerber, std::string& error,
                        size_t max_output = size_t(64) << 20);

// The folder the last conversion made (empty when none is left).
CString last_conversion_folder();

} // namespace Dunmore

// Converts the DPF file and reads the result into the layer (named after the DPF file). The
// conversion's folder is removed afterwards, whatever happened. False when nothing was read.
bool import_dpf(const CString& path, int layer);

// Makes the import dispatcher read DPF files with import_dpf.
void install_dpf_import_hooks();
