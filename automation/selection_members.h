#pragma once
// The selection, current-element and view-state members of the automation interface whose work
// the core does: the selection state's properties (CurrentLayer, CurrentDCode, the four Only
// limits, SelectionCriterion, CurrentCustomProperty), LayersForInsert, ChosenLayers, the
// selecting methods (SelectGlobal, SelectGlobalEx, SelectEx, SelectLayer, SelectClosest,
// SelectClosestAndInfo, SelectArc, SelectElementsOfToolNumber,
// SelectElementsWithAreaSmallerThan, SelectStepAndRepeat), GetStepAndRepeatIDs,
// EdgeToEdgeDistance, the D-code shape members (DCodeShape, DCodeShapeAndAngle, DCodeOfShape),
// Workspace and Grid. Arguments are checked before anything changes. Joined by
// install_core_automation_members; user-interface thread only.

#include "platform/CString.h"

#include <string>

void install_selection_automation_members();

// SelectStepAndRepeat: deselects everything, then selects every block of the id (a negative id:
// the first block met in the unselected table on the operation's layers; 0: every block). The
// answer is "<block text>, Layers=<layers> Bbox=<x1, y1, x2, y2>" of the selected block (all its
// images, grown by apertures), or "?" when none was selected.
CString select_step_and_repeat(int id);

// The Grid property's text: "On" or "Off", "Fixed" or "Variable", "Anchored" or "Dragged",
// "X=<spacing>", "Y=<spacing>" (display unit), joined by ", ".
std::string grid_text();
// Applies a Grid option list: the keys Off, On, Fixed, Variable, Anchored and Dragged switch the
// grid's state when it differs (unknown keys are skipped); X and Y set the spacing (1 to
// 1,000,000,000 database units each, else error 136 and the list stops). False after a refusal.
bool apply_grid_text(const std::string& text);
