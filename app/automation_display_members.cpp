/*
 * Registers named handlers through which a script reads and changes what the window shows, each a
 * lambda that takes an AutomationCall and answers a JSON value. Switches that have a menu command
 * are run through the app's command table, while members such as Marker and Color write view state
 * directly and then ask for a redraw. Property handlers serve reads and writes alike: a write is
 * applied when is_put() holds, and the answer is then taken from the state in force. WaitForClick
 * blocks its caller in a nested event loop, which shares three globals with the tool's click
 * handler.
 */
#include "app/automation_display_members.h"

#include "app/CMainFrame.h"
#include "app/CTarnApp.h"
#include "app/ShellHooks.h"
#include "app/component_file_commands.h"
#include "app/document_services.h"
#include "app/routing_path_commands.h"
#include "automation/automation_members.h"
#include "automation/core_members.h"
#include "automation/display_member_text.h"
#include "database/VIEW_WINDOW.h"
#include "database/aperture_text.h"
#include "database/layer_palette.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/progress.h"
#include "foundation/units.h"
#include "platform/MessageSink.h"
#include "view/VIEW_OVERLAYS.h"
#include "view/layer_stepping.h"
#include "view/tool_clicks.h"
#include "view/tool_state.h"
#include "view/view_window_ops.h"
#include "view/view_window_seam.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

#include <charconv>
#include <cstdio>
#include <strings.h>
#include <sys/stat.h>

namespace {

using json = nlohmann::json;
// Handed to report_error together with the refused value or a text giving the permitted range.
constexpr int k_bad_argument_error = 136;

// Menu commands the members run.
namespace cmd {
constexpr unsigned pads = 32802, traces = 32803, selected = 32804, unselected = 32805,
                   polygons = 33221, drag_cursor = 32933, zoom_on_frame = 32810,
                   selection_properties = 33102, save_milestone = 33027, revert_milestone = 33028,
                   next_board_layer = 33262, previous_board_layer = 33263, dcodes_setup = 32782,
                   layer_colour = 33466, about = 57664, outlines_only = 32878,
                   compact_layers = 33413, order_layers_by_board_layer = 33227,
                   select_unused_pads = 33438;
}

void on(const char* name, MemberHandler handler) {
    set_member_handler(name, std::move(handler));
}

// ---- WaitForClick ----

QEventLoop* g_click_loop = nullptr;
// Cleared before each wait and set by the click handler, so after the loop it tells a pick from
// the other ways the wait can end. The point below has a meaning for the wait just ended only
// while this is true.
bool g_click_taken = false;
lPOINT g_click_point;

// Runs inside the nested loop of wait_for_click. The point is stored at the moment of the click,
// before quit(), because the waiting function reads both globals once the loop returns. The null
// check covers a click that arrives while no wait is running.
void wait_for_click_tool_click(TOOL_STATE&) {
    g_click_taken = true;
    g_click_point = view_cursor();
    if (g_click_loop)
        g_click_loop->quit();
}

// Shows the text in the status line at once and, where the view offers the hook, as its idle
// prompt too; an empty text takes the place of the prompt when the wait is over. The text comes
// from the client, so it goes through "%s" and a percent sign in it is not read as a format.
void show_prompt(const char* text) {
    if (g_view_window_seam.set_idle_prompt)
        g_view_window_seam.set_idle_prompt(text, 0);
    show_status("%s", text);
}

// Ends the wait when Esc is pressed anywhere in the program (the event still goes on).
class EscWatch : public QObject {
public:
    // Keeps a reference, so the loop must outlive the watcher; wait_for_click declares the loop
    // first, and it is therefore destroyed last.
    explicit EscWatch(QEventLoop& loop) : loop_(loop) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
            loop_.quit();
        return QObject::eventFilter(watched, event);
    }

private:
    QEventLoop& loop_;
};

// Blocks until a click, Esc, a user abort or a change of tool, while the nested loop keeps the
// window alive. The answer is the picked point as text, or an empty text for all other outcomes,
// including a wait that could not begin.
std::string wait_for_click(const std::string& prompt) {
    // The nested loop can deliver another automation call while this one waits. There is one loop
    // pointer and one point for all callers, so a second wait is turned away with an empty text
    // instead of taking over the first.
    if (g_click_loop || !g_view_window_seam.view_exists || !g_view_window_seam.view_exists())
        return std::string();
    // Nobody can click in a run without a window: the sink says so instead of a wait forever.
    if (message_sink().refuse_window("Wait For Click"))
        return std::string();
    register_tool_click(tool_id::wait_for_click, wait_for_click_tool_click);
    select_tool(int(tool_id::wait_for_click), 0);
    // Choosing the tool may not make it the active one; then no click would reach the handler, so
    // the call ends before a loop is started.
    if (g_active_tool.command != tool_id::wait_for_click)
        return std::string();
    show_prompt(prompt.c_str());
    QEventLoop loop;
    g_click_loop = &loop;
    g_click_taken = false;
    EscWatch esc(loop);
    QCoreApplication::instance()->installEventFilter(&esc);
    // The tool may also end otherwise (a cancel of the call, the window closing).
    QTimer watch;
    // Polled, since neither a change of tool nor an abort quits the loop by itself. The loop is
    // also the context object of the connection, so the lambda is not run once the loop is gone.
    QObject::connect(&watch, &QTimer::timeout, &loop, [&loop] {
        if (g_active_tool.command != tool_id::wait_for_click || poll_user_abort())
            loop.quit();
    });
    watch.start(5);
    loop.exec();
    // The filter and the global pointer both refer to locals of this function, so they are
    // withdrawn before it returns.
    QCoreApplication::instance()->removeEventFilter(&esc);
    g_click_loop = nullptr;
    // The wait tool ends only by being chosen again.
    if (g_active_tool.command == tool_id::wait_for_click)
        select_tool(int(tool_id::wait_for_click), 0);
    show_prompt("");
    return g_click_taken ? point_text(g_click_point) : std::string();
}

// ---- view toggles and menu-command members ----

bool command_checked(CTarnApp* app, unsigned id) {
    return app->commands().update(id).checked == 1;
}

// A Boolean property over a checked menu command: a write that differs runs the command.
void command_toggle(CTarnApp* app, const char* name, unsigned id) {
    // The handler outlives this call and keeps the app pointer, so the app must live as long as
    // the member can be called. Commands toggle, hence the comparison: with the mark set, writing
    // true runs nothing and writing false runs the command once. The check mark is read again for
    // the answer, so a command that did not take effect is visible to the script.
    on(name, [app, id](AutomationCall& call) -> json {
        if (call.is_put() && call.arg_bool(0) != command_checked(app, id))
            app->commands().dispatch(id);
        return command_checked(app, id);
    });
}

// Runs the command on each call, without looking at arguments or a check mark, and answers JSON
// null whatever the command did.
void menu_member(CTarnApp* app, const char* name, unsigned id) {
    on(name, [app, id](AutomationCall&) -> json {
        app->commands().dispatch(id);
        return nullptr;
    });
}

// A member whose whole work is a window of its own: refused, with the reason, where nobody
// would see it.
void dialog_member(CTarnApp* app, const char* name, const char* title, unsigned id) {
    on(name, [app, id, title](AutomationCall&) -> json {
        if (!message_sink().refuse_window(title))
            app->commands().dispatch(id);
        return nullptr;
    });
}

void install_view_members(CTarnApp* app) {
    command_toggle(app, "PadsVisible", cmd::pads);
    command_toggle(app, "TracesVisible", cmd::traces);
    command_toggle(app, "PolygonsVisible", cmd::polygons);
    command_toggle(app, "SelectedVisible", cmd::selected);
    command_toggle(app, "UnselectedVisible", cmd::unselected);
    command_toggle(app, "CrosshairDragged", cmd::drag_cursor);
    // Filled is the opposite of the outline display switch.
    on("DisplayFilledElements", [app](AutomationCall& call) -> json {
        // Equality is the test for a difference here, because the property is the inverse of the
        // check mark. With outlines on, writing true gives true == true and runs the command;
        // writing false gives false == true and leaves things alone.
        if (call.is_put() && call.arg_bool(0) == command_checked(app, cmd::outlines_only))
            app->commands().dispatch(cmd::outlines_only);
        return !command_checked(app, cmd::outlines_only);
    });
    on("SelectionDisplayMode", [](AutomationCall& call) -> json {
        if (call.is_put()) {
            const long mode = call.arg_long(0);
            // Tested as a long before the cast to uint8_t, since 256 would otherwise wrap to 0 and
            // pass as a mode. After a refusal the answer is still the old mode.
            if (mode < 0 || mode > 3) {
                report_error(k_bad_argument_error,
                             "SelectionDisplayMode value should be between 0 and 3");
            } else {
                g_selected_display_mode = uint8_t(mode);
                invalidate_view();
            }
        }
        return long(g_selected_display_mode);
    });
    on("Frame", [](AutomationCall& call) -> json {
        if (call.is_put()) {
            lRECT frame;
            // The redraw needs both steps to succeed: the text must parse and set_frame_rect must
            // accept the result. The frame is then fetched again, so the answer is the one in
            // force and not the text that was sent.
            if (frame_from_text(call.arg_text(0), job_frame(), frame) && set_frame_rect(frame))
                redraw_view();
        }
        lRECT f = job_frame();
        int32_t box[4] = {f.xmin, f.ymin, f.xmax, f.ymax};
        return std::string(rect_text(box).GetString());
    });
    on("ViewCenter", [](AutomationCall& call) -> json {
        lPOINT p;
        // p has no value until parse_user_point succeeds, so the view is moved only after both
        // tests hold.
        if (call.is_put() && parse_user_point(call.arg_text(0), p))
            center_on(p.x, p.y, true);
        return std::string(format_db_length(g_view_window.centre.x).GetString()) + "," +
               format_db_length(g_view_window.centre.y).GetString();
    });
    on("Marker", [](AutomationCall& call) -> json {
        if (call.is_put()) {
            const std::string text = call.arg_text(0);
            lPOINT p;
            // The off text is tried before the point, so it is not reported as a bad coordinate.
            // Hiding a mark that is not shown costs no redraw.
            if (is_marker_off_text(text)) {
                if (g_view_overlays.mark_shown) {
                    g_view_overlays.hide_mark();
                    invalidate_view();
                }
            } else if (!parse_user_point(text, p)) {
                report_error(k_bad_argument_error, text.c_str());
            } else {
                g_view_overlays.set_mark(p.x, p.y, false);
                invalidate_view();
            }
        }
        return g_view_overlays.mark_shown ? point_text(g_view_overlays.mark) : std::string("Off");
    });
    on("Color", [](AutomationCall& call) -> json {
        const long index = call.arg_long(0);
        // The index is an argument of reads as well as writes, so it is checked before either
        // touches the palette array. A refused index answers 0.
        if (index < 1 || index > 15) {
            char text[80];
            std::snprintf(text, sizeof text, "%ld (should be between %d and %d)", index, 1, 15);
            report_error(k_bad_argument_error, text);
            return 0;
        }
        if (call.is_put()) {
            // The new colour arrives as the call's value, apart from the index argument. The mask
            // keeps the low 24 bits: 0x12345678 is stored as 0x345678, and -1 as 0xffffff.
            g_layer_palette[index] = uint32_t(call.value().get<long>()) & 0xffffffu;
            if (shell_hooks().refresh_layers_ui)
                shell_hooks().refresh_layers_ui();
            invalidate_view();
        }
        return long(g_layer_palette[index]);
    });
    on("GoToActive", [app](AutomationCall& call) -> json {
        app->commands().dispatch(unsigned(go_to_active_command(call.arg_long(0))));
        return nullptr;
    });
    on("Milestone", [app](AutomationCall& call) -> json {
        // Any nonzero argument saves the milestone; zero reverts to it.
        app->commands().dispatch(call.arg_long(0) ? cmd::save_milestone : cmd::revert_milestone);
        return nullptr;
    });
    on("ShowBoardLayer", [app](AutomationCall& call) -> json {
        app->commands().dispatch(call.arg_long(0) ? cmd::next_board_layer
                                                  : cmd::previous_board_layer);
        return nullptr;
    });
    menu_member(app, "ZoomOnFrame", cmd::zoom_on_frame);
    dialog_member(app, "ViewSelectionProperties", "Selection Properties",
                  cmd::selection_properties);
    dialog_member(app, "SetupDCodesDialog", "D Codes", cmd::dcodes_setup);
    dialog_member(app, "SetupLayerColorDialog", "Layer Colors", cmd::layer_colour);
    dialog_member(app, "About", "About", cmd::about);
    menu_member(app, "CompactLayers", cmd::compact_layers);
    menu_member(app, "ReorderLayers", cmd::order_layers_by_board_layer); // the method is ignored
    menu_member(app, "SelectUnusedPads", cmd::select_unused_pads);
}

void install_window_members(CTarnApp* app) {
    on("Minimize", [app](AutomationCall& call) -> json {
        // Showing the window again needs one that somebody sees; minimising a hidden one is
        // nothing to do.
        CMainFrame* frame = app->main_frame();
        // A nonzero argument minimises, zero restores. For a hidden frame a nonzero argument
        // returns at once, and the message sink is asked only when the frame would have to be
        // shown. A visible frame skips both tests.
        if (!frame || (!frame->isVisible() &&
                       (call.arg_long(0) || message_sink().refuse_window(g_app_title))))
            return nullptr;
        call.arg_long(0) ? frame->showMinimized() : frame->showNormal();
        return nullptr;
    });
    on("SetFocus", [app](AutomationCall&) -> json {
        if (CMainFrame* frame = app->main_frame())
            if (QWidget* view = frame->view_area())
                view->setFocus(Qt::OtherFocusReason);
        return nullptr;
    });
    on("GetWindowHandle", [app](AutomationCall&) -> json {
        CMainFrame* frame = app->main_frame();
        // QWidget::winId() creates the native window if the widget has none yet. Without a main
        // frame the answer is 0.
        return frame ? long(frame->winId()) : 0L;
    });
    on("WaitForClick",
       [](AutomationCall& call) -> json { return wait_for_click(call.arg_text(0)); });
}

// A client's input file: a regular file that is there.
bool regular_input(const std::string& text, std::string& path) {
    path = automation_path(text);
    struct stat st {};
    // stat follows symbolic links, so a link to a regular file is accepted. The message quotes the
    // client's own text, not the resolved path.
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        show_error("Cannot open %s", text.c_str());
        return false;
    }
    return true;
}

void install_component_and_path_members() {
    on("ImportComponents", [](AutomationCall& call) -> json {
        std::string path;
        if (!regular_input(call.arg_text(0), path))
            return false;
        return run_guarded([&] { import_components_file(path.c_str()); });
    });
    on("ExportComponents", [](AutomationCall& call) -> json {
        const std::string path = automation_path(call.arg_text(0));
        struct stat st {};
        // A path where nothing exists yet passes, as an export may create its file; a folder,
        // device or pipe is refused.
        if (path.empty() || (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))) {
            report_error(k_bad_argument_error, call.arg_text(0).c_str());
            return false;
        }
        return run_guarded([&] { export_components_file(path.c_str()); });
    });
    on("RoutingUngroupToTraces", [](AutomationCall&) -> json {
        // If the guarded work ends before the assignment, n keeps -1, which a script can tell from
        // a count of 0.
        long n = -1;
        run_guarded([&] { n = routing_paths_to_traces(false); });
        return n;
    });
    on("RoutingUngroupToTracesEx", [](AutomationCall& call) -> json {
        long n = -1;
        const bool keep = call.arg_bool(0);
        run_guarded([&] { n = routing_paths_to_traces(keep); });
        return n;
    });
}

} // namespace

// Gives other files access to command_toggle, which is local to this one. The address of app is
// stored in the handler, so app must outlive the member.
void add_command_toggle_member(CTarnApp& app, const char* name, unsigned id) {
    command_toggle(&app, name, id);
}

void install_display_automation_members(CTarnApp& app) {
    install_view_members(&app);
    install_window_members(&app);
    install_component_and_path_members();
}
