#include "app/CTarnDoc.h"

#include "app/CWaitCursor.h"
#include "app/ShellHooks.h"
#include "app/app_state.h"
#include "app/document_services.h"
#include "app/frame_requests.h"
#include "app/import_run.h"
#include "app/job_saving.h"
#include "app/start_file_read.h"
#include "database/DCODE_TRANSCODER.h"
#include "database/JOB_STREAM.h"
#include "database/job_file.h"
#include "export/BatchBitmap.h"
#include "foundation/BUSY_GUARD.h"
#include "foundation/messages.h"
#include "foundation/paths.h"
#include "foundation/programs.h"
#include "foundation/progress.h"
#include "gerber_nc_import/file_type_guess.h"
#include "platform/input_files.h"

#include <cstdio>
#include <filesystem>
#include <unistd.h>

namespace {

// The name of a job nothing was read into.
constexpr const char k_new_job_name[] = "New_job";

void refresh_after_open() {
    clear_progress_text();
    if (shell_hooks().refresh_layers_ui)
        shell_hooks().refresh_layers_ui();
    if (shell_hooks().invalidate_navigation_overview)
        shell_hooks().invalidate_navigation_overview();
}

// An .xml file is a quote file unless its content is an IPC-2581 file: that one is imported.
bool is_ipc2581(const CString& path) {
    IMPORT_FILE_INFO info;
    info.name = path;
    return guess_file_type(info) && info.type == k_guess_ipc2581;
}

bool readable_file(const char* path) {
    FILE* in = std::fopen(path, "rb");
    if (!in)
        return false;
    std::fclose(in);
    return true;
}

} // namespace

CTarnDoc::CTarnDoc() {
    g_current_doc = this;
    title_ = "Untitled";
    if (database_is_empty())
        set_job_name(k_new_job_name);
}

CTarnDoc::~CTarnDoc() {
    read_ahead_.reset();
    if (shell_hooks().quote_window_open && shell_hooks().quote_window_open() &&
        shell_hooks().close_quote_window)
        shell_hooks().close_quote_window();
    delete_milestone();
    if (g_current_doc == this)
        g_current_doc = nullptr;
}

void CTarnDoc::SetPathName(const char* path, bool add_to_recent) {
    path_name_ = path;
    title_ = file_name_of(path_name_);
    if (add_to_recent && shell_hooks().add_recent_file)
        shell_hooks().add_recent_file(path_name_);
    state_changed();
}

void CTarnDoc::SetTitle(const char* title) {
    title_ = title;
    state_changed();
}

void CTarnDoc::state_changed() {
    if (shell_hooks().document_state_changed)
        shell_hooks().document_state_changed();
}

void CTarnDoc::SetModifiedFlag(bool modified) {
    const ShellHooks& hooks = shell_hooks();
    // While the quote window is open the form hears of the change too; the document is
    // marked as well, so that closing does not lose an edit unasked.
    if (hooks.quote_window_open && hooks.quote_window_open() && hooks.mark_quote_data_changed)
        hooks.mark_quote_data_changed(modified);
    if (modified_ == modified)
        return;
    modified_ = modified;
    state_changed();
}

bool CTarnDoc::OnNewDocument() {
    drop_read_ahead();
    DeleteContents();
    path_name_.Empty();
    title_ = "Untitled";
    if (database_is_empty())
        set_job_name(k_new_job_name);
    modified_ = false;
    state_changed();
    return true;
}

void CTarnDoc::DeleteContents() {
    new_job(false);
}

bool CTarnDoc::OnOpenDocument(const char* path) {
    const CString name(path ? CString(path) : path_name_);
    const ShellHooks& hooks = shell_hooks();
    if (hooks.is_frame_ready && !hooks.is_frame_ready()) {
        pending_file = name;
        return true;
    }
    CWaitCursor wait;
    // A read ahead of time of another file gives way first: the job is as at the start. One
    // of this file that the open does not take (the file is gone now, say) goes at the end.
    if (read_ahead_ && read_ahead_->path() != name)
        drop_read_ahead();
    struct READ_AHEAD_END {
        CTarnDoc& doc;
        ~READ_AHEAD_END() { doc.drop_read_ahead(); }
    } read_ahead_end{*this};

    if (g_app_mode.render_to_bitmap) {
        delete_milestone();
        new_job(false);
        // The render's own result is the batch run's result: a failed render must not end the
        // program as if it had succeeded.
        const bool rendered = run_bmp_parameter_file(name);
        if (!rendered)
            g_batch_exit_status = 1;
        SetModifiedFlag(false);
        post_quit_to_main_window();
        return rendered;
    }

    // Everything that can be checked without touching the current job is checked first, so
    // that a name that cannot be opened leaves the job (and its milestone) as they were.
    OpenKind kind;
    if (is_directory(name)) {
        kind = OpenKind::Folder;
    } else if (::access(name, F_OK) != 0) {
        report_file_find_error(name);
        return false;
    } else if (has_extension(name, "zip")) {
        kind = OpenKind::Zip;
    } else if (has_extension(name, "bin")) {
        const int check = check_job_file(name);
        if (check == 1) {
            report_file_read_error(name);
            return false;
        }
        if (check != 0) {
            report_error(61, name.GetString());
            return false;
        }
        kind = OpenKind::Job;
    } else if (has_extension(name, "rnq") || (has_extension(name, "xml") && !is_ipc2581(name))) {
        kind = OpenKind::Quote;
    } else {
        kind = OpenKind::Import;
    }
    if (kind != OpenKind::Folder && !readable_file(name)) {
        report_file_read_error(name);
        return false;
    }
    if (kind == OpenKind::Quote && !hooks.quote_window_open) {
        // Opening it would discard the job for a form that is not there.
        show_error("Can't open the quote file '%s': the quote form is not part of this program",
                   name.GetString());
        return false;
    }
    if (kind == OpenKind::Quote && g_app_mode.batch) {
        // The form is a window; a run without one has nobody to drive it.
        show_error("Can't open the quote file '%s': the quote form needs a window, and this run "
                   "has none",
                   name.GetString());
        return false;
    }
    return open_checked(name, kind);
}

void CTarnDoc::adopt_read_ahead(std::unique_ptr<START_FILE_READ> read, int held_reports_before) {
    drop_read_ahead();
    read_ahead_ = std::move(read);
    read_ahead_reports_ = held_reports_before;
}

void CTarnDoc::undo_read_ahead(int held_reports_before) {
    new_job(true);
    drop_held_import_reports(held_reports_before);
    clear_user_abort();
    g_last_error_code = 0;
    set_job_name(k_new_job_name);
}

void CTarnDoc::drop_read_ahead() {
    if (!read_ahead_)
        return;
    read_ahead_.reset();
    undo_read_ahead(read_ahead_reports_);
}

std::unique_ptr<START_FILE_READ> CTarnDoc::take_read_ahead(const CString& name, OpenKind kind) {
    if (!read_ahead_)
        return nullptr;
    if (read_ahead_->path() != name ||
        (kind != OpenKind::Folder && kind != OpenKind::Zip && kind != OpenKind::Import)) {
        drop_read_ahead();
        return nullptr;
    }
    return std::move(read_ahead_);
}

bool CTarnDoc::open_checked(const CString& name, OpenKind kind) {
    // The start's file read ahead of time: its job is in the store already.
    const std::unique_ptr<START_FILE_READ> read_ahead = take_read_ahead(name, kind);
    opened_read_ahead_ = read_ahead != nullptr;
    // A reader can still fail half-way (a damaged body, an unknown format): a snapshot of the
    // current job lets it come back then.
    CString snapshot;
    if (!read_ahead && kind != OpenKind::Quote && !database_is_empty()) {
        snapshot = unique_temp_file_name("bin");
        if (!snapshot.IsEmpty() && !save_job_copy(snapshot))
            remove_temp_file(snapshot);
    }
    const CString old_path = path_name_;
    const CString old_title = title_;
    const CString old_job_name = job_name();
    const bool old_modified = modified_;
    const std::vector<CString> old_inputs = input_files();

    bool ok = false;
    if (read_ahead) {
        // What the read showed is shown now, in its order; then the import's end as after any
        // import (the view fitted, the document told of the new layers).
        components_text.Empty();
        SetModifiedFlag(false);
        // The ordinary read lets the window system's events through at its polls, the view's
        // drawing locked (the shown window takes its final size then, and the view draws the
        // job once, afterwards): so does this.
        count_redraw_lock(true);
        message_sink().pump_messages();
        count_redraw_lock(false);
        read_ahead->replay();
        end_import_run();
        ok = true;
    } else {
        new_job(false);
        switch (kind) {
        case OpenKind::Folder:
        case OpenKind::Zip:
        case OpenKind::Import:
            // The import dispatcher guesses a file's type and reads it by that type.
            ok = import_run(name);
            break;
        case OpenKind::Job:
            ok = open_job_file(name, true);
            if (ok) {
                set_job_path(name);
                set_current_directory_to_folder_of(name);
            }
            break;
        case OpenKind::Quote:
            quote_file = name;
            post_frame_command(33603);
            ok = true;
            break;
        }
    }

    if (ok) {
        delete_milestone();
        if (kind == OpenKind::Folder || kind == OpenKind::Zip || kind == OpenKind::Import) {
            // An import names the job after its file; saving goes to a job file beside it.
            const CString job = job_name();
            name_after_import(name);
            if (!job.IsEmpty())
                set_job_name(job);
        }
    } else {
        if (!snapshot.IsEmpty()) {
            new_job(true);
            open_job_file(snapshot, false);
        }
        // The job that came back was read from the files it had.
        for (const CString& input : old_inputs)
            remember_input_file(input);
        set_job_name(old_job_name);
        path_name_ = old_path;
        title_ = old_title;
        modified_ = old_modified;
    }
    if (!snapshot.IsEmpty())
        remove_temp_file(snapshot);
    refresh_after_open();
    state_changed();
    return ok;
}

bool CTarnDoc::ImportFiles(const std::vector<CString>& paths) {
    CWaitCursor wait;
    drop_read_ahead();
    const bool was_empty = database_is_empty();
    bool ok = true;
    for (const CString& path : paths) {
        ok = import_run(path);
        if (!ok)
            break;
    }
    // A folder, zip archive or Gerber job file imported into an empty job names the job, as
    // File > Open of it does: the caption shows it and File > Save goes beside it.
    if (was_empty && !database_is_empty() && paths.size() == 1 &&
        (is_directory(paths.front()) || has_extension(paths.front(), "zip") ||
         has_extension(paths.front(), "gbrjob"))) {
        name_after_import(paths.front());
        state_changed();
    }
    flush_data_changes();
    refresh_after_open();
    return ok;
}

void CTarnDoc::name_after_import(const CString& name) {
    CString base = name;
    base.TrimRight("/\\");
    set_job_name(base);
    path_name_ = with_extension(base, "bin");
    title_ = file_name_of(path_name_);
}

bool CTarnDoc::OnSaveDocument(const char* path) {
    set_current_directory_to_folder_of(path);
    // Saving may replace the job file the job was opened from, never a file it imported.
    const JOB_FILE_WRITE_SCOPE own_job_file;
    if (!save_job_to_file(path))
        return false;
    SetModifiedFlag(false);
    return true;
}

bool CTarnDoc::OnRevertToSaved() {
    if (IsModified() && !ask_yes_no("Discard all changes"))
        return true;
    OnOpenDocument(nullptr);
    return true;
}

CString CTarnDoc::SampleJobPath() {
    // Shipped beside the program, or in its data folder (installed, and in the build tree).
    return find_program_file("Samples/Sample1Up.bin");
}

bool CTarnDoc::IsSampleJob(const char* path) {
    const CString sample = SampleJobPath();
    if (!path || !*path || sample.IsEmpty())
        return false;
    std::error_code ec;
    return std::filesystem::equivalent(path, sample.GetString(), ec);
}

void CTarnDoc::OnOpenSampleJob() {
    if (IsModified() && !ask_yes_no("Discard all changes"))
        return;
    CWaitCursor wait;
    CString sample = SampleJobPath();
    if (sample.IsEmpty())
        sample = path_join(program_folder(), "Samples/Sample1Up.bin", nullptr);
    // The sample is checked like any job file before the current job goes.
    const int check = check_job_file(sample);
    if (check != 0) {
        if (check == 1)
            report_file_read_error(sample);
        else
            report_error(61, sample.GetString());
        return;
    }
    delete_milestone();
    new_job(false);
    set_job_path(sample);
    open_job_file(sample, true);
    refresh_after_open();
}

void CTarnDoc::OnSaveMilestone() {
    CWaitCursor wait;
    save_milestone();
}

void CTarnDoc::OnRevertToMilestone() {
    if (g_temp_file.IsEmpty())
        return;
    show_progress("Restoring");
    CWaitCursor wait;
    new_job(true);
    const bool ok = open_job_file(g_temp_file, false);
    refresh_after_open();
    SetModifiedFlag(false);
    if (ok)
        show_status("Milestone restored");
}

bool CTarnDoc::CanRevertToMilestone() {
    return !g_temp_file.IsEmpty();
}

int CTarnDoc::job_save_version() {
    return g_app_settings.get(settings_field::job_save_version);
}

bool CTarnDoc::job_save_blocks() {
    return (g_app_settings.get(settings_field::save_options) & settings_field::save_blocks_mask) !=
           0;
}

bool CTarnDoc::set_job_save_preferences(int version, bool blocks) {
    if (version < 2 || version > 14)
        return false;
    g_app_settings.set(settings_field::job_save_version, version);
    uint8_t options = g_app_settings.get(settings_field::save_options);
    options = blocks ? uint8_t(options | settings_field::save_blocks_mask)
                     : uint8_t(options & ~settings_field::save_blocks_mask);
    g_app_settings.set(settings_field::save_options, options);
    return true;
}

const char* CTarnDoc::job_save_info_text() {
    return "As new elements and features have been added to the CAM software\nthe format of the "
           "jobfiles has been changed. Newer version jobfiles\ncannot be opened in older version "
           "software. One can choose to save\nan older version jobfile, but that may mean that "
           "some features cannot\nbe saved and will be lost. The user will be prompted when this "
           "happens.\n\nJob file version and new features introduced in that version:\n "
           "2\tOldest supported\n 3\tNet information\n 4\tStep and repeat blocks\n "
           "5\tPolygons\n 6\tNumber of layers increased to 255\n 7\tNew types of custom "
           "apertures\n 8\tText blocks, Custom Properties\n 9\tRouting paths\n10\tPaint and "
           "scratch in same layer\n11\tNew layer types: PTH, NTH, BLI, BUR, Rxx, PLA, SCG\n12\tNew "
           "tool type: ROUT\n13 Components\n14 Nanometer resolution, micron units, rotated D "
           "Codes\n";
}
