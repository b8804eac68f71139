#pragma once
// The element database's part of the application's start-up and of the shell's hooks.
//
// install_database_services() installs what the database's static library must have run once
// before the first job: the foundation's hooks into the element store, the D-code and tool
// services, and the layer, property, undo and unit services. From then on clearing the database
// starts a fresh job: no elements, an empty D-code table (only an undefined D10), default tools,
// no undo steps, no property definitions and, unless the layer settings are kept, default layer
// descriptors. It then fills the database's entries of shell_hooks(). The application calls it
// before the settings file is read (the undo settings are applied by a settings hook it
// registers), in batch runs too; calling it again changes nothing. User-interface thread only.

struct ShellHooks;

void install_database_services();

// Fills the element database's entries of the hooks from the database's own functions:
// database_is_empty (tables 0 and 1 hold no layer), clear_database (the closing flag keeps the
// layer settings), job_name and set_job_name (layer descriptor 0's name, kept as given, paths
// included), highest_layer, layer_active_with_data, board_layer_of (the descriptor's board layer
// number) and undo_step. An entry that is already filled
// is kept, so that a stand-in installed first (a test's fake job) stays in place.
void fill_database_shell_hooks(ShellHooks& hooks);
