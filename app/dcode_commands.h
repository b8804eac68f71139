#pragma once
// The main menu's rows that edit D codes: Setup > Current D Code... (Shift+D: choose the D code,
// make it current and show the shape popup for it), Setup > Blank D Codes... (Shift+H) and
// Insert > Using D Code...; and the shape popup's commands on the current D code (the shape
// commands, Dimensions... and Angle...), which the frame runs when the popup posts them.

#include "app/CommandRouter.h"

class CShapePopup;
class QWidget;

void register_dcode_commands(CommandRouter& router);
// The shape popup of the current D code, shown at the cursor (it deletes itself when closed).
CShapePopup* show_current_dcode_shape_popup(QWidget* parent);
