#include "app/CTarnApp.h"
#include "app/routing_path_commands.h"
#include "app/settings_at_start.h"

#include "app/clipboard_access.h"
#include "app/edit_commands.h"
#include "app/polygon_edit_commands.h"
#include "app/polygon_merge_commands.h"
#include "app/contour_commands.h"
#include "app/draw_to_flash_commands.h"
#include "app/selection_edit_commands.h"
#include "app/env_export.h"
#include "app/layer_pair_commands.h"
#include "app/mouse_tool_rows.h"
#include "app/print_commands.h"
#include "app/measure_commands.h"
#include "editing/edit_tracker_tools.h"
#include "editing/pad_layer_tools.h"
#include "analyses/ui/CNetCompareErrors.h"
#include "app/print_setup.h"
#include "app/svg_print_commands.h"
#include "app/three_d_commands.h"
#include "app/modules_menu_tool_end.h"
#include "app/centroid_commands.h"
#include "app/landing_commands.h"
#include "app/stencil_commands.h"
#include "app/stencil_pair_commands.h"
#include "app/stencil_check_commands.h"
#include "app/stencil_model_commands.h"
#include "app/component_file_commands.h"
#include "app/component_package_commands.h"
#include "editing/component_labels.h"
#include "app/duplicate_and_overlap_commands.h"
#include "app/insertion_rows.h"
#include "app/comparison_selection_commands.h"
#include "database/element_clipboard.h"

#include "analyses/net_compare.h"
#include "app/CCustomFileDialog.h"
#include "app/CMainFrame.h"
#include "app/CSaveJobPrefsDlg.h"
#include "app/CSplashWnd.h"
#include "app/CTarnDoc.h"
#include "app/PRODUCT_INFO.h"
#include "app/ShellHooks.h"
#include "app/ShellOpenChannel.h"
#include "app/WindowlessRun.h"
#include "app/app_state.h"
#include "app/automation_shell_members.h"
#include "app/clip_tool_shell.h"
#include "app/custom_property_commands.h"
#include "app/database_services.h"
#include "app/dcode_commands.h"
#include "app/dfm_commands.h"
#include "app/dialog_commands.h"
#include "app/dialogs/CAboutDlg.h"
#include "app/dialogs/file_prompts.h"
#include "app/document_services.h"
#include "app/drc_commands.h"
#include "app/drill_commands.h"
#include "app/fabrication_commands.h"
#include "app/file_filters.h"
#include "app/filleting_commands.h"
#include "app/frame_display_switches.h"
#include "app/frame_requests.h"
#include "app/import_commands.h"
#include "app/job_file_association.h"
#include "app/job_saving.h"
#include "app/launcher.h"
#include "app/layer_bar_commands.h"
#include "app/layer_compare_commands.h"
#include "app/layer_data_commands.h"
#include "app/layer_view_commands.h"
#include "app/modal_dialogs.h"
#include "app/netlist_commands.h"
#include "app/outline_generation_commands.h"
#include "app/polarity_cleanup_commands.h"
#include "app/quote_commands.h"
#include "app/render_shell_hooks.h"
#include "app/result_windows_install.h"
#include "app/session_bus_check.h"
#include "app/soldermask_commands.h"
#include "app/start_file_read.h"
#include "app/start_font_config.h"
#include "app/startup_settings.h"
#include "app/step_repeat_commands.h"
#include "app/text_font_commands.h"
#include "app/trace_repair_commands.h"
#include "app/transcode_commands.h"
#include "app/update_check.h"
#include "app/view_table_rows.h"
#include "automation/AutomationSocketServer.h"
#include "database/DCODE_TRANSCODER.h"
#include "database/import_take_back.h"
#include "export/ui/bmp_print_ui.h"
#include "foundation/APP_SETTINGS.h"
#include "foundation/BUSY_GUARD.h"
#include "foundation/FoundationHooks.h"
#include "foundation/messages.h"
#include "foundation/paths.h"
#include "foundation/programs.h"
#include "foundation/seam_check.h"
#include "gerber_nc_import/import_entry_points.h"
#include "gerber_nc_import/outside_file_names.h"
#include "importers/DXF_IMPORT.h"
#include "importers/GDS_TXT.h"
#include "importers/bitmap_import.h"
#include "importers/dpf/DPF_IMPORT.h"
#include "importers/hpgl_translate.h"
#include "importers/ipc2581/IPC2581_READER.h"
#include "importers/netlist_import.h"
#include "importers/odb/odb_import.h"
#include "platform/HeadlessMessageSink.h"
#include "platform/ui/GuiSession.h"
#include "polyops/set_operations.h"
#include "view/ui/CTarnView.h"

#include <QAccessible>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QStatusBar>
#include <QTimer>

#include <cfenv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <utility>

namespace {

QString to_qt(const CString& text) {
    return QString::fromUtf8(text.GetString());
}

CString from_qt(const QString& text) {
    return CString(text.toUtf8().constData());
}

// Adds the step to the idle steps unless it is there already (a second start in one process).
void add_idle_step_once(bool (*step)()) {
    for (const auto& existing : shell_hooks().idle_steps)
        if (const auto* target = existing.target<bool (*)()>(); target && *target == step)
            return;
    shell_hooks().idle_steps.push_back(step);
}

} // namespace

CTarnApp::CTarnApp(int& argc, char** argv) : argc_(argc), argv_(argv) {}

CTarnApp::~CTarnApp() {
    if (!exited_)
        ExitInstance();
}

bool CTarnApp::display_available() {
    return display_reachable();
}

void CTarnApp::ensure_qt(bool offscreen, START_FILE_READ* read_ahead) {
    if (QApplication::instance()) {
        if (read_ahead) {
            read_ahead->start();
            read_ahead->join();
        }
        return;
    }
    if (offscreen)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The menus are the window's own menu bar on every desktop, the bar that the custom toolbars'
    // menu picker and the keys read; asking the session bus for a desktop-wide menu bar would
    // also hold the start up (a bus that has to be found or started first takes longest).
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
    // Without a session bus that could be found or started, the accessibility bridge finds none
    // at once instead of trying to start one (app/session_bus_check.h): it is made here, inside
    // the scope, rather than at the first widget.
    std::optional<NO_BUS_LAUNCH_SCOPE> no_bus_launch;
    if (!offscreen)
        no_bus_launch.emplace();
    // The environment is as the application object wants it; the read changes none of it. The
    // object's making touches nothing of the job, the settings or the message sinks.
    if (read_ahead)
        read_ahead->start();
    // The system's font configuration is loaded meanwhile, for the main window's first font.
    START_FONT_CONFIG fonts;
    if (!offscreen)
        fonts.start();
    qt_ = std::make_unique<QApplication>(argc_, argv_);
    // Before the scope puts the environment back.
    if (read_ahead)
        read_ahead->join();
    fonts.join();
    if (no_bus_launch && no_bus_launch->active())
        QAccessible::isActive();
}

bool CTarnApp::InitInstance() {
    std::fesetround(FE_TONEAREST);
    product_ = std::make_unique<PRODUCT_INFO>();
    g_app_title = product_->title;

    command_line_.ParseCommandLine(argc_, argv_);
    const bool display = display_available();

    if (command_line_.version) {
        std::printf("Quillon %s\n", QUILLON_VERSION);
        return false;
    }
    if (command_line_.help) {
        // The usage goes to stdout; with a desktop in front of a user it is shown in a box as
        // well. An offscreen or minimal platform shows nobody a box: nothing would close it.
        std::fputs(CAMCommandLineInfo::usage_text(), stdout);
        std::fflush(stdout);
        const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
        const bool desktop = (qEnvironmentVariableIsSet("DISPLAY") ||
                              qEnvironmentVariableIsSet("WAYLAND_DISPLAY")) &&
                             !platform.startsWith("offscreen") && !platform.startsWith("minimal");
        if (display && desktop && !command_line_.make_bitmap) {
            ensure_qt(false);
            QMessageBox::information(nullptr, to_qt(g_app_title),
                                     QString::fromUtf8(CAMCommandLineInfo::usage_text()));
        }
        return false;
    }

    // A batch run is decided before anything is shown: its messages go to stderr.
    if (command_line_.make_bitmap && command_line_.file_name.IsEmpty()) {
        show_error("makebmp without file argument");
        command_line_.make_bitmap = false;
    }
    const bool automated = command_line_.run_embedded || command_line_.run_automated;
    g_app_mode.batch = command_line_.make_bitmap || (!display && !automated);
    g_app_mode.render_to_bitmap = command_line_.make_bitmap;
    if (automated)
        g_app_mode.show_mode = 0;
    if (g_app_mode.batch) {
        batch_sink_ = std::make_unique<HeadlessMessageSink>(stderr);
        batch_sink_->set_echo_status(true);
        previous_sink_ = set_message_sink(batch_sink_.get());
    }

    apply_settings_folder_switch(command_line_);
    // Before the settings are read: the database's settings hooks apply what they hold.
    install_database_services();
    // Pads contrast gives way to a shown scratch part, found one sublayer per idle round.
    add_idle_step_once(pad_contrast_idle_step);
    install_rendering_services();
    // The polygon sets unite, cut and intersect overlapping groups through the Boolean engine.
    install_boolean_engine();
    install_component_label_maker();
    // Clip And Replace asks its pad's D code when it starts.
    install_clip_tool_start();
    // DXF files are read by the DXF reader wherever the import dispatcher meets them.
    install_dxf_import_hooks();
    install_bitmap_import_hooks();
    install_hpgl_import_hooks();
    install_ipc2581_import_hooks();
    install_odb_import_hooks();
    install_dpf_import_hooks();
    install_netlist_import_hooks();
    install_net_compare_hooks();
    load_settings_at_start(product_->exe_base_name);
    settings_loaded_ = true;
    // 3-D viewer data left by runs that ended without removing it: a run without a window
    // sweeps it now, the window once its first picture is up (sweep_after_start).
    if (g_app_mode.batch)
        sweep_abandoned_3d_viewer_folders();
    // After the settings, whose messages mode would otherwise replace it.
    if (g_app_mode.batch)
        set_verbosity(-1, false);

    // The association names the launcher beside this program (app/launcher.h).
    const CString executable = program_for_file_association(module_file_name(nullptr));
    if (command_line_.shell_command == CAMCommandLineInfo::AppUnregister) {
        if (!remove_job_file_association(true)) {
            show_error("Unregister failed");
            exit_status_ = 1;
        }
        return false;
    }
    // The association is kept at every start of an ordinary run (not one that only registers).
    if (command_line_.shell_command != CAMCommandLineInfo::AppRegister)
        keep_job_file_association(executable);
    g_app_state = 1;
    if (command_line_.shell_command == CAMCommandLineInfo::AppRegister) {
        if (!install_job_file_association(executable, true)) {
            show_error("Register failed");
            exit_status_ = 1;
        }
        return false;
    }

    // A window start with a file to import reads it while the window system comes up.
    if (reads_start_file_ahead()) {
        // Its reports are held until the job is on the screen, as those of the ordinary open.
        report_hold_ = std::make_unique<IMPORT_REPORT_HOLD>();
        reports_before_read_ahead_ = held_import_reports();
        read_ahead_ =
            std::make_unique<START_FILE_READ>(command_line_.file_name, [](const CString& path) {
                // What the ordinary open does before it reads, then its read; a file it would
                // take back makes the ordinary open read the whole again, so no file's read
                // needs a copy of the job first.
                const IMPORT_TAKE_BACK_OFF no_copies;
                new_job(false);
                const bool ok = import_any_path(path);
                return ok && !IMPORT_TAKE_BACK_OFF::skipped();
            });
    }

    // A second start with a file hands it to the running program and ends, changing nothing.
    if (!g_app_mode.batch && g_app_mode.show_mode != 0 &&
        command_line_.shell_command == CAMCommandLineInfo::FileOpen) {
        ensure_qt(false, read_ahead_.get());
        if (read_ahead_)
            end_read_ahead(read_ahead_->join());
        std::error_code ec;
        const std::filesystem::path file =
            std::filesystem::absolute(command_line_.file_name.GetString(), ec);
        if (!ec && ShellOpenChannel::hand_over(ShellOpenChannel::socket_path(g_settings_path),
                                               file.c_str())) {
            // The job read here is nobody's.
            end_read_ahead(false);
            settings_loaded_ = false;
            exit_status_ = 0;
            return false;
        }
    }

    if (g_app_mode.batch && command_line_.file_name.IsEmpty()) {
        show_error("No display: name a file to open, or use /makebmp with a file");
        exit_status_ = 2;
        return false;
    }

    ensure_qt(g_app_mode.batch || !display, read_ahead_.get());
    if (read_ahead_)
        end_read_ahead(read_ahead_->join());
    document_ = std::make_unique<CTarnDoc>();
    if (read_ahead_)
        document_->adopt_read_ahead(std::move(read_ahead_), reports_before_read_ahead_);
    register_app_commands();
    register_document_commands();
    load_outside_data_folders(product_->registry_key());
    set_quit_handler([this] {
        // Qt's exit() outside a running loop does not wait for the main loop: it ends every
        // local loop started later (each modal box at once), and exec() forgets it on entry.
        // Before the loop runs the quit stays pending in quit_posted() for Run to see.
        if (in_main_loop_)
            QCoreApplication::exit(g_batch_exit_status);
    });

    if (g_app_mode.batch) {
        // No window: the document may open files at once.
        g_app_state = 2;
        shell_hooks().is_frame_ready = [] { return true; };
        if (!check_seams_at_start(SeamProgram::batch)) {
            exit_status_ = 1;
            return false;
        }
        const bool ok = open_or_new();
        exit_status_ = ok ? g_batch_exit_status : (g_batch_exit_status ? g_batch_exit_status : 1);
        return true;
    }

    // The splash shows for an interactive start whose Splash Screen preference is on, and not
    // for a job named on the command line: its first picture is the job's.
    CSplashWnd::enable_splash(g_app_mode.show_mode != 0 && is_interactive() &&
                              command_line_.show_splash && command_line_.file_name.IsEmpty() &&
                              (g_app_settings.get(settings_field::select_flags) & 0x40) == 0);
    session_ = std::make_unique<GuiSession>();
    install_list_chooser(session_->sink());
    // Nobody sees a window of a run a client started: from here on no prompt waits for one.
    if (automated)
        windowless_ = std::make_unique<WindowlessRun>(session_->sink());
    frame_ = std::make_unique<CMainFrame>(router_);
    if (!frame_->created()) {
        frame_.reset();
        show_error("The main window could not be created: its status bar could not be made");
        exit_status_ = 1;
        return false;
    }
    session_->attach_main_window(frame_.get());
    // Every seam the window program fills is filled now, the frame and the view made.
    if (!check_seams_at_start(SeamProgram::window)) {
        frame_.reset();
        exit_status_ = 1;
        return false;
    }
    frame_->load_ui_settings(product_->registry_key());
    if (QLabel* prompt = frame_->statusBar()->findChild<QLabel*>("promptPane"))
        prompt->setMinimumWidth(QFontMetrics(frame_->font()).averageCharWidth() * 90);
    // The bars take their stored places before the window shows: shown or hidden then, they are
    // laid out once, with the window.
    frame_->PlaceToolbars();
    // A client's start shows no window at all.
    if (g_app_mode.show_mode != 0) {
        frame_->show();
        CSplashWnd::show_splash(frame_.get(), 2.5);
    }

    // Later starts with a file hand it here.
    shell_open_ = std::make_unique<ShellOpenChannel>();
    shell_open_->listen(ShellOpenChannel::socket_path(g_settings_path),
                        [this](const CString& path) {
                            if (document_)
                                document_->pending_file = path;
                            if (frame_) {
                                frame_->raise();
                                frame_->activateWindow();
                            }
                        });

    idle_timer_ = std::make_unique<QTimer>();
    idle_timer_->setInterval(10);
    QObject::connect(idle_timer_.get(), &QTimer::timeout, [this] { OnIdle(); });
    idle_timer_->start();

    if (!open_or_new()) {
        exit_status_ = 1;
        return false;
    }
    // The splash goes as soon as the view has drawn the job: the file named on the command line
    // once it is open (idle time opens it), else the empty job. What the start put off until
    // that picture follows it.
    g_view_frame_drawn = [this, before = g_view_frame_drawn] {
        if (before)
            before();
        if (!document_ || !document_->pending_file.IsEmpty() || opening_pending_file_)
            return;
        if (CSplashWnd::current())
            CSplashWnd::close_now();
        after_first_picture();
    };
    register_clipboard_format(k_clipboard_format_name);
    frame_->toolbars_restored();
    // The file named on the command line opens as soon as the main loop runs, not at the idle
    // timer's first tick: its picture is what the window is for. The window is mapped already;
    // its first picture is the job's, not an empty one drawn just before it (a long import
    // pumps events while it reads, and the window answers then).
    if (!document_->pending_file.IsEmpty()) {
        hold_paint_for_start_file_ = g_app_mode.show_mode != 0;
        sweep_after_start_ = true;
        QTimer::singleShot(0, frame_.get(), [this] { OnIdle(); });
    } else {
        sweep_after_start();
    }
    // Idle time runs the automatic update check once the window is up.
    if (g_app_mode.show_mode != 0)
        schedule_update_check(*product_, product_->registry_key());
    if (automated) {
        set_messages_mode(0);
        automation_server_ = start_automation_server(*this, windowless_.get());
        if (!automation_server_) {
            exit_status_ = 2;
            return false;
        }
    } else if (serve_in_window_) {
        // One server per user: the window when it is open. When another program serves the
        // socket already, the window runs without it.
        automation_server_ = start_window_automation_server(*this);
    }
    show_status("Settings loaded from: %s", g_settings_path.GetString());
    return true;
}

bool CTarnApp::reads_start_file_ahead() const {
    if (g_app_mode.batch || command_line_.run_embedded || command_line_.run_automated ||
        command_line_.shell_command != CAMCommandLineInfo::FileOpen ||
        command_line_.file_name.IsEmpty())
        return false;
    const CString& name = command_line_.file_name;
    return !has_extension(name, "bin") && !has_extension(name, "rnq") &&
           !has_extension(name, "xml");
}

void CTarnApp::end_read_ahead(bool keep) {
    // A read that brought nothing is done again: the document names an empty job otherwise.
    if (!read_ahead_ || (keep && !database_is_empty()))
        return;
    read_ahead_.reset();
    // The job is as before the read; the ordinary open reads the file again, boxes and all.
    CTarnDoc::undo_read_ahead(reports_before_read_ahead_);
}

bool CTarnApp::open_or_new() {
    if (command_line_.shell_command == CAMCommandLineInfo::FileOpen)
        return OpenDocumentFile(command_line_.file_name);
    return document_->OnNewDocument();
}

bool CTarnApp::OpenDocumentFile(const char* path) {
    const CString name(path);
    const bool ok = document_->OnOpenDocument(name);
    if (ok && !document_->GetPathName().IsEmpty() && has_extension(name, "bin"))
        document_->SetPathName(document_->GetPathName(), true);
    return ok;
}

int CTarnApp::Run() {
    if (g_app_mode.batch || !qt_)
        return exit_status_;
    if (quit_posted()) {
        exit_status_ = g_batch_exit_status;
        return exit_status_;
    }
    in_main_loop_ = true;
    exit_status_ = qt_->exec();
    in_main_loop_ = false;
    return exit_status_;
}

void CTarnApp::OnIdle() {
    // Idle work belongs to the main loop only: a drawing that looks for the abort key pumps
    // events, and a deferred open or idle step started from there would wait for that same
    // drawing to finish.
    if (foundation_hooks().is_drawing && foundation_hooks().is_drawing())
        return;
    if (document_ && !document_->pending_file.IsEmpty()) {
        std::fesetround(FE_TONEAREST);
        const CString name = document_->pending_file;
        document_->pending_file.Empty();
        // The window's first picture at a start with a file is the job's: its paints wait while
        // the file opens, so that a quick read shows the window once, board and all, not first
        // empty (and each file's status line) and then again. A long read shows its progress
        // after k_start_paint_hold_ms; so does a question it asks.
        if (std::exchange(hold_paint_for_start_file_, false) && frame_ && frame_->isVisible() &&
            frame_->updatesEnabled()) {
            paint_held_ = true;
            frame_->setUpdatesEnabled(false);
            QTimer::singleShot(k_start_paint_hold_ms, frame_.get(), [this] { release_paint(); });
        }
        {
            struct OPENING_SCOPE {
                CTarnApp& app;
                ~OPENING_SCOPE() {
                    app.opening_pending_file_ = false;
                    app.release_paint();
                }
            } opening{*this};
            opening_pending_file_ = true;
            // Its import report is written once the job is on the screen.
            if (sweep_after_start_ && !report_hold_)
                report_hold_ = std::make_unique<IMPORT_REPORT_HOLD>();
            // The first picture's fresh memory is made ready beside the open.
            if (CTarnView* view = CTarnView::current())
                view->prepare_first_picture();
            OpenDocumentFile(name);
        }
        // The job's first whole picture takes the splash with it.
        if (CSplashWnd::current())
            invalidate_view();
        // The sweep waits for that picture: the drawing's abort polls would run it on the way.
        if (sweep_after_start_ && frame_)
            QTimer::singleShot(k_after_start_wait_ms, frame_.get(),
                               [this] { after_first_picture(); });
        return;
    }
    if (g_ui_lock != 0)
        return;
    std::fesetround(FE_TONEAREST);
    for (const auto& step : shell_hooks().idle_steps) {
        if (step && step())
            break;
    }
    // The main-thread job queue runs from the GUI session's own idle pass.
}

void CTarnApp::sweep_after_start() {
    // Queued behind the window's update request: the sweep reads the whole temporary folder,
    // work the way to the first picture has no need of.
    if (frame_)
        QTimer::singleShot(0, frame_.get(), [] { sweep_abandoned_3d_viewer_folders(); });
}

void CTarnApp::after_first_picture() {
    if (!std::exchange(sweep_after_start_, false) || !frame_)
        return;
    // Some time after the picture: the view draws it inside the window's paint, which then goes
    // to the screen whole, and the splash it takes away uncovers a part of the window that the
    // server's expose has the window put on the screen again.
    QTimer::singleShot(k_after_picture_ms, frame_.get(), [this] {
        report_hold_.reset();
        write_held_import_reports();
        sweep_abandoned_3d_viewer_folders();
    });
}

void CTarnApp::release_paint() {
    if (!std::exchange(paint_held_, false) || !frame_)
        return;
    frame_->setUpdatesEnabled(true);
    // The window's update request was used up while its paints waited, and the parts marked
    // since do not send another: without this one the window would stay unpainted.
    QCoreApplication::postEvent(frame_.get(), new QEvent(QEvent::UpdateRequest));
}

int CTarnApp::ExitInstance() {
    if (exited_)
        return exit_status_;
    exited_ = true;
    g_view_frame_drawn = nullptr;
    // The reports of a start file read ahead of time but never opened are nobody's.
    if (document_)
        document_->drop_read_ahead();
    // A start file's report not yet written is not lost.
    report_hold_.reset();
    write_held_import_reports();
    if (idle_timer_)
        idle_timer_->stop();
    shell_open_.reset();
    automation_server_.reset();
    windowless_.reset();
    frame_.reset();
    document_.reset();
    // Copied elements do not outlive the program; what another program put there stays.
    clear_clipboard();
    unregister_clipboard_format();
    set_quit_handler(nullptr);
    clear_posted_quit();
    ShellHooks& hooks = shell_hooks();
    hooks.is_frame_ready = nullptr;
    unregister_quote_commands();
    remove_3d_viewer_folders();
    if (settings_loaded_ && product_) {
        if (g_restore_defaults & 2) {
            const char* keys[] = {"Settings", "WindowPositions", "Persistance", nullptr};
            product_->delete_registry_keys(keys);
            for (const char* name : {"Corwen", "dunmore", "Import Directory"})
                PRODUCT_INFO::delete_company_key(name);
            g_app_settings.persist(2, product_->exe_base_name);
        } else if (!g_app_mode.batch) {
            g_app_settings.persist(0, product_->exe_base_name);
        }
        if (g_restore_defaults & 1) {
            const char* keys[] = {"Persistance\\CustomBar1", "Persistance\\CustomBar2",
                                  "Persistance\\NavigationView", nullptr};
            product_->delete_registry_keys(keys);
        }
    }
    session_.reset();
    if (batch_sink_) {
        set_message_sink(previous_sink_);
        batch_sink_.reset();
    }
    idle_timer_.reset();
    qt_.reset();
    product_.reset();
    return exit_status_;
}

bool CTarnApp::save_document_as(const char* path) {
    if (!document_)
        return false;
    CString target(path);
    ensure_extension(target, "bin");
    if (!document_->OnSaveDocument(target))
        return false;
    document_->SetPathName(target, true);
    set_job_name(target);
    return true;
}

bool CTarnApp::save_document() {
    if (!document_)
        return false;
    const CString& path = document_->GetPathName();
    // The shipped sample job is only read: saving it asks for a name of the user's own.
    if (!path.IsEmpty() && has_extension(path, "bin") && !CTarnDoc::IsSampleJob(path))
        return document_->OnSaveDocument(path);
    if (g_app_mode.batch)
        return false;
    CString chosen;
    return prompt_job_save_path(frame_.get(), chosen) && save_document_as(chosen);
}

void CTarnApp::register_app_commands() {
    register_import_commands(
        router_, [this] { return document_.get(); }, [this] { return frame_.get(); });
    router_.add(CommandRouter::Application, 57600, [this] {
        if (g_verbosity < 1)
            document_->SetModifiedFlag(false);
        if (frame_ && !frame_->SaveModified())
            return;
        document_->OnNewDocument();
    });
    router_.add(CommandRouter::Application, 57601, [this] {
        if (frame_ && !frame_->SaveModified())
            return;
        CCustomFileDialog dialog(frame_.get(), true, "Open", nullptr, nullptr,
                                 qt_file_filter(open_file_filter()), nullptr);
        dialog.set_folder_kind(DIALOG_FOLDER::Job);
        dialog.setFileMode(QFileDialog::ExistingFiles);
        if (!dialog.DoModal())
            return;
        std::vector<CString> files;
        for (const QString& file : dialog.selectedFiles())
            files.push_back(from_qt(file));
        if (files.size() == 1)
            OpenDocumentFile(files.front());
        else if (!files.empty())
            document_->ImportFiles(files);
    });
    router_.add(CommandRouter::Application, 57665, [this] {
        if (frame_)
            frame_->close();
    });
    router_.add(CommandRouter::Application, 57664, [this] {
        CAboutDlg dialog(*product_, frame_.get());
        run_modal(dialog);
    });
    router_.add(CommandRouter::Application, 33090, [] {
        g_restore_defaults = 3;
        show_info("Defaults will be restored after you restart %s", g_app_title.GetString());
    });
    router_.add(
        CommandRouter::Application, 33825,
        [] {
            toggle_job_file_association(program_for_file_association(module_file_name(nullptr)));
        },
        [](CCmdUI& ui) {
            ui.SetCheck(g_app_settings.get(startup_field::register_bin_files) != 0);
        });
    register_update_commands(router_, *product_, product_->registry_key());
}

void CTarnApp::register_document_commands() {
    CTarnDoc* doc = document_.get();
    router_.add(CommandRouter::Document, 57603, [this] { save_document(); });
    router_.add(CommandRouter::Document, 57604, [this] {
        CString chosen;
        if (prompt_job_save_path(frame_.get(), chosen))
            save_document_as(chosen);
    });
    router_.add(
        CommandRouter::Document, 33023, [doc] { doc->OnRevertToSaved(); },
        [doc](CCmdUI& ui) { ui.Enable(doc->CanRevertToSaved()); });
    router_.add(CommandRouter::Document, 33922, [doc] { doc->OnOpenSampleJob(); });
    router_.add(CommandRouter::Document, 33027, [doc] { doc->OnSaveMilestone(); });
    router_.add(
        CommandRouter::Document, 33028, [doc] { doc->OnRevertToMilestone(); },
        [](CCmdUI& ui) { ui.Enable(CTarnDoc::CanRevertToMilestone()); });
    router_.add(CommandRouter::Document, 33408, [this] {
        CSaveJobPrefsDlg dialog(frame_.get());
        dialog.exec();
    });
    router_.add(
        CommandRouter::Document, 33040,
        [] {
            if (prompt_base_name("Save By Board Layer"))
                save_by_board_layer();
        },
        [](CCmdUI& ui) { ui.Enable(!database_is_empty()); });
    register_bmp_print_commands(router_);
    register_svg_print_commands(router_);
    register_three_d_commands(router_);
    end_mouse_tool_before_modules(router_);
    register_layer_data_commands(router_);
    register_dcode_commands(router_);
    register_transcode_commands(router_);
    register_fabrication_commands(router_, [this]() -> QWidget* { return frame_.get(); });
    register_drill_commands(router_, [this]() -> QWidget* { return frame_.get(); });
    register_trace_repair_commands(router_);
    register_filleting_commands(router_);
    install_result_windows([this]() -> QWidget* { return frame_.get(); });
    register_dfm_commands(router_);
    register_drc_commands(router_, [this]() -> QWidget* { return frame_.get(); });
    register_netlist_commands(router_);
    register_layer_compare_commands(router_, [this]() -> QWidget* { return frame_.get(); });
    register_soldermask_commands(router_, [this]() -> QWidget* { return frame_.get(); });
    register_quote_commands(
        router_, [this]() -> QWidget* { return frame_.get(); },
        [this] { return main_frame() ? main_frame()->profile_key() : CString(); });
    register_layer_bar_commands(
        router_, [this] { return main_frame() ? main_frame()->profile_key() : CString(); });
    register_layer_view_commands(router_);
    register_edit_commands(router_);
    register_polygon_edit_commands(router_);
    register_polygon_merge_commands(router_, [this]() -> QWidget* { return frame_.get(); });
    register_polarity_cleanup_commands(router_, [this]() -> QWidget* { return frame_.get(); });
    register_outline_generation_commands(router_, [this]() -> QWidget* { return frame_.get(); });
    register_contour_commands(router_, [this]() -> QWidget* { return frame_.get(); });
    register_draw_to_flash_commands(router_, [this]() -> QWidget* { return frame_.get(); });
    register_routing_path_commands(router_);
    register_selection_edit_commands(router_, [this]() -> QWidget* { return frame_.get(); });
    register_text_font_commands(router_);
    register_step_repeat_commands(router_, [this]() -> QWidget* { return frame_.get(); });
    register_custom_property_commands(router_, [this]() -> QWidget* { return frame_.get(); });
    register_centroid_commands(
        router_, [this]() -> QWidget* { return frame_.get(); },
        [this] { return main_frame() ? main_frame()->profile_key() : CString(); });
    register_component_file_commands(router_, [this]() -> QWidget* { return frame_.get(); });
    register_component_package_commands(router_, [this]() -> QWidget* { return frame_.get(); });
    register_landing_commands(router_, [this]() -> QWidget* { return frame_.get(); });
    register_stencil_commands(router_, [this]() -> QWidget* { return frame_.get(); });
    register_stencil_pair_commands(router_, [this]() -> QWidget* { return frame_.get(); });
    register_stencil_check_commands(router_, [this]() -> QWidget* { return frame_.get(); });
    register_stencil_model_commands(router_, [this]() -> QWidget* { return frame_.get(); });
    // The mouse tools beside the view, the layer pair rows, special selections, Print Setup.
    install_mouse_tool_clicks();
    install_measure_commands();
    install_edit_tracker_tools();
    install_pad_layer_tools();
    install_net_compare_browser();
    install_env_version_chooser();
    register_layer_pair_commands(router_, [this]() -> QWidget* { return frame_.get(); });
    register_duplicate_and_overlap_commands(router_);
    register_insertion_rows(router_);
    register_comparison_selection_commands(router_, [this]() -> QWidget* { return frame_.get(); });
    register_print_setup_command(router_, [this]() -> QWidget* { return frame_.get(); });
    register_print_commands(router_, [this]() -> QWidget* { return frame_.get(); });
    register_view_table_rows(router_, [this]() -> QWidget* { return frame_.get(); });
}
