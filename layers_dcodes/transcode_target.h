#pragma once
// The target D code of Transcode Selection (Ctrl+T): the three ways the target dialog starts
// (the first unmapped D code, the current one, the last target) and what it keeps between uses.
// Process-wide, not saved; user-interface thread only.

enum TRANSCODE_TARGET_MODE { k_target_first_unmapped = 0, k_target_current = 1, k_target_last = 2 };

extern int g_transcode_target_mode;  // TRANSCODE_TARGET_MODE, first 0
extern int g_transcode_last_target;  // the last target D code; 0 before the first
extern int g_transcode_target_slot;  // the table slot of the chosen target

// From 10 on, the first number without a D code or whose aperture is undefined; the search
// stops at 99999.
int first_unmapped_dcode();
// The number the dialog starts with in a mode (the current D code given): the current one in
// mode 1, the last target in mode 2 when there is one, else the first unmapped D code.
int transcode_target_for_mode(int mode, int current);
// A target accepted in a mode: its slot found or added (a missing D code is made with an
// undefined aperture) and kept, the mode and the number remembered. The slot, or the no-D-code
// slot when the number cannot be a D code (nothing remembered then).
int accept_transcode_target(int number, int mode);
