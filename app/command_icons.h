#pragma once
// The pictures of the bars' command buttons. A command a user knows from other programs (New,
// Open, Save, Print, Cut, Copy, Paste, Undo, Delete, the zoom and pan commands, rotate and
// mirror, text, select all) takes its picture from the desktop's icon theme (the freedesktop
// names, QIcon::fromTheme), with a picture of our own drawn in the same spirit where the theme has
// none; every other command keeps its tile with the command's initials. Only the image changes:
// texts and tooltips stay the commands' own. User-interface thread only.

#include <QIcon>
#include <QString>

// The button picture of a command for bars of `size` pixels: the theme's icon, else our own
// picture, else the initials tile made from the text. The theme is asked, and our pictures drawn,
// when a button first shows the icon, at the size it shows it.
QIcon command_icon(unsigned id, const QString& text, int size);

// The freedesktop icon name for the command; null when the command has none.
const char* command_theme_icon_name(unsigned id);

// Whether we draw a picture of our own for the command (else the initials tile).
bool has_own_command_picture(unsigned id);
