#include "app/three_d_commands.h"

#include "app/CCustomFileDialog.h"
#include "app/CMainFrame.h"
#include "app/CWaitCursor.h"
#include "app/CommandRouter.h"
#include "app/ShellHooks.h"
#include "app/document_services.h"
#include "export/three_d_data.h"
#include "export/zip_folder.h"
#include "foundation/CFolderUtils.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/paths.h"
#include "foundation/progress.h"

namespace {

struct FolderRemover {
    CString folder;
    ~FolderRemover() {
        if (!folder.IsEmpty())
            CFolderUtils::RemoveAll(folder);
    }
};

void viewer_not_built() {
    show_error("The 3-D viewer is not built in this program yet.\nUse 3DView > Save Image To "
               "File to write the board's 3-D data into a zip file.");
}

} // namespace

CString save_3d_image(QWidget* parent) {
    CString written;
    FolderRemover work;
    const bool ran = run_guarded([&] {
        const CString title = strip_extension(document_title());
        {
            CWaitCursor wait;
            PROGRESS_SCOPE progress("Generating 3D Files", true, true);
            try {
                work.folder = generate_3d_data(title.GetString());
            } catch (int code) {
                clear_progress_text();
                show_error("%s", three_d_error_text(code));
                return;
            }
        }
        CCustomFileDialog dialog(parent, false, "Zip File with Saved Image", "3D.zip",
                                 title + ".3D.zip", "3D image files (*.3D.zip);;All Files (*)",
                                 nullptr);
        if (!dialog.DoModal())
            return;
        CString path = dialog.path();
        if (path.IsEmpty())
            return;
        if (!has_extension(path, "zip"))
            path += ".3D.zip";
        CString error;
        if (!zip_folder(work.folder, path, &error)) {
            show_error("The zip file '%s' could not be written: %s", path.GetString(),
                       error.GetString());
            return;
        }
        written = path;
        show_info("Image saved to:\n%s\nIt can be opened with 3D Viewer (also drag and drop)",
                  path.GetString());
    });
    return ran ? written : CString();
}

void register_three_d_commands(CommandRouter& router) {
    auto has_elements = [](CCmdUI& ui) {
        ui.Enable(shell_hooks().database_is_empty && !shell_hooks().database_is_empty());
    };
    router.add(CommandRouter::Document, k_cmd_3d_save_image,
               [] { save_3d_image(g_main_frame); }, has_elements);
    router.add(CommandRouter::Document, k_cmd_3d_loaded_data, viewer_not_built, has_elements);
    router.add(CommandRouter::Document, k_cmd_3d_sample, viewer_not_built, {});
}
