#pragma once
// The application object: carries the process from its command line to its exit status.
//
// InitInstance brings the program up in a fixed order (product record, command line, settings
// folder and file, job-file association requests, batch mode, the document, the main frame, the
// shell command); false means the run is over (help, register, a failed start) and exit_status()
// says how it ended. A window start with a folder, archive or file to import reads it on a
// worker thread while the application object is made (app/start_file_read.h); the open from
// idle time takes that job over (app/CTarnDoc.h, adopt_read_ahead). A run without a display, or
// with /makebmp, is a batch run: no window is made (Qt runs on its offscreen platform), the
// verbosity is -1, messages go to stderr, the named file is opened (or rendered) at once and the
// exit status tells whether that worked; settings are never saved after it. A run started by an
// automation client (/Automation, /Embedding) is never a batch run: it shows no window (offscreen
// without a display), holds an invisible document, answers quietly (messages mode Batch: no box
// waits for a user nobody sees) and serves its clients (app/automation_shell_members.h) until one
// asks it to quit or it idles. A quit posted during the run ends the event loop, or, posted before
// it starts, keeps it from starting. ExitInstance forgets that quit, saves the settings file of an
// interactive run, or deletes what Restore Factory Defaults asked for.

#include "app/CAMCommandLineInfo.h"
#include "app/CommandRouter.h"

#include <memory>
#include <vector>

class AutomationSocketServer;
class WindowlessRun;
class CMainFrame;
class CTarnDoc;
class GuiSession;
class HeadlessMessageSink;
class IMPORT_REPORT_HOLD;
class IMessageSink;
class PRODUCT_INFO_holder;
class QApplication;
class QTimer;
class ShellOpenChannel;
class START_FILE_READ;
struct PRODUCT_INFO;

class CTarnApp {
public:
    // The arguments are those of main(); argv must outlive the object.
    CTarnApp(int& argc, char** argv);
    ~CTarnApp();
    CTarnApp(const CTarnApp&) = delete;
    CTarnApp& operator=(const CTarnApp&) = delete;

    bool InitInstance();
    // The event loop of an interactive run; a batch run, or one whose quit was posted before
    // the loop started, returns its status at once.
    int Run();
    // Saves or deletes what persists; returns the exit status.
    int ExitInstance();
    // One round of idle work: opens a pending file, else runs at most one idle step.
    void OnIdle();

    int exit_status() const { return exit_status_; }
    const CAMCommandLineInfo& command_line() const { return command_line_; }
    CTarnDoc* document() const { return document_.get(); }
    CMainFrame* main_frame() const { return frame_.get(); }
    CommandRouter& commands() { return router_; }

    // File > Save and Save As without their dialogs (the dialogs call these).
    bool save_document();
    bool save_document_as(const char* path);
    // Opens a file as a document (File > Open, recent files, the shell command); in a batch run
    // the result decides the exit status.
    bool OpenDocumentFile(const char* path);

    // Whether a window system can be reached (DISPLAY, WAYLAND_DISPLAY, or a platform chosen
    // with QT_QPA_PLATFORM).
    static bool display_available();
    // The program's window serves the user's automation socket while it runs, so that a script
    // drives the job on screen (set by main before InitInstance; tests leave it off, so that
    // they never take the user's socket).
    void serve_automation_in_window(bool on) { serve_in_window_ = on; }

private:
    void register_app_commands();
    void register_document_commands();
    // Makes the application object (once). A read of the start's file ahead of time runs on its
    // worker while the object connects to the window system, and has ended when this returns.
    void ensure_qt(bool offscreen, START_FILE_READ* read_ahead = nullptr);
    // Whether the start's file is read ahead of the window: a window start (not a batch run nor
    // a client's) that opens a folder, an archive or a file to import (a job file, a quote
    // file: the ordinary way).
    bool reads_start_file_ahead() const;
    // After the read ahead has ended: its job stays for the document to take, or is undone.
    void end_read_ahead(bool keep);
    bool open_or_new();
    // Sweeps the 3-D viewer's abandoned data once the events queued now (the window's first
    // picture) are through.
    void sweep_after_start();
    // The start's work that the first picture has no need of (the sweep, the start file's import
    // report written), k_after_picture_ms after the view has drawn the start's file, or after
    // k_after_start_wait_ms when no picture came (a window that does not show). Later calls do
    // nothing.
    void after_first_picture();
    static constexpr int k_after_start_wait_ms = 2000;
    static constexpr int k_after_picture_ms = 100;
    // Lets the window paint again after the start's file (or its time) is over.
    void release_paint();
    // How long at most the window's paints wait for the start's file.
    static constexpr int k_start_paint_hold_ms = 250;

    int& argc_;
    char** argv_;
    CAMCommandLineInfo command_line_;
    std::unique_ptr<PRODUCT_INFO> product_;
    std::unique_ptr<QApplication> qt_;
    std::unique_ptr<GuiSession> session_;
    std::unique_ptr<HeadlessMessageSink> batch_sink_;
    IMessageSink* previous_sink_ = nullptr;
    std::unique_ptr<CTarnDoc> document_;
    std::unique_ptr<CMainFrame> frame_;
    std::unique_ptr<QTimer> idle_timer_;
    std::unique_ptr<ShellOpenChannel> shell_open_;
    // The server of a run started by an automation client (/Automation, /Embedding), or of the
    // window when it serves the user's socket.
    std::unique_ptr<AutomationSocketServer> automation_server_;
    // Its guard against windows nobody sees; before the server in the start, after it at the end.
    std::unique_ptr<WindowlessRun> windowless_;
    CommandRouter router_;
    int exit_status_ = 0;
    bool settings_loaded_ = false;
    bool exited_ = false;
    bool in_main_loop_ = false;
    // The pending file is being opened: what the view draws meanwhile is not the job yet.
    bool opening_pending_file_ = false;
    // The start's file is the first thing the window shows: its paints wait while it opens.
    bool hold_paint_for_start_file_ = false;
    bool paint_held_ = false;
    bool sweep_after_start_ = false;
    // The start file's import reports, kept until its first picture.
    std::unique_ptr<IMPORT_REPORT_HOLD> report_hold_;
    // The start's file read while the window system comes up, until the document takes it.
    std::unique_ptr<START_FILE_READ> read_ahead_;
    int reports_before_read_ahead_ = 0;
    bool serve_in_window_ = false;
};
