/*
 * Brings the automation members together and puts them behind a socket server. Registration
 * collects the member groups of the other files and adds the job and selection members defined
 * here, which act on the app's document. Two entry points then start a server, one that may quit
 * the program and one for a window that stays open, and both use listening_server to run client
 * calls on the user-interface thread. Members are registered before the server listens, so a first
 * call finds them in place.
 */
#include "app/automation_shell_members.h"
#include "app/automation_document_members.h"
#include "app/automation_display_members.h"
#include "app/automation_view_members.h"

#include "app/CTarnApp.h"
#include "app/CTarnDoc.h"
#include "app/PRODUCT_INFO.h"
#include "app/WindowlessRun.h"
#include "app/document_services.h"
#include "app/edit_commands.h"
#include "app/polygon_command_members.h"
#include "app/editing_command_members.h"
#include "app/draw_to_flash_members.h"
#include "automation/AutomationSocketServer.h"
#include "automation/automation_members.h"
#include "automation/core_members.h"
#include "database/db_services.h"
#include "foundation/messages.h"
#include "foundation/programs.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <cstdlib>
#include <sys/stat.h>

namespace {

using json = nlohmann::json;

// A client's path for a job file: made absolute against CurrentDirectory; false (reported) when
// it names something that is there and is not a regular file.
bool regular_file_path(const std::string& text, std::string& path) {
    path = automation_path(text);
    if (path.empty()) {
        show_error("No file name given");
        return false;
    }
    struct stat st {};
    // A path where nothing exists passes, because the save members use this check too; LoadJob
    // tests for existence itself.
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        show_error("'%s' is not a regular file", path.c_str());
        return false;
    }
    return true;
}

std::string text_of(const CString& text) {
    return std::string(text.GetString());
}

} // namespace

void install_shell_automation_members(CTarnApp& app) {
    install_core_automation_members();
    install_polygon_command_members();
    install_editing_command_members();
    install_draw_to_flash_members();
    install_document_automation_members(app);
    install_display_automation_members(app);
    install_view_automation_members(app);
    // The handlers copy this pointer and run long after this function has returned, so the app
    // must outlive them.
    CTarnApp* shell = &app;
    set_member_handler("NewJob", [shell](AutomationCall&) -> json {
        CTarnDoc* doc = shell->document();
        // Discards unsaved changes: the document is already unmodified when OnNewDocument runs.
        doc->SetModifiedFlag(false);
        doc->OnNewDocument();
        return nullptr;
    });
    set_member_handler("LoadJob", [shell](AutomationCall& call) -> json {
        std::string path;
        if (!regular_file_path(call.arg_text(0), path))
            return false;
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0) {
            show_error("Job file '%s' not found", path.c_str());
            return false;
        }
        CTarnDoc* doc = shell->document();
        const bool ok = doc->OnOpenDocument(path.c_str());
        // The job path follows the file only after a successful open; a failed one leaves the path
        // untouched.
        if (ok)
            set_job_path(path.c_str());
        return ok;
    });
    set_member_handler("SaveJob", [shell](AutomationCall& call) -> json {
        std::string path;
        if (!regular_file_path(call.arg_text(0), path))
            return false;
        return shell->save_document_as(path.c_str());
    });
    set_member_handler("SaveJobData", [shell](AutomationCall& call) -> json {
        std::string path;
        if (!regular_file_path(call.arg_text(0), path))
            return false;
        // Goes straight to the document, whereas SaveJob goes through the app's save_document_as.
        return shell->document()->OnSaveDocument(path.c_str());
    });
    set_member_handler("SetJobName", [](AutomationCall& call) -> json {
        // The path is resolved but not looked up on disk, so a name for a file yet to be written
        // is accepted.
        set_job_path(automation_path(call.arg_text(0)).c_str());
        return nullptr;
    });
    set_member_handler("JobName", [shell](AutomationCall&) -> json {
        CTarnDoc* doc = shell->document();
        // A document without a path answers its title. The ending is compared without regard to
        // case: "board" becomes "board.bin", while "board.BIN" stays as it is.
        CString name = doc->GetPathName().IsEmpty() ? doc->GetTitle() : doc->GetPathName();
        if (name.GetLength() < 4 || name.Right(4).CompareNoCase(".bin") != 0)
            name += ".bin";
        return text_of(name);
    });
    set_member_handler("RevertToSaved", [shell](AutomationCall&) -> json {
        shell->document()->OnRevertToSaved();
        return nullptr;
    });
    set_member_handler("SelectAll", [](AutomationCall&) -> json {
        select_all_or_clear(true);
        return nullptr;
    });
    set_member_handler("ClearSelection", [](AutomationCall&) -> json {
        select_all_or_clear(false);
        return nullptr;
    });
    set_member_handler("InvertSelection", [](AutomationCall&) -> json {
        invert_selection();
        return nullptr;
    });
    set_member_handler("DeleteSelected", [](AutomationCall&) -> json {
        delete_selected();
        return nullptr;
    });
    set_member_handler("GetProductInfo", [](AutomationCall&) -> json {
        const PRODUCT_INFO product;
        return text_of(product_version_text(product));
    });
}

namespace {

// The server with its calls run on the user-interface thread, listening at the user's socket;
// the reason when it cannot start (empty when it started).
std::unique_ptr<AutomationSocketServer> listening_server(AutomationSocketServer::Options options,
                                                         std::string& error) {
    // A queued call runs the job in the thread of the application object, from its event loop, and
    // returns to the caller at once. Jobs therefore wait until that loop is running. This must be
    // set before the options are moved into the server.
    options.dispatch = [](std::function<void()> job) {
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(job),
                                  Qt::QueuedConnection);
    };
    auto server = std::make_unique<AutomationSocketServer>(std::move(options));
    const std::string path = automation_socket_path(error);
    // An empty path means that error already holds the reason, so start() is not tried. On failure
    // the server object is destroyed on return.
    if (path.empty() || !server->start(path, error))
        return nullptr;
    return server;
}

} // namespace

std::unique_ptr<AutomationSocketServer> start_automation_server(CTarnApp& app,
                                                                WindowlessRun* windowless) {
    install_shell_automation_members(app);
    AutomationSocketServer::Options options;
    // The callback keeps the raw pointer, so the windowless run must outlive the server.
    if (windowless)
        options.after_call = [windowless](const char* member) { windowless->after_call(member); };
    options.on_quit = [] { post_quit_to_main_window(); };
    options.idle_seconds = 600;
    // The default is 600 seconds, ten minutes. The variable replaces it when set and not empty:
    // "30" gives 30 seconds, and atoi turns a text with no leading number into 0.
    if (const char* idle = std::getenv("QUILLON_AUTOMATION_IDLE"); idle && *idle)
        options.idle_seconds = std::atoi(idle);
    std::string error;
    auto server = listening_server(std::move(options), error);
    if (!server)
        show_error("The automation server cannot start: %s", error.c_str());
    return server;
}

std::unique_ptr<AutomationSocketServer> start_window_automation_server(CTarnApp& app) {
    install_shell_automation_members(app);
    AutomationSocketServer::Options options;
    // The user's window stays open whatever a client asks.
    options.on_quit = [] {};
    // What a script changed shows at once.
    options.after_call = [](const char*) {
        // The redraw service is optional, so it is tested at each call.
        if (g_db_services.redraw_view)
            g_db_services.redraw_view();
    };
    std::string error;
    auto server = listening_server(std::move(options), error);
    // A failure goes to the status line, since the window is usable without the server; the caller
    // receives a null pointer.
    if (!server)
        show_status("Scripts are not served by this window: %s", error.c_str());
    return server;
}
