#include "importers/odb/odb_import.h"

#include "database/ELEMENT_TABLE.h"
#include "database/LYDESC.h"
#include "database/layer_types.h"
#include "foundation/CAMUserMessages.h"
#include "foundation/CFolderUtils.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/paths.h"
#include "importers/odb/NEUTRAL_READER.h"
#include "importers/odb/odb_archive.h"
#include "importers/odb/odb_converter.h"
#include "importers/odb/odb_net_mapping.h"
#include "importers/odb/odb_netlist_file.h"
#include "layers_dcodes/layer_data_ops.h"

#include <filesystem>
#include <stdexcept>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Removes the work folder (links removed, never followed) however the import ends.
struct WORK_FOLDER {
    fs::path path;
    ~WORK_FOLDER() {
        if (!path.empty())
            remove_work_folder(path);
    }
};

int highest_layer_with_data() {
    for (int l = 255; l >= 1; --l)
        if (layer_has_data(l))
            return l;
    return 0;
}

} // namespace

void ODB_IMPORT_INFO::set_source(const CString& path) {
    source = path;
    const char* kind = is_directory(path.GetString()) ? "folder" : "file";
    description.Format("%s %s", kind, abbreviate_path(path, 45).GetString());
    show_progress("Reading ODB++ %s %s", kind, path.GetString());
}

bool ODB_IMPORT_INFO::import_neutral(const CString& path, int first_layer) {
    set_source(path);
    WORK_FOLDER work;
    const CString folder = CFolderUtils::MakeUniqueFolder("ODBImport");
    if (folder.IsEmpty()) {
        show_error("Can't import ODB++ %s: no private temporary folder could be made",
                   description.GetString());
        return false;
    }
    work.path = fs::path(folder.GetString());
    const fs::path neutral = work.path / "Neutral";
    bool ok = false;
    std::vector<bool> had_data(256, false);
    for (int l = 1; l <= 255; ++l)
        had_data[size_t(l)] = layer_has_data(l);
    const std::vector<LYDESC> descriptors(LAYER_DESCRIPTORS, LAYER_DESCRIPTORS + 256);
    try {
        CAMUserMessages messages("Importing " + description, true);
        messages.Progress("Processing data");
        Elstow::ImportODB(fs::path(path.GetString()), neutral, work.path / "Temp", &messages,
                          fs::path(program_folder().GetString()), g_verbosity >= 1);
        NEUTRAL_READER reader(neutral, &messages);
        const NEUTRAL_READER::RANGE range = reader.load(first_layer);
        first_loaded = range.first;
        last_loaded = range.last;
        std::vector<int> net_layers;
        for (int type : {int(k_lt_cpu), int(k_lt_cpl), int(k_lt_dri)})
            for (int l = std::max(range.first, 1); l <= range.last; ++l)
                if (LAYER_DESCRIPTORS[l].type == type) {
                    net_layers.push_back(l);
                    break;
                }
        messages.Progress("Mapping netlist info");
        mapNetlistInfo((neutral / "netlist.txt").string(), net_layers, &messages);
        ok = true;
    } catch (const std::domain_error&) {
        // A refused warning or an error the messages showed already.
    } catch (const KRV_EXC_BASE& e) {
        report_caught_exception(e);
    } catch (const NEUTRAL_SYNTAX_ERROR& e) {
        show_error("Error while processing data.\n%s\nPlease report this problem with the "
                   "ODB++ job to the program's support.",
                   e.what());
    } catch (const ODB_CONVERT_ERROR& e) {
        show_error("Can't import ODB++ %s:\n%s", description.GetString(), e.what());
    } catch (const ODB_ARCHIVE_ERROR& e) {
        show_error("Can't import ODB++ %s:\n%s", description.GetString(), e.what());
    } catch (const std::exception& e) {
        report_std_exception(e);
    }
    if (!ok) {
        // What this import added goes again: the job keeps what it had.
        for (int l = 1; l <= 255; ++l)
            if (!had_data[size_t(l)]) {
                if (layer_has_data(l))
                    delete_layer_data(l);
                LAYER_DESCRIPTORS[l] = descriptors[size_t(l)];
            }
        first_loaded = 1;
        last_loaded = 0;
    }
    return ok;
}

bool import_odb(const CString& path, int first_layer, bool legacy) {
    if (legacy) {
        show_error("Can't import '%s': the legacy ODB++ import (conversion into Gerber files) is "
                   "not built in this program yet",
                   path.GetString());
        return false;
    }
    // The job's own layers are never mixed with the imported ones.
    first_layer = std::clamp(first_layer, 1, 255);
    if (highest_layer_with_data() >= first_layer)
        first_layer = highest_layer_with_data() + 1;
    if (first_layer > 255) {
        show_error("Can't import '%s': layer 255 holds data, no layer is free above the job's",
                   path.GetString());
        return false;
    }
    ODB_IMPORT_INFO info;
    if (!info.import_neutral(path, first_layer))
        return false;
    show_status("Imported %s", info.description.GetString());
    return true;
}
