#pragma once
// Automation members of the fabrication tools: SortByProximity (the Tools > Sort By Proximity
// run, by distance when UsingDistance is not 0, else by the larger of the X and Y distances).

void install_fabrication_automation_members();
