#pragma once
// The step-and-repeat commands of the Edit menu: Edit Selection > Step And Repeat > New...
// (Shift+K), Change..., Ungroup and One-up on the selection's block, and All Step And Repeats >
// Ungroup and One-up on every block, and Step And Repeat > Recent (33311-33315: the grids last
// removed with One-up, repeated over the selection; an item shows while its entry exists)
// (editing/step_repeat.h). Each is one undo step.
// User-interface thread only.

#include "app/CommandRouter.h"
#include "editing/step_repeat.h"

#include <functional>

class QWidget;

inline constexpr unsigned k_cmd_recent_sr_first = 33311;

// `parent` gives the window that owns the dialogs when they open.
void register_step_repeat_commands(CommandRouter& router, std::function<QWidget*()> parent);
