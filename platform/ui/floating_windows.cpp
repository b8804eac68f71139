/*
 * Keeps one list of guarded window pointers in registration order, newest last. Null entries are
 * dropped before the list is used, so a window deleted without unregistering is not dereferenced.
 */
#include "platform/ui/floating_windows.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace {

std::vector<QPointer<QWidget>>& windows() {
    static std::vector<QPointer<QWidget>> list;
    return list;
}

void drop_stale() {
    auto& list = windows();
    list.erase(std::remove_if(list.begin(), list.end(), [](const auto& w) { return w.isNull(); }),
               list.end());
}

} // namespace

void register_floating_window(QWidget* window) {
    if (!window)
        return;
    // Removing first keeps one entry per window: registering A, B, A leaves B, A.
    unregister_floating_window(window);
    windows().emplace_back(window);
}

void unregister_floating_window(QWidget* window) {
    drop_stale();
    auto& list = windows();
    list.erase(std::remove(list.begin(), list.end(), QPointer<QWidget>(window)), list.end());
}

bool focus_last_floating_window() {
    drop_stale();
    if (windows().empty())
        return false;
    QWidget* last = windows().back();
    if (!last->isVisible())
        return false;
    QWidget* focus = QApplication::focusWidget();
    if (focus && (focus == last || last->isAncestorOf(focus)))
        return false;
    last->activateWindow();
    QWidget* target = last;
    // The first visible descendant that accepts Tab gets the focus; without one, the window itself
    // does.
    for (QWidget* child : last->findChildren<QWidget*>())
        if (child->isVisible() && (child->focusPolicy() & Qt::TabFocus)) {
            target = child;
            break;
        }
    target->setFocus(Qt::OtherFocusReason);
    return true;
}

size_t floating_window_count() {
    drop_stale();
    return windows().size();
}

void post_to_floating_windows(int event_type) {
    drop_stale();
    // The event queue takes ownership of a posted event and deletes it, so each window needs its
    // own.
    for (const QPointer<QWidget>& w : windows())
        QApplication::postEvent(w.data(), new QEvent(QEvent::Type(event_type)));
}
