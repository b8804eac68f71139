#pragma once
// The text protocol through which a tool-setup form reads and changes the job's tool table:
// an operation code (0 to 10) and an argument text in, a reply text out.
//
//   0  the tool list: the user-unit word ("in", "mils", "cm", "mm", "micron"), 255 tool lines
//      "tool\ttype\tdiameter\taperture uses\tdirect uses\tp8\tp0\tp24\tp32\tp40\tp16" (the
//      parameters in the unit system of the unit word; a tool without parameters sends
//      0 0 0 0 1 0) and the current tool, joined by "\r\n"
//   1  tool lines (unit word first, lines separated by "\n"): "tool\ttype\tdiameter", then
//      optionally the six parameters (p8 p0 p24 p32 p40 p16), or a line of the list itself
//      (its use counts are not read); the changed tools are stored; "OK " and the count
//      message
//   2..5  transcode all used tools in the order code - 2: the count as "%d"
//   6  "start|tool|tool...": renumber those tools from start; "OK %d tools transcoded"
//   7, 8  report file name: the drill report appended (7) or into a new file (8); "OK "
//   9  the report file name
//   10 merge similar D codes and equal routing tools; "OK %d tools merged"
//
// Every failure is a reply "Error: " and its text; nothing escapes to the caller. A list read
// by code 0 and given back unchanged to code 1 changes nothing: the parameters are read in the
// order they are written, and a value whose text is the one the list showed keeps the stored
// value. Tool numbers are checked (1..255) before any use. User-interface thread only.

#include "foundation/APP_SETTINGS.h"
#include "platform/CString.h"

#include <cstdint>

namespace settings_field {
// "Use Old Tool Codes Dialog": Setup > Tool Codes opens the classic dialog instead of the
// tool-setup form (Ctrl+Shift+F5 opens the other one).
inline constexpr Setting<uint8_t> old_tool_codes_dialog{4160};
} // namespace settings_field

CString tool_setup_callback(int code, const char* argument);

// The user-unit words of the protocol, by unit index 0..4.
extern const char* const k_tool_setup_unit_words[5];

// The tool-setup folder: the user's data folder ($XDG_DATA_HOME, else ~/.local/share) with
// "Quillon/CAM/" appended. Created when missing and then seeded with the files of the "CAM"
// folder beside the program (existing files are kept). Empty, after an error message, when it
// cannot be created.
CString tool_setup_folder(const char* program_folder);
