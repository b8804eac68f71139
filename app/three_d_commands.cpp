/*
 * Builds the job's 3-D data in a working folder, then either packs it into a zip file or hands it
 * to a separately started viewer. Both ways get the folder from generate_job_3d_data and stop when
 * the name is empty. They differ in ownership: saving drops the folder through FolderRemover when
 * the function ends, while viewing records it in viewer_folders() until the next view request or
 * remove_3d_viewer_folders. The viewer is looked up by find_3d_viewer and started through the
 * replaceable three_d_viewer_starter.
 */
#include "app/three_d_commands.h"

#include "app/sibling_programs.h"

#include "app/CCustomFileDialog.h"
#include "app/CMainFrame.h"
#include "app/CWaitCursor.h"
#include "app/CommandRouter.h"
#include "app/PRODUCT_INFO.h"
#include "app/ShellHooks.h"
#include "app/dialogs/text_dialogs.h"
#include "app/document_services.h"
#include "export/three_d_data.h"
#include "export/zip_folder.h"
#include "foundation/CFolderUtils.h"
#include "foundation/c_number.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/owned_work_folders.h"
#include "foundation/paths.h"
#include "foundation/programs.h"
#include "foundation/progress.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace {

namespace fs = std::filesystem;

// The layer organizer of the Tools menu.
constexpr unsigned k_cmd_wenlow = 33883;

// Removes the folder when its scope ends, by return or by exception. An empty name means that no
// folder was made, and nothing is removed.
struct FolderRemover {
    CString folder;
    ~FolderRemover() {
        if (!folder.IsEmpty())
            CFolderUtils::RemoveAll(folder);
    }
};

// The two errors of the data generator, with the offer to start the layer organizer.
void explain_3d_error(int code) {
    clear_progress_text();
    // A code other than these two is shown as "?" and is not passed to three_d_error_text.
    const char* text = code == k_3d_error_no_board_outline || code == k_3d_error_no_copper
                           ? three_d_error_text(code)
                           : "?";
    // The offer only while the layer organizer is there to start.
    if (!is_program_installed("Wenlow")) {
        show_error("%s\n%s", text,
                   "The layer organizer (Wenlow) that could mend this is not installed.");
        return;
    }
    // The question comes before the test of g_main_frame, so without a main window a Yes has no
    // effect.
    if (ask_yes_no("%s\n%s", text, "Do you want to start the wenlow") && g_main_frame)
        g_main_frame->post_command(k_cmd_wenlow);
}

// The job's 3-D data in a new working folder; empty (after the explanation) when the job
// cannot make it.
CString generate_job_3d_data() {
    const CString title = strip_extension(document_title());
    int failure = 0;
    {
        CWaitCursor wait;
        PROGRESS_SCOPE progress("Generating 3D Files", true, true);
        // Only int codes are turned into an explanation; exceptions of other types leave through
        // both scopes to the caller's run_guarded.
        try {
            return generate_3d_data(title.GetString());
        } catch (int code) {
            failure = code;
        }
    }
    // Asked with the progress scope and the wait cursor gone.
    explain_3d_error(failure);
    return CString();
}

// The data folders handed to the viewer. The viewer reads its folder whole as it starts, so a
// folder is no longer needed once the user asks for the next one; none outlives the program.
std::vector<CString>& viewer_folders() {
    // show_in_3d_viewer adds a folder after a successful start; remove_3d_viewer_folders empties
    // the list.
    static std::vector<CString> folders;
    return folders;
}

// The result tells show_in_3d_viewer whether the viewer has taken over the folder; a failed start
// has already been reported here.
bool start_viewer(const CString& viewer, const std::vector<CString>& args) {
    if (three_d_viewer_starter()(viewer, args))
        return true;
    show_error("Cannot start %s", viewer.GetString());
    return false;
}

} // namespace

// Returns a reference, so assigning through it replaces the starter for later calls.
VIEWER_STARTER& three_d_viewer_starter() {
    static VIEWER_STARTER starter = [](const CString& program, const std::vector<CString>& args) {
        return run_detached(program, args);
    };
    return starter;
}

CString locate_3d_viewer(const char* folder, const char* name) {
    const CString path = path_join(folder, name, nullptr);
    std::error_code ec;
    // X_OK alone is not enough, because a directory can carry execute permission too. With the
    // error_code overload a failed lookup counts as no viewer instead of throwing.
    if (!fs::is_regular_file(fs::path(path.GetString()), ec) || ::access(path, X_OK) != 0)
        return CString();
    VERSION_NUMBER found, wanted;
    found.parse(file_version(path));
    wanted.parse(k_3d_viewer_min_version);
    if (found.is_older_than(wanted)) {
        // A major number of 0 is worded as no known version, so a viewer numbered 0.9 would be
        // described that way as well.
        const CString note = c_format(
            "A newer version of the 3D Viewer is available (this one is %s, %s or newer is "
            "expected):\r\n%s\r\n\r\nDownload and install from: the program's own build, which "
            "places the viewer Osgood beside the program.\r\n\r\nOK uses the old viewer, Cancel "
            "stops.",
            found.major ? found.text().GetString() : "of no known version", k_3d_viewer_min_version,
            path.GetString());
        // Throwing instead of returning an empty path keeps find_3d_viewer from trying the next
        // name or showing its own box after Cancel.
        if (!show_text_modal("New Version", note, g_main_frame))
            throw_user_cancel();
    }
    return path;
}

CString find_3d_viewer() {
    const CString folder = program_folder();
    // The first usable name wins: an old Osgood64 accepted in its note is used without a look at
    // Osgood.
    for (const char* name : {"Osgood64", "Osgood"}) {
        const CString path = locate_3d_viewer(folder, name);
        if (!path.IsEmpty())
            return path;
    }
    show_text_modal("Cannot find the Osgood Viewer executable",
                    c_format("The 3D Viewer (Osgood) is not in the program's folder:\r\n%s\r\n\r\n"
                             "Download and install from: the program's own build, which places "
                             "the viewer Osgood beside the program.",
                             folder.GetString()),
                    g_main_frame);
    return CString();
}

CString save_3d_image(QWidget* parent) {
    CString written;
    // Declared outside the guarded lambda, so the folder is removed when this function returns,
    // however the lambda ended.
    FolderRemover work;
    const bool ran = run_guarded([&] {
        // Generated before the file dialog, so a job that cannot make the data never asks for a
        // name; Cancel in the dialog discards the finished folder.
        work.folder = generate_job_3d_data();
        if (work.folder.IsEmpty())
            return;
        const CString title = strip_extension(document_title());
        CCustomFileDialog dialog(parent, false, "Zip File with Saved Image", "3D.zip",
                                 title + ".3D.zip", "3D image files (*.3D.zip);;All Files (*)",
                                 nullptr);
        if (!dialog.DoModal())
            return;
        CString path = dialog.path();
        if (path.IsEmpty())
            return;
        // The whole double suffix is added: "board" becomes "board.3D.zip", while "board.zip" is
        // left alone.
        if (!has_extension(path, "zip"))
            path += ".3D.zip";
        CString error;
        if (!zip_folder(work.folder, path, &error)) {
            show_error("The zip file '%s' could not be written: %s", path.GetString(),
                       error.GetString());
            return;
        }
        // Set only after zip_folder has reported success, so each early return above gives the
        // caller an empty path.
        written = path;
        show_info("Image saved to:\n%s\nIt can be opened with 3D Viewer (also drag and drop)",
                  path.GetString());
    });
    return ran ? written : CString();
}

void show_in_3d_viewer(bool save_image) {
    if (save_image) {
        save_3d_image(g_main_frame);
        return;
    }
    run_guarded([] {
        // The viewer is looked up first, so a missing one costs no data generation and leaves the
        // earlier folders in place.
        const CString viewer = find_3d_viewer();
        if (viewer.IsEmpty())
            return;
        remove_3d_viewer_folders();
        // The folder stays for the viewer, which reads it as it starts; it lies in the
        // program's private temporary root.
        const CString folder = generate_job_3d_data();
        if (folder.IsEmpty())
            return;
        show_status("Done. Starting %s", viewer.GetString());
        // A started viewer still needs the folder, so it is recorded for later removal; after a
        // failed start it is in no list and must go at once.
        if (start_viewer(viewer, {folder}))
            viewer_folders().push_back(folder);
        else
            CFolderUtils::RemoveAll(folder);
    });
}

void remove_3d_viewer_folders() {
    for (const CString& folder : viewer_folders())
        CFolderUtils::RemoveAll(folder);
    // Cleared so that a later call does not try to remove the same folders again.
    viewer_folders().clear();
}

int sweep_abandoned_3d_viewer_folders() {
    return sweep_abandoned_work_folders(k_3d_data_folder_prefix);
}

void show_3d_sample() {
    run_guarded([] {
        CWaitCursor wait;
        const CString viewer = find_3d_viewer();
        if (viewer.IsEmpty())
            return;
        show_status("Starting %s", viewer.GetString());
        // No folder is handed over, so there is nothing to clean up and the result is not needed.
        start_viewer(viewer, {});
    });
}

void register_three_d_commands(CommandRouter& router) {
    auto has_elements = [](CCmdUI& ui) { ui.Enable(!database_is_empty()); };
    router.add(
        CommandRouter::Document, k_cmd_3d_save_image, [] { show_in_3d_viewer(true); },
        has_elements);
    router.add(
        CommandRouter::Document, k_cmd_3d_loaded_data, [] { show_in_3d_viewer(false); },
        has_elements);
    // Sample does not use the job's data, so it gets no enable test.
    router.add(CommandRouter::Document, k_cmd_3d_sample, show_3d_sample, {});
}
