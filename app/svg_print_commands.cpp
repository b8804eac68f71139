/*
 * Decodes a command id into a background colour and a choice between one picture and one per
 * layer, asks for the target path and passes all of it to print_to_svg. The decoding uses range
 * and equality tests on the id constants, so their order and adjacency matter. An empty path from
 * the dialogs means Cancel and ends the command before anything is written.
 */
#include "app/svg_print_commands.h"

#include "app/CCustomFileDialog.h"
#include "app/CMainFrame.h"
#include "app/CWaitCursor.h"
#include "app/CommandRouter.h"
#include "app/ShellHooks.h"
#include "app/document_services.h"
#include "export/print_to_svg.h"
#include "foundation/messages.h"
#include "foundation/paths.h"

namespace {

CString choose_file(QWidget* parent, const char* extension, const CString& initial,
                    const char* filter) {
    CCustomFileDialog dialog(parent, false, "Save As", extension, initial, filter, nullptr);
    if (!dialog.DoModal())
        return CString();
    CString path = dialog.path();
    if (path.IsEmpty())
        return path;
    // Reached only with a non-empty path: an extension added to an empty one would make Cancel
    // look like a chosen file.
    ensure_extension(path, extension);
    return path;
}

} // namespace

CString choose_svg_file(QWidget* parent) {
    return choose_file(parent, "svg", document_title_with_extension("svg"),
                       "All Files (*);;SVG files (*.svg)");
}

CString choose_zip_file(QWidget* parent) {
    return choose_file(parent, "zip", strip_extension(document_title()) + "_svg.zip",
                       "Zip files (*.zip)");
}

bool run_svg_print_command(unsigned id, QWidget* parent) {
    if (id < k_cmd_svg_combined_black || id > k_cmd_svg_layers_white)
        return false;
    const std::vector<int> layers = svg_layers();
    if (layers.empty()) {
        show_error("No visible layers with data");
        return false;
    }
    const bool white = id == k_cmd_svg_combined_white || id == k_cmd_svg_layers_white;
    const bool layer_by_layer = id >= k_cmd_svg_layers_black;
    // With one visible layer, id 33902 still gives a single .svg picture; with two it gives a zip
    // archive.
    const bool archive = layer_by_layer && layers.size() >= 2;
    const CString path = archive ? choose_zip_file(parent) : choose_svg_file(parent);
    if (path.IsEmpty())
        return false;
    bool ok = false;
    {
        // The inner scope takes the wait cursor away before the picture is opened.
        CWaitCursor wait;
        ok = print_to_svg(path, layer_by_layer, white);
    }
    if (ok && !archive)
        CMainFrame::open_url(QString::fromUtf8(path.GetString()));
    return ok;
}

void register_svg_print_commands(CommandRouter& router) {
    // The command lambda captures id by value, since the loop variable is gone when the command
    // runs.
    for (unsigned id = k_cmd_svg_combined_black; id <= k_cmd_svg_layers_white; ++id)
        router.add(
            CommandRouter::Document, id, [id] { run_svg_print_command(id, g_main_frame); },
            [](CCmdUI& ui) { ui.Enable(!database_is_empty()); });
}
