/*
 * Runs an ODB++ import from the chosen path to filled layers, over one of two roads. import_odb
 * picks a first layer above every layer in use; then import_neutral converts the job into a
 * neutral folder, loads it and maps the nets, or import_odb_legacy has Dunmore::ODBImport write
 * Gerber files and reads them one by one. Both roads hold an IMPORT_SCOPE, and its keep_if decides
 * at the end whether the data read stays. ODB_IMPORT_INFO carries the state between the steps: the
 * source, the temporary folder, the converted list and the side table that classify_layer fills
 * before import_legacy_netlist uses it.
 */
#include "importers/odb/odb_import.h"

#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/LYDESC.h"
#include "database/import_take_back.h"
#include "database/layer_types.h"
#include "foundation/CAMUserMessages.h"
#include "foundation/CFolderUtils.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/paths.h"
#include "gerber_nc_import/import_dispatch.h"
#include "gerber_nc_import/import_entry_points.h"
#include "gerber_nc_import/import_settings.h"
#include "importers/dpf/DPF_IMPORT.h"
#include "importers/net_info_import.h"
#include "importers/odb/NEUTRAL_READER.h"
#include "importers/odb/odb_archive.h"
#include "importers/odb/odb_converter.h"
#include "importers/odb/odb_legacy.h"
#include "importers/odb/odb_net_mapping.h"
#include "importers/odb/odb_netlist_file.h"
#include "layers_dcodes/layer_data_ops.h"
#include "platform/input_files.h"

#include <filesystem>
#include <stdexcept>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Removes the work folder (links removed, never followed) however the import ends.
struct WORK_FOLDER {
    // Stays empty until a folder was made, and the destructor then has nothing to remove.
    // import_neutral declares the guard ahead of its try block, so the reader and the messages are
    // gone before the folder is.
    fs::path path;
    ~WORK_FOLDER() {
        if (!path.empty())
            remove_work_folder(path);
    }
};

// Searches downwards, so the first hit is the topmost filled layer. 0 means that none of the
// layers 1 to 255 holds data; layer 0 itself is not looked at.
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
    // The shortened path goes into the window title and the error texts, while the progress line
    // gets the full one.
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
    // Handed to the guard before anything below can fail, so every later return removes the
    // folder.
    work.path = fs::path(folder.GetString());
    const fs::path neutral = work.path / "Neutral";
    bool ok = false;
    // A refused or failed import leaves the job as it was: no layer, D code, net or package of
    // the part that was read.
    IMPORT_SCOPE saved;
    if (!saved.saved())
        return false;
    try {
        CAMUserMessages messages("Importing " + description, true);
        messages.Progress("Processing data");
        Elstow::ImportODB(fs::path(path.GetString()), neutral, work.path / "Temp", &messages,
                          fs::path(program_folder().GetString()), g_verbosity >= 1);
        NEUTRAL_READER reader(neutral, &messages);
        const NEUTRAL_READER::RANGE range = reader.load(first_layer);
        first_loaded = range.first;
        last_loaded = range.last;
        // Takes the first layer of each type within the loaded range, in the order CPU, CPL, DRI,
        // so at most three entries. A type without a layer adds none: CPU on 5, CPL on 8 and no
        // drill layer give {5, 8}.
        std::vector<int> net_layers;
        for (int type : {int(k_lt_cpu), int(k_lt_cpl), int(k_lt_dri)})
            for (int l = std::max(range.first, 1); l <= range.last; ++l)
                if (LAYER_DESCRIPTORS[l].type == type) {
                    net_layers.push_back(l);
                    break;
                }
        // The job's feature links gave the elements their nets; the netlist's points serve the
        // pads without one (every pad when the job has no links).
        messages.Progress("Mapping netlist info");
        std::error_code ec;
        // On an error file_size returns the largest possible value, which is above 0, so the size
        // test alone would take a missing file for a linked job. The error code is tested second
        // because the call has to set it first.
        const bool linked = fs::file_size(neutral / "FeatureNets.txt", ec) > 0 && !ec;
        mapNetlistInfo((neutral / "netlist.txt").string(), net_layers, &messages, linked);
        // Set as the last step, so any exception above leaves it false; the handlers only report.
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
        // This handler has to stay last: ODB_CONVERT_ERROR is a std::runtime_error, and the
        // general handler would catch it first and drop the text with the job's description.
        report_std_exception(e);
    }
    // The scope has the final word, since its answer replaces ok. The range is then put back to
    // 1..0, the empty one, because the reader may have stored a real range before a later step
    // failed.
    ok = saved.keep_if(ok);
    if (!ok) {
        first_loaded = 1;
        last_loaded = 0;
    }
    return ok;
}

ODB_IMPORT_INFO::~ODB_IMPORT_INFO() {
    // Filled only by Dunmore::ODBImport. The neutral road keeps its folder in a WORK_FOLDER of its
    // own, so this removes nothing there.
    if (!work_folder.empty())
        remove_work_folder(work_folder);
}

int conversion_verbosity() {
    return g_verbosity <= 0 ? 1 : g_verbosity == 2 ? 2 : 0;
}

void set_conversion_verbosity() {
    Dunmore::SetVerbosity(conversion_verbosity());
}

namespace Dunmore {

bool ODBImport(ODB_IMPORT_INFO* info) {
    // Results of an earlier run are dropped first; the output folder is set again only at the very
    // end, so after a failure it stays empty.
    info->converted.clear();
    info->output_folder.Empty();
    const CString folder = CFolderUtils::MakeUniqueFolder("ODBImport");
    if (folder.IsEmpty()) {
        show_error("Can't import ODB++ %s: no private temporary folder could be made",
                   info->description.GetString());
        return false;
    }
    // Kept in the record and not in a local guard, because the Gerber files must outlive this
    // call: import_odb_legacy reads them later, and the record's destructor removes them.
    info->work_folder = fs::path(folder.GetString());
    const fs::path neutral = info->work_folder / "Neutral";
    const fs::path gerber = info->work_folder / "Gerber";
    try {
        CAMUserMessages messages("Importing " + info->description, true);
        messages.Progress("Processing data");
        Elstow::ImportODB(fs::path(info->source.GetString()), neutral, info->work_folder / "Temp",
                          &messages, fs::path(program_folder().GetString()),
                          conversion_verbosity() == 2);
        messages.Progress("Converting into Gerber files");
        // The converted D codes start above every D code the job defines.
        int first_dcode = 10;
        // With D codes 10 to 57 in use the converted ones start at 58; with none from 10 up they
        // start at 10.
        for_each_dcode([&first_dcode](DIX_DESC& d) {
            if (d.number >= first_dcode)
                first_dcode = d.number + 1;
        });
        for (const CONVERTED_FILE& f :
             write_converted_gerber_files(neutral, gerber, &messages, first_dcode))
            info->converted.push_back({f.file, f.layer_name, f.layer_type});
        info->output_folder = CString(gerber.string().c_str());
        return true;
    } catch (const std::domain_error&) {
    } catch (const KRV_EXC_BASE& e) {
        report_caught_exception(e);
    } catch (const NEUTRAL_SYNTAX_ERROR& e) {
        show_error("Can't convert ODB++ %s:\n%s", info->description.GetString(), e.what());
    } catch (const ODB_CONVERT_ERROR& e) {
        show_error("Can't import ODB++ %s:\n%s", info->description.GetString(), e.what());
    } catch (const ODB_ARCHIVE_ERROR& e) {
        show_error("Can't import ODB++ %s:\n%s", info->description.GetString(), e.what());
    } catch (const ODB_NETLIST_ERROR& e) {
        show_error("Can't import ODB++ %s:\n%s", info->description.GetString(), e.what());
    } catch (const std::exception& e) {
        report_std_exception(e);
    }
    return false;
}

} // namespace Dunmore

bool ODB_IMPORT_INFO::import_legacy(const CString& path, std::vector<QUEUED>& queue) {
    set_source(path);
    set_conversion_verbosity();
    if (!Dunmore::ODBImport(this))
        return false;
    int counter = 0;
    // The netlist is known by its type and the components by their file name; everything else is a
    // layer, numbered from 1 in the order the writer returned it.
    for (const CONVERTED& c : converted) {
        const CString full = CString((fs::path(output_folder.GetString()) / c.file).string().c_str());
        if (c.layer_type == "NET") {
            netlist_file = full;
        } else if (c.file == "components.dat") {
            components_file = full;
        } else {
            QUEUED q;
            q.path = full;
            q.layer_name = CString(c.layer_name.c_str());
            q.sequence = ++counter;
            const int type = layer_type_from_abbrev(c.layer_type.c_str());
            // An unknown abbreviation becomes 0, which import_odb_legacy takes as "leave the
            // layer's type alone".
            q.layer_type = type < 0 ? 0 : type;
            queue.push_back(q);
        }
    }
    return true;
}

void ODB_IMPORT_INFO::classify_layer(int layer) {
    if (layer < 1 || layer > 255)
        return;
    // Pads and drills belong to both sides, masks and silks to one, and only the outer copper also
    // enters the side table. Another layer of the same copper type replaces the earlier entry.
    switch (LAYER_DESCRIPTORS[layer].type) {
    case k_lt_pad:
    case k_lt_dri:
        top_side.insert(layer);
        bottom_side.insert(layer);
        break;
    case k_lt_cpu:
        side_to_layer[1] = uint8_t(layer);
        top_side.insert(layer);
        break;
    case k_lt_cpl:
        side_to_layer[2] = uint8_t(layer);
        bottom_side.insert(layer);
        break;
    case k_lt_msu:
    case k_lt_spu:
        top_side.insert(layer);
        break;
    case k_lt_msl:
    case k_lt_spl:
        bottom_side.insert(layer);
        break;
    default:
        break;
    }
}

bool ODB_IMPORT_INFO::import_legacy_netlist(int first, int last) {
    if (netlist_file.IsEmpty())
        return true;
    return import_net_info(netlist_file.GetString(), 2, side_to_layer, first, last, false);
}

namespace {

// The legacy road: the converted Gerber files read one layer each from first_layer up.
bool import_odb_legacy(const CString& path, int first_layer) {
    // A "no" returns true: nothing was touched yet, and the caller is not to treat it as a failed
    // import.
    if (!ask_are_you_sure("You are using the obsolete legacy import"))
        return true;
    ODB_IMPORT_INFO info;
    IMPORT_SCOPE saved;
    if (!saved.saved())
        return false;
    bool ok = false;
    try {
        std::vector<ODB_IMPORT_INFO::QUEUED> queue;
        if (info.import_legacy(path, queue)) {
            int layer = first_layer, first = 0, last = 0;
            ok = true;
            for (const ODB_IMPORT_INFO::QUEUED& q : queue) {
                // The layer number only moves up. It is not advanced after a file that left its
                // layer empty, so the next file gets the same one: if L1 fills 4 and L2 yields
                // nothing on 5, L3 goes to 5.
                while (layer <= 255 && layer_has_data(layer))
                    ++layer;
                if (layer > 255) {
                    show_error("Can't import ODB++ %s: no layer is free for '%s'",
                               info.description.GetString(), q.layer_name.GetString());
                    ok = false;
                    break;
                }
                // The open placements are global state. Without a reset on either side of the
                // read, a file that ends inside a placement would shift the next one.
                reset_converted_comments();
                const SHOWN_FOLDER_SCOPE shown(info.output_folder, info.source);
                if (!import_gerber_file(q.path, layer, nullptr, q.layer_name.GetString(), {},
                                        &read_converted_comment)) {
                    ok = false;
                    break;
                }
                reset_converted_comments();
                if (!layer_has_data(layer))
                    continue;
                // The type must be stored before classify_layer, which reads it back from
                // LAYER_DESCRIPTORS. 0 and 255 are not written.
                if (q.layer_type > 0 && q.layer_type < 255)
                    LAYER_DESCRIPTORS[layer].type = uint8_t(q.layer_type);
                info.classify_layer(layer);
                first = first ? first : layer;
                last = layer;
                ++layer;
            }
            // first is still 0 when no file filled a layer, and there is then nothing to give nets
            // to.
            if (ok && first)
                ok = info.import_legacy_netlist(first, last);
        }
    } catch (...) {
        // Unwinding does not clear the global placements, so they are reset here before the
        // imported data is taken back and the exception goes on.
        reset_converted_comments();
        saved.take_back();
        throw;
    }
    reset_converted_comments();
    if (!saved.keep_if(ok))
        return false;
    show_status("Imported %s", info.description.GetString());
    return true;
}

} // namespace

bool import_odb(const CString& path, int first_layer, bool legacy) {
    remember_input_file(path);
    // The job's own layers are never mixed with the imported ones.
    first_layer = std::clamp(first_layer, 1, 255);
    // With data on layers 1, 2 and 7 a request for 3 becomes 8; with data on 1 and 2 only it stays
    // 3. Data on 255 gives 256, which is refused below.
    if (highest_layer_with_data() >= first_layer)
        first_layer = highest_layer_with_data() + 1;
    if (first_layer > 255) {
        show_error("Can't import '%s': layer 255 holds data, no layer is free above the job's",
                   path.GetString());
        return false;
    }
    if (legacy)
        return import_odb_legacy(path, first_layer);
    ODB_IMPORT_INFO info;
    if (!info.import_neutral(path, first_layer))
        return false;
    show_status("Imported %s", info.description.GetString());
    return true;
}

void install_odb_import_hooks() {
    // The setting is read at each call of the hook, not at installation, so a changed option
    // counts from the next import on.
    install_other_import_reader(k_guess_odb_job, [](const CString& path, int first_layer) {
        return import_odb(path, first_layer,
                          g_app_settings.get(settings_field::odb_legacy_import) != 0);
    });
}
