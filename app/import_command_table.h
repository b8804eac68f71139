#pragma once
// The commands of File > Import that choose files in the import file dialog (CFileImportDialog):
// per command its dialog title, the filter entries with the place of "All Files (*.*)", what
// its Options button does and the import kind it sets. Also the routing of the chosen files and
// the start layer of the netlist and job imports. No Qt here; user-interface thread only.

#include "platform/CString.h"

#include <functional>
#include <utility>
#include <vector>

enum class ImportOptionsButton {
    none,         // the plain dialog: no Options button, the standard OK text
    nothing,      // an Options button that does nothing
    gerber_sheet, // posts command 33022 (the sheet opens after the dialog)
    drill_sheet,  // posts command 33267
    hpgl_sheet,   // the "HPGL Options" sheet
    from_dir,     // ODB++: "From &Dir" and the legacy check box
    gds_dialog,
    bitmap_dialog,
    netlist_dialog,
    job_dialog,
};

enum class ImportRoute {
    files,    // every chosen path: a job file or a Gerber job file first, else all of them
    guess,    // one file: an archive, else its guessed type
    job,      // one file, by its type: a Gerber job file, an ODB++ archive or a job file
    netlist,  // one net file as new layers from the start layer
    net_info, // one net file's nets onto the job's elements
    gds_txt,  // one GDS-TXT file as new layers from the current layer
    odb,      // one ODB++ job (archive, or a folder through From Dir) from the current layer
    kind,     // every chosen path read by the reader of the command's import kind, whatever
              // its content looks like, onto the layers above those in use (first layer 0)
};

struct IMPORT_COMMAND {
    unsigned id;
    const char* menu;  // the menu row's text, "\t" and the key when it has one
    const char* title; // the dialog's title
    std::vector<std::pair<const char*, const char*>> filters;
    int all_files; // > 0 "All Files (*.*)" first, < 0 last, 0 none
    ImportOptionsButton options;
    int kind; // the import kind set when the dialog is built; -1 leaves it unchanged
    ImportRoute route;
};

// Every command of the table in menu order.
const std::vector<IMPORT_COMMAND>& import_command_table();
// The row of a command id; null when the table has none.
const IMPORT_COMMAND* import_command(unsigned id);
// The "|"-separated filter text of the row (build_file_filter).
CString import_command_filter(const IMPORT_COMMAND& command);

// The first layer of a netlist or job import as the dialog proposes it: the current layer when
// it holds no data; otherwise one above the highest layer in use (at most 255), or the layer
// above that one when it holds no data.
int proposed_import_start_layer(int current_layer, int highest_in_use,
                                const std::function<bool(int layer)>& has_data);
