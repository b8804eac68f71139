/*
 * Two tool commands share one click handler, which tells them apart by the active command and
 * passes the tool's current step to the measurement. The installer also points the area report at
 * a text window.
 */
#include "app/measure_commands.h"

#include "app/dialogs/text_dialogs.h"
#include "editing/edge_to_edge.h"
#include "foundation/BUSY_GUARD.h"
#include "foundation/exceptions.h"
#include "polyops/selection_area.h"
#include "view/tool_clicks.h"
#include "view/tool_state.h"

#include <QByteArray>
#include <QString>

namespace {

void edge_to_edge_click(TOOL_STATE& active) {
    const bool with_dimension = active.command == k_cmd_edge_to_edge_dimension;
    run_guarded([&] {
        // The guard lives inside the lambda, so it is released before the redraw is requested.
        BUSY_GUARD busy(1);
        measure_edge_to_edge(with_dimension, active.step);
    });
    request_view_redraw();
}

} // namespace

void install_measure_commands() {
    register_tool_click(k_cmd_edge_to_edge, edge_to_edge_click);
    register_tool_click(k_cmd_edge_to_edge_dimension, edge_to_edge_click);
    g_area_report_window = [](const char* caption, const CString& text) {
        // The area's unit carries an 8-bit superscript two; the window reads UTF-8.
        const QByteArray utf8 = QString::fromLatin1(text.GetString()).toUtf8();
        show_text_window(caption, CString(utf8.constData()));
    };
}
