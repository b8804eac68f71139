#pragma once
// The stencil aperture rows of the main menu: Special Modules > Stencil Apertures > Windows...
// (33488), the sheet "Stencil Windows" with the windows geometry, reduce/expand and rounded
// corners pages; on OK the selected pads are split into windows by a model made from the
// stencil settings. User-interface thread only.

#include "app/CommandRouter.h"

#include <functional>

class CPropertySheet;
class QWidget;

inline constexpr unsigned k_cmd_stencil_windows = 33488;

void register_stencil_commands(CommandRouter& router, const std::function<QWidget*()>& parent);

// Shows the sheet; on OK generates the windows. False when the sheet was cancelled or nothing
// was made.
bool stencil_windows_command(QWidget* parent);

// Runs a stencil sheet; on OK (the pages have stored their settings) generates under the wait
// cursor and tells the document. False when the sheet was cancelled or nothing was made.
bool run_stencil_sheet(CPropertySheet& sheet, const std::function<bool()>& generate);
