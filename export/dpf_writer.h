#pragma once
// The Barco DPF export: picked layers as DPF text files (export kind 6). The export driver
// (export/gerber_export.cpp) groups the layers by file name as it does for every kind (names
// compared without regard to case, neighbours or not; the file-name part only, in the chosen
// folder), asks about unnamed layers ("Layer %d is not named"), decides the output names with
// the forced ".dpf" extension (`dpf_output_names`) and hands each group to `write_dpf_file`.
//
// A file holds the units-and-extent line, the banner and date comments, the named nets (with
// net information), then per layer and element group an aperture definition line ("A<n>=...")
// followed by element statements (F flash, M move, D draw, C arc, N net, V vector text),
// step-and-repeat blocks as block apertures (100001 + depth) with their copies flashed in
// serpentine order, polygons as CONTOUR apertures (100000), apertures that are no plain shape
// as COMPLEX outlines (holes cut into the outline). Numbers are in the DPF unit (inch, mil or
// mm) with the unit's display decimals, trailing zeros removed; coordinates are the job's own.
// Every line ends with "\r\n". Routing paths are not written (one warning per layer).
//
// Process-wide state: the one line buffer and the net offset of the file being written;
// user-interface thread only. Failures: error 127 (negative layer) and error 50 (undefined
// aperture shape) are reported and thrown as KRV_EXCEPTION; a refused blanked aperture (warning
// 24) throws USER_CANCEL_EXCEPTION; the file being written is then discarded (an existing
// target keeps its contents) and the exception passes to the driver, which reports it.

#include "export/EXPORT_LAYER.h"
#include "platform/CString.h"

#include <cstdint>
#include <string>
#include <vector>

struct APERTURE;

// DPF option bits (settings_field::dpf_flags).
enum : uint8_t {
    DPF_NET_INFO = 0x01,
    DPF_FORCE_EXTENSION = 0x02,
};

struct DPF_OPTIONS {
    int unit = 0; // 0 inch, 1 mil, 3 mm (any other stored value is mm)
    bool nets = false;
    bool force_extension = false;
};
DPF_OPTIONS dpf_options_from_settings();

// The file-name parts of two paths name one base with different extensions (both compared
// without regard to case): "a.gbr" and "A.sol" collide, "a.gbr" and "a.GBR" do not.
bool dpf_names_collide(const char* a, const char* b);
// The output names of the files of one export, in order. Without the forced extension the names
// stay; with it, each name's extension becomes "dpf" ("top.gbr" -> "top.dpf", "top" ->
// "top.dpf") unless two of the names collide, when every name gets ".dpf" appended instead.
std::vector<CString> dpf_output_names(const std::vector<CString>& names, bool force_extension);

// A length or coordinate (database units) in the number format of a unit: divided by the unit's
// database units and printed with its display decimals, trailing zeros and point removed.
std::string dpf_number(double db, int unit);

// The aperture definition text after "A<n>=" (",REVERSE" not included): "C,0.05", "D,0.05,0.02",
// "BOX,...", "THERMAL,...", "COMPLEX,( ... )" with the outline contours, ... (the lines of a
// COMPLEX text are separated by "\r\n"). For tests and the writer; `unit` as in dpf_number.
std::string dpf_aperture_text(const APERTURE& aperture, int unit);

// Writes one DPF file of the layers (ascending) at `path`; the target is replaced only when
// the whole file was written. A negative layer (EXPORT_LAYER::negative) stops the export with
// error 127. False after a refused overwrite or a reported failure; the program's exceptions
// pass on (the file discarded first).
bool write_dpf_file(const CString& path, const std::vector<EXPORT_LAYER>& layers,
                    const DPF_OPTIONS& options);
