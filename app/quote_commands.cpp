/*
 * Connects the quote form and its interpreter to the program's shell. Registration fills three
 * sets of callbacks, for the interpreter, the form's host and the shell, and adds the two commands
 * that open the form. The form then reaches the job and the main window through these callbacks,
 * while the shell uses them to query, mark and close the form. A restore begins in the host
 * callback, which remembers the file and posts a request; restore_original_job later accepts only
 * that remembered file.
 */
#include "app/quote_commands.h"

#include "app/CTarnDoc.h"
#include "app/ShellHooks.h"
#include "app/app_state.h"
#include "app/dialogs/text_dialogs.h"
#include "app/document_services.h"
#include "app/frame_requests.h"
#include "automation/quote_data.h"
#include "automation/quote_verbs.h"
#include "automation/ui/CMarbeckDlg.h"
#include "automation/ui/Tolvane.h"
#include "foundation/CFolderUtils.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/paths.h"
#include "platform/CRegistry.h"
#include "view/tool_clicks.h"
#include "view/tool_state.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <filesystem>
#include <memory>
#include <system_error>

namespace {

std::function<QWidget*()> g_main_window;
// A QPointer turns null by itself when the window is destroyed, so the next message creates a new
// window instead of using a dead one.
QPointer<CShowTextDialog> g_message_window;
// The customer's job copy the quote form saved last: the one file a restore takes.
CString g_saved_customer_job;

QWidget* main_window() {
    return g_main_window ? g_main_window() : nullptr;
}

void refresh_layers() {
    if (shell_hooks().refresh_layers_ui)
        shell_hooks().refresh_layers_ui();
    if (shell_hooks().invalidate_view_window)
        shell_hooks().invalidate_view_window();
}

// Null or empty text closes the window. The texts "A", "B" and "" in turn create it with A, append
// B and close it.
void status_message_window(const char* text) {
    if (!text || !*text) {
        if (g_message_window)
            g_message_window->close();
        return;
    }
    if (g_message_window) {
        g_message_window->viewer()->appendPlainText(QString::fromLatin1(text));
        return;
    }
    g_message_window = new CShowTextDialog("Vantic DFM", CString(text), true, main_window());
    g_message_window->setObjectName("vanticDfmMessage");
    g_message_window->show();
}

void cursor_report_click(TOOL_STATE&) {
    if (!quote)
        return;
    // The answer is computed during the click, but the timer reads it only when the event loop
    // runs. The form may be gone by then, so quote and the window are tested again.
    update_cursor_answer();
    // The click is reported to the form after the click's own handling.
    QTimer::singleShot(0, [] {
        if (quote && CMarbeckDlg::instance())
            CMarbeckDlg::instance()->signal_click(
                QString::fromLatin1(quote->cursor_answer.GetString()));
    });
}

void fill_quote_hooks() {
    QUOTE_HOOKS& h = g_quote_hooks;
    h.open_job_quietly = [](const char* path) { return replace_job_from_file(path); };
    // Without a current document a new job is started instead. The layers are refreshed in both
    // cases.
    h.delete_contents = [] {
        if (g_current_doc)
            g_current_doc->DeleteContents();
        else
            new_job(true);
        refresh_layers();
    };
    h.delete_selected = [] { delete_selected(); };
    h.refresh_layers = refresh_layers;
    h.redraw_view = [] {
        if (shell_hooks().invalidate_view_window)
            shell_hooks().invalidate_view_window();
    };
    // State 1 maximises and 2 minimises; every other value shows the window at normal size.
    h.show_quote_window = [](int state) {
        CMarbeckDlg* w = CMarbeckDlg::instance();
        if (!w)
            return;
        if (state == 1)
            w->showMaximized();
        else if (state == 2)
            w->showMinimized();
        else
            w->showNormal();
    };
    h.tile_quote_window = [](int width) {
        CMarbeckDlg* w = CMarbeckDlg::instance();
        return w && w->tile(width, main_window());
    };
    h.set_quote_window_title = [](const char* title) {
        if (CMarbeckDlg* w = CMarbeckDlg::instance())
            w->setWindowTitle(QString::fromLatin1(title));
    };
    h.minimise_main_window = [](bool minimise) {
        // Static, so that the geometry taken when minimising is still there in the later call that
        // restores it.
        static QRect saved;
        QWidget* w = main_window();
        if (!w)
            return;
        if (minimise) {
            // For a maximised window geometry() would give the maximised size, so the normal
            // geometry is saved. Such a window therefore comes back at its normal size, not
            // maximised.
            saved = w->isMaximized() ? w->normalGeometry() : w->geometry();
            w->showMinimized();
        } else {
            w->showNormal();
            // The rectangle is invalid until the first minimise, and a restore before that leaves
            // the window's placement alone.
            if (saved.isValid())
                w->setGeometry(saved);
        }
    };
    h.show_main_window = [](bool show) {
        QWidget* w = main_window();
        if (!w)
            return;
        if (show) {
            w->showNormal();
            w->raise();
            w->activateWindow();
        } else {
            w->showMinimized();
        }
    };
    h.status_message_window = status_message_window;
    h.create_trace_window = []() -> IQuoteTraceWindow* { return new CDebugDlg(nullptr); };
}

void open_quote_form(const CString& file) {
    CMarbeckDlg::start_quote_window(QString::fromLocal8Bit(file.GetString()));
}

} // namespace

// The text is copied to the heap because the request is handled after this call has returned;
// restore_original_job takes ownership. Null becomes an empty text, which that function ignores.
void restore_bin_message(const char* text) {
    post_frame_app_message(k_request_restore_original,
                           long(reinterpret_cast<intptr_t>(new CString(text ? text : ""))));
}

// The result is true on every path, so it says that the request was handled, not that the job was
// restored. The text is owned from the first line on and is freed at each return.
bool restore_original_job(CString* path) {
    const std::unique_ptr<CString> owned(path);
    if (!owned || owned->IsEmpty())
        return true;
    // Only the form's own copy, and only when it is there: otherwise the job stays as it is.
    std::error_code ec;
    // With the error code overload a file system error counts as a missing file and does not
    // throw.
    const bool exists = std::filesystem::is_regular_file(owned->GetString(), ec);
    if (g_saved_customer_job.IsEmpty() || !same_file_name(*owned, g_saved_customer_job) ||
        !exists) {
        show_error("The customer's job was not restored: '%s' is not the quote form's saved copy",
                   owned->GetString());
        return true;
    }
    show_progress("Restoring");
    const bool ok = replace_job_from_file(*owned);
    show_progress(nullptr);
    if (ok)
        show_status("Original job data restored");
    CFolderUtils::RemoveAll(folder_of(*owned));
    // With the name emptied, a second request for the same path is refused.
    g_saved_customer_job.Empty();
    return true;
}

void register_quote_commands(CommandRouter& router, std::function<QWidget*()> main_window_fn,
                             std::function<CString()> profile_key) {
    g_main_window = std::move(main_window_fn);
    fill_quote_hooks();
    CMarbeckDlg::HOST& host = CMarbeckDlg::host();
    host.profile_key = profile_key;
    host.app_state = [] { return g_app_state; };
    host.restore_job = [](const QString& file) {
        // The name is stored before the request is posted, since the handler compares against it.
        // It uses the local 8-bit encoding, as open_quote_form does in the other direction.
        g_saved_customer_job = CString(file.toLocal8Bit().constData());
        restore_bin_message(g_saved_customer_job);
    };
    // A folder outside the form's own folders that its lines may name (empty: none).
    if (profile_key) {
        // The key function is called once here for the folder, and is also kept by the host for
        // later use.
        const CString key = profile_key();
        if (!key.IsEmpty())
            CRegistry().GetString(key + "\\Persistance\\Marbeck", "AllowedFolder",
                                  g_quote_extra_folder);
    }
    ShellHooks& sh = shell_hooks();
    sh.quote_window_open = [] { return quote != nullptr; };
    sh.mark_quote_data_changed = [](bool modified) { mark_quote_data_changed(modified); };
    // The document goes: the window goes with it at once.
    sh.close_quote_window = [] {
        if (CMarbeckDlg* w = CMarbeckDlg::instance()) {
            // The placement must be saved while the window still exists.
            w->save_placement();
            w->destroy_now();
        }
    };
    sh.restore_original_job = [](long argument) {
        return restore_original_job(reinterpret_cast<CString*>(argument));
    };
    register_tool_click(33299, cursor_report_click);
    router.add(CommandRouter::Document, k_cmd_vantic_dfm,
               [] { run_guarded([] { open_quote_form(CString()); }); });
    router.add(CommandRouter::Document, k_cmd_quote_request, [] {
        run_guarded([] {
            CString file;
            // Without a document, or with no quote file in it, the form opens empty and the job
            // keeps its name.
            if (g_current_doc)
                file = g_current_doc->quote_file;
            if (!file.IsEmpty()) {
                set_job_name(file);
                post_frame_app_message(k_request_name_job, 1);
            }
            open_quote_form(file);
        });
    });
}

// Clears the four shell hooks that registration sets; a shell hook added there needs its line here
// too.
void unregister_quote_commands() {
    ShellHooks& sh = shell_hooks();
    sh.quote_window_open = nullptr;
    sh.mark_quote_data_changed = nullptr;
    sh.close_quote_window = nullptr;
    sh.restore_original_job = nullptr;
}
