#pragma once
// The netlist rows of the shell: Tools > Netlist > Extract Vector... (33002, the vector netlist
// extraction) and Select Electrically Connected Elements (the tool 33730: the copper turned
// into net-numbered areas when the tool starts, a click selecting the net under the crosshair
// (Shift adds, Ctrl removes), the job given back when the tool ends), and the document's
// connectivity hooks (analyses/drc/netlist_extraction.h). User-interface thread only.

#include "app/CommandRouter.h"

inline constexpr unsigned k_cmd_extract_vector_netlist = 33002;
inline constexpr unsigned k_cmd_electrically_connected = 33730;

void register_netlist_commands(CommandRouter& router);
