#pragma once
// The GUI's part of start-up, created right after the QApplication: keeps LC_NUMERIC "C" (the
// toolkit sets the locale from the environment), installs the Qt message sink as the core's sink
// runs the main-thread job queue from idle time (one job per pass), and, once the main window
// exists, lets the busy guard disable and minimise it. Its end puts back the previous sink and
// empties the window hooks.

#include "platform/ui/QtMessageSink.h"

#include <QTimer>

class IMessageSink;
class QMainWindow;

class GuiSession {
public:
    GuiSession();
    ~GuiSession();
    GuiSession(const GuiSession&) = delete;
    GuiSession& operator=(const GuiSession&) = delete;

    // Status bar panes, box owner and the window hooks of the busy guard.
    void attach_main_window(QMainWindow* window);
    QtMessageSink& sink() { return sink_; }

private:
    QtMessageSink sink_;
    IMessageSink* previous_sink_;
    QByteArray saved_geometry_;
    QTimer idle_timer_;
};
