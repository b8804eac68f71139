#pragma once
// The automation members of the design-rule checks and the copper area: DRC (103),
// DRCErrorsFile (233), CalculateCopperArea (114) and GetCopperAreaValues (312), each handed to
// its plain function (analyses/drc/drc_checks.h, analyses/drc/drc_violations.h,
// analyses/copperarea/copper_area.h). Joined by install_core_automation_members;
// user-interface thread only.

void install_drc_automation_members();
