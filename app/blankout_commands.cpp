/*
 * Connects the frame's blankout commands to the mask file code and to the shared list g_limits.
 * Reading and writing first ask for a path and then run inside run_guarded, while showing and
 * deleting go straight to the view's functions. Writing, showing and deleting are enabled only
 * while g_limits holds something; reading has no such condition, since it can start from an empty
 * list.
 */
#include "app/blankout_commands.h"

#include "app/CCustomFileDialog.h"
#include "app/dialogs/file_prompts.h"
#include "database/LIMITS_ARRAY.h"
#include "foundation/exceptions.h"
#include "view/blankout_areas.h"
#include "view/mask_file.h"

#include <memory>

namespace {

// The mask file's dialog: no filter, no default extension; false on Cancel.
bool choose_mask_file(bool open, CString& path) {
    std::unique_ptr<CCustomFileDialog> dialog =
        make_file_browse(open ? "Read Blankouts" : "Write Blankouts", "", "", "", false, open);
    if (!dialog->DoModal())
        return false;
    // Set only on OK, so a cancelled dialog leaves the caller's path as it was.
    path = dialog->path();
    return true;
}

void read_mask() {
    CString path;
    if (choose_mask_file(true, path))
        read_mask_file(path.GetString());
}

void write_mask() {
    CString path;
    if (choose_mask_file(false, path))
        write_mask_file(path.GetString());
}

void enable_with_areas(CCmdUI& ui) {
    ui.Enable(!g_limits.empty());
}

} // namespace

void register_blankout_commands(CommandRouter& router) {
    router.add(CommandRouter::Frame, 33151, [] { run_guarded(read_mask); });
    // 33152 is a second id of the write.
    for (unsigned id : {33152u, 33153u})
        router.add(
            CommandRouter::Frame, id, [] { run_guarded(write_mask); }, enable_with_areas);
    router.add(CommandRouter::Frame, 33154, toggle_blankouts_shown, [](CCmdUI& ui) {
        ui.Enable(!g_limits.empty());
        ui.SetCheck(g_blankouts_shown ? 1 : 0);
    });
    router.add(CommandRouter::Frame, 33157, delete_all_blankouts, enable_with_areas);
}
