#pragma once
// The automation members of net compare: NetCompare (the board layers, the options list and the
// tolerance; the error count or -1), the property REFStartLayer (the first layer of the
// reference netlist) and the skeleton properties PolySkeletonMethod and
// PolySkeletonBrushWidth. Joined by install_core_automation_members; user-interface thread only.

void install_net_compare_automation_members();
