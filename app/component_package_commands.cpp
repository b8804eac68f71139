/*
 * Menu rows and three mouse tools for packages and components are connected here to the KRV
 * functions that do the work. Each row goes through one wrapper that ends another active tool
 * first and flushes data changes to the view afterwards; the tool clicks bypass that wrapper and
 * flush for themselves. Packages are named by their index in KRV::g_packages, negative meaning
 * none, and most rows get that index from the package browser. The insert tool keeps its index in
 * a file-level variable from its start through each click and outline request.
 */
#include "app/component_package_commands.h"

#include "app/CCustomFileDialog.h"
#include "app/CMainFrame.h"
#include "app/CWaitCursor.h"
#include "app/dialogs/file_prompts.h"
#include "app/dialogs/text_dialogs.h"
#include "app/document_services.h"
#include "app/edit_commands.h"
#include "app/file_filters.h"
#include "app/frame_go_commands.h"
#include "components/COMP_ITEM.h"
#include "components/ComponentInfo.h"
#include "components/PackageStore.h"
#include "components/component_layers.h"
#include "components/component_pads.h"
#include "components/component_tools.h"
#include "components/package_outline.h"
#include "components/ui/CDialogComponent.h"
#include "components/ui/CPackageBrowser.h"
#include "components/ui/CPackageDialog.h"
#include "database/ELEMENT_TABLE.h"
#include "database/LAYER_CHOOSER_BASE.h"
#include "editing/edit_tracker_tools.h"
#include "editing/package_commands.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/paths.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "layers_dcodes/ui/CPickLayerDlg.h"
#include "platform/ui/run_modal.h"
#include "view/tool_clicks.h"
#include "view/tool_state.h"
#include "view/view_window_ops.h"

#include <QDialog>
#include <QFileInfo>

#include <filesystem>

namespace {

std::function<QWidget*()> g_parent;

QWidget* parent_widget() {
    return g_parent ? g_parent() : nullptr;
}

bool has_packages() {
    return !KRV::g_packages.empty();
}

// The package browser over the main window: the chosen index, negative for none.
int choose_package(int preselected) {
    // The store supplies the texts and calls back for the window, so the browser is opened from
    // here and its index travels back through the store.
    return KRV::g_packages.choose_package(
        preselected, [](const std::string& packages, int p, const std::string& used) {
            return run_package_browser(packages, p, used, parent_widget());
        });
}

// The insert tool's Component dialog.
bool ask_component(CString& designator, double& cw_degrees, bool& mirror) {
    // Passed to the component creation as a callback. The three results are written only after OK,
    // so a cancelled dialog leaves the caller's values alone.
    CDialogComponent dialog(parent_widget());
    if (run_modal(dialog) != QDialog::Accepted)
        return false;
    designator = dialog.designator;
    cw_degrees = dialog.rotation;
    mirror = dialog.mirror != 0;
    return true;
}

// Ends the active mouse tool, runs the command and brings its changes to the view.
std::function<void()> row(unsigned id, std::function<void()> body) {
    // Command 0 means no tool is active. A tool with the row's own id is left running; another one
    // is cancelled before the body can change data under it. An early return in the body, as after
    // a cancelled dialog, still reaches the flush.
    return [id, body = std::move(body)] {
        if (g_active_tool.command != 0 && g_active_tool.command != id)
            cancel_current_tool(g_active_tool, false, int(id));
        body();
        flush_data_changes();
    };
}

CString package_filter(bool own_format) {
    return qt_file_filter(own_format ? build_file_filter(0, {{"Korvath Packages", "krvpkg"}})
                                     : build_file_filter(0, {{"ODB++ EDA", "txt"}}));
}

void import_packages() {
    const CString filter = qt_file_filter(build_file_filter(
        1, {{"Korvath Packages", "krvpkg"}, {"ODB++ EDA", "txt"}, {"KiCad", "kicad_mod"}}));
    std::unique_ptr<CCustomFileDialog> dialog =
        make_file_browse("Import Packages", "krvpkg", "", filter, true, true);
    // One counter is passed by reference through all the picked files, so there is a single
    // message at the end. With a count of 0 the document is not marked modified.
    int count = 0;
    run_file_dialog_each(*dialog, [&count](CString path) { KRV::import_package_file(path, count); });
    if (count != 0) {
        show_info("Packages imported. %d new", count);
        mark_document_modified();
    }
}

void export_packages(bool own_format) {
    const char* extension = own_format ? "krvpkg" : "txt";
    std::unique_ptr<CCustomFileDialog> dialog =
        make_file_browse(own_format ? "In Korvath format" : "In Valor EDA format", extension,
                         document_title_with_extension(extension), package_filter(own_format),
                         false, false);
    // The path is the lambda's own copy, so the extension can be set on it in place. The file thus
    // carries the extension of the chosen format, whatever was typed.
    run_file_dialog_each(*dialog, [own_format, extension](CString path) {
        change_extension(path, extension);
        KRV::export_packages(path, own_format);
    });
}

void generate_cam_data() {
    int p = -1;
    {
        // The block ends the wait cursor before the error box below can open; a second one covers
        // the generation.
        CWaitCursor wait;
        p = choose_package(-1);
    }
    if (p < 0)
        return;
    // Three adjacent empty layers are looked for before anything is generated, so a full job is
    // left unchanged. Only the first number is passed on: 12 stands for layers 12, 13 and 14.
    const int first = ELEMENT_TABLES[0].find_empty_layer_run(3);
    if (first <= 0) {
        show_error("Cannot find three consecutive empty layers");
        return;
    }
    CWaitCursor wait;
    KRV::generate_package_cam_data(p, first, view_cursor());
}

void create_from_cam_data() {
    // Only active layers with data are offered, and the lowest result of first() is the preset. A
    // value below 1 means there is no such layer, and the command ends without a message.
    LAYER_CHOOSER_BASE candidates;
    candidates.init_from_predicate(is_layer_active_with_data, 0);
    int layer = candidates.first();
    if (layer < 1)
        return;
    CPickLayerDlg picker(
        k_pick_first_layer, &layer,
        "If first layer contains one polyon only, it will be the package outline and the next "
        "layer contains the pins, with pin 1 selected.\nOtherwise outline will be generated from "
        "pins bounding box.\nPackage center is at cursor.\nThe third layer (optional) is for "
        "stencil data.",
        &candidates, 1, false, parent_widget());
    if (run_modal(picker) != QDialog::Accepted)
        return;
    // The current package, if there is one, only provides the starting texts. A negative current
    // index becomes -1 and, as uint32_t, 4294967295, an index no real package has; the name then
    // starts empty and the part number as "Unknown".
    CString name, part_number = "Unknown";
    if (const KRV::Package* current = KRV::g_packages.find(
            static_cast<uint32_t>(KRV::g_packages.current < 0 ? -1 : KRV::g_packages.current))) {
        name = current->name;
        part_number = current->manufacturerPartNumber;
    }
    CPackageDialog info(&name, &part_number, parent_widget());
    if (run_modal(info) != QDialog::Accepted)
        return;
    bool made = false;
    {
        CWaitCursor wait;
        made = KRV::create_package_from_cam_data(layer, view_cursor(), name, part_number);
    }
    // The wait cursor has ended by now. Only a package that was really made marks the document
    // modified and opens the browser, preset to the store's current package.
    if (made) {
        mark_document_modified();
        choose_package(KRV::g_packages.current);
    }
}

void select_by_package() {
    CWaitCursor wait;
    const int p = choose_package(-1);
    // A negative index means nothing was chosen, and the existing selection stays as it is.
    if (p >= 0)
        KRV::select_components_of_package(p);
}

void select_pads_of_package() {
    CWaitCursor wait;
    const int p = choose_package(-1);
    if (p >= 0)
        KRV::select_pads_of_package(p);
}

void open_documentation() {
    const CString file = documentation_folder() + "/Components in CAM Software.pdf";
    // A missing file and a file that cannot be opened get separate messages, so the user can tell
    // an incomplete installation from a problem with the viewer.
    if (!std::filesystem::is_regular_file(file.GetString())) {
        show_error("The documentation file \"%s\" is missing", file.GetString());
        return;
    }
    if (!CMainFrame::open_url(QString::fromUtf8(file.GetString())))
        show_error("Cannot open \"%s\"", file.GetString());
}

// The insert tool: the package is asked when it starts; each click places one component.
int g_insert_package = -1;

void insert_start(TOOL_STATE&) {
    // Without a package the tool has nothing to place, so it gives way to command 0, no tool, and
    // no outline is shown.
    g_insert_package = choose_package(-1);
    if (g_insert_package < 0) {
        select_tool(0, 0);
        return;
    }
    // The package's outline follows the cursor until the tool ends.
    show_insert_shape(KIND_COMPONENT);
}

// The outline carried for the package chosen when the tool started.
std::shared_ptr<const lPOLYGROUP_CHAIN> insert_outline() {
    const auto& packages = KRV::g_packages.packages;
    // The index was chosen when the tool started and the package list may have become shorter
    // since, so it is checked against the present size on each request.
    if (g_insert_package < 0 || size_t(g_insert_package) >= packages.size())
        return nullptr;
    std::unique_ptr<lPOLYGROUP_CHAIN> chain =
        KRV::package_outline_group(*packages[g_insert_package]);
    // A package without outline polygons gives an empty chain, reported as null like a missing
    // package.
    if (!chain->head)
        return nullptr;
    // Ownership moves from the unique pointer to a shared one to const, so whoever draws the
    // outline can keep it but not alter it.
    return std::shared_ptr<const lPOLYGROUP_CHAIN>(std::move(chain));
}

void insert_click(TOOL_STATE&) {
    const lPOINT at = view_cursor();
    // The cursor position is read once, before the dialog opens, so moving the mouse while
    // answering does not shift the component.
    std::shared_ptr<KRV::ComponentInfo> part =
        KRV::create_component_interactively(at.x, at.y, g_insert_package, ask_component);
    // An empty reference designator means there is no component to place; nothing is inserted and
    // the data stays unchanged.
    if (part->refDesignator.IsEmpty())
        return;
    run_guarded([&] { KRV::insert_component(part); });
    // Clicks do not pass through row(), so the flush it would do has to be made here.
    flush_data_changes();
}

// The component under the crosshair; a beep and an empty handle when there is none.
DBP picked_component() {
    const DBP picked = KRV::component_at_point(view_cursor());
    if (!picked.item)
        sound_warning_beep();
    return picked;
}

void designator_click(TOOL_STATE&) {
    const DBP picked = picked_component();
    if (!picked.item)
        return;
    // The cast relies on component_at_point giving only component items. The prompt starts with
    // the present designator and edits the same text, which is why the item is read first.
    CString text = static_cast<const COMP_ITEM*>(picked.item)->ref_designator();
    if (!PromptText("Reference Designator", text))
        return;
    run_guarded([&] { KRV::change_reference_designator(picked, text); });
    flush_data_changes();
}

void orientation_click(TOOL_STATE&) {
    const DBP picked = picked_component();
    if (!picked.item)
        return;
    run_guarded([&] { KRV::change_orientation(picked); });
    flush_data_changes();
}

} // namespace

void register_component_package_commands(CommandRouter& router, std::function<QWidget*()> parent) {
    // Stored first, because the dialogs of the rows and tools read it when they run.
    g_parent = std::move(parent);
    const auto with_packages = [](CCmdUI& ui) { ui.Enable(has_packages()); };
    const auto doc = CommandRouter::Document;
    router.add(doc, k_cmd_view_packages, row(k_cmd_view_packages, [] {
                   CWaitCursor wait;
                   choose_package(-1);
               }),
               with_packages);
    // Import has no enabling condition, as it is a way to bring the first packages into an empty
    // job.
    router.add(doc, k_cmd_import_packages, row(k_cmd_import_packages, import_packages));
    router.add(doc, k_cmd_export_packages_korvath,
               row(k_cmd_export_packages_korvath, [] { export_packages(true); }), with_packages);
    router.add(doc, k_cmd_export_packages_odb,
               row(k_cmd_export_packages_odb, [] { export_packages(false); }), with_packages);
    router.add(doc, k_cmd_delete_unused_packages,
               row(k_cmd_delete_unused_packages, [] { KRV::delete_unused_packages(); }),
               with_packages);
    router.add(doc, k_cmd_generate_package_cam_data,
               row(k_cmd_generate_package_cam_data, generate_cam_data), with_packages);
    // This row depends on layer data instead of packages, because it builds a package from drawn
    // elements and must work when none exists yet.
    router.add(doc, k_cmd_create_package_from_cam_data,
               row(k_cmd_create_package_from_cam_data, create_from_cam_data),
               [](CCmdUI& ui) { ui.Enable(job_has_data()); });
    router.add(doc, k_cmd_select_by_package, row(k_cmd_select_by_package, select_by_package),
               with_packages);
    router.add(doc, k_cmd_select_pads_of_package,
               row(k_cmd_select_pads_of_package, select_pads_of_package), with_packages);
    router.add(doc, k_cmd_select_smd_components, row(k_cmd_select_smd_components, [] {
                   CWaitCursor wait;
                   KRV::select_smd_components();
               }),
               with_packages);
    router.add(doc, k_cmd_generate_stencil_layers,
               row(k_cmd_generate_stencil_layers, [] { KRV::generate_stencil_layers(); }),
               with_packages);
    router.add(doc, k_cmd_generate_footprint_layers,
               row(k_cmd_generate_footprint_layers, [] { KRV::generate_footprint_layers(); }),
               with_packages);
    // The inner guard deals with a failed transfer before control returns to row(), so the flush
    // still follows.
    router.add(doc, k_cmd_add_component_info, row(k_cmd_add_component_info, [] {
                   CWaitCursor wait;
                   run_guarded([] { KRV::transfer_component_info(); });
               }),
               with_packages);
    router.add(doc, k_cmd_components_documentation,
               row(k_cmd_components_documentation, open_documentation));
    // The insert tool needs all three hooks: the start picks the package, the outline function
    // draws from it, and the click places it. The other two tools have no start step, since they
    // look up their component at each click.
    g_component_insert_outline = insert_outline;
    register_tool_start(k_cmd_insert_component, insert_start);
    register_tool_click(k_cmd_insert_component, insert_click);
    register_tool_click(k_cmd_change_designator_tool, designator_click);
    register_tool_click(k_cmd_change_orientation_tool, orientation_click);
}
