#pragma once
// The windowless automation server's promise that nothing waits for a user nobody sees: while it
// lives, the installed message sink is the windowless one (automation/WindowlessMessageSink.h,
// wrapped around the GUI session's sink), so every prompt takes its given or default answer and
// every dialog of run_modal is refused. As a last guard, a window that is shown all the same (a
// dialog opened some other way, the main window raised by a member) is logged on stderr with the
// member that showed it, closed again, and counted; after each call Qt's list of top-level
// widgets is checked for a visible one. User-interface thread only.

#include <QObject>

#include <memory>
#include <string>

class IMessageSink;
class WindowlessMessageSink;

class WindowlessRun : public QObject {
public:
    // Installs the windowless sink around `gui_sink` and the show filter on the application.
    explicit WindowlessRun(IMessageSink& gui_sink);
    ~WindowlessRun() override;

    // After a member call: logs and closes every visible top-level widget, and logs the windows
    // shown during the call.
    void after_call(const char* member);
    // Windows shown since the start (tests).
    int windows_shown() const { return windows_shown_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<WindowlessMessageSink> sink_;
    IMessageSink* previous_sink_;
    int windows_shown_ = 0;
    std::string shown_during_call_;
};
