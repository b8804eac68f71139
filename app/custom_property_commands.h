#pragma once
// The "<" button (1864) of the Custom Properties bar: the custom property dialog opens with the
// bar's text ("?" counts as empty) and flags 6; a property it gives becomes the selection's
// current custom property and the bar's text. User-interface thread only.

#include "app/CommandRouter.h"

#include <functional>

class QWidget;

// `frame` gives the main window, which holds the bar's property box ("control1865").
void register_custom_property_commands(CommandRouter& router, std::function<QWidget*()> frame);
