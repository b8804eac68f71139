#pragma once
// The "netlist.txt" file of the ODB++ neutral directory as the net mapping reads it: net point
// records (a line beginning with a digit), net name lines ("$<index> <name>") and the unit line
// ("UNITS=..."). Lines are trimmed; empty and unknown lines are skipped.

#include <cstdint>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

struct ODBNetpoint {
    int32_t net = 0;
    double x = 0, y = 0;
    double size = 0;
    double extra1 = 0, extra2 = 0;
    uint8_t mark = 0; // 1 when the flag item begins with 'm'
    uint8_t side = 0; // 1 top 'T', 2 bottom 'D', 3 both 'B'
};

struct ODB_NETLIST {
    bool metric = false;
    std::vector<ODBNetpoint> points;
    std::map<int, std::string> names;
};

class ODB_NETLIST_ERROR : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Asked for a faulty net name line with a key ("Incorrect netname line:\n" or "Netname index is
// not integer:\n") and the line; returns normally to skip the line, throws to end the import.
using ODB_NETLIST_WARNING = std::function<void(const std::string& key, const std::string& line)>;

// Reads the text of a netlist file. A net point line with too few items throws
// ODB_NETLIST_ERROR "Incorrect line in netlist file:\n<line>".
ODB_NETLIST read_odb_netlist(const std::string& text, const ODB_NETLIST_WARNING& warning);
