#include "app/CMainFrame.h"

#include "view/ui/CTarnView.h"

#include "app/CTarnDoc.h"
#include "app/ShellHooks.h"
#include "app/app_state.h"
#include "app/document_services.h"
#include "app/frame_requests.h"
#include "export/bmp_print_commands.h"
#include "foundation/messages.h"
#include "foundation/paths.h"
#include "platform/MessageSink.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QInputDialog>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QStatusBar>
#include <QUrl>

#include <memory>

CMainFrame* g_main_frame = nullptr;

namespace {

struct MENU_ITEM {
    // 0 an item, 1 opens a popup, 2 closes it, 3 a separator.
    int kind;
    unsigned id;
    const char* text;
    // What the status bar shows while the item is highlighted.
    const char* prompt = nullptr;
};

// The main menu; the texts carry their mnemonics and, after a tab, their accelerators.
const MENU_ITEM k_main_menu[] = {
    {1, 0, "&File"},
    {0, 57600, "&New\tCtrl+N"},
    {0, 57601, "&Open...\tCtrl+O"},
    {0, 57603, "&Save\tCtrl+S"},
    {0, 57604, "Save &As..."},
    {0, 33040, "Save By &Board Layer..."},
    {0, 33023, "&Revert To Saved"},
    {0, 33922, "Open Sample &Job"},
    {1, 0, "&Milestone"},
    {0, 33027, "&Save Milestone"},
    {0, 33028, "&Revert To Milestone"},
    {2, 0, nullptr},
    {1, 0, "Save &Options"},
    {0, 33408, "&Preferences..."},
    {2, 0, nullptr},
    {3, 0, nullptr},
    {1, 0, "Print To \".bmp\" File"},
    {0, 33276, "Print &View...", "Make a .bmp file of the current view"},
    {0, 33277, "Print View By &Board Layer...",
     "One .bmp file per board layer as it appears in curernt view"},
    {0, 33278, "Print &Frame...", "Make a .bmp file of the data inside the frame"},
    {0, 33279, "Print Frame By Board &Layer...", "One .bmp file per board layer inside frame"},
    {2, 0, nullptr},
    {3, 0, nullptr},
    {0, 33216, "A&utoSave"},
    {0, 33217, "AutoSave &Period..."},
    {3, 0, nullptr},
    {0, 57665, "E&xit"},
    {2, 0, nullptr},
    {1, 0, "&View"},
    {0, 32808, "Zoom &Up\tPgUp"},
    {0, 32809, "Zoom &Down\tPgDn"},
    {0, 32811, "To Show &All\tHome"},
    {0, 33097, "&Center Display At Cursor\tEnd"},
    {0, 33004, "Refres&h\tShift+End"},
    {3, 0, nullptr},
    {0, 32789, "Display &Grid\tG"},
    {0, 33710, "Copy Vie&w To Clipboard"},
    {0, 59407, "&Navigation\tShift+F12"},
    {3, 0, nullptr},
    {0, 59393, "&Status Bar"},
    {2, 0, nullptr},
    {1, 0, "&Setup"},
    {1, 0, "&Advanced"},
    {0, 33825, "Register for .&bin files"},
    {2, 0, nullptr},
    {0, 33090, "Restore &Factory Defaults"},
    {2, 0, nullptr},
    {1, 0, "&Help"},
    {0, 57664, "&About Quillon..."},
    {2, 0, nullptr},
};

QString to_qt(const CString& text) {
    return QString::fromUtf8(text.GetString());
}

} // namespace

CMainFrame::CMainFrame(CommandRouter& router) : router_(router) {
    g_main_frame = this;
    setObjectName("mainFrame");
    setWindowTitle(to_qt(g_app_title.IsEmpty() ? CString("Quillon") : g_app_title));
    resize(1024, 768);
    setAcceptDrops(true);

    view_area_ = new CTarnView(&router_, this);
    setCentralWidget(view_area_);

    statusBar()->setObjectName("statusBar");
    register_frame_commands();
    build_menus();

    autosave_timer_.setTimerType(Qt::VeryCoarseTimer);
    connect(&autosave_timer_, &QTimer::timeout, this, [this] { on_autosave_timer(); });
    request_timer_.setSingleShot(true);
    connect(&request_timer_, &QTimer::timeout, this, [this] { run_requests(); });

    ShellHooks& hooks = shell_hooks();
    hooks.is_frame_ready = [this] { return IsFrameReady(); };
    hooks.post_frame_command = [this](unsigned id) { post_command(id); };
    hooks.send_frame_command = [this](unsigned id) { return send_command(id); };
    hooks.post_frame_app_message = [this](int kind, long argument) {
        post_app_message(kind, argument);
    };
    // With a window, bitmaps in screen colours are the view's own picture.
    g_bmp_screen_writer = write_view_screen_bmp;
    // The user-interface settings are loaded with the frame; from now on deferred requests run.
    if (g_app_state < 2)
        g_app_state = 2;
}

CMainFrame::~CMainFrame() {
    ShellHooks& hooks = shell_hooks();
    hooks.is_frame_ready = nullptr;
    hooks.post_frame_command = nullptr;
    hooks.send_frame_command = nullptr;
    hooks.post_frame_app_message = nullptr;
    g_bmp_screen_writer = nullptr;
    router_.clear(CommandRouter::Frame);
    if (g_main_frame == this)
        g_main_frame = nullptr;
}

void CMainFrame::register_frame_commands() {
    router_.add(
        CommandRouter::Frame, 33216, [this] { toggle_autosave(); },
        [this](CCmdUI& ui) { ui.SetCheck(autosave_running() ? 1 : 0); });
    router_.add(CommandRouter::Frame, 33217, [this] {
        bool ok = false;
        const int minutes =
            QInputDialog::getInt(this, to_qt(g_app_title), "Minutes To Repeat AutoSave",
                                 autosave_minutes_, 2, 120, 1, &ok);
        if (ok)
            set_autosave_period(minutes);
    });
    router_.add(
        CommandRouter::Frame, 59393, [this] { statusBar()->setVisible(!statusBar()->isVisible()); },
        [this](CCmdUI& ui) { ui.SetCheck(statusBar()->isVisible() ? 1 : 0); });
}

QMenu* CMainFrame::add_menu(QMenu* parent, const char* text) {
    if (parent)
        return parent->addMenu(QString::fromUtf8(text));
    return menuBar()->addMenu(QString::fromUtf8(text));
}

QAction* CMainFrame::add_item(QMenu* menu, unsigned id, const char* text) {
    const QString full = QString::fromUtf8(text);
    const int tab = full.indexOf('\t');
    QAction* item = menu->addAction(tab < 0 ? full : full.left(tab));
    if (tab >= 0)
        item->setShortcut(QKeySequence(full.mid(tab + 1)));
    item->setData(id);
    connect(item, &QAction::triggered, this, [this, id] { router_.dispatch(id); });
    actions_[id] = item;
    return item;
}

void CMainFrame::build_menus() {
    std::vector<QMenu*> stack;
    for (const MENU_ITEM& item : k_main_menu) {
        switch (item.kind) {
        case 0:
            if (item.prompt)
                add_item(stack.back(), item.id, item.text)
                    ->setStatusTip(QString::fromUtf8(item.prompt));
            else
                add_item(stack.back(), item.id, item.text);
            break;
        case 1: {
            QMenu* menu = add_menu(stack.empty() ? nullptr : stack.back(), item.text);
            connect(menu, &QMenu::aboutToShow, this, [this] { update_menu_states(); });
            stack.push_back(menu);
            break;
        }
        case 2:
            stack.pop_back();
            break;
        case 3:
            stack.back()->addSeparator();
            break;
        }
    }
    update_menu_states();
}

void CMainFrame::update_menu_states() {
    for (auto& [id, item] : actions_) {
        const CCmdUI ui = router_.update(id);
        item->setEnabled(ui.enabled);
        item->setCheckable(ui.checked >= 0);
        if (ui.checked >= 0)
            item->setChecked(ui.checked == 1);
    }
}

QAction* CMainFrame::action(unsigned id) const {
    const auto it = actions_.find(id);
    return it == actions_.end() ? nullptr : it->second;
}

void CMainFrame::RestoreToolbars() {
    creation_state_ = 2;
}

bool CMainFrame::IsFrameReady() const {
    if (g_app_state < 2)
        return false;
    if (g_app_mode.batch || g_app_mode.show_mode == 0)
        return true;
    return creation_state_ == 2;
}

void CMainFrame::RefreshStatusPane() {
    message_sink().set_status_pane(1, g_status_text);
}

void CMainFrame::post_app_message(int kind, long argument) {
    requests_.push_back(Request{kind, argument});
    if (!request_timer_.isActive())
        request_timer_.start(0);
}

void CMainFrame::post_command(unsigned id) {
    QTimer::singleShot(0, this, [this, id] { router_.dispatch(id); });
}

int CMainFrame::send_command(unsigned id) {
    return router_.dispatch(id) ? 1 : 0;
}

void CMainFrame::run_requests() {
    while (!requests_.empty()) {
        if (g_app_state == 0) {
            request_timer_.start(300);
            return;
        }
        const Request request = requests_.front();
        requests_.pop_front();
        if (request.kind == k_request_scroll_view) {
            // Scrolls queued back to back collapse into the last one.
            while (!requests_.empty() && requests_.front().kind == k_request_scroll_view)
                requests_.pop_front();
        }
        if (!carry_out(request)) {
            requests_.push_front(request);
            request_timer_.start(300);
            return;
        }
    }
}

bool CMainFrame::carry_out(const Request& request) {
    const ShellHooks& hooks = shell_hooks();
    switch (request.kind) {
    case k_request_name_job:
        if (g_current_doc) {
            const CString name = job_name();
            g_current_doc->SetPathName(
                request.argument ? with_extension(name, "bin") : name + ".bin", false);
        }
        return true;
    case k_request_initial_update:
        show();
        return true;
    case k_request_refresh_overview:
        if (hooks.invalidate_navigation_overview)
            hooks.invalidate_navigation_overview();
        return true;
    case k_request_scroll_view:
    case k_request_show_scroll_bars:
    case k_request_restore_original:
    case k_request_set_view_active:
        // The view and the automation server carry these out; they answer false while their
        // precondition does not hold (no view yet, a drawing in progress).
        return !hooks.view_request || hooks.view_request(request.kind, request.argument);
    case k_request_none_10:
    case k_request_none_11:
        return true;
    case k_request_status_text: {
        std::unique_ptr<CString> text(reinterpret_cast<CString*>(request.argument));
        if (text)
            message_sink().set_status_pane(0, *text);
        return true;
    }
    default:
        report_error(15, "Unknnown user message");
        return true;
    }
}

void CMainFrame::set_autosave_period(int minutes) {
    if (minutes >= 2 && minutes <= 120)
        autosave_minutes_ = minutes;
}

void CMainFrame::toggle_autosave() {
    if (autosave_timer_.isActive()) {
        autosave_timer_.stop();
        return;
    }
    // A running timer keeps its period until it is switched off and on again.
    autosave_timer_.start(autosave_minutes_ * 60000);
}

void CMainFrame::on_autosave_timer() {
    if (!g_current_doc || !g_current_doc->IsModified() || g_current_doc->GetPathName().IsEmpty())
        return;
    show_progress("AutoSave");
    post_command(57603);
}

void CMainFrame::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (creation_state_ == 0)
        creation_state_ = 1;
}

bool CMainFrame::SaveModified() {
    if (!g_current_doc || !g_current_doc->IsModified() || g_app_mode.batch || g_verbosity < 1)
        return true;
    CString question;
    question.Format("Save changes to %s?", g_current_doc->GetTitle().GetString());
    // 1 Yes, 0 No, -1 Cancel.
    const int answer = ask_question_box(question, true, true);
    if (answer < 0)
        return false;
    if (answer == 0)
        return true;
    // Yes: the job must really be saved before it may go.
    return send_command(57603) && !g_current_doc->IsModified();
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    if (!SaveModified()) {
        event->ignore();
        return;
    }
    g_app_state = 3;
    autosave_timer_.stop();
    request_timer_.stop();
    QMainWindow::closeEvent(event);
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
    if (creation_state_ >= 1 && event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event) {
    std::vector<CString> paths;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            paths.push_back(CString(url.toLocalFile().toUtf8().constData()));
    if (paths.empty() || !g_current_doc)
        return;
    event->acceptProposedAction();
    // One file or folder is opened as the document; several are imported into the job together,
    // so that the last one does not replace the others.
    if (paths.size() == 1)
        g_current_doc->OnOpenDocument(paths.front());
    else
        g_current_doc->ImportFiles(paths);
}
