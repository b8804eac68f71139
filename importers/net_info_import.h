#pragma once
// Net-info import: gives the elements already in the job the nets of a netlist file. Every pad
// and trace point of the file is matched with the job element whose outline contains it (a
// point on the boundary counts), and that element takes the point's net, its end-point and
// no-connection flags and its component pin. Matching keeps one point index per job layer plus a
// shared one for the points of netlist layer 0 (through points, which belong to every layer), so
// that each outline is tested only against the points inside its box.
//
// The job's nets change only when the import matched: a file that cannot be read, a read error,
// a file without net data or one whose points match nothing leaves every net word as it was.
// User-interface thread only; messages through the message functions.

#include "importers/NETLIST_READER.h"

#include <cstdint>
#include <vector>

class DBP_LIST;

// Mode 0 interactive (messages name the file, the result in a message box, an empty file is an
// error); 1 the vector netlist extraction (quiet, only pads and traces); 2 a caller with its own
// 256-byte layer map (quiet). Layers first..last are matched. True when the file was read and
// (without a map) something matched.
bool import_net_info(const char* path, int mode, const uint8_t* layer_map, int first, int last,
                     bool rename_nc);

// One element that a point matched: the element and the net word and component it takes.
struct NET_INFO_MATCH {
    struct REGION* region = nullptr;
    struct ITEM_LINK* item = nullptr;
    int32_t word = 0;
    const PROP_DEF* reference = nullptr;
    const PROP_DEF* pin = nullptr;
};
struct NET_INFO_COUNTS {
    int matched = 0;
    int visited = 0;
};
// Matches the records (their job layers filled) with the elements of layers first..last of
// tables 0 and 1; nothing in the job changes. Two records at one point of one layer with
// different nets give warning 61 once, and the earlier one is used.
NET_INFO_COUNTS map_net_info(const std::vector<NET_EL>& records, int first, int last, int mode,
                             std::vector<NET_INFO_MATCH>& matches);
// The net word an element made from or matched with a record takes: net << 6, flag 1 for an end
// point, 32 for no connection or net 0; an empty net name (-2) is the N/C net (-3).
int32_t netlist_net_word(const NET_EL& record);
// Gives the named nets "NNAME<token>" the long names of the "NNAME" entries (the first entry of
// a token wins) and removes the short names.
void apply_long_net_names(const std::vector<CString>& entries);
