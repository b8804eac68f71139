#include "app/document_services.h"

#include "analyses/net_compare.h"
#include "app/CTarnDoc.h"
#include "app/CWaitCursor.h"
#include "app/ShellHooks.h"
#include "app/app_state.h"
#include "app/frame_requests.h"
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/LYDESC.h"
#include "database/db_services.h"
#include "database/element_counts.h"
#include "database/element_engine.h"
#include "database/element_walks.h"
#include "database/job_file.h"
#include "database/kind_actions.h"
#include "database/layer_sets.h"
#include "database/net_names.h"
#include "database/selection_moves.h"
#include "database/undo_recording.h"
#include "foundation/BUSY_GUARD.h"
#include "foundation/FoundationHooks.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/paths.h"
#include "foundation/programs.h"
#include "foundation/units.h"
#include "polyops/DBP_outlines.h"
#include "view/VIEW_OVERLAYS.h"

#include <map>
#include <sys/stat.h>

CTarnDoc* g_current_doc = nullptr;
CString g_temp_file;

namespace {

void refresh_layers() {
    if (shell_hooks().refresh_layers_ui)
        shell_hooks().refresh_layers_ui();
}

void invalidate_overview() {
    if (shell_hooks().invalidate_navigation_overview)
        shell_hooks().invalidate_navigation_overview();
}

void connectivity_step() {
    if (connectivity_tool_active())
        ask_warning(56, 0);
    else if (shell_hooks().drop_connectivity_state)
        shell_hooks().drop_connectivity_state();
    redraw_view();
}

bool file_exists(const char* path) {
    struct stat st;
    return ::stat(path, &st) == 0;
}

} // namespace

CString describe_element_counts(const int32_t (&counts)[6]) {
    CString text;
    text.Format("%u traces (%u arcs), %u polygons, %u pads", uint32_t(counts[1] + counts[2]),
                uint32_t(counts[2]), uint32_t(counts[3]), uint32_t(counts[0]));
    if (counts[4])
        text.AppendFormat(", %u paths", uint32_t(counts[4]));
    return text;
}

CString describe_element_counts_short(const int32_t (&counts)[6]) {
    CString text;
    text.Format("%u, %u, %u", uint32_t(counts[1] + counts[2]), uint32_t(counts[3]),
                uint32_t(counts[0]));
    if (counts[4])
        text.AppendFormat(", %u", uint32_t(counts[4]));
    return text;
}

void notify_data_changed(bool refresh_layers_ui, bool data_changed) {
    if (refresh_layers_ui)
        refresh_layers();
    if (data_changed)
        g_view_dirty = 1;
    mark_document_modified();
    if (!refresh_layers_ui && !g_view_dirty)
        return;
    connectivity_step();
}

void flush_data_changes() {
    if (!g_view_dirty)
        return;
    refresh_layers();
    mark_document_modified();
    connectivity_step();
}

void mark_document_modified() {
    if (g_current_doc)
        g_current_doc->SetModifiedFlag(true);
    invalidate_overview();
}

void mark_data_changed() {
    mark_document_modified();
    connectivity_step();
}

void begin_or_end_edit(bool begin) {
    if (begin) {
        // The operation starts afresh: "Working", no error, no count, no D code marked used, the
        // operation layers those the operation may touch.
        show_working();
        g_last_error_code = 0;
        g_op_count = 0;
        clear_all_dcode_flags();
        init_operation_layer_range();
    } else {
        if (foundation_hooks().clear_pending)
            foundation_hooks().clear_pending();
        clear_progress_text();
    }
    free_cached_outline();
    undo_step(begin);
}

void redraw_view() {
    if (g_view_dirty)
        invalidate_view();
}

void invalidate_view() {
    const ShellHooks& hooks = shell_hooks();
    const FoundationHooks& fh = foundation_hooks();
    if (!fh.view_exists || !fh.view_exists())
        return;
    if (hooks.dcode_setup_table_open && hooks.dcode_setup_table_open())
        return;
    if (hooks.invalidate_view_window)
        hooks.invalidate_view_window();
}

bool connectivity_tool_active() {
    return shell_hooks().connectivity_tool_active && shell_hooks().connectivity_tool_active();
}

bool can_output_data() {
    if (!connectivity_tool_active())
        return true;
    report_error(176, "You cannot output data modified during the electrical connectivity "
                      "computation.\nYou must close the connectivity tool first");
    return false;
}

CString document_title() {
    return g_current_doc ? g_current_doc->GetTitle() : CString();
}

CString document_title_with_extension(const char* extension) {
    return with_extension(document_title(), extension);
}

CString job_file_title(bool as_job) {
    CString name;
    if (g_current_doc)
        name = g_current_doc->GetPathName().IsEmpty() ? g_current_doc->GetTitle()
                                                      : g_current_doc->GetPathName();
    if (name.IsEmpty())
        return name;
    return as_job ? with_extension(name, "bin") : strip_extension(name);
}

CString document_file_name() {
    return g_current_doc ? file_name_of(g_current_doc->GetPathName()) : CString();
}

CString job_folder() {
    const CString folder = folder_of(job_file_title(false));
    return folder.IsEmpty() ? current_directory(true) : folder;
}

CString job_folder_path(const char* name) {
    return job_folder() + name;
}

void set_job_name(const char* name) {
    LAYER_DESCRIPTORS[0].name = name ? name : "";
}

CString job_name() {
    return LAYER_DESCRIPTORS[0].name;
}

void set_job_path(const char* path) {
    const CString copy(path);
    set_job_name(copy);
    if (g_current_doc)
        g_current_doc->SetPathName(copy, false);
}

void post_job_name_request(bool replace) {
    post_frame_app_message(k_request_name_job, replace ? 1 : 0);
}

int for_each_board_layer(const std::function<bool(int board_layer)>& callback,
                         const std::function<bool(int layer)>& filter) {
    // The distinct numbers (with the first layer carrying each) are gathered once, in order.
    std::map<int, int> first_layer;
    const int highest = highest_layer_in_use();
    for (int layer = 1; layer <= highest && layer < 256; ++layer) {
        if (!is_layer_active_with_data(layer) || (filter && !filter(layer)))
            continue;
        const int bnum = int(layer_desc(layer).bnum);
        if (bnum > 0)
            first_layer.emplace(bnum, layer);
    }
    int visited = 0;
    for (const auto& [bnum, layer] : first_layer) {
        // The operation layer is the first layer carrying the board layer.
        g_op_board_layer = bnum;
        g_op_layer = layer;
        if (!callback(bnum))
            return -1;
        ++visited;
    }
    // The end of the walk; the operation layer keeps the last one visited.
    g_op_board_layer = 2147483647;
    return visited;
}

bool database_is_empty() {
    return ELEMENT_TABLES[0].empty() && ELEMENT_TABLES[1].empty();
}

bool name_empty_job(const char* file) {
    if (!database_is_empty())
        return false;
    set_job_name(file);
    return !file_exists(with_extension(file, "bin"));
}

void new_job(bool quiet) {
    const bool closing = g_app_state == 3;
    clear_database(quiet, closing);
    if (closing)
        return;
    set_job_name("");
    // The mark is a point of the old job: Last Marked Position would go there in the new one.
    g_view_overlays.hide_mark();
    if (g_current_doc) {
        g_current_doc->components_text.Empty();
        g_current_doc->SetModifiedFlag(false);
    }
    invalidate_overview();
    if (shell_hooks().reset_job_frame)
        shell_hooks().reset_job_frame();
}

bool replace_job_from_file(const char* path) {
    new_job(true);
    const bool ok = open_job_file(path, false);
    refresh_layers();
    invalidate_overview();
    if (g_current_doc)
        g_current_doc->SetModifiedFlag(false);
    return ok;
}

bool save_milestone() {
    if (!can_output_data())
        return false;
    if (g_temp_file.IsEmpty())
        g_temp_file = unique_temp_file_name("bin");
    if (g_temp_file.IsEmpty() || !save_job_copy(g_temp_file))
        return false;
    show_status("Milestone saved to %s", g_temp_file.GetString());
    return true;
}

void delete_milestone() {
    if (!g_temp_file.IsEmpty())
        remove_temp_file(g_temp_file);
    g_temp_file.Empty();
}

bool queue_file_command(const char* file) {
    if (g_current_doc)
        g_current_doc->quote_file = file;
    post_frame_command(33603);
    return true;
}

void delete_selected() {
    BUSY_GUARD busy(1);
    CWaitCursor wait;
    begin_or_end_edit(true);
    try {
        show_progress("Deleting");
        const int n = delete_selected_on_visible_layers();
        report_operation_count(n, "element", "deleted");
        if (n != 0)
            notify_data_changed(true, true);
    } catch (...) {
        begin_or_end_edit(false);
        throw;
    }
    begin_or_end_edit(false);
}

int select_with_filter(int table, const std::function<void()>& fn) {
    CWaitCursor wait;
    OPERATION_SCOPE scope;
    show_progress("Selecting");
    select_all(false);
    g_source_table = static_cast<uint8_t>(table);
    g_target_table = 2;
    init_operation_layer_range();
    fn(); // an empty fn throws std::bad_function_call
    return commit_and_report(0, false, true);
}

double display_unit_factor(int unit) {
    return unit_conversion_factor(current_user_unit(), unit);
}

int current_unit_index() {
    return current_user_unit();
}

bool is_layer_active(int layer) {
    return (layer_state_bits(layer) & LAYER_VISIBLE) != 0;
}

bool open_text_file(const char* path) {
    return open_with_registered_program("TXTFILE", path, nullptr);
}

void clear_net_data() {
    discard_net_compare_errors();
    reset_named_nets();
}

void reset_net_data() {
    // The reference of the compare (the layer the reference netlist starts at and the file it
    // came from) belongs to the job that is going: a new job has none.
    g_job_setup.reference_start_layer = 0;
    g_job_setup.reference_name.Empty();
    clear_net_data();
}

bool view_exists() {
    return foundation_hooks().view_exists && foundation_hooks().view_exists();
}

bool view_has_focus() {
    return shell_hooks().view_has_focus && shell_hooks().view_has_focus();
}

void set_view_focus() {
    if (shell_hooks().set_view_focus)
        shell_hooks().set_view_focus();
}
