/*
 * Keeps calls from stalling on a window when nobody is there to close it. The constructor swaps
 * the message sink and puts an event filter on the application; the filter counts and records each
 * window shown and queues its closing. after_call then hides what is still visible, reports both
 * findings under the member's name and clears the record for the next call.
 */
#include "app/WindowlessRun.h"

#include "automation/WindowlessMessageSink.h"
#include "platform/MessageSink.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QMetaObject>
#include <QWidget>

#include <cstdio>

namespace {

std::string describe(const QWidget& widget) {
    return std::string(widget.metaObject()->className()) + " \"" +
           widget.windowTitle().toStdString() + "\"";
}

// Closes the window later, from the event loop: a dialog running modally returns as cancelled.
void close_later(QWidget* widget) {
    // Queued because the show is still in progress here. The widget is also the context object, so
    // the call is dropped if the widget is destroyed first.
    QMetaObject::invokeMethod(
        widget,
        [widget] {
            if (auto* dialog = qobject_cast<QDialog*>(widget))
                dialog->reject();
            widget->hide();
        },
        Qt::QueuedConnection);
}

} // namespace

WindowlessRun::WindowlessRun(IMessageSink& gui_sink)
    : sink_(std::make_unique<WindowlessMessageSink>(gui_sink)),
      previous_sink_(set_message_sink(sink_.get())) {
    qApp->installEventFilter(this);
}

WindowlessRun::~WindowlessRun() {
    if (qApp)
        qApp->removeEventFilter(this);
    // Runs before the members are destroyed, so the installed sink never points at the deleted
    // one.
    set_message_sink(previous_sink_);
}

bool WindowlessRun::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        // The filter sees the events of every object in the application; child widgets are passed
        // over here.
        if (widget->isWindow()) {
            ++windows_shown_;
            // The call that showed it has failed: what it showed nobody sees.
            message_sink().refuse_window(
                CString(widget->windowTitle().toLocal8Bit().toStdString()));
            if (!shown_during_call_.empty())
                shown_during_call_ += ", ";
            shown_during_call_ += describe(*widget);
            close_later(widget);
        }
    }
    // The event is not swallowed, so the window finishes showing before its queued closing.
    return QObject::eventFilter(watched, event);
}

void WindowlessRun::after_call(const char* member) {
    std::string visible;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (!widget->isVisible())
            continue;
        visible += (visible.empty() ? "" : ", ") + describe(*widget);
        // Hidden at once rather than queued, so the next call does not report this window again.
        widget->hide();
    }
    if (!shown_during_call_.empty())
        std::fprintf(stderr, "Quillon: %s showed a window in the windowless server: %s\n", member,
                     shown_during_call_.c_str());
    if (!visible.empty())
        std::fprintf(stderr, "Quillon: %s left a window visible in the windowless server: %s\n",
                     member, visible.c_str());
    shown_during_call_.clear();
}
