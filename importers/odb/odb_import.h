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
// The legacy road (the obsolete conversion into Gerber files) is not built in this program yet
// and says so. User-interface thread only.

#include "platform/CString.h"

struct ODB_IMPORT_INFO {
    CString source;
    CString description; // "file <path>" or "folder <path>", the path shortened to 45 characters

    // Stores the path and its description and shows "Reading ODB++ <kind> <path>".
    void set_source(const CString& path);
    // The converter and neutral-directory road; true when the job was loaded.
    bool import_neutral(const CString& path, int first_layer);
    // The range import_neutral filled (first > last when none).
    int first_loaded = 1, last_loaded = 0;
};

// The import the commands start: a free first layer is chosen from first_layer (the current
// layer when it holds no data, else above the layers in use). legacy asks for the legacy road.
// Reports "Imported <description>" on success.
bool import_odb(const CString& path, int first_layer, bool legacy);
