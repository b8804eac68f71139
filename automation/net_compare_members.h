#pragma once
// The automation members of net compare: NetCompare (the board layers, the options list and the
// tolerance; the error count or -1) and the property REFStartLayer (the first layer of the
// reference netlist). Joined by install_core_automation_members; user-interface thread only.

void install_net_compare_automation_members();
