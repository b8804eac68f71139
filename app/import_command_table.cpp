#include "app/import_command_table.h"

#include "app/file_filters.h"
#include "foundation/messages.h"
#include "foundation/paths.h"

#include <algorithm>

namespace {

using B = ImportOptionsButton;
using R = ImportRoute;

const std::vector<IMPORT_COMMAND> k_commands = {
    {32869,
     "&Gerber...\tF2",
     "Import Gerber Files",
     {{"Gerber Files", "gb?;ge?;pho;gbrjob"}, {"Brantley Env", "env"}},
     1,
     B::gerber_sheet,
     0,
     R::files,
     true},
    {34018,
     "Gerber Flat...",
     "Import Gerber Flat Files",
     {{"Gerber Files", "gb?"}},
     1,
     B::nothing,
     0,
     R::files,
     true},
    {32772,
     "&Drill && Rout...\tShift+F2",
     "Import Drill/Rout Files",
     {{"NC Files", "dr?;rou;sum;exc;nc*;xnc"}},
     1,
     B::drill_sheet,
     1,
     R::files,
     true},
    {33402, "G&uess...\tF4", "Guess and Import File", {}, 1, B::none, -1, R::guess, true},
    {33161,
     "&Job...",
     "Import Job File",
     {{"Job Files", "bin"}, {"Gerber Job Files", "gbrjob"}, {"ODB++ Files", "tgz;tar;gz;bz2"}},
     0,
     B::job_dialog,
     -1,
     R::job,
     true},
    {32870,
     "&HPGL...",
     "Import HPGL Files",
     {{"HPGL Files", "hp*;plt"}},
     1,
     B::hpgl_sheet,
     2,
     R::kind,
     true},
    {33244,
     "DP&F...",
     "Import Barco DPF Files",
     {{"Barco DPF files", "dpf"}},
     -1,
     B::none,
     3,
     R::kind,
     true},
    {33256,
     "&ODB++...",
     "Import Valor ODB++",
     {{"Valor ODB++ files", "tgz;tar;gz;bz2;zip"}},
     -1,
     B::from_dir,
     4,
     R::odb,
     true},
    {33919,
     "&IPC-2581...",
     "Import IPC-2581 File",
     {{"IPC-2581 files", "cvg;xml"}},
     -1,
     B::none,
     14,
     R::kind,
     true},
    {33992,
     "GDS-TXT...",
     "Import GDS-TXT File",
     {{"GDS-TXT files", "txt"}},
     -1,
     B::gds_dialog,
     15,
     R::gds_txt,
     true},
    {33293,
     "&Bitmap...",
     "Import Bitmap File",
     {{"Bitmap Files", "bmp"}},
     0,
     B::bitmap_dialog,
     5,
     R::kind,
     true},
    {33821,
     "D&XF...",
     "Import AutoCAD DXF Files",
     {{"AutoCAD DXF files", "dxf"}},
     -1,
     B::none,
     12,
     R::kind,
     true},
    {33856,
     "PDF As Vector...",
     "Import Adobe PDF Files",
     {{"Adobe PDF files", "pdf"}},
     -1,
     B::none,
     13,
     R::kind,
     true},
    {32774,
     "&Netlist...",
     "Import Net File",
     {{"Net Files", "f0*;ipc;net;d356"}},
     1,
     B::netlist_dialog,
     -1,
     R::netlist,
     true},
    {33180,
     "Net Info...",
     "Import Net Info From File",
     {{"Net Files", "f0*;ipc;net;d356"}},
     1,
     B::none,
     -1,
     R::net_info,
     true},
};

bool is_odb_archive(const CString& path) {
    for (const char* ext : {"tgz", "tar", "gz", "bz2"})
        if (has_extension(path.GetString(), ext))
            return true;
    return false;
}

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
    int s = std::min(highest_in_use + 1, 255);
    if (s < 255 && !has_data(s + 1))
        ++s;
    return s;
}

bool import_chosen_paths(const IMPORT_COMMAND& command, const std::vector<CString>& paths,
                         const IMPORT_ROUTE_HOOKS& hooks) {
    if (paths.empty())
        return false;
    const CString& first = paths.front();
    switch (command.route) {
    case ImportRoute::guess:
        // An archive is imported as one whatever its content; import_paths tells the rest.
        return hooks.import_paths({first});
    case ImportRoute::job:
        // The chosen file's type decides: its filter offers Gerber job files and ODB++ archives
        // besides job files.
        if (has_extension(first.GetString(), "gbrjob"))
            return hooks.import_paths({first});
        if (is_odb_archive(first)) {
            if (hooks.import_odb)
                return hooks.import_odb(first, hooks.start_layer, false);
            show_error("Can't import ODB++ archive '%s': the ODB++ reader is not built in this "
                       "program",
                       first.GetString());
            return false;
        }
        if (!hooks.is_job_file(first.GetString())) {
            show_error("'%s' is not a job file", first.GetString());
            return false;
        }
        return hooks.import_job(first, hooks.start_layer);
    case ImportRoute::netlist:
        if (hooks.import_netlist)
            return hooks.import_netlist(first, hooks.start_layer);
        show_error("Can't import '%s': the netlist reader is not built in this program",
                   first.GetString());
        return false;
    case ImportRoute::net_info:
        if (hooks.import_net_info)
            return hooks.import_net_info(first);
        show_error("Can't import '%s': the netlist reader is not built in this program",
                   first.GetString());
        return false;
    case ImportRoute::gds_txt:
        if (hooks.import_gds_txt)
            return hooks.import_gds_txt(first, hooks.current_layer);
        show_error("Can't import '%s': the GDS-TXT reader is not built in this program",
                   first.GetString());
        return false;
    case ImportRoute::odb:
        if (hooks.import_odb)
            return hooks.import_odb(first, hooks.current_layer, hooks.odb_legacy);
        show_error("Can't import '%s': the ODB++ reader is not built in this program",
                   first.GetString());
        return false;
    case ImportRoute::kind:
        if (hooks.import_of_kind)
            return hooks.import_of_kind(command.kind, paths, 0);
        show_error("Can't import '%s': its reader is not built in this program", first.GetString());
        return false;
    case ImportRoute::files:
        break;
    }
    for (const CString& path : paths) {
        if (hooks.is_job_file(path.GetString()))
            return hooks.import_job(path, hooks.current_layer);
        if (has_extension(path.GetString(), "gbrjob"))
            return hooks.import_paths({path});
    }
    return hooks.import_paths(paths);
}
