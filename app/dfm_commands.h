#pragma once
// The DFM results in the shell: Special Modules > DFM > Display Results... (33649) opens the
// marker navigator on the markers of the last DFM check (enabled while there are markers), and
// the analyses' hooks (analyses/dfm/DFM_ANALYSIS.h) are filled: the report in the modal text
// window, the navigator, the document's title. User-interface thread only.

#include "app/CommandRouter.h"

class QWidget;

inline constexpr unsigned k_cmd_dfm_display_results = 33649;

void register_dfm_commands(CommandRouter& router, std::function<QWidget*()> main_window);
