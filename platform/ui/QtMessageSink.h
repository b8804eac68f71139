#pragma once
// The message sink of a GUI run: boxes are QMessageBoxes with the caption they are given (the
// application title) owned by the active window, the status line and prompt pane are two labels in
// the main window's status bar, and the abort keys come from an AbortKeyFilter installed on the
// application. Boxes, beeps and polls run on the user-interface thread.

#include "platform/MessageSink.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

class AbortKeyFilter;
class QLabel;
class QStatusBar;
class QTimer;
class QWidget;

class QtMessageSink : public IMessageSink {
public:
    // Installs the abort-key filter on the running QApplication.
    QtMessageSink();
    ~QtMessageSink() override;

    // Puts the prompt pane (0) and the status line (1) into `bar`.
    void attach_status_bar(QStatusBar* bar);
    // The window that owns boxes when no window is active.
    void set_main_window(QWidget* window) { main_window_ = window; }
    // The application's list picker for choose(); without one a plain item dialog asks.
    using Chooser =
        std::function<CString(const CString& caption, const std::vector<CString>& choices)>;
    void set_chooser(Chooser chooser) { chooser_ = std::move(chooser); }

    void set_status_pane(int pane, const CString& text) override;
    int message_box(const CString& caption, const CString& text, unsigned style) override;
    void beep(unsigned type) override;
    // Lets waiting events run, shows the wait cursor again when one is wanted, and takes an abort
    // key pressed meanwhile.
    bool poll_abort_key() override;
    void discard_abort_keys() override;
    void pump_messages() override;
    int wait_for_key() override;
    void set_wait_cursor(bool on) override;
    std::unique_ptr<IProgressDialog> create_progress_dialog(const CString& title,
                                                            bool show) override;
    CString choose(const CString& caption, const CString& prompt,
                   const std::vector<CString>& choices) override;

    // The window to own a box or dialog: the active window, else the main window; never a
    // minimised one (null then, so the box stands alone).
    QWidget* box_owner() const;
    AbortKeyFilter* abort_filter() const { return filter_; }

private:
    AbortKeyFilter* filter_;
    QPointer<QWidget> main_window_;
    QPointer<QLabel> panes_[2];
    void restore_wait_cursor();
    // The status panes' repaints held back while an operation runs (set_status_pane).
    static constexpr int k_busy_pane_paint_ms = 50;
    void hold_pane_paints();
    void release_pane_paints();
    bool panes_held_ = false;
    std::unique_ptr<QTimer> pane_paint_timer_;

    int wait_cursor_depth_ = 0;
    Chooser chooser_;
};
