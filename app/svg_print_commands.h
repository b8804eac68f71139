#pragma once
// File > Print To ".svg" File: Combined On Black (33900), Combined On White (33901), Layer By
// Layer On Black (33902) and Layer By Layer On White (33903). Each asks for the file (a zip
// archive for the layer-by-layer commands when two or more layers are visible, else an SVG
// picture) and calls print_to_svg; a single picture written is then shown with the desktop's
// program for it. Enabled while the job holds elements. User-interface thread only.

#include "platform/CString.h"

class CommandRouter;
class QWidget;

inline constexpr unsigned k_cmd_svg_combined_black = 33900;
inline constexpr unsigned k_cmd_svg_combined_white = 33901;
inline constexpr unsigned k_cmd_svg_layers_black = 33902;
inline constexpr unsigned k_cmd_svg_layers_white = 33903;

// The save dialogs: default extension "svg" (or "zip"), the document's title with that extension
// as the initial name ("<title>_svg.zip" for the archive); empty after Cancel. The chosen path
// gets the extension.
CString choose_svg_file(QWidget* parent);
CString choose_zip_file(QWidget* parent);

// Runs one of the four commands; true when something was written.
bool run_svg_print_command(unsigned id, QWidget* parent);
void register_svg_print_commands(CommandRouter& router);
