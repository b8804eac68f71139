#pragma once
// The automation members of text blocks, step and repeat and custom properties: InsertText (at
// the crosshair, with the text parameters, always a text block; error 18 for a D code outside 4
// to 99999; the D code becomes the last text D code, the text goes to the active layers, the
// layers for insert kept as they were), UngroupSelectedText and SelectedText (one undo step each), StepAndRepeatSelected,
// StepAndRepeatChange, StepAndRepeatUngroup and StepAndRepeatOneUp (every argument checked
// before anything changes), and the properties CustomProperties and CustomProperty (each change
// one undo step). Joined by install_core_automation_members; user-interface thread only.

void install_text_automation_members();
