#pragma once
// Layer types from the names of fabrication files: their extension (".GTL", ".drl", ".GP2"), a
// whole file name such as "TOP PASTE", or an extension that is a type's abbreviation. The import
// dispatcher types each imported layer with it before the file itself says more.

#include <cstdint>

// The type code the file name suggests (folders ignored, letter case ignored); 255 when none.
uint8_t layer_type_from_file_name(const char* path);
