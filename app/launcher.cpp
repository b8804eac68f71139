#include "app/launcher.h"

#include "app/CTarnDoc.h"
#include "app/PRODUCT_INFO.h"
#include "app/ShellHooks.h"
#include "app/app_state.h"
#include "app/database_services.h"
#include "app/frame_requests.h"
#include "app/job_file_association.h"
#include "app/render_shell_hooks.h"
#include "app/settings_at_start.h"
#include "export/three_d_data.h"
#include "foundation/messages.h"
#include "foundation/owned_work_folders.h"
#include "foundation/paths.h"
#include "foundation/seam_check.h"
#include "platform/HeadlessMessageSink.h"
#include "platform/settings_folder.h"
#include "polyops/set_operations.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cfenv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool executable_file(const char* path) {
    struct stat st;
    return ::stat(path, &st) == 0 && S_ISREG(st.st_mode) && ::access(path, X_OK) == 0;
}

} // namespace

CString program_for_file_association(const char* executable) {
    const CString path(executable ? executable : "");
    const CString name = file_name_of(path);
    if (name != k_gui_program_name && name != k_render_program_name)
        return path;
    const CString launcher =
        path.Left(path.GetLength() - name.GetLength()) + k_launcher_program_name;
    return executable_file(launcher) ? launcher : path;
}

void apply_settings_folder_switch(const CAMCommandLineInfo& line) {
    if (!line.settings_folder)
        return;
    if (line.cfg_folder.IsEmpty()) {
        show_error("cfg without folder argument");
        return;
    }
    g_cfg_folder = line.cfg_folder;
    if (!is_path_separator(g_cfg_folder[g_cfg_folder.GetLength() - 1]))
        g_cfg_folder += '/';
}

int run_unattended_render(const CAMCommandLineInfo& line, const char* program) {
    std::fesetround(FE_TONEAREST);
    const PRODUCT_INFO product;
    g_app_title = product.title;
    g_app_mode.batch = true;
    g_app_mode.render_to_bitmap = true;
    if (line.run_embedded || line.run_automated)
        g_app_mode.show_mode = 0;
    HeadlessMessageSink sink(stderr);
    sink.set_echo_status(true);
    IMessageSink* const previous = set_message_sink(&sink);

    apply_settings_folder_switch(line);
    // Before the settings are read: the database's settings hooks apply what they hold.
    install_database_services();
    install_core_rendering_services();
    install_boolean_engine();
    load_settings_at_start(product.exe_base_name);
    // 3-D viewer data left by runs that ended without removing it.
    sweep_abandoned_work_folders(k_3d_data_folder_prefix);
    // After the settings, whose messages mode would otherwise replace it.
    set_verbosity(-1, false);
    keep_job_file_association(program);
    g_app_state = 1;

    // No window: the document opens (renders) the file at once.
    g_app_state = 2;
    shell_hooks().is_frame_ready = [] { return true; };
    // The start fails, naming what is missing, when a seam the render needs is unfilled.
    int status = 1;
    if (check_seams_at_start(SeamProgram::batch)) {
        CTarnDoc document;
        const bool ok = document.OnOpenDocument(line.file_name);
        status = ok ? g_batch_exit_status : (g_batch_exit_status ? g_batch_exit_status : 1);
    }
    shell_hooks().is_frame_ready = nullptr;
    set_message_sink(previous);
    return status;
}
