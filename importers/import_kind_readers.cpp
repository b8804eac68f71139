/*
 * Turns a stated import kind into a callable reader and runs that reader over a list of files. The
 * kind lookup is a plain switch, and the file loop keeps everything else: it picks a layer per
 * file, opens a rollback scope around each read, and moves what was read to the origin. An empty
 * reader stands for an unknown kind, so the loop tests it before touching the database.
 */
#include "importers/import_kind_readers.h"

#include "database/import_take_back.h"
#include "database/layer_sets.h"
#include "foundation/APP_SETTINGS.h"
#include "foundation/messages.h"
#include "gerber_nc_import/import_settings.h"
#include "importers/DXF_IMPORT.h"
#include "importers/GDS_TXT.h"
#include "importers/bitmap_import.h"
#include "importers/dpf/DPF_IMPORT.h"
#include "importers/hpgl_translate.h"
#include "importers/ipc2581/IPC2581_READER.h"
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
    switch (kind) {
    case 2:
        return import_hpgl;
    case 3:
        return import_dpf;
    case 4:
        // The legacy setting is read when a file is read, not when the reader is fetched, so a
        // reader kept by a caller follows a later change of the option.
        return [](const CString& path, int layer) {
            return import_odb(path, layer,
                              g_app_settings.get(settings_field::odb_legacy_import) != 0);
        };
    case 5:
        return import_bitmap;
    case 12:
        return import_dxf;
    case 13:
        return import_pdf;
    case 14:
        return import_ipc2581;
    case 15:
        return [](const CString& path, int layer) { return import_gds_txt_file(path, layer); };
    default:
        return {};
    }
}

bool import_files_of_kind(int kind, const std::vector<CString>& files, int first_layer,
                          lPOINT origin) {
    const IMPORT_KIND_READER reader = import_kind_reader(kind);
    if (!reader) {
        // Gerber, NC and the netlists have roads of their own; no reader reads any other kind.
        if (!files.empty())
            report_error(97, files.front().GetString());
        return false;
    }
    if (first_layer <= 0)
        first_layer = std::max(1, highest_layer_in_use() + 1);
    for (size_t i = 0; i < files.size(); ++i) {
        // Asked anew for each later file, because the file before it may have filled several
        // layers.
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
            // The scope is told to keep the file before the move is tried, so a refused move ends
            // the loop without undoing the read.
            read = scope.keep_if(reader(files[i], layer));
            if (read && mark && !mark->move_added(origin))
                return false; // kept where it was read
        }
        if (!read)
            return false;
    }
    return true;
}
