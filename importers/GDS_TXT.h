#pragma once
// GDS-TXT, the plain-text form of a GDSII layout stream: layers written as flat BOUNDARY
// polygons (File > Export > GDS-TXT) and flat files read back (File > Import > GDS-TXT). Only
// boundaries, boxes and paths are read; cells, references and texts are passed over.
//
// The writer turns each layer's paint elements into polygons with holes (arcs cut into chords
// of the export's sagitta) and writes every outline and hole as one BOUNDARY in database units,
// the UNITS line giving their size. The file is written through a temporary file: a target that
// cannot be written is reported and keeps its old content.
//
// The reader takes the UNITS (or PHYSUNITS) size, reads the polygons and paths into groups per
// file layer (counter-clockwise polygons as holes of the last outline when grouping is on) and
// stores them as polygon elements: file layers in ascending order onto consecutive layers from
// the first layer, or onto their own numbers. Nothing is stored when the file has an error.
//
// Element database state: user-interface thread only.

#include "database/LAYER_CHOOSER_BASE.h"
#include "platform/CString.h"

class GDS_TXT_WRITER {
public:
    // False (reported) when the file could not be written; the old file is then untouched.
    bool export_layers(const CString& path, const LAYER_CHOOSER_BASE& layers);
};

class GDS_TXT_READER {
public:
    GDS_TXT_READER(bool group_polygons, bool preserve_layer_numbers)
        : group_polygons_(group_polygons), preserve_layer_numbers_(preserve_layer_numbers) {}
    // False (reported) on an error of the file or a declined question.
    bool import_file(const CString& path, int first_layer);

private:
    bool group_polygons_;
    bool preserve_layer_numbers_;
};

// The file read from `layer` up (1 when less) with the two options given, or with those of
// the settings; false (reported) on an error of the file or a declined question.
bool import_gds_txt_file(const CString& file, int layer, bool group_polygons,
                         bool keep_layer_numbers);
bool import_gds_txt_file(const CString& file, int layer);
// The GDS-TXT writer of the layer list ("All" or numbers and ranges) into the file; false
// (reported) on a text that names no layer or on a failed write.
bool export_gds_txt_layers(const char* layers, const char* file);
