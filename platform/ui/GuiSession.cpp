#include "platform/ui/GuiSession.h"

#include "foundation/FoundationHooks.h"
#include "foundation/MAIN_THREAD_QUEUE.h"
#include "platform/numeric_locale.h"

#include <QMainWindow>
#include <QPointer>
#include <QStatusBar>

GuiSession::GuiSession() {
    keep_c_numeric_locale();
    previous_sink_ = set_message_sink(&sink_);
    // Qt has no idle message; a short timer stands in for one pass of idle time.
    idle_timer_.setInterval(10);
    QObject::connect(&idle_timer_, &QTimer::timeout,
                     [] { MAIN_THREAD_QUEUE::instance().run_next(); });
    idle_timer_.start();
}

GuiSession::~GuiSession() {
    FoundationHooks& hooks = foundation_hooks();
    hooks.enable_registered_windows = nullptr;
    hooks.main_window_minimised = nullptr;
    hooks.set_main_window_minimised = nullptr;
    set_message_sink(previous_sink_);
}

void GuiSession::attach_main_window(QMainWindow* window) {
    sink_.attach_status_bar(window->statusBar());
    sink_.set_main_window(window);
    QPointer<QMainWindow> guarded(window);
    FoundationHooks& hooks = foundation_hooks();
    hooks.enable_registered_windows = [guarded](bool enable) {
        if (guarded)
            guarded->setEnabled(enable);
    };
    hooks.main_window_minimised = [guarded] { return guarded && guarded->isMinimized(); };
    hooks.set_main_window_minimised = [this, guarded](bool minimise) {
        if (!guarded)
            return;
        // A hidden window (a run without one on screen) stays hidden: minimising it, or
        // restoring it afterwards, would show it.
        if (minimise ? !guarded->isVisible() : saved_geometry_.isEmpty() && !guarded->isMinimized())
            return;
        if (minimise) {
            saved_geometry_ = guarded->saveGeometry();
            guarded->showMinimized();
        } else {
            if (!saved_geometry_.isEmpty())
                guarded->restoreGeometry(saved_geometry_);
            guarded->showNormal();
            saved_geometry_.clear();
        }
    };
}
