#pragma once
// The start-up check of the seams: the tables through which a lower layer reaches a higher one
// (the core asking the window to redraw, ask or show progress; automation reaching commands).
// Each seam registers itself once, from the file that defines it, with its name and a function
// that names the entries still unfilled for a kind of program; a program calls
// check_seams_at_start() once after filling its seams, and does not start when an entry is
// missing. User-interface thread only.
//
//     const SeamRegistration g_reg("RESULT_WINDOWS", unfilled_result_windows);

#include "platform/CString.h"

#include <vector>

// The programs the check runs in: the window program, and the runs without a window (the
// window program's batch run and the unattended render), which fill only the seams they use.
enum class SeamProgram { window, batch };

// The names of the entries of one seam that the given program needs and that are empty.
using SeamUnfilled = std::vector<const char*> (*)(SeamProgram program);

struct SeamRegistration {
    SeamRegistration(const char* seam, SeamUnfilled unfilled);
};

// Adds `entry` to `missing` when `filled` is false (a helper of the SeamUnfilled functions).
inline void note_unfilled(std::vector<const char*>& missing, bool filled, const char* entry) {
    if (!filled)
        missing.push_back(entry);
}

// Every registered seam's unfilled entries for the program, as "SEAM.entry", in registration
// order of the seams.
std::vector<CString> unfilled_seam_entries(SeamProgram program);
// The names of the registered seams, in registration order.
std::vector<CString> registered_seams();
// Empty when every seam the program needs is filled; otherwise the start-up failure text, one
// line per missing entry: "The program cannot start: the seam SEAM has no entry entry".
CString seam_check_failure(SeamProgram program);
// Runs the check: true when every seam is filled; otherwise shows the failure text as an error
// and answers false (the caller ends the start with a failure status).
bool check_seams_at_start(SeamProgram program);
