#pragma once
// The quote window: a modeless top-level dialog "Vantic DFM" hosting the quote form (Tolvane)
// and joining it to the command interpreter (automation/quote_data.h). The window owns the quote
// data while it exists (global `quote`). Answers go back to the form as queued calls, the form
// is initialised once the application runs (retried every 300 ms), closing asks the form and
// then has the customer's job restored by the main frame, and the placement is kept in the
// profile section "<profile>\Persistance\Marbeck" ("flags", "showCmd", "x1", "y1", "x2",
// "y2"). User-interface thread only.

#include "automation/quote_data.h"

#include <QDialog>
#include <QPointer>
#include <QString>

#include <functional>

class Tolvane;

class CMarbeckDlg : public QDialog {
    Q_OBJECT
public:
    // What the window needs of the application: the profile key (placement), whether the
    // application runs (state 2), and the hand-over of the customer's job on close (the main
    // frame restores it later).
    struct HOST {
        std::function<CString()> profile_key;
        std::function<int()> app_state;
        std::function<void(const QString& job_file)> restore_job;
    };
    static HOST& host();

    // Opens the quote window (creating it and the quote data when missing) with the quote file
    // (empty from the menu). False after "Could not start Vantic DFM module!".
    static bool start_quote_window(const QString& file);
    // The open window, or null.
    static CMarbeckDlg* instance();

    Tolvane* form() const { return form_; }
    const QString& quote_file() const { return quote_file_; }

    // Answers a finished request to the form and frees it; a negative code closes the window.
    void signal_done(COMMAND_REQUEST* request);
    void signal_click(const QString& text);
    // Asks the form, saves the placement, hands the customer's job back and destroys the window.
    void close_and_destroy();
    // The document goes (the program ends): the window and its quote data go at once, without
    // restoring anything. Not for use inside the window's own handlers.
    void destroy_now();
    // Places the quote window and the main window side by side (TileTolvane).
    bool tile(int width, QWidget* main_window);

    // The stored placement of the window (also read before the window exists).
    static bool load_placement(QRect& normal, int& show_command);
    void save_placement() const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    explicit CMarbeckDlg(const QString& file);
    ~CMarbeckDlg() override;
    void initialize_module();
    void set_quote_file(const QString& file);

    QString quote_file_;
    Tolvane* form_ = nullptr;
    bool initialised_ = false;
    bool closing_ = false;
    std::unique_ptr<QUOTE_DATA> data_;
};

// The single-step trace window "Single Step": the command line and Next. Closing it clears the
// single-step flag, ends a wait as Next does and goes only once its wait has returned.
class CDebugDlg : public QDialog, public IQuoteTraceWindow {
    Q_OBJECT
public:
    explicit CDebugDlg(QWidget* parent = nullptr);
    ~CDebugDlg() override;
    void wait_for_next(const char* text) override;
    void dispose() override;
    // Next: ends the wait; beeps when nothing waits.
    void next();
    bool waiting() const { return waiting_ > 0; }
    QString shown_text() const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void on_closed();
    class QLabel* text_;
    bool continue_ = false;
    int waiting_ = 0;
    bool disposed_ = false;
};
