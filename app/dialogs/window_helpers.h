#pragma once
// Small window services of the dialogs: replacing text inside a dialog item, how many average
// characters fit a width, paths shortened to fit a window, and the font dialog over the
// settings' LOGFONT records. User-interface thread only.

#include "platform/CString.h"
#include "platform/LOGFONT.h"

class CExchangeDialog;
class QFont;
class QFontMetrics;
class QWidget;

// The text of the dialog's item id (label, edit, button or group) with every from replaced by
// to; nothing when the dialog has no such item.
void replace_in_dialog_item_text(CExchangeDialog* dialog, int id, const char* from, const char* to);
// width divided by the font's average character width; 0 when that width is 0.
int chars_fitting_width(const QFontMetrics& metrics, int width);
// The same for the window's width and font.
int chars_fitting_window(const QWidget* window);
// The path unchanged when no character fits, else abbreviate_path to the characters that fit.
CString abbreviate_path_to_window(const CString& path, const QWidget* window);
// The window's text (label, edit, button, or title) becomes that abbreviation.
void set_window_text_abbreviated(QWidget* window, const char* path);

QFont font_from_logfont(const LOGFONT& lf);
// The face name (cut to 31 characters), the height as a negative pixel size, weight, italic,
// underline and strike-out; the other fields are kept.
void logfont_from_font(const QFont& font, LOGFONT& lf);
// The font dialog started from the record; on OK the chosen font is written back and true.
bool choose_font(LOGFONT& lf);
