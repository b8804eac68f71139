#include "app/env_export.h"

#include "app/dialogs/picker_dialogs.h"
#include "app/document_services.h"
#include "app/modal_dialogs.h"
#include "export/export_settings.h"
#include "foundation/APP_SETTINGS.h"
#include "foundation/BUSY_GUARD.h"
#include "foundation/messages.h"
#include "gerber_nc_import/IMPORT_OPTIONS.h"
#include "gerber_nc_import/env_writer.h"
#include "platform/MessageSink.h"

#include <QDialog>

#include <algorithm>

bool export_environment(const CString& path) {
    return export_environment(
        path, std::clamp<int>(g_app_settings.get(settings_field::env_export_version), 2, 4));
}

uint32_t environment_export_format() {
    uint32_t format = 0;
    if (g_app_settings.get(settings_field::env_format_from_export) != 0) {
        const COORD_FORMAT_BYTES c = gerber_export_settings().coord;
        format = pack_env_format(c.flags, c.integer_digits, c.decimal_digits);
    } else {
        const GERBER_FORMAT& f = g_gerber_import_settings.format;
        format = pack_env_format(f.flags, f.integer_digits, f.decimal_digits);
    }
    return format;
}

bool export_environment(const CString& path, int version) {
    BUSY_GUARD busy(1);
    return save_environment(path, version, environment_export_format(), job_file_title(false));
}

void install_env_version_chooser() {
    g_env_version_chooser = [](int& choice) {
        // Where nobody sees the choice, the version the job needs (the one offered first) is
        // written, and the status line says so.
        if (!message_sink().shows_windows()) {
            show_status("WARNING: the environment file is written as version %d, which the job "
                        "needs",
                        choice + 2);
            return true;
        }
        int32_t index = choice;
        CComboBoxDlg dialog("Env File Version", "2, 3, 4", &index, nullptr);
        if (run_modal(dialog) != QDialog::Accepted)
            return false;
        choice = std::clamp<int>(index, 0, 2);
        return true;
    };
}
