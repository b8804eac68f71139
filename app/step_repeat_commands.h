#pragma once
// The step-and-repeat commands of the Edit menu: Edit Selection > Step And Repeat > New...
// (Shift+K), Change..., Ungroup and One-up on the selection's block, and All Step And Repeats >
// Ungroup and One-up on every block (editing/step_repeat.h). Each is one undo step.
// User-interface thread only.

#include "app/CommandRouter.h"

#include <functional>

class QWidget;

// `parent` gives the window that owns the dialogs when they open.
void register_step_repeat_commands(CommandRouter& router, std::function<QWidget*()> parent);
