#pragma once
// The DXF reader: File > Import > DXF and DXF files that the import dispatcher recognises. The
// drawing is parsed by dxflib; its entities (points, lines, arcs, circles, ellipses, polylines
// with bulges and widths, leaders, traces, solids, 3-D faces, hatches, splines, TEXT, MTEXT and
// linear dimensions) become element records collected per block; blocks placed by INSERT (also
// mirrored, rotated, scaled and in column/row arrays) are expanded when the top-level geometry is
// committed, except a top-level array at the origin, neither scaled nor turned, which becomes a
// step-and-repeat block (one per layer and table its elements go to). Each DXF layer goes onto its
// own database layer, from the first layer upward, named after it and coloured by its DXF colour.
// Lines without width are zero-width traces of the fill D code and are left selected.
//
// Scale: database units per drawing unit from the DXF scale text ("1 inch", "2.5 mm", ...), or
// from the drawing's $INSUNITS unless "Override units from file" is set.
//
// Faults mended against what such readers commonly do: a block inserting itself (directly or
// through others) is refused, naming it; the number of elements an import makes is limited,
// counted with every block expanded (in 64 bits, nested inserts multiplying) before anything is
// expanded, so that a few nested INSERTs are refused at once; an abort request is polled while
// blocks are expanded; an ELLIPSE honours its axis ratio; MTEXT codes are removed up to their
// own ';' only.
//
// Process-wide database state: user-interface thread only. Failures are reported ("Error in
// <file> line #<n>" for the file's faults); a refused, failed or cancelled read leaves the job
// as it was (IMPORT_SCOPE).

#include "platform/CString.h"

#include <string>

// Reads the DXF file onto layers from first_layer up. False when the file could not be read or
// the import ended on an error (reported) or on the user's No (USER_CANCEL_EXCEPTION passes).
bool import_dxf(const CString& path, int first_layer);

// The same with an explicit scale (database units per drawing unit) and unit name, and whether
// $INSUNITS may change them; the settings' scale text gives them for import_dxf.
struct DXF_IMPORT_OPTIONS {
    double scale = 0;            // 0: from the settings
    CString unit_name;           // used in messages
    bool override_units = false; // keep the scale whatever $INSUNITS says
    bool sketch_polylines = false;
    long long element_limit = 20'000'000; // elements (and block copies) one import may make
};
bool import_dxf_with(const CString& path, int first_layer, const DXF_IMPORT_OPTIONS& options);

// The MTEXT and TEXT control codes removed: font groups give their text, formatting codes end at
// their own ';', "\P" is a line feed, "%%c" the letter o, "%%p" and the plus-minus sign a
// underlined plus, "\L<c>" an underlined character.
std::string dxf_clean_text(const std::string& text);

// Makes the import dispatcher read DXF files with import_dxf.
void install_dxf_import_hooks();
