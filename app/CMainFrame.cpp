#include "app/CMainFrame.h"

#include "app/edit_commands.h"

#include "view/ui/CTarnView.h"

#include "app/CCmdCustomToolBar.h"
#include "app/CFileExport.h"
#include "app/CHelpWindow.h"
#include "app/CTarnDoc.h"
#include "app/CWaitCursor.h"
#include "app/ShellHooks.h"
#include "app/app_state.h"
#include "app/blankout_commands.h"
#include "app/command_icons.h"
#include "app/current_net_text.h"
#include "app/dialog_commands.h"
#include "app/dialogs/CSelectFolderDialog.h"
#include "app/dialogs/numeric_dialogs.h"
#include "app/document_services.h"
#include "app/frame_display_switches.h"
#include "app/frame_go_commands.h"
#include "app/frame_option_commands.h"
#include "app/frame_requests.h"
#include "app/frame_setup_commands.h"
#include "app/main_menu.h"
#include "app/modal_dialogs.h"
#include "app/outline_commands.h"
#include "app/remembered_folders.h"
#include "app/report_commands.h"
#include "app/selection_commands.h"
#include "app/sibling_programs.h"
#include "app/step_repeat_commands.h"
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/LYDESC.h"
#include "database/REPORT_FILE.h"
#include "database/aperture_text.h"
#include "database/db_services.h"
#include "database/layer_operations.h"
#include "database/net_names.h"
#include "export/bmp_print_commands.h"
#include "foundation/APP_SETTINGS.h"
#include "foundation/FoundationHooks.h"
#include "foundation/log_file.h"
#include "foundation/messages.h"
#include "foundation/number_text.h"
#include "foundation/paths.h"
#include "foundation/units.h"
#include "layers_dcodes/ui/ButtonsToolbar.h"
#include "layers_dcodes/ui/CLayersToolbar.h"
#include "platform/CRegistry.h"
#include "platform/MessageSink.h"
#include "platform/ui/floating_windows.h"
#include "platform/ui/window_placement.h"
#include "view/VIEW_OVERLAYS.h"
#include "view/coordinate_display.h"
#include "view/selection_engine.h"
#include "view/selection_state.h"
#include "view/ui/criteria_combo.h"
#include "view/view_window_ops.h"

#include <QAbstractItemView>
#include <QActionGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QDesktopServices>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <system_error>
#include <vector>

CMainFrame* g_main_frame = nullptr;

namespace {

// Esc typed in a field of a bar is the Esc command (33011) there too, as it is wherever the
// keyboard focus is: the view takes the focus. The field's own Esc (undo of the typing) is not
// wanted: the frame drops what was typed and not applied.
class BarEscapeFilter : public QObject {
public:
    BarEscapeFilter(QObject* parent, std::function<void()> on_escape)
        : QObject(parent), on_escape_(std::move(on_escape)) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
            static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
            on_escape_();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> on_escape_;
};

} // namespace

namespace {

QString to_qt(const CString& text) {
    return QString::fromUtf8(text.GetString());
}

// The net table's refill hook while the frame's net box exists.
void refill_frame_net_box();

std::function<QStatusBar*(QWidget*)>& status_bar_factory() {
    static std::function<QStatusBar*(QWidget*)> factory;
    return factory;
}

} // namespace

namespace {

std::function<bool(const QString&)>& url_opener() {
    static std::function<bool(const QString&)> opener;
    return opener;
}

} // namespace

bool CMainFrame::open_url(const QString& url) {
    if (url_opener())
        return url_opener()(url);
    // Local files go by their file URL; no shell ever reads the name.
    const QUrl target = url.contains("://") ? QUrl(url) : QUrl::fromLocalFile(url);
    return QDesktopServices::openUrl(target);
}

void CMainFrame::set_url_opener(std::function<bool(const QString& url)> opener) {
    url_opener() = std::move(opener);
}

void CMainFrame::set_status_bar_factory(std::function<QStatusBar*(QWidget* parent)> factory) {
    status_bar_factory() = std::move(factory);
}

CMainFrame::CMainFrame(CommandRouter& router)
    : router_(router), recent_files_("Recent File List", "File%d", k_recent_file_count),
      favourite_dirs_("Favorite Directories", "Dir%d", 5),
      favourite_positions_("Favorite Positions", "XYZ%d", 6),
      recent_macros_("Recent Macros", "Macro%d", 10) {
    g_main_frame = this;
    setObjectName("mainFrame");
    setWindowTitle(to_qt(g_app_title.IsEmpty() ? CString("Quillon") : g_app_title));
    resize(1024, 768);
    setAcceptDrops(true);

    view_area_ = new CTarnView(&router_, this);
    setCentralWidget(view_area_);

    // Without its status bar the window cannot show prompts or the status line: nothing else is
    // built and the application ends its start-up with the reason.
    QStatusBar* status = status_bar_factory() ? status_bar_factory()(this) : new QStatusBar(this);
    if (!status) {
        write_log("The main window's status bar could not be created");
        return;
    }
    status->setObjectName("statusBar");
    setStatusBar(status);
    register_frame_commands();
    build_menus();
    // The prompts of commands (a tool without its own prompt shows its command's) come from
    // the menu's rows.
    foundation_hooks().load_string_resource = [](unsigned id) {
        return CString(command_prompt_resource(id).c_str());
    };
    create_bars();
    bar_update_timer_.setInterval(250);
    connect(&bar_update_timer_, &QTimer::timeout, this, [this] {
        update_menu_states();
        update_bar_controls();
    });
    bar_update_timer_.start();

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
    hooks.add_recent_file = [this](const char* path) { recent_files_.Add(path); };
    hooks.document_state_changed = [this] { update_caption(); };
    update_caption();
    // With a window, bitmaps in screen colours are the view's own picture.
    g_bmp_screen_writer = write_view_screen_bmp;
    hooks.refresh_layers_ui = [this] {
        update_bar_controls();
        refill_net_box();
        // The layer list's rows now, not at its next look round: an opened or imported job
        // shows its layers' names and colours with its first picture.
        if (CLayersToolbar* layers = CLayersToolbar::current())
            layers->check_rows();
    };
    hooks.view_has_focus = [this] { return view_area_->hasFocus(); };
    hooks.set_view_focus = [this] { view_area_->setFocus(Qt::OtherFocusReason); };
    // The user-interface settings are loaded with the frame; from now on deferred requests run.
    if (g_app_state < 2)
        g_app_state = 2;
    created_ = true;
}

void CMainFrame::update_caption() {
    const QString program = to_qt(g_app_title.IsEmpty() ? CString("Quillon") : g_app_title);
    if (!g_current_doc) {
        setWindowTitle(program);
        return;
    }
    setWindowTitle(QString("%1[*] - %2").arg(to_qt(g_current_doc->GetTitle()), program));
    setWindowModified(g_current_doc->IsModified());
}

CMainFrame::~CMainFrame() {
    // The bars' value boxes apply their text when they lose the focus, which their deletion (after
    // this object's members, the bar controls' cache among them, are gone) would otherwise set
    // off: they are cut off from this window first.
    for (QLineEdit* box : findChildren<QLineEdit*>())
        disconnect(box, nullptr, this, nullptr);
    SaveToolbars();
    // The Favorites bar's buttons go to the profile now, only when they were edited.
    if (favorites_bar_)
        favorites_bar_->buttons().save_if_modified();
    // The user-interface settings go with the window, only after a layout was applied.
    if (created_ && creation_state_ == 2 && !g_app_mode.batch) {
        save_window_placement();
        save_last_used_directory(profile_key_);
        if (!save_remembered_folders(profile_key_))
            write_log("The remembered folders could not be stored under %s",
                      profile_key_.GetString());
        if (!save_report_file_name(profile_key_))
            write_log("The report file name could not be stored under %s",
                      profile_key_.GetString());
    }
    bar_update_timer_.stop();
    ShellHooks& hooks = shell_hooks();
    hooks.is_frame_ready = nullptr;
    hooks.post_frame_command = nullptr;
    hooks.send_frame_command = nullptr;
    hooks.post_frame_app_message = nullptr;
    if (created_) {
        hooks.add_recent_file = nullptr;
        hooks.document_state_changed = nullptr;
        hooks.refresh_layers_ui = nullptr;
        hooks.view_has_focus = nullptr;
        hooks.set_view_focus = nullptr;
        g_bmp_screen_writer = nullptr;
        if (g_db_services.refill_net_picker == refill_frame_net_box)
            g_db_services.refill_net_picker = nullptr;
    }
    router_.clear(CommandRouter::Frame);
    unregister_dialog_commands();
    // The export command belongs to the frame's dialogs: it goes with the frame.
    router_.remove(CommandRouter::Document, 33829);
    if (g_main_frame == this)
        g_main_frame = nullptr;
}

void CMainFrame::register_frame_commands() {
    router_.add(
        CommandRouter::Frame, 33216, [this] { toggle_autosave(); },
        [this](CCmdUI& ui) { ui.SetCheck(autosave_running() ? 1 : 0); });
    router_.add(CommandRouter::Frame, 33217, [this] {
        int32_t minutes = autosave_minutes_;
        CDialogInt dialog("Minutes To Repeat AutoSave", &minutes, 2, 120, this);
        if (run_modal(dialog) == QDialog::Accepted)
            set_autosave_period(minutes);
    });
    register_dialog_commands(router_, this);
    router_.add(
        CommandRouter::Frame, 59393, [this] { statusBar()->setVisible(!statusBar()->isVisible()); },
        [this](CCmdUI& ui) { ui.SetCheck(statusBar()->isVisible() ? 1 : 0); });
    register_frame_option_commands(router_);
    register_frame_display_switches(router_);
    register_export_commands(router_, this);
    register_report_commands(router_, this);
    router_.add(CommandRouter::Frame, 32901, [] {
        set_status_text("");
        center_on(0, 0, true);
    });
    router_.add(CommandRouter::Frame, 57667, [this] { open_help_file(); });
    register_help_links();
    register_frame_go_commands(router_);
    register_frame_setup_commands(router_);
    register_blankout_commands(router_);
    // Select > Global: New, Add and Remove; the view takes the keyboard focus back.
    for (const auto& [id, mode] : {std::pair<unsigned, int>{1096, 0}, {1097, 1}, {1098, -1}})
        router_.add(CommandRouter::Frame, id, [this, mode] {
            select_global(mode);
            view_area_->setFocus(Qt::OtherFocusReason);
        });
    register_selection_commands(router_, [this] { view_area_->setFocus(Qt::OtherFocusReason); });
    register_outline_commands(router_);
    register_select_all_commands(router_);
    register_favourite_commands();
    register_current_bar_commands();
    register_position_bar_commands();
    // The Favorites bar's buttons, and Alt+1 .. Alt+9 for its first nine.
    for (unsigned id = k_favorites_first_id; id <= k_favorites_last_id; ++id)
        router_.add(CommandRouter::Frame, id, [this, id] {
            if (favorites_bar_)
                favorites_bar_->RunButton(id);
        });
    for (unsigned k = 0; k < 9; ++k) {
        const unsigned id = k_favorites_alt_first_id + k;
        router_.add(CommandRouter::Frame, id, [this, k] {
            if (favorites_bar_)
                favorites_bar_->RunButton(k_favorites_first_id + k);
        });
        auto* key = new QAction(QString("Favorite %1").arg(k + 1), this);
        key->setShortcut(QKeySequence(QString("Alt+%1").arg(k + 1)));
        key->setData(id);
        connect(key, &QAction::triggered, this, [this, id] { router_.dispatch(id); });
        addAction(key);
    }
    // Commands with a key of the window and no menu item.
    for (const FRAME_KEY& k : frame_keys()) {
        auto* key = new QAction(QString::fromUtf8(k.name), this);
        key->setShortcut(QKeySequence(QString::fromStdString(portable_key_text(k.key))));
        key->setData(k.id);
        connect(key, &QAction::triggered, this, [this, id = k.id] { router_.dispatch(id); });
        addAction(key);
    }
    // Alt+F7: the Tools menu as a popup at the mouse.
    router_.add(CommandRouter::Frame, 33139, [this] {
        for (QAction* top : menuBar()->actions())
            if (top->menu() && top->text() == "&Tools") {
                update_menu_states();
                top->menu()->popup(QCursor::pos());
                return;
            }
    });
    // Ctrl+Shift+F3: the whole view is drawn again and the progress text cleared.
    router_.add(CommandRouter::Frame, 33584, [] {
        CWaitCursor wait;
        invalidate_view();
        clear_progress_text();
    });
    // Ctrl+Shift+F12 is reserved: the key is taken so that it reaches nothing else, and it
    // changes nothing.
    router_.add(CommandRouter::Frame, 33799, [] {});
    // The AddOns bar: the module program with one of its modules.
    // A program that is not installed beside this one disables its commands, and the tooltip
    // says so; the commands start it once it is there.
    for (const PROGRAM_COMMAND& button : k_addon_buttons)
        router_.add(
            CommandRouter::Frame, button.id,
            [module = button.name] { start_sibling_program(k_module_program, module); },
            [](CCmdUI& ui) { enable_if_installed(ui, k_module_program); });
    // The Tools menu's programs; the layer organizer is offered while the job holds elements.
    for (const PROGRAM_COMMAND& tool : k_tool_programs)
        router_.add(
            CommandRouter::Frame, tool.id, [name = tool.name] { start_tool(name); },
            [id = tool.id, name = tool.name](CCmdUI& ui) {
                if (!enable_if_installed(ui, name))
                    return;
                if (id == 33883)
                    ui.Enable(!database_is_empty());
            });
    // Ctrl+PgUp / Ctrl+PgDn: to the latest result window, or back to the view from there.
    router_.add(CommandRouter::Frame, 1726, [this] {
        if (!focus_last_floating_window())
            view_area_->setFocus(Qt::ShortcutFocusReason);
    });
    router_.add(
        CommandRouter::Frame, 33772, [] { show_log_file(); },
        [](CCmdUI& ui) { ui.Enable(is_log_open()); });
    for (unsigned k = 0; k < k_recent_file_count; ++k)
        router_.add(
            CommandRouter::Frame, k_recent_file_first + k, [this, k] { open_recent_file(k); },
            [this, k](CCmdUI& ui) { list_item_update(recent_files_, k, ui); });
}

void CMainFrame::register_current_bar_commands() {
    // The Only switches of the Current bar and the Custom Properties bar: each limits the work
    // to the current layer, D code, net or custom property, and gives the keyboard focus back to
    // the view.
    struct ONLY_SWITCH {
        unsigned id;
        bool (*only)();
        void (*flip)();
    };
    static constexpr ONLY_SWITCH k_only[] = {
        {1251, [] { return !g_selection_state.all_layers(); },
         [] { g_selection_state.set_layer_scope(!g_selection_state.all_layers()); }},
        {1252, [] { return !g_selection_state.all_dcodes(); },
         [] { g_selection_state.set_all_dcodes(!g_selection_state.all_dcodes()); }},
        {1253, [] { return g_selection_state.all_nets == 0; },
         [] { g_selection_state.all_nets = g_selection_state.all_nets ? 0 : 1; }},
        {1863, [] { return g_selection_state.all_properties == 0; },
         [] { g_selection_state.all_properties = g_selection_state.all_properties ? 0 : 1; }},
    };
    for (const ONLY_SWITCH& row : k_only)
        router_.add(
            CommandRouter::Frame, row.id,
            [this, flip = row.flip] {
                flip();
                view_area_->setFocus(Qt::OtherFocusReason);
            },
            [only = row.only](CCmdUI& ui) { ui.SetCheck(only() ? 1 : 0); });
}

void CMainFrame::register_position_bar_commands() {
    // Relative (R) and Polar switch the display of the cursor's position; neither acts while the
    // closest-element distance is shown.
    router_.add(
        CommandRouter::Frame, 1271,
        [this] {
            set_cursor_relative(!g_coordinate_display.relative);
            update_bar_controls();
            view_area_->setFocus(Qt::OtherFocusReason);
        },
        [](CCmdUI& ui) {
            ui.Enable(!g_coordinate_display.delta);
            ui.SetCheck(g_coordinate_display.relative ? 1 : 0);
        });
    router_.add(
        CommandRouter::Frame, 1738,
        [this] {
            g_coordinate_display.polar = !g_coordinate_display.polar;
            update_bar_controls();
            view_area_->setFocus(Qt::OtherFocusReason);
        },
        [](CCmdUI& ui) {
            ui.Enable(!g_coordinate_display.delta);
            ui.SetCheck(g_coordinate_display.polar ? 1 : 0);
        });
    router_.add(CommandRouter::Frame, 33605, [this] {
        set_relative_origin_at_cursor();
        update_bar_controls();
    });
    // View > Coordinates Display > Absolute Origin (0, 0) and Relative Origin: the two display
    // modes as radio rows (Relative (R) switches between them); the labels follow.
    for (const bool relative : {false, true})
        router_.add(
            CommandRouter::Frame, relative ? 32907u : 32906u,
            [this, relative] {
                set_cursor_relative(relative);
                update_bar_controls();
                view_area_->setFocus(Qt::OtherFocusReason);
            },
            [relative](CCmdUI& ui) { ui.SetRadio(g_coordinate_display.relative == relative); });
    // Coordinate entry: the label buttons in the form the display shows, Go > Coordinates and
    // Go > Polar in theirs.
    const auto polar_shown = [] {
        return g_coordinate_display.polar && !g_coordinate_display.delta;
    };
    router_.add(CommandRouter::Frame, 1278,
                [this, polar_shown] { run_coordinate_entry(true, polar_shown(), this); });
    router_.add(CommandRouter::Frame, 1279,
                [this, polar_shown] { run_coordinate_entry(false, polar_shown(), this); });
    router_.add(CommandRouter::Frame, 33252, [this] { run_coordinate_entry(true, false, this); });
    // The view's X and Y keys: as the label buttons.
    router_.add(CommandRouter::Frame, 33253,
                [this, polar_shown] { run_coordinate_entry(true, polar_shown(), this); });
    router_.add(CommandRouter::Frame, 33254,
                [this, polar_shown] { run_coordinate_entry(false, polar_shown(), this); });
    router_.add(CommandRouter::Frame, 33255, [this] { run_coordinate_entry(true, true, this); });
}

void CMainFrame::list_item_update(const CRecentFileList& list, unsigned k, CCmdUI& ui) {
    ui.Enable(k < list.size());
    if (k < list.size()) {
        CString text;
        if (k < 9)
            text.Format("&%u %s", k + 1, list[k].GetString());
        else
            text.Format("1&0 %s", list[k].GetString());
        ui.SetText(text);
    }
}

void CMainFrame::register_help_links() {
    const auto open_link = [](const char* url) {
        if (!open_url(QString::fromUtf8(url)))
            show_error("Cannot open %s", url);
    };
    router_.add(CommandRouter::Frame, 33039, [open_link] { open_link(k_product_website_url); });
    router_.add(CommandRouter::Frame, 33767, [open_link] { open_link(k_product_forum_url); });
    router_.add(CommandRouter::Frame, 33789, [open_link] { open_link(k_quote_page_url); });
    router_.add(CommandRouter::Frame, 34059, [] {
        const CString folder = documentation_folder();
        if (!QFileInfo(to_qt(folder)).isDir()) {
            show_error("The documentation folder %s is missing", folder.GetString());
            return;
        }
        if (!open_url(to_qt(folder)))
            show_error("Cannot open %s", folder.GetString());
    });
}

void CMainFrame::register_favourite_commands() {
    for (unsigned k = 0; k < 5; ++k)
        router_.add(
            CommandRouter::Frame, 33245 + k,
            [this, k] {
                if (k >= favourite_dirs_.size())
                    return;
                const CString folder = favourite_dirs_[k];
                std::error_code ec;
                std::filesystem::path path(folder.GetString());
                // An entry may name a file: its folder is meant.
                if (!std::filesystem::is_directory(path, ec))
                    path = path.parent_path();
                std::filesystem::current_path(path, ec);
                if (ec)
                    show_error("Cannot change to the directory %s: %s", folder.GetString(),
                               ec.message().c_str());
                else
                    show_status("Current directory: %s", path.string().c_str());
            },
            [this, k](CCmdUI& ui) { list_item_update(favourite_dirs_, k, ui); });
    router_.add(
        CommandRouter::Frame, 33250,
        [this] {
            std::error_code ec;
            const std::string folder = std::filesystem::current_path(ec).string();
            if (!ec)
                favourite_dirs_.Add(folder.c_str());
        },
        [](CCmdUI& ui) {
            std::error_code ec;
            const std::string folder = std::filesystem::current_path(ec).string();
            CString text;
            text.Format("&Add '%s' As Favorite", folder.c_str());
            ui.SetText(text);
        });
    router_.add(CommandRouter::Frame, 33251, [this] {
        CString folder = current_directory(false);
        if (!select_folder(folder, "Add New Favorite", DIALOG_FOLDER::Job))
            return;
        // The list keeps folders without their final separator, as Add Current does.
        folder = folder_without_separator(folder);
        favourite_dirs_.Add(folder);
        show_status("Added directory '%s'", folder.GetString());
    });
    // Setup > Startup Directory > Choose.
    router_.add(
        CommandRouter::Frame, 33213,
        [] {
            CString folder = g_startup_directory;
            if (select_folder(folder, startup_directory_title(), DIALOG_FOLDER::Job))
                choose_startup_directory(folder);
        },
        [](CCmdUI& ui) { ui.SetRadio(startup_directory_mode() == 2); });
    for (unsigned k = 0; k < 6; ++k)
        router_.add(
            CommandRouter::Frame, 33629 + k,
            [this, k] {
                if (k < favourite_positions_.size())
                    go_to_favourite_position(favourite_positions_[k]);
            },
            [this, k](CCmdUI& ui) { list_item_update(favourite_positions_, k, ui); });
    router_.add(CommandRouter::Frame, 33274, [this] {
        const CString entry = favourite_position_text(view_cursor(), g_view_window.zoom);
        favourite_positions_.Add(entry.GetString());
        show_status("Added: %s", entry.GetString());
    });
    router_.add(
        CommandRouter::Frame, 33361,
        [this] {
            while (favourite_positions_.size() > 0)
                favourite_positions_.Remove(0);
        },
        [this](CCmdUI& ui) {
            ui.Enable(favourite_positions_.size() > 0 && !favourite_positions_[0].IsEmpty());
        });
}

void CMainFrame::load_ui_settings(const char* profile_key) {
    profile_key_ = profile_key;
    recent_files_.ReadList(profile_key);
    favourite_dirs_.ReadList(profile_key);
    favourite_positions_.ReadList(profile_key);
    recent_macros_.ReadList(profile_key);
    load_remembered_folders(profile_key);
    load_report_file_name(profile_key);
    if (favorites_bar_)
        favorites_bar_->load(join_path(profile_key, "Persistance", "CustomBar2", nullptr));
    if (!g_app_mode.batch) {
        apply_startup_directory(profile_key);
        restore_window_placement();
    }
    update_menu_states();
}

void CMainFrame::save_window_placement() const {
    if (profile_key_.IsEmpty())
        return;
    const CString section = profile_key_ + "\\Persistance";
    const QRect r = isMaximized() ? normalGeometry() : geometry();
    CRegistry registry;
    registry.SetDword(section, "flags", 0);
    registry.SetDword(section, "showCmd", isMaximized() ? 3 : 1);
    registry.SetDword(section, "x1", uint32_t(r.left()));
    registry.SetDword(section, "y1", uint32_t(r.top()));
    registry.SetDword(section, "x2", uint32_t(r.left() + r.width()));
    registry.SetDword(section, "y2", uint32_t(r.top() + r.height()));
}

bool CMainFrame::restore_window_placement() {
    const CString section = profile_key_ + "\\Persistance";
    const CRegistry registry;
    uint32_t show = 0;
    if (profile_key_.IsEmpty() || !registry.GetDword(section, "showCmd", show))
        return false;
    // A coordinate read as negative becomes 0.
    const auto coordinate = [&](const char* name) {
        uint32_t value = 0;
        registry.GetDword(section, name, value);
        return std::max(int32_t(value), 0);
    };
    const DESKTOP_RECT normal{coordinate("x1"), coordinate("y1"), coordinate("x2"),
                              coordinate("y2")};
    const QRect area = desktop_area();
    if (area.isEmpty())
        return false;
    const DESKTOP_RECT desktop{area.left(), area.top(), area.left() + area.width(),
                               area.top() + area.height()};
    return set_placement_on_desktop(this, normal, show == 3, desktop, 300);
}

void CMainFrame::open_recent_file(unsigned index) {
    if (index >= recent_files_.size() || !g_current_doc)
        return;
    if (!SaveModified())
        return;
    const CString path = recent_files_[index];
    // A file that cannot be opened leaves the list, as it would only fail again.
    if (!g_current_doc->OnOpenDocument(path))
        recent_files_.Remove(index);
}

void CMainFrame::open_help_file() {
    const CString index = documentation_folder() + "/index.html";
    if (!QFileInfo::exists(to_qt(index))) {
        show_error("The manual %s is missing", index.GetString());
        return;
    }
    if (!help_window_)
        help_window_ = new CHelpWindow(to_qt(index), this);
    help_window_->show_contents();
}

QMenu* CMainFrame::add_menu(QMenu* parent, const char* text) {
    if (parent)
        return parent->addMenu(QString::fromUtf8(text));
    return menuBar()->addMenu(QString::fromUtf8(text));
}

QAction* CMainFrame::make_item(unsigned id, const char* text, const char* prompt) {
    auto* item = new QAction(QString::fromStdString(menu_label_text(text)), this);
    const std::string keys = menu_key_text(text);
    set_keys(item, keys);
    // Until its menu is filled the item belongs to the window alone: its keys act from the
    // first frame (typing keys were given to the view).
    if (!keys.empty() && item->shortcutContext() != Qt::WidgetShortcut)
        addAction(item);
    item->setData(id);
    if (prompt)
        item->setStatusTip(QString::fromUtf8(prompt));
    connect(item, &QAction::triggered, this, [this, id] { router_.dispatch(id); });
    actions_[id] = item;
    return item;
}

QAction* CMainFrame::make_follower(QAction* first, unsigned id, const char* text,
                                   const char* prompt) {
    // A command shown in two menus: the first item takes the keys and the updates, this one
    // follows its state and keeps its own text.
    auto* item = new QAction(QString::fromStdString(menu_label_text(text)), this);
    item->setData(id);
    if (prompt)
        item->setStatusTip(QString::fromUtf8(prompt));
    connect(item, &QAction::triggered, this, [this, id] { router_.dispatch(id); });
    const auto follow = [first, item] {
        item->setEnabled(first->isEnabled());
        item->setCheckable(first->isCheckable());
        item->setChecked(first->isChecked());
    };
    connect(first, &QAction::changed, item, follow);
    follow();
    return item;
}

void CMainFrame::set_keys(QAction* item, const std::string& keys) {
    // Several keys are listed with ", "; the menu shows the first.
    QList<QKeySequence> shortcuts;
    for (const QString& key : QString::fromStdString(keys).split(", ", Qt::SkipEmptyParts))
        shortcuts.append(
            QKeySequence(QString::fromStdString(portable_key_text(key.toStdString()))));
    const std::string key = keys.substr(0, keys.find(", "));
    if (!key.empty()) {
        item->setShortcuts(shortcuts);
        if (is_typing_key(key)) {
            // Typing keys act only in the view, so that the fields of the bars take text.
            item->setShortcutContext(Qt::WidgetShortcut);
            view_area_->addAction(item);
        }
    }
}

void CMainFrame::build_menus() {
    // The menu bar's menus and every command's action now; the menus' rows when each is first
    // opened (some hundred items and ninety popups cost the first frame milliseconds).
    const std::span<const MENU_ITEM> rows = main_menu_items();
    int depth = 0;
    for (size_t row = 0; row < rows.size(); ++row) {
        const MENU_ITEM& item = rows[row];
        switch (item.kind) {
        case MENU_ITEM::Item:
            // Items with keys now, so that the keys act from the first frame; the others when
            // first asked for (action).
            if (!menu_key_text(item.text).empty() && actions_.find(item.id) == actions_.end())
                make_item(item.id, item.text, item.prompt);
            break;
        case MENU_ITEM::Popup:
            if (depth++ == 0) {
                QMenu* menu = add_menu(nullptr, item.text);
                unfilled_menus_[menu] = row + 1;
                connect(menu, &QMenu::aboutToShow, this, [this, menu] {
                    fill_menu(menu);
                    update_menu_states();
                });
            }
            break;
        case MENU_ITEM::End:
            --depth;
            break;
        case MENU_ITEM::Separator:
            break;
        }
    }
    // The items take their states once the bars are made too (create_bars).
}

void CMainFrame::fill_menu(QMenu* top) {
    const auto unfilled = unfilled_menus_.find(top);
    if (unfilled == unfilled_menus_.end())
        return;
    const std::span<const MENU_ITEM> rows = main_menu_items();
    // The first row of each id made its action at start; later rows of the same id follow it.
    std::set<unsigned> seen;
    for (size_t row = 0; row < unfilled->second; ++row)
        if (rows[row].kind == MENU_ITEM::Item)
            seen.insert(rows[row].id);
    std::vector<QMenu*> stack{top};
    for (size_t row = unfilled->second; row < rows.size() && !stack.empty(); ++row) {
        const MENU_ITEM& item = rows[row];
        switch (item.kind) {
        case MENU_ITEM::Item: {
            QAction* first = action(item.id);
            stack.back()->addAction(seen.insert(item.id).second
                                        ? first
                                        : make_follower(first, item.id, item.text, item.prompt));
            break;
        }
        case MENU_ITEM::Popup: {
            QMenu* menu = add_menu(stack.back(), item.text);
            connect(menu, &QMenu::aboutToShow, this, [this] { update_menu_states(); });
            stack.push_back(menu);
            break;
        }
        case MENU_ITEM::End:
            stack.pop_back();
            break;
        case MENU_ITEM::Separator:
            stack.back()->addSeparator();
            break;
        }
    }
    unfilled_menus_.erase(unfilled);
}

void CMainFrame::fill_menus() {
    while (!unfilled_menus_.empty())
        fill_menu(unfilled_menus_.begin()->first);
}

namespace {

// The items that show the entries of a list (recent files, favourite directories and positions).
bool is_list_item(unsigned id) {
    return (id >= k_recent_file_first && id < k_recent_file_first + k_recent_file_count) ||
           (id >= 33245 && id <= 33249) || (id >= 33629 && id <= 33634) ||
           (id >= k_cmd_recent_sr_first && id < k_cmd_recent_sr_first + k_recent_sr_grid_count);
}

} // namespace

void CMainFrame::update_menu_states() {
    for (auto& [id, item] : actions_)
        update_item(id, item);
}

void CMainFrame::update_item(unsigned id, QAction* item) {
    const CCmdUI ui = router_.update(id);
    item->setEnabled(ui.enabled);
    item->setCheckable(ui.checked >= 0);
    if (ui.checked >= 0)
        item->setChecked(ui.checked == 1);
    if (ui.radio && !item->actionGroup()) {
        // Shown as a radio mark; the exclusivity is the update handler's.
        auto* group = new QActionGroup(item);
        group->setExclusionPolicy(QActionGroup::ExclusionPolicy::None);
        group->addAction(item);
    }
    if (is_list_item(id)) {
        // Unused entries of the recent-file and favourite lists are not shown.
        item->setVisible(ui.enabled);
        if (ui.enabled)
            item->setText(to_qt(ui.text));
    } else if (!ui.text.IsEmpty()) {
        item->setText(QString::fromStdString(menu_label_text(ui.text)));
    }
    // The item's own tooltip is kept aside while the update gives another (in a table of
    // the window's: a property looked up by name on every item cost more than the rest of
    // the update).
    if (!ui.tip.IsEmpty()) {
        own_tips_.try_emplace(id, item->toolTip());
        item->setToolTip(to_qt(ui.tip));
    } else if (!own_tips_.empty()) {
        if (const auto own = own_tips_.find(id); own != own_tips_.end()) {
            item->setToolTip(own->second);
            own_tips_.erase(own);
        }
    }
}

QAction* CMainFrame::action(unsigned id) const {
    const auto it = actions_.find(id);
    if (it != actions_.end())
        return it->second;
    // A menu command without keys gets its action when it is first asked for (its menu filled,
    // a bar's button, a caller), with the state its update gives.
    for (const MENU_ITEM& row : main_menu_items())
        if (row.kind == MENU_ITEM::Item && row.id == id) {
            auto* self = const_cast<CMainFrame*>(this);
            QAction* item = self->make_item(id, row.text, row.prompt);
            self->update_item(id, item);
            return item;
        }
    return nullptr;
}

namespace {

std::optional<QSize> g_injected_screen_size;

// The bars whose buttons come from a button table.
bool is_buttons_bar(unsigned id) {
    return id == 59392 || id == 59399 || id == 59404;
}

Qt::ToolBarArea toolbar_area(BAR_DESC::Area area) {
    switch (area) {
    case BAR_DESC::Top:
        return Qt::TopToolBarArea;
    case BAR_DESC::Bottom:
        return Qt::BottomToolBarArea;
    case BAR_DESC::Left:
        return Qt::LeftToolBarArea;
    case BAR_DESC::Right:
        return Qt::RightToolBarArea;
    }
    return Qt::TopToolBarArea;
}

Qt::DockWidgetArea dock_area(BAR_DESC::Area area) {
    switch (area) {
    case BAR_DESC::Left:
        return Qt::LeftDockWidgetArea;
    case BAR_DESC::Right:
        return Qt::RightDockWidgetArea;
    case BAR_DESC::Bottom:
        return Qt::BottomDockWidgetArea;
    case BAR_DESC::Top:
        return Qt::TopDockWidgetArea;
    }
    return Qt::TopDockWidgetArea;
}

} // namespace

QAction* CMainFrame::bar_action(unsigned id) {
    if (QAction* existing = action(id))
        return existing;
    // A button whose command has no menu item: routed the same way, its state by the same rule.
    const char* name = bar_button_name(id);
    auto* item = new QAction(name ? QString::fromUtf8(name) : QString("Command %1").arg(id), this);
    if (const char* key = bar_button_key(id)) {
        set_keys(item, key);
        // The button's other keys act in the whole window, also while its bar is hidden.
        if (!is_typing_key(key))
            addAction(item);
    }
    item->setData(id);
    connect(item, &QAction::triggered, this, [this, id] { router_.dispatch(id); });
    actions_[id] = item;
    return item;
}

namespace {

// The bars' button size in pixels from the settings (16 unless a size the bars offer).
int bar_button_size() {
    const int size = g_app_settings.get(settings_field::toolbar_button_size);
    return size == 16 || size == 24 || size == 32 || size == 48 ? size : 16;
}

} // namespace

void CMainFrame::create_bars() {
    const int size = bar_button_size();
    for (const BAR_DESC& desc : main_bars()) {
        const QString name = QString("bar%1").arg(desc.id);
        QWidget* created = nullptr;
        if (desc.kind == BAR_DESC::Resizable) {
            QDockWidget* dock = nullptr;
            if (desc.id == CLayersToolbar::k_bar_id) {
                dock = new CLayersToolbar(this);
            } else {
                dock = new QDockWidget(QString::fromUtf8(desc.title), this);
                dock->setObjectName(name);
                auto* slot = new QLabel(dock);
                slot->setObjectName(name + "Slot");
                dock->setWidget(slot);
                if (desc.id == 59409)
                    dock->setWidget(make_custom_property_panel(dock));
            }
            addDockWidget(dock_area(desc.area), dock);
            created = dock;
        } else {
            // The Favorites bar holds the user's buttons.
            QToolBar* toolbar = desc.id == k_favorites_bar_id
                                    ? favorites_bar_ = new CCmdCustomToolBar(
                                          k_favorites_first_id, k_favorites_last_id, this,
                                          QString::fromUtf8(desc.title))
                                    : is_buttons_bar(desc.id)
                                    ? new ButtonsToolbar(QString::fromUtf8(desc.title), this)
                                    : new QToolBar(QString::fromUtf8(desc.title), this);
            toolbar->setObjectName(name);
            toolbar->setIconSize(QSize(size, size));
            if (auto* buttons = dynamic_cast<ButtonsToolbar*>(toolbar)) {
                // The Main, Editing and Insert bars: the theme's or our own picture for each
                // command.
                std::vector<BUTTON_RECORD> table;
                // The pictures are those of the commands' texts now; a bar draws them when it
                // first shows.
                std::map<uint32_t, QIcon> icons;
                for (unsigned id : desc.buttons) {
                    table.push_back({id, id, 0, 0});
                    icons.emplace(id, command_icon(id, bar_action(id)->text(), size));
                }
                table.push_back({});
                buttons->create(this, desc.id);
                buttons->load_buttons(
                    table.data(), size,
                    [icons](uint32_t id, int px) {
                        const auto it = icons.find(id);
                        return it == icons.end() ? QPixmap() : it->second.pixmap(px, px);
                    },
                    [this](uint32_t id) { return bar_action(id); });
            }
            for (unsigned id : desc.buttons) {
                QAction* item = bar_action(id);
                if (item->icon().isNull())
                    item->setIcon(command_icon(id, item->text(), size));
                if (!dynamic_cast<ButtonsToolbar*>(toolbar))
                    toolbar->addAction(item);
                // Dialog bar buttons are named by their control id.
                if (QWidget* button = toolbar->widgetForAction(item))
                    button->setObjectName(QString("control%1").arg(id));
            }
            fill_dialog_bar(desc.id, toolbar);
            auto* escape = new BarEscapeFilter(toolbar, [this] {
                // Leaving the field must not apply what was typed; the fields then show the
                // values in force again.
                applying_box_ = true;
                router_.dispatch(33011);
                applying_box_ = false;
                zoom_shown_ = -1.0;
                update_bar_controls();
            });
            for (QLineEdit* field : toolbar->findChildren<QLineEdit*>())
                field->installEventFilter(escape);
            addToolBar(toolbar_area(desc.area), toolbar);
            created = toolbar;
        }
        bars_[desc.id] = created;
        router_.add(
            CommandRouter::Frame, desc.id,
            [created] { created->setVisible(!created->isVisible()); },
            [created](CCmdUI& ui) { ui.SetCheck(created->isVisible() ? 1 : 0); });
    }
    router_.add(CommandRouter::Frame, k_cmd_bars_all_on, [this] { show_bar_set(AllOn); });
    router_.add(CommandRouter::Frame, k_cmd_bars_all_off, [this] { show_bar_set(AllOff); });
    router_.add(CommandRouter::Frame, k_cmd_bars_common, [this] { show_bar_set(Common); });
    router_.add(CommandRouter::Frame, k_cmd_bars_default, [] {
        // Replaces any reset request made before: only the bar values go at exit.
        g_restore_defaults = 1;
        show_info("You need to close and restart %s for the changes to take effect.",
                  g_app_title.GetString());
    });
    update_menu_states();
}

namespace {

template <class W> W* control(QWidget* parent, unsigned id) {
    auto* widget = new W(parent);
    widget->setObjectName(QString("control%1").arg(id));
    return widget;
}

// The text of the layer combo's items: the layers with data, "<number> <name>".
QStringList layer_combo_texts() {
    QStringList texts;
    for (int layer = 1; layer <= 255; ++layer) {
        if (!layer_has_data(layer))
            continue;
        const CString& name = layer_desc(layer).name;
        texts << (name.IsEmpty() ? QString::number(layer)
                                 : QString("%1 %2").arg(layer).arg(to_qt(name)));
    }
    return texts;
}

int layer_of_combo_text(const QString& text) {
    return text.section(' ', 0, 0).toInt();
}

} // namespace

namespace {

// The net box as the net table's picker.
class ComboNetPicker : public INetPicker {
public:
    explicit ComboNetPicker(QComboBox* box) : box_(box) {}
    CString current_text() const override { return CString(box_->currentText().toStdString()); }
    void reset() override { box_->clear(); }
    bool add(const char* text) override {
        box_->addItem(QString::fromUtf8(text));
        return true;
    }
    bool select(const char* text) override {
        const int index = box_->findText(QString::fromUtf8(text), Qt::MatchExactly);
        if (index < 0)
            return false;
        box_->setCurrentIndex(index);
        return true;
    }

private:
    QComboBox* box_;
};

// The box shows the current net: its entry when the list has it, else its text typed in.
void show_current_net(QComboBox* box) {
    const QString text = to_qt(net_word_text(g_selection_state.net, false));
    const int index = box->findText(text, Qt::MatchExactly);
    if (index >= 0 && box->currentIndex() != index)
        box->setCurrentIndex(index);
    if (box->currentText() != text)
        box->setEditText(text);
}

void refill_frame_net_box() {
    if (g_main_frame)
        g_main_frame->refill_net_box();
}

} // namespace

void CMainFrame::refill_net_box() {
    auto* box = findChild<QComboBox*>("control1250");
    if (!box || box->view()->isVisible())
        return;
    ComboNetPicker picker(box);
    fill_net_picker(picker);
    show_current_net(box);
}

namespace {

// The property box of the Custom Properties bar: its list, when opened, offers the properties of
// the element last taken over, or the current text alone.
class PropertyCombo : public QComboBox {
public:
    using QComboBox::QComboBox;
    void showPopup() override {
        const QString typed = currentText();
        clear();
        for (const EL_PROP* p = g_selection_state.properties.head; p; p = p->next)
            addItem(to_qt(p->format(false)));
        if (count() == 0)
            addItem(typed);
        setEditText(typed);
        QComboBox::showPopup();
    }
};

} // namespace

QWidget* CMainFrame::make_custom_property_panel(QWidget* parent) {
    auto* panel = new QWidget(parent);
    panel->setObjectName("bar59409Panel");
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(2, 2, 2, 2);
    auto* only = new QToolButton(panel);
    only->setObjectName("control1863");
    QAction* only_action = bar_action(1863);
    only_action->setText("Only");
    only_action->setToolTip("Limit selection to this custom property");
    only->setDefaultAction(only_action);
    row->addWidget(only);
    auto* box = new PropertyCombo(panel);
    box->setObjectName("control1865");
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setToolTip("Current custom property");
    row->addWidget(box, 1);
    // Leaving the box (or Enter) makes its text the current custom property; a text that names
    // no property leaves the current one, which the box shows again.
    const auto apply = [this, box] {
        if (applying_box_)
            return;
        applying_box_ = true;
        const CString text(box->currentText().trimmed().toStdString());
        if (!text.IsEmpty() && text != "?" && !g_selection_state.set_current_property(text, true))
            show_status("'%s' is not a custom property", text.GetString());
        box->setEditText(to_qt(g_selection_state.property_text(false)));
        applying_box_ = false;
    };
    connect(box->lineEdit(), &QLineEdit::editingFinished, this, apply);
    connect(box, &QComboBox::activated, this, [this, box, apply](int index) {
        box->setEditText(box->itemText(index));
        apply();
        view_area_->setFocus(Qt::OtherFocusReason);
    });
    auto* enter = new QToolButton(panel);
    enter->setObjectName("control1864");
    QAction* enter_action = bar_action(1864);
    enter_action->setText("<");
    enter_action->setToolTip("Enter a new custom property");
    enter->setDefaultAction(enter_action);
    row->addWidget(enter);
    return panel;
}

void CMainFrame::add_net_box(QToolBar* bar) {
    auto* box = control<QComboBox>(bar, 1250);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setMinimumContentsLength(12);
    box->setToolTip("Current net (for new elements)");
    const auto apply = [this, box](const QString& typed) {
        if (applying_box_)
            return;
        applying_box_ = true;
        CString text(typed.trimmed().toStdString());
        set_current_net_from_text(true, text);
        show_current_net(box);
        applying_box_ = false;
    };
    // Enter or leaving the box applies what is typed; choosing an entry applies it and gives
    // the focus back to the view.
    connect(box->lineEdit(), &QLineEdit::editingFinished, this,
            [box, apply] { apply(box->currentText()); });
    connect(box, &QComboBox::activated, this, [this, box, apply](int index) {
        apply(box->itemText(index));
        view_area_->setFocus(Qt::OtherFocusReason);
    });
    bar->addWidget(box);
    g_db_services.refill_net_picker = refill_frame_net_box;
    refill_net_box();
}

void CMainFrame::add_value_box(QToolBar* bar, unsigned id, int width, const char* tip,
                               std::function<void(QLineEdit*, const QString&)> apply) {
    auto* box = control<QLineEdit>(bar, id);
    box->setFixedWidth(width);
    box->setToolTip(tip);
    // Enter or leaving the box applies the typed value once: a refusal's message box takes the
    // focus and would apply it a second time.
    connect(box, &QLineEdit::editingFinished, this, [this, box, apply] {
        if (applying_box_)
            return;
        applying_box_ = true;
        apply(box, box->text());
        applying_box_ = false;
        update_bar_controls();
        view_area_->setFocus(Qt::OtherFocusReason);
    });
    bar->addWidget(box);
}

void CMainFrame::fill_dialog_bar(unsigned id, QToolBar* bar) {
    if (id == 59402) {
        // Current: the current layer, the current D code and its shape.
        auto* layers = control<QComboBox>(bar, 1248);
        layers->setMinimumContentsLength(14);
        layers->setToolTip("Current layer");
        connect(layers, &QComboBox::activated, this, [this, layers](int index) {
            const int layer = layer_of_combo_text(layers->itemText(index));
            if (layer >= 1 && layer <= 255)
                g_db_services.set_current_layer(layer);
            view_area_->setFocus(Qt::OtherFocusReason);
        });
        bar->addWidget(layers);
        auto* d = new QLabel("D", bar);
        d->setObjectName("control1604");
        bar->addWidget(d);
        add_value_box(bar, 1249, 60, "Current D code", [](QLineEdit* box, const QString& typed) {
            box->setText(QString::number(g_active_dcode.number));
            bool ok = false;
            const int number = typed.trimmed().toInt(&ok);
            if (!ok)
                show_error("D code: '%s' is not a D code number", typed.toUtf8().constData());
            else if (check_dcode_number(number))
                select_current_dcode(g_active_dcode, number);
        });
        bar->addWidget(control<QLabel>(bar, 1302));
        bar->addWidget(new QLabel("Net", bar));
        add_net_box(bar);
    } else if (id == 59403) {
        // Selection: the selection mode (the element-type criterion every selection passes).
        auto* modes = control<QComboBox>(bar, 1120);
        fill_criteria_combo(modes);
        modes->setToolTip("Selection mode");
        connect(modes, &QComboBox::activated, this, [this](int index) {
            g_selection_state.set_select_mode(index, true);
            view_area_->setFocus(Qt::OtherFocusReason);
        });
        bar->addWidget(modes);
    } else if (id == 59412) {
        // The add-ons are wide buttons that name their module.
        bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    } else if (id == 59413) {
        // Position: the units, the cursor's coordinates and the zoom.
        auto* units = control<QComboBox>(bar, 32934);
        for (int unit = 0; unit < 5; ++unit)
            units->addItem(QString::fromUtf8(unit_name(unit)));
        connect(units, &QComboBox::activated, this, [this](int index) {
            change_units(index);
            update_bar_controls();
            view_area_->setFocus(Qt::OtherFocusReason);
        });
        bar->addWidget(units);
        for (const auto& [label_id, field_id, x_pane] :
             {std::tuple<unsigned, unsigned, bool>{1278, 1272, true}, {1279, 1273, false}}) {
            // The label is a button: it asks for the coordinates to move the cursor to.
            auto* label = control<QToolButton>(bar, label_id);
            label->setText(coordinate_label(x_pane));
            label->setToolTip("Move the cursor to typed coordinates");
            connect(label, &QToolButton::clicked, this,
                    [this, id = label_id] { router_.dispatch(id); });
            bar->addWidget(label);
            auto* field = control<QLineEdit>(bar, field_id);
            field->setReadOnly(true);
            field->setFixedWidth(110);
            bar->addWidget(field);
        }
        bar->addWidget(new QLabel("Zoom:", bar));
        add_value_box(bar, 1739, 90, "Zoom level", [this](QLineEdit* box, const QString& typed) {
            // The box shows the zoom in force again before a refusal is reported.
            zoom_shown_ = g_view_window.zoom;
            box->setText(to_qt(zoom_box_text(zoom_shown_)));
            if (apply_zoom_text(CString(typed.toUtf8().constData())))
                redraw_view();
        });
    }
}

template <class T> T* CMainFrame::bar_control(unsigned id) {
    QPointer<QObject>& kept = bar_controls_[id];
    if (!kept)
        kept = findChild<T*>(QString("control%1").arg(id));
    return qobject_cast<T*>(kept.data());
}

void CMainFrame::set_position_bar_labels() {
    for (const auto& [label_id, x_pane] :
         {std::pair<unsigned, bool>{1278, true}, std::pair<unsigned, bool>{1279, false}})
        if (auto* label = bar_control<QToolButton>(label_id))
            if (label->text() != coordinate_label(x_pane))
                label->setText(coordinate_label(x_pane));
}

void CMainFrame::update_bar_controls() {
    if (auto* zoom = bar_control<QLineEdit>(1739);
        zoom && !zoom->hasFocus() && g_view_window.zoom != zoom_shown_) {
        zoom_shown_ = g_view_window.zoom;
        zoom->setText(to_qt(zoom_box_text(zoom_shown_)));
    }
    if (auto* units = bar_control<QComboBox>(32934))
        if (units->currentIndex() != current_user_unit())
            units->setCurrentIndex(current_user_unit());
    for (const auto& [field_id, x_pane] :
         {std::pair<unsigned, bool>{1272, true}, std::pair<unsigned, bool>{1273, false}}) {
        if (auto* field = bar_control<QLineEdit>(field_id)) {
            const QString text = to_qt(coordinate_text(x_pane));
            if (field->text() != text)
                field->setText(text);
        }
    }
    set_position_bar_labels();
    if (auto* layers = bar_control<QComboBox>(1248)) {
        const QStringList texts = layer_combo_texts();
        QStringList shown;
        for (int i = 0; i < layers->count(); ++i)
            shown << layers->itemText(i);
        if (shown != texts && !layers->view()->isVisible()) {
            layers->clear();
            layers->addItems(texts);
        }
        const int current = g_db_services.current_layer();
        for (int i = 0; i < layers->count(); ++i)
            if (layer_of_combo_text(layers->itemText(i)) == current) {
                if (layers->currentIndex() != i)
                    layers->setCurrentIndex(i);
                break;
            }
    }
    if (auto* modes = bar_control<QComboBox>(1120);
        modes && !modes->view()->isVisible() &&
        modes->currentIndex() != g_selection_state.type_filter)
        modes->setCurrentIndex(g_selection_state.type_filter);
    if (auto* dcode = bar_control<QLineEdit>(1249); dcode && !dcode->hasFocus()) {
        const QString text =
            g_active_dcode.number > 0 ? QString::number(g_active_dcode.number) : "";
        if (dcode->text() != text)
            dcode->setText(text);
    }
    if (auto* property = bar_control<QComboBox>(1865);
        property && !property->hasFocus() && !property->view()->isVisible()) {
        const QString text = to_qt(g_selection_state.property_text(false));
        if (property->currentText() != text)
            property->setEditText(text);
    }
    if (auto* net = bar_control<QComboBox>(1250);
        net && !net->hasFocus() && !net->view()->isVisible())
        show_current_net(net);
    if (auto* shape = bar_control<QLabel>(1302)) {
        const QString text =
            g_active_dcode.number > 0 ? to_qt(aperture_text(g_active_dcode.number, false)) : "";
        if (shape->text() != text)
            shape->setText(text);
    }
}

QWidget* CMainFrame::bar(unsigned id) const {
    const auto it = bars_.find(id);
    return it == bars_.end() ? nullptr : it->second;
}

void CMainFrame::dock_default_layout() {
    for (const BAR_DESC& desc : main_bars()) {
        QWidget* widget = bar(desc.id);
        if (auto* toolbar = qobject_cast<QToolBar*>(widget)) {
            removeToolBar(toolbar);
            addToolBar(toolbar_area(desc.area), toolbar);
        } else if (auto* dock = qobject_cast<QDockWidget*>(widget)) {
            // Docking a docked bar again hides and shows it (and lays out the window twice).
            if (dock->isFloating())
                dock->setFloating(false);
            addDockWidget(dock_area(desc.area), dock);
        }
    }
}

void CMainFrame::show_bar_set(BarSet set) {
    for (const BAR_DESC& desc : main_bars()) {
        const bool shown = set == AllOn || ((set == Common || set == FirstRun) && desc.common);
        bar(desc.id)->setVisible(shown);
    }
    // The navigation view: All On opens it, every other set closes it.
    const bool nav_open = router_.update(59407).checked == 1;
    if (nav_open != (set == AllOn) && router_.has_handler(59407))
        router_.dispatch(59407);
    update_menu_states();
}

QSize CMainFrame::screen_size() {
    if (g_injected_screen_size)
        return *g_injected_screen_size;
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->size() : QSize(0, 0);
}

QRect CMainFrame::desktop_area() {
    if (g_injected_screen_size)
        return QRect(QPoint(0, 0), *g_injected_screen_size);
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableVirtualGeometry() : QRect();
}

void CMainFrame::set_screen_size(QSize size) {
    if (size.isEmpty())
        g_injected_screen_size.reset();
    else
        g_injected_screen_size = size;
}

CString CMainFrame::ToolbarsStateSection(QSize screen) {
    CString section;
    section.Format("Toolbars at %dx%d\\Persistence", screen.width(), screen.height());
    return section;
}

void CMainFrame::RestoreToolbars() {
    PlaceToolbars();
    creation_state_ = 2;
}

void CMainFrame::toolbars_restored() {
    creation_state_ = 2;
    update_menu_states();
}

void CMainFrame::draw_bar_pictures_ahead() {
    if (pictures_ahead_ || g_app_mode.batch)
        return;
    const int size = bar_button_size();
    std::vector<COMMAND_PICTURES_AHEAD::COMMAND> commands;
    for (const BAR_DESC& desc : main_bars()) {
        const auto* toolbar = qobject_cast<const QToolBar*>(bar(desc.id));
        if (!toolbar || toolbar->isHidden() || desc.id == k_favorites_bar_id)
            continue;
        for (unsigned id : desc.buttons)
            commands.push_back({id, bar_action(id)->text()});
    }
    pictures_ahead_ = std::make_unique<COMMAND_PICTURES_AHEAD>(commands, size);
}

void CMainFrame::PlaceToolbars() {
    const QSize screen = screen_size();
    const CString section = profile_key_ + "\\" + ToolbarsStateSection(screen);
    const CString summary = section + "-Summary";
    const CRegistry registry;
    uint32_t stored_cx = 0;
    const bool first_run = profile_key_.IsEmpty() || g_app_mode.batch ||
                           !registry.GetDword(summary, "ScreenCX", stored_cx) || stored_cx == 0;
    dock_default_layout();
    if (first_run) {
        show_bar_set(FirstRun);
    } else {
        for (const BAR_DESC& desc : main_bars())
            bar(desc.id)->setVisible(desc.id != 59409);
        REGISTRY_VALUE state;
        const bool restored = registry.QueryValue(section, "State", state) &&
                              state.type() == REG_BINARY &&
                              restoreState(QByteArray(reinterpret_cast<const char*>(state.data()),
                                                      qsizetype(state.size())));
        if (!restored) {
            // A damaged or missing layout: the default one, as at the first run.
            write_log("The toolbar layout stored under %s could not be read; the default "
                      "layout is used",
                      section.GetString());
            dock_default_layout();
            show_bar_set(FirstRun);
        }
    }
    // The bars that show are known now: their pictures are drawn while the window starts.
    draw_bar_pictures_ahead();
}

void CMainFrame::SaveToolbars() {
    if (creation_state_ != 2 || g_app_mode.batch || profile_key_.IsEmpty())
        return;
    const QSize screen = screen_size();
    const CString section = profile_key_ + "\\" + ToolbarsStateSection(screen);
    CRegistry registry;
    const QByteArray state = saveState();
    const bool ok =
        registry.SetBinary(section, "State", state.constData(), uint32_t(state.size())) &&
        registry.SetDword(section + "-Summary", "ScreenCX", uint32_t(screen.width())) &&
        registry.SetDword(section + "-Summary", "ScreenCY", uint32_t(screen.height()));
    if (!ok)
        write_log("The toolbar layout could not be stored under %s", section.GetString());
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
    requests_.push_back(Request{kind, argument, 0});
    if (!request_timer_.isActive())
        request_timer_.start(0);
}

void CMainFrame::post_command(unsigned id) {
    QTimer::singleShot(0, this, [this, id] { router_.dispatch(id); });
}

int CMainFrame::send_command(unsigned id) {
    return router_.dispatch(id) ? 1 : 0;
}

size_t CMainFrame::drain_app_messages(int kind) {
    const size_t before = requests_.size();
    std::erase_if(requests_, [kind](const Request& r) { return r.kind == kind; });
    return before - requests_.size();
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
            Request again = request;
            if (++again.tries >= k_request_retry_limit) {
                write_log("Deferred request %d (%ld) dropped: its precondition failed %d times",
                          request.kind, request.argument, again.tries);
                if (request.kind == k_request_status_text)
                    delete reinterpret_cast<CString*>(request.argument);
                continue;
            }
            requests_.push_front(again);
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
    case k_request_restore_original:
        if (hooks.restore_original_job)
            return hooks.restore_original_job(request.argument);
        [[fallthrough]];
    case k_request_scroll_view:
    case k_request_show_scroll_bars:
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
    // The shipped sample job is never written over; File > Save asks for a name instead.
    if (CTarnDoc::IsSampleJob(g_current_doc->GetPathName()))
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
    SaveToolbars();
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
