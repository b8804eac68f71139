/*
 * Reduces key presses to one pending flag: several abort keys pressed between two polls are taken
 * as a single request.
 */
#include "platform/ui/AbortKeyFilter.h"

#include <QEvent>
#include <QKeyEvent>

bool AbortKeyFilter::is_abort_key(int key, Qt::KeyboardModifiers modifiers) {
    if (key == Qt::Key_Escape || key == Qt::Key_Cancel)
        return true;
    // Break is Pause with Ctrl held on most keyboards.
    if (key == Qt::Key_Pause)
        return true;
    // Scroll Lock counts only with Ctrl held; alone it aborts nothing.
    return key == Qt::Key_ScrollLock && (modifiers & Qt::ControlModifier);
}

bool AbortKeyFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (is_abort_key(key->key(), key->modifiers()))
            requested_ = true;
    }
    return QObject::eventFilter(watched, event);
}
