#include "app/dialogs/window_helpers.h"

#include "app/dialogs/CExchangeDialog.h"
#include "app/modal_dialogs.h"
#include "foundation/paths.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontDialog>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// The text a window shows; false for a kind of window without one.
bool window_text(const QWidget* w, QString& out) {
    if (auto* label = qobject_cast<const QLabel*>(w))
        out = label->text();
    else if (auto* edit = qobject_cast<const QLineEdit*>(w))
        out = edit->text();
    else if (auto* button = qobject_cast<const QAbstractButton*>(w))
        out = button->text();
    else if (auto* group = qobject_cast<const QGroupBox*>(w))
        out = group->title();
    else
        return false;
    return true;
}

void set_window_text(QWidget* w, const QString& text) {
    if (auto* label = qobject_cast<QLabel*>(w))
        label->setText(text);
    else if (auto* edit = qobject_cast<QLineEdit*>(w))
        edit->setText(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(w))
        button->setText(text);
    else if (auto* group = qobject_cast<QGroupBox*>(w))
        group->setTitle(text);
    else
        w->setWindowTitle(text);
}

} // namespace

void replace_in_dialog_item_text(CExchangeDialog* dialog, int id, const char* from,
                                 const char* to) {
    QWidget* item = dialog ? dialog->field(id) : nullptr;
    QString text;
    if (!item || !from || !*from || !window_text(item, text))
        return;
    text.replace(QString::fromUtf8(from), QString::fromUtf8(to ? to : ""));
    set_window_text(item, text);
}

int chars_fitting_width(const QFontMetrics& metrics, int width) {
    const int average = metrics.averageCharWidth();
    return average > 0 ? width / average : 0;
}

int chars_fitting_window(const QWidget* window) {
    return window ? chars_fitting_width(window->fontMetrics(), window->contentsRect().width()) : 0;
}

CString abbreviate_path_to_window(const CString& path, const QWidget* window) {
    const int fitting = chars_fitting_window(window);
    return fitting > 0 ? abbreviate_path(path, fitting) : path;
}

void set_window_text_abbreviated(QWidget* window, const char* path) {
    if (!window)
        return;
    const CString shown = abbreviate_path_to_window(CString(path ? path : ""), window);
    set_window_text(window, QString::fromUtf8(shown.GetString()));
}

QFont font_from_logfont(const LOGFONT& lf) {
    QFont font(QString::fromUtf8(lf.lfFaceName, int(strnlen(lf.lfFaceName, 32))));
    if (lf.lfHeight != 0)
        font.setPixelSize(std::abs(lf.lfHeight));
    if (lf.lfWeight > 0)
        font.setWeight(QFont::Weight(std::clamp(int(lf.lfWeight), 100, 900)));
    font.setItalic(lf.lfItalic != 0);
    font.setUnderline(lf.lfUnderline != 0);
    font.setStrikeOut(lf.lfStrikeOut != 0);
    return font;
}

void logfont_from_font(const QFont& font, LOGFONT& lf) {
    std::memset(lf.lfFaceName, 0, sizeof lf.lfFaceName);
    const QByteArray face = font.family().toUtf8().left(31);
    std::memcpy(lf.lfFaceName, face.constData(), size_t(face.size()));
    const int pixels = font.pixelSize() > 0 ? font.pixelSize() : QFontMetrics(font).height();
    lf.lfHeight = -pixels;
    lf.lfWeight = int32_t(font.weight());
    lf.lfItalic = font.italic() ? 1 : 0;
    lf.lfUnderline = font.underline() ? 1 : 0;
    lf.lfStrikeOut = font.strikeOut() ? 1 : 0;
}

bool choose_font(LOGFONT& lf) {
    QFontDialog dialog(font_from_logfont(lf), QApplication::activeWindow());
    if (run_modal(dialog) != QDialog::Accepted)
        return false;
    logfont_from_font(dialog.currentFont(), lf);
    return true;
}
