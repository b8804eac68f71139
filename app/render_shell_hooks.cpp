#include "app/render_shell_hooks.h"

#include "app/ShellHooks.h"
#include "app/import_shell_hooks.h"
#include "export/BatchBitmap.h"
#include "view/RenderState.h"

void install_rendering_services() {
    install_render_state_hooks();
    install_gerber_batch_importer();
    fill_rendering_shell_hooks(shell_hooks());
    fill_import_shell_hooks(shell_hooks());
}

void fill_rendering_shell_hooks(ShellHooks& hooks) {
    if (!hooks.render_file_to_bitmap)
        hooks.render_file_to_bitmap = [](const char* path) { return run_bmp_parameter_file(path); };
}
