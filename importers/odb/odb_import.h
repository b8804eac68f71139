#pragma once
// The ODB++ import driver (File > Import > ODB++..., File > Import > Job with an archive, and
// the From Dir button): the job folder or archive converted by our converter
// (Elstow::ImportODB) into the neutral directory inside a fresh work folder of the private
// temporary root, loaded into the job by NEUTRAL_READER from the first layer on, then the
// netlist mapped onto the first CPU, CPL and DRI layers of the loaded range (mapNetlistInfo).
// A progress window shows the converter's and the reader's texts. The work folder is removed
// without following links on every way out. On a failure (reported: the converter's and the
// reader's faults name the file and the line; a refused warning or Cancel ends quietly) the
// layers the import filled are emptied again, so the job keeps exactly what it had.
// The legacy road (the obsolete conversion into Gerber files, asked for by the import options
// and confirmed by the user) converts the job into Gerber files (Dunmore::ODBImport, in a work
// folder of its own), reads them one layer each with the Gerber reader and its comment records,
// classifies the layers by side and gives the pads the nets of the converted IPC-D-356 netlist
// (net-info import onto the top and bottom copper). A failure takes back what it added, as above.
// User-interface thread only.

#include "platform/CString.h"

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

struct ODB_IMPORT_INFO {
    CString source;
    CString description; // "file <path>" or "folder <path>", the path shortened to 45 characters

    // Stores the path and its description and shows "Reading ODB++ <kind> <path>".
    void set_source(const CString& path);
    // The converter and neutral-directory road; true when the job was loaded.
    bool import_neutral(const CString& path, int first_layer);
    // The range import_neutral filled (first > last when none).
    int first_loaded = 1, last_loaded = 0;

    // ---- the legacy road ----
    struct CONVERTED {
        std::string file, layer_name, layer_type;
    };
    struct QUEUED {
        CString path;
        CString layer_name;
        int sequence = 0;
        int layer_type = 0;
    };
    std::filesystem::path work_folder; // made by ODBImport, removed with the record
    CString output_folder;
    std::vector<CONVERTED> converted;
    std::set<int> top_side, bottom_side;
    uint8_t side_to_layer[256] = {};
    CString netlist_file;
    CString components_file;

    ODB_IMPORT_INFO() = default;
    ~ODB_IMPORT_INFO();
    ODB_IMPORT_INFO(const ODB_IMPORT_INFO&) = delete;
    ODB_IMPORT_INFO& operator=(const ODB_IMPORT_INFO&) = delete;

    // Converts the job and queues its Gerber files (the netlist and the components are kept
    // aside); false when the conversion failed (reported).
    bool import_legacy(const CString& path, std::vector<QUEUED>& queue);
    // Files a filled layer by its type into the top and bottom sets and the side table.
    void classify_layer(int layer);
    // The converted netlist onto the top (netlist layer 1) and bottom (2) copper among layers
    // first..last; true without a netlist.
    bool import_legacy_netlist(int first, int last);
};

// The conversion verbosity by the program's verbosity level: 1 quiet (levels -1 and 0), 2
// detailed (level 2), else 0.
int conversion_verbosity();
void set_conversion_verbosity();

namespace Dunmore {
// Converts info->source into Gerber files in a new work folder of the private temporary root:
// fills the output folder and the converted-file list. False after a reported failure.
bool ODBImport(ODB_IMPORT_INFO* info);
} // namespace Dunmore

// The import the commands start: a free first layer is chosen from first_layer (the current
// layer when it holds no data, else above the layers in use). legacy asks for the legacy road.
// Reports "Imported <description>" on success.
bool import_odb(const CString& path, int first_layer, bool legacy);

// Makes the folder, zip and tar archive imports of the guessed-type roads (File > Open, the
// command line, a drop, the automation's ImportDirectory, ImportZip and ImportGuess) read an
// ODB++ job they meet through import_odb, on the road the ODB++ import's legacy setting names.
void install_odb_import_hooks();
