#pragma once
// The environment file reader: an environment file (".env", versions 1 to 4) brings a job's
// D codes (apertures and drill tools), the Gerber number format of the import settings, and,
// read in full, the layers' names, colours, states, types and board layers, and the job frame.
// Lengths are inches, or centimetres when the format's metric bit is set (whole mils in
// version 1). Thermals (shape 5) come with their cut width, inner diameter, cuts and angle;
// custom apertures (shape 14) with their name, a subfigure's or a macro's: read in full, a
// macro name must be a plain file name of the environment file's folder (its shape file).
//
// The file is untrusted: at most k_max_env_bytes are read, every number is range-checked, and
// any fault ends the read with error 172 ("Syntax error in environment file '%s'%s") naming
// the file, the line and what was wrong. What was stored before the fault stays. D codes are
// stored into the job's table as the file defines them, so the reader is meant for an empty job
// (import_environment refuses a job that holds data).
//
// Process-wide state of the job; user-interface thread only.

#include "platform/CString.h"

#include <cstddef>
#include <string>

inline constexpr size_t k_max_env_bytes = 16u << 20;

// The version of the last environment file read (1 to 4; 0 before any).
extern int g_env_version_read;

// Reads the file (full: layers, grid and frame as well). True when it was read to its end;
// false when it cannot be read or holds a fault (reported).
bool read_environment(const CString& path, bool full, bool keep_tools, const CString& display_name);

// The same over a text already in memory (tests, fuzzing); `display_name` names it in messages.
// Custom shape files named by the text are looked up in the folder of `naming_file` (empty:
// the display name's).
bool read_environment_text(const std::string& text, bool full, bool keep_tools,
                           const CString& display_name, const CString& naming_file = CString());
