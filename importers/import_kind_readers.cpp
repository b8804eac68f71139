#include "importers/import_kind_readers.h"

#include "database/import_take_back.h"
#include "database/layer_sets.h"
#include "foundation/APP_SETTINGS.h"
#include "foundation/messages.h"
#include "gerber_nc_import/file_type_guess.h"
#include "gerber_nc_import/import_entry_points.h"
#include "gerber_nc_import/import_settings.h"
#include "importers/GDS_TXT.h"
#include "importers/odb/odb_import.h"
#include "importers/pdf_translate.h"

#include <algorithm>
#include <optional>

const char* import_kind_name(int kind) {
    switch (kind) {
    case 2:
        return "HPGL";
    case 3:
        return "DPF";
    case 4:
        return "ODB++";
    case 5:
        return "bitmap";
    case 12:
        return "DXF";
    case 13:
        return "PDF";
    case 14:
        return "IPC-2581";
    case 15:
        return "GDS-TXT";
    default:
        return "?";
    }
}

IMPORT_KIND_READER import_kind_reader(int kind) {
    uint32_t guess = k_guess_unknown;
    switch (kind) {
    case 2:
        guess = k_guess_hpgl;
        break;
    case 3:
        guess = k_guess_dpf;
        break;
    case 5:
        guess = k_guess_bitmap;
        break;
    case 12:
        guess = k_guess_dxf;
        break;
    case 14:
        guess = k_guess_ipc2581;
        break;
    case 4:
        return [](const CString& path, int layer) {
            return import_odb(path, layer,
                              g_app_settings.get(settings_field::odb_legacy_import) != 0);
        };
    case 15:
        return [](const CString& path, int layer) { return import_gds_txt_file(path, layer); };
    case 13:
        return [](const CString& path, int layer) { return import_pdf(path, layer); };
    default:
        return {};
    }
    const OTHER_IMPORT_READER reader = other_import_reader(guess);
    if (!reader)
        return {};
    return [reader](const CString& path, int layer) { return reader(path, layer); };
}

bool import_files_of_kind(int kind, const std::vector<CString>& files, int first_layer,
                          lPOINT origin) {
    const IMPORT_KIND_READER reader = import_kind_reader(kind);
    if (!reader) {
        show_error("The import of %s files is not built in this program yet",
                   import_kind_name(kind));
        return false;
    }
    if (first_layer <= 0)
        first_layer = std::max(1, highest_layer_in_use() + 1);
    for (size_t i = 0; i < files.size(); ++i) {
        const int layer = i == 0 ? first_layer : first_free_layer(first_layer);
        if (layer < 1 || layer > 255) {
            report_error(158, i == 0 ? first_layer : 256);
            return false;
        }
        // Whatever the reader, a file that fails or is cancelled leaves nothing behind.
        bool read = false;
        {
            IMPORT_SCOPE scope;
            if (!scope.saved())
                return false;
            // What the file adds, marked inside its scope so that it alone moves to the origin.
            std::optional<IMPORT_ADDED_MARK> mark;
            if (origin.x != 0 || origin.y != 0)
                mark.emplace();
            read = scope.keep_if(reader(files[i], layer));
            if (read && mark && !mark->move_added(origin))
                return false; // kept where it was read
        }
        if (!read)
            return false;
    }
    return true;
}
