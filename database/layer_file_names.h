#pragma once
// Layer types from the names of fabrication files: their extension (".GTL", ".drl", ".GP2"), a
// whole file name such as "TOP PASTE", an extension that is a type's abbreviation, and, for the
// names those tables do not type, the layer names of the usual CAD exports (KiCad "-F_Cu",
// "-B_Mask", "-Edge_Cuts", "-NPTH"; pcb-rnd ".top.copper.", ".unplated.cnc"; gEDA pcb
// ".frontmask", ".plated-drill"; Eagle ".crc", ".mil"). A drill name that says its holes are not
// plated gives NTH. The import types each layer with it when neither the file's own attributes
// nor a Gerber job file say more.

#include <cstdint>

// The type code the file name suggests (folders ignored, letter case ignored); 255 when none.
uint8_t layer_type_from_file_name(const char* path);
