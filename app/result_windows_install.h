#pragma once
// Fills the result windows of the analyses (analyses/result_windows.h) at start-up: the modal
// text window, the marker navigator, the document's names, the view following a finding. The
// DRC window's entries are filled by its commands (app/drc_commands.h) as they are registered.
// User-interface thread only.

#include <functional>

class QWidget;

void install_result_windows(std::function<QWidget*()> main_window);
