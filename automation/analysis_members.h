#pragma once
// Automation members that hand their arguments to analyses and selection services built as
// plain functions: ClipSilkscreen, ClipSilkscreenTraces, CompareTwoLayers(Ex),
// SaveCompareLayersErrors, GenerateSoldermask, SoldermaskSetupDCodes, SoldermaskSetupSwell,
// TracePadOverlap, SelectByIntersection, MToCSelected, CopperAreaOfSelection and
// AreaAndCircumferenceOfSelection. Each service checks its own arguments (error 136 and its
// failure answer). Joined by install_core_automation_members; user-interface thread only.

void install_analysis_automation_members();
