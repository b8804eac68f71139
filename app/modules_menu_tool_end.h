#pragma once
// Every command of the Special Modules menu first ends the active mouse tool, as Esc does, so
// that no tool keeps a half-finished cycle over data the module is about to change.
// User-interface thread only.

class CommandRouter;

// Installs the router's before-run step that ends the tool for the menu's commands.
void end_mouse_tool_before_modules(CommandRouter& router);
