#pragma once
// Mouse input sent to a widget as the window system would deliver it, and the view given the
// keyboard focus (tests of the view's tools).
#include "view/ui/CTarnView.h"

#include <QApplication>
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
