/*
 * Holds the File > Import commands that open the import file dialog as one constant table, and
 * answers questions about it. register_import_commands walks the table and registers a handler for
 * each row; when a command runs, its row goes to the dialog and then to import_chosen_paths, which
 * branches on the row's route. The lookup and the filter builder only read the table, while the
 * start-layer proposal depends on its arguments alone.
 */
#include "app/import_command_table.h"

#include "app/file_filters.h"
#include "foundation/messages.h"
#include "foundation/paths.h"

#include <algorithm>

namespace {

using B = ImportOptionsButton;
using R = ImportRoute;

// Ids must be unique, because import_command returns the first match. The registered handlers keep
// references to these rows, so the table must not change or move while the program runs. A row
// routed R::kind needs a real kind, not -1, since that number is handed to import_files_of_kind.
const std::vector<IMPORT_COMMAND> k_commands = {
    {32869,
     "&Gerber...\tF2",
     "Import Gerber Files",
     {{"Gerber Files", "gb?;ge?;pho;gbrjob"}, {"Brantley Env", "env"}},
     1,
     B::gerber_sheet,
     0,
     R::files},
    {34018,
     "Gerber Flat...",
     "Import Gerber Flat Files",
     {{"Gerber Files", "gb?"}},
     1,
     B::nothing,
     0,
     R::files},
    {32772,
     "&Drill && Rout...\tShift+F2",
     "Import Drill/Rout Files",
     {{"NC Files", "dr?;rou;sum;exc;nc*;xnc"}},
     1,
     B::drill_sheet,
     1,
     R::files},
    {33402, "G&uess...\tF4", "Guess and Import File", {}, 1, B::none, -1, R::guess},
    {33161,
     "&Job...",
     "Import Job File",
     {{"Job Files", "bin"}, {"Gerber Job Files", "gbrjob"}, {"ODB++ Files", "tgz;tar;gz;bz2"}},
     0,
     B::job_dialog,
     -1,
     R::job},
    {32870,
     "&HPGL...",
     "Import HPGL Files",
     {{"HPGL Files", "hp*;plt"}},
     1,
     B::hpgl_sheet,
     2,
     R::kind},
    {33244,
     "DP&F...",
     "Import Barco DPF Files",
     {{"Barco DPF files", "dpf"}},
     -1,
     B::none,
     3,
     R::kind},
    {33256,
     "&ODB++...",
     "Import Valor ODB++",
     {{"Valor ODB++ files", "tgz;tar;gz;bz2;zip"}},
     -1,
     B::from_dir,
     4,
     R::odb},
    {33919,
     "&IPC-2581...",
     "Import IPC-2581 File",
     {{"IPC-2581 files", "cvg;xml"}},
     -1,
     B::none,
     14,
     R::kind},
    {33992,
     "GDS-TXT...",
     "Import GDS-TXT File",
     {{"GDS-TXT files", "txt"}},
     -1,
     B::gds_dialog,
     15,
     R::gds_txt},
    {33293,
     "&Bitmap...",
     "Import Bitmap File",
     {{"Bitmap Files", "bmp"}},
     0,
     B::bitmap_dialog,
     5,
     R::kind},
    {33821,
     "D&XF...",
     "Import AutoCAD DXF Files",
     {{"AutoCAD DXF files", "dxf"}},
     -1,
     B::none,
     12,
     R::kind},
    {33856,
     "PDF As Vector...",
     "Import Adobe PDF Files",
     {{"Adobe PDF files", "pdf"}},
     -1,
     B::none,
     13,
     R::kind},
    {32774,
     "&Netlist...",
     "Import Net File",
     {{"Net Files", "f0*;ipc;net;d356"}},
     1,
     B::netlist_dialog,
     -1,
     R::netlist},
    {33180,
     "Net Info...",
     "Import Net Info From File",
     {{"Net Files", "f0*;ipc;net;d356"}},
     1,
     B::none,
     -1,
     R::net_info},
};

} // namespace

const std::vector<IMPORT_COMMAND>& import_command_table() {
    return k_commands;
}

const IMPORT_COMMAND* import_command(unsigned id) {
    for (const IMPORT_COMMAND& c : k_commands)
        if (c.id == id)
            return &c;
    return nullptr;
}

CString import_command_filter(const IMPORT_COMMAND& c) {
    // build_file_filter takes its entries as a list: at most three here.
    const auto& f = c.filters;
    // Each braced list has its length fixed in the source, hence one case per count. A row with a
    // fourth entry would lose it here without a message, so such a row needs a case of its own.
    switch (f.size()) {
    case 0:
        return build_file_filter(c.all_files, {});
    case 1:
        return build_file_filter(c.all_files, {f[0]});
    case 2:
        return build_file_filter(c.all_files, {f[0], f[1]});
    default:
        return build_file_filter(c.all_files, {f[0], f[1], f[2]});
    }
}

int proposed_import_start_layer(int current_layer, int highest_in_use,
                                const std::function<bool(int layer)>& has_data) {
    if (!has_data(current_layer))
        return current_layer;
    // Example: the current layer holds data and 7 is the highest in use, so s is 8, and 9 is
    // returned when it is empty. With 254 or 255 in use the result is 255.
    int s = std::min(highest_in_use + 1, 255);
    // The s < 255 test comes first so that has_data is not asked about layer 256.
    if (s < 255 && !has_data(s + 1))
        ++s;
    return s;
}
