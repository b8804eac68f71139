#pragma once
// The import members of the automation interface as plain functions: the automation layer
// passes their arguments and results through; tests call them directly.
// User-interface thread only; failures are reported and give false (or an empty text).

#include "platform/CString.h"

// The environment file, read in full without keeping tools, named as itself.
bool ImportEnv(const CString& file);
// The file by its guessed type onto `layer` (0 or less: the next free layer, and a folder or an
// environment file are imported as File > Open would). Zip archives and Gerber job files are
// imported by their own road, onto layers of their own, whatever the layer.
bool ImportGuess(const CString& file, int layer);
// ImportGuess with a comma-separated list of reading options over what the guess found (an
// empty text counts as none): "Units=Inch" or "Units=mm", "Format=I.D" (integer and decimal
// digits, e.g. 2.4), "Zeros=Leading" or "Zeros=Trailing" (the zeros the file leaves out). The
// file's own format statements still take effect. Any other item is error 136 and nothing is
// imported.
bool ImportGuessEx(const CString& file, int layer, const CString& options);
// The netlist into layer + 1.
bool ImportNetlist(const CString& file, int layer);
// The aperture list's D codes into the job (no folder, no per-file options).
bool ImportApertures(const CString& file);
// With the two GDS-TXT options of the settings, or the ones given.
bool ImportGDS_TXT(const CString& file, int layer);
bool ImportGDS_TXTEx(const CString& file, int layer, bool group_polygons, bool keep_layer_numbers);
// The named, active layers read again, relative names in the current directory.
bool ImportFromLayers();

// "Zip" or "Directory", and "<key>=<text>".
CString zip_key(bool zip);
CString zip_item(bool zip, const CString& text);
// The text is "Directory=<folder>", "Zip=<archive>" (any case) or a plain folder. The answer is
// the listing: the imported files separated by tabs (the folder itself for an ODB++ job, whose
// files lie in its subfolders); empty when nothing or not everything was imported.
CString ImportDirectory(const CString& text);
// A text without a comma that does not start with "Zip" (any case) is the archive itself and
// becomes zip_item(true, text); any other text is an item list as it stands.
CString import_zip_text(const CString& text);
// import_zip_text, then the archive its "Zip" item names; true when its files were imported.
bool ImportZip(const CString& text);

// The drill item list "IgnoreG92=..., BlockDelete=..., M00=..., Format2=..." of the settings,
// and setting it (items not named keep their values; error 136 for an item that does not
// parse, nothing changed).
CString DrillImportOptions();
bool SetDrillImportOptions(const CString& text);
// The DXF scale text ("1 inch") and the override-units flag.
CString ImportDXFUnits();
void SetImportDXFUnits(const CString& text);
bool ImportDXFOverrideUnits();
void SetImportDXFOverrideUnits(bool on);
