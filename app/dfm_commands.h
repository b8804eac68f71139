#pragma once
// The DFM results in the shell: Special Modules > DFM > Display Results... (33649) opens the
// marker navigator on the markers of the last DFM check (enabled while there are markers). The
// report's text window and the navigator the check opens are the result windows
// (app/result_windows_install.h). User-interface thread only.

#include "app/CommandRouter.h"

inline constexpr unsigned k_cmd_dfm_display_results = 33649;

void register_dfm_commands(CommandRouter& router);
