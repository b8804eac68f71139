#pragma once
// The environment file writer: the job's D codes, the Gerber number format, the named layers
// with their colours, states and types, the grid spacing and the job frame, as an environment
// file of version 2, 3 or 4 that env_reader.h reads back. Lengths are written in inches, or in
// centimetres when the format's metric bit is set, with the decimals the display gives that
// unit, trailing zeros cut.
//
// When the job holds something the requested version cannot express (a layer above 32 or a
// layer type or scratch state in version 2, a thermal or custom shape in version 2, a rounded
// rectangle or a layer type in version 3), the first attempt asks for another version through
// g_env_version_chooser; later attempts, and runs without a chooser, write the nearest form. An
// undefined D code used by elements is asked once per save (warning 50, "It will not be saved")
// and left out; a No leads to the version question. The file is written whole or not at all
// (the settings' atomic replacement); a cancelled question writes nothing.
//
// Process-wide state of the job; user-interface thread only.

#include "database/LAYER_CHOOSER_BASE.h"
#include "platform/CString.h"

#include <cstdint>
#include <functional>
#include <string>

// Asks for another version: `choice` comes in as 0, 1 or 2 (versions 2, 3, 4, the one needed
// preselected) and goes out as the user's; false when cancelled. Empty: nothing is asked.
extern std::function<bool(int& choice)> g_env_version_chooser;

// The format record packed as the automation method passes it: flags in bits 0..7, integer
// digits in bits 8..15, decimal digits in bits 16..23.
uint32_t pack_env_format(uint8_t flags, uint8_t integer_digits, uint8_t decimal_digits);

// The file's text for the version as the writer's final attempt writes it (nothing asked): the
// nearest form the version can hold. `job_name` is the header's job name.
std::string environment_text(int version, const LAYER_CHOOSER_BASE& layers, uint32_t format,
                             const CString& job_name);

// The writer: false when it was cancelled or the file could not be written (reported).
bool write_environment(const CString& path, int version, const LAYER_CHOOSER_BASE& layers,
                       uint32_t format, const CString& job_name);
// Every layer with a name; on success "Brantley environment saved to '%s'".
bool save_environment(const CString& path, int version, uint32_t format, const CString& job_name);
