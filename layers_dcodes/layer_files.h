#pragma once
// The two text files of the layer commands: the layer names file (one line "%d) %s" per named
// layer) and the layer-type-to-colour map file (sixteen lines "name=index", the type names in
// their order of comparison). Readers check the whole text before anything is applied: a bad
// line leaves every layer name and every map entry as it was and names the line. Written files
// replace their target only when written whole. User-interface thread only.

#include "platform/CString.h"

#include <string>
#include <utility>
#include <vector>

// The layer names file's text of the current layers, ascending.
CString layer_names_file_text();
// Writes it; "Layer names saved to %s", or the write error.
bool save_layer_names_file(const char* path);
// The (layer, name) pairs of a names file's text; false with the error text "%s is not a valid
// line" (the trimmed line) at the first bad line. Blank lines are skipped.
bool parse_layer_names(const std::string& text, std::vector<std::pair<int, CString>>& names,
                       CString& error);
// Reads and applies a names file, all or nothing: "Layer names loaded from %s". A file that
// cannot be read is reported (false); a bad line throws KRV_EXCEPTION with its text for the
// command's guard. Nothing is applied in either case.
bool load_layer_names_file(const char* path);

// The sixteen type names of the map file and their type codes, in the order of comparison.
const std::vector<std::pair<std::string, int>>& type_map_names();
// The map file's text of the settings' type-to-colour map.
CString type_map_file_text();
bool save_type_map_file(const char* path);
// The (type code, colour index) pairs of a map file's text; false with "Invalid line: %s" at the
// first bad line. Blank lines are skipped.
bool parse_type_map(const std::string& text, std::vector<std::pair<int, int>>& entries,
                    CString& error);
// Reads and applies a map file, all or nothing: "Restored from \"%s\""; failures throw as the
// names file's do.
bool load_type_map_file(const char* path);
