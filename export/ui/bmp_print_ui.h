#pragma once
// The commands of File > Print To ".bmp" File with their dialogs: Print View and Print Frame ask
// for the file in the save dialog "Print to .bmp"; the two By Board Layer commands ask for the
// board layers and the base name in the board-layers dialog; the options button opens
// "Frame To Bitmap Options" in frame mode and the "Colors" list in view mode. Each command works
// on the process-wide g_bmp_output_state. User-interface thread only.

class CommandRouter;
class QWidget;

// The options of the state's current mode (bmp_options).
void bmp_options(QWidget* parent);
// Runs one of the commands 33276 to 33279 (others are ignored); true when something was printed.
bool run_bmp_print_command(unsigned id, QWidget* parent);
// Registers the four commands with the document's handlers, enabled while the job has data;
// their dialogs open over the main frame.
void register_bmp_print_commands(CommandRouter& router);
