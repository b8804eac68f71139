#pragma once
// Mouse input sent to a widget as the window system would deliver it, and the view given the
// keyboard focus (tests of the view's tools).
#include "view/ui/CTarnView.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QWidget>

inline void send_mouse(QWidget* widget, QEvent::Type type, QPoint p, Qt::MouseButton button,
                       Qt::MouseButtons buttons, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QMouseEvent e(type, QPointF(p), widget->mapToGlobal(QPointF(p)), button, buttons, mods);
    QApplication::sendEvent(widget, &e);
}

// Press at a, move in four steps to b, release at b.
inline void send_drag(QWidget* widget, QPoint a, QPoint b,
                      Qt::KeyboardModifiers mods = Qt::NoModifier) {
    send_mouse(widget, QEvent::MouseMove, a, Qt::NoButton, Qt::NoButton, mods);
    send_mouse(widget, QEvent::MouseButtonPress, a, Qt::LeftButton, Qt::LeftButton, mods);
    for (int i = 1; i <= 4; ++i)
        send_mouse(widget, QEvent::MouseMove, a + (b - a) * i / 4, Qt::NoButton, Qt::LeftButton,
                   mods);
    send_mouse(widget, QEvent::MouseButtonRelease, b, Qt::LeftButton, Qt::NoButton, mods);
    QApplication::processEvents();
}

// The program's view with the keyboard focus, its events handled; null when there is no view.
inline CTarnView* focus_current_view() {
    CTarnView* view = CTarnView::current();
    if (view)
        view->setFocus();
    QApplication::processEvents();
    return view;
}

// Drags the data onto the middle of the view and drops it there, as the desktop does: the widget
// that accepted the drag (the view or, above it, the main window) receives the drop. Returns that
// widget when it accepted the drop, else null.
inline QWidget* drop_on_view(QWidget* view, QMimeData& data) {
    struct DropTarget : QObject {
        QWidget* widget = nullptr;
        bool eventFilter(QObject* object, QEvent* event) override {
            if (event->type() == QEvent::Drop)
                widget = qobject_cast<QWidget*>(object);
            return false;
        }
    } target;
    view->installEventFilter(&target);
    view->window()->installEventFilter(&target);
    const QPointF at(view->width() / 2, view->height() / 2);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &enter);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    if (enter.isAccepted())
        QApplication::sendEvent(view, &drop);
    view->removeEventFilter(&target);
    view->window()->removeEventFilter(&target);
    return drop.isAccepted() ? target.widget : nullptr;
}
