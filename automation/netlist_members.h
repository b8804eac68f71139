#pragma once
// The automation members of the netlist extraction: ExtractNetlist (171) and LloydDoyle (184),
// each handed to its plain function (analyses/drc/netlist_extraction.h), and the netlist case of
// Export, which writes the net file of the last extraction. Joined by
// install_core_automation_members; user-interface thread only.

void install_netlist_automation_members();
