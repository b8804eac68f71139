#include "app/automation_view_members.h"

#include "app/CTarnApp.h"
#include "app/ShellHooks.h"
#include "app/app_state.h"
#include "app/automation_display_members.h"
#include "app/current_net_text.h"
#include "app/document_services.h"
#include "app/frame_go_commands.h"
#include "app/frame_setup_commands.h"
#include "app/main_menu.h"
#include "automation/automation_members.h"
#include "automation/script_args.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "platform/MessageSink.h"
#include "view/RenderState.h"
#include "view/VIEW_OVERLAYS.h"
#include "view/coordinate_display.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <strings.h>

namespace {

using json = nlohmann::json;

// Menu commands the members run.
namespace cmd {
constexpr unsigned show_all = 32811, frame_visible = 33360, polar = 1738,
                   plotter_resolution_first = 33231;
}
// How long ZoomShowAll waits for the view to draw.
constexpr int k_draw_wait_ms = 10000;

void on(const char* name, MemberHandler handler) {
    set_member_handler(name, std::move(handler));
}

const char* menu_text_of(unsigned id) {
    for (const MENU_ITEM& row : main_menu_items())
        if (row.kind == MENU_ITEM::Item && row.id == id)
            return row.text;
    return "";
}

// After To Show All: the call returns once the view has drawn (not in a batch run, nor while
// the program starts, nor in the background messages mode, nor where no window is on screen:
// the windowless server's hidden view never draws, and the call would wait its whole time).
void wait_until_drawn() {
    if (g_app_state < 2 || g_verbosity < 0 || !message_sink().shows_windows())
        return;
    QElapsedTimer clock;
    clock.start();
    while (g_view_dirty && clock.elapsed() < k_draw_wait_ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

} // namespace

std::string menu_item_name(const char* text) {
    std::string name;
    for (const char* c = text; *c && *c != '\t'; ++c)
        if (*c != '&')
            name.push_back(*c);
    while (!name.empty() && (name.back() == '.' || name.back() == ' '))
        name.pop_back();
    return name;
}

unsigned find_menu_command(std::span<const MENU_ITEM> rows, const char* popup_text,
                           const std::string& prefix) {
    if (prefix.empty())
        return 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].kind != MENU_ITEM::Popup || std::string(rows[i].text) != popup_text)
            continue;
        size_t end = i + 1;
        for (int depth = 1; end < rows.size() && depth > 0; ++end)
            depth += rows[end].kind == MENU_ITEM::Popup ? 1
                     : rows[end].kind == MENU_ITEM::End ? -1
                                                        : 0;
        // The rows in reverse are the items from the last backwards, a nested popup's items
        // before the popup's own row: depth first.
        for (size_t j = end; j-- > i + 1;) {
            if (rows[j].kind != MENU_ITEM::Item)
                continue;
            const std::string name = menu_item_name(rows[j].text);
            if (name.size() >= prefix.size() &&
                strncasecmp(name.c_str(), prefix.c_str(), prefix.size()) == 0)
                return rows[j].id;
        }
        return 0;
    }
    return 0;
}

void install_view_automation_members(CTarnApp& app) {
    CTarnApp* shell = &app;
    on("CurrentNet", [](AutomationCall& call) -> json {
        CString text(call.is_put() ? call.arg_text(0).c_str() : "");
        set_current_net_from_text(call.is_put(), text);
        if (call.is_put() && shell_hooks().refresh_layers_ui)
            shell_hooks().refresh_layers_ui();
        return std::string(text.GetString());
    });
    add_command_toggle_member(app, "PolarCoordinatesDisplay", cmd::polar);
    add_command_toggle_member(app, "FrameVisible", cmd::frame_visible);
    on("PlotterResolution", [shell](AutomationCall& call) -> json {
        if (call.is_put())
            if (const unsigned id =
                    find_menu_command(main_menu_items(), "&Setup", call.arg_text(0)))
                shell->commands().dispatch(id);
        return menu_item_name(
            menu_text_of(cmd::plotter_resolution_first + unsigned(plotter_resolution_index())));
    });
    on("ZoomShowAll", [shell](AutomationCall&) -> json {
        shell->commands().dispatch(cmd::show_all);
        wait_until_drawn();
        return nullptr;
    });
    on("FrameAllData", [](AutomationCall& call) -> json {
        int32_t mx = 0, my = 0;
        if (script_coordinate_arg(call.arg_double(0), mx) &&
            script_coordinate_arg(call.arg_double(1), my))
            surround_data_with_margins(mx, my);
        return nullptr;
    });
    on("DragFrame", [](AutomationCall& call) -> json {
        // On: the frame follows the cursor by its lower-left corner; off: it stays.
        constexpr uint8_t k_lower_left = 255;
        const bool dragging = g_view_overlays.frame_grab == k_lower_left;
        if (call.arg_bool(0) && !dragging)
            toggle_frame_grab(k_lower_left);
        else if (!call.arg_bool(0) && g_view_overlays.frame_grab != 0)
            g_view_overlays.hide_crosshair_for_frame_release();
        invalidate_view();
        return nullptr;
    });
}
