#pragma once
// The net mapping of an ODB++ import: the net points of the neutral directory's "netlist.txt"
// (odb_netlist_file.h) given to the pads that contain them, layer by layer in the order given.
// On each listed layer every pad whose aperture covers area first loses its net; then a pad
// that contains net points takes the net of the first of them in file order. A top-side point
// never maps onto a CPL layer and a bottom-side point never onto a CPU layer; a drill layer
// takes both. A pad holding points of two different nets keeps the first and raises warning 61
// once per layer. Pads inside step-and-repeat blocks are matched where their first copy lies.
// Named nets join the job's net table ("$NONE$" carries the no-connection flag). A missing file
// or an empty layer list changes nothing; a faulty net point line ends the mapping through the
// messages' Error. With keep_linked, a pad that has a net already (the feature links of the
// job's EDA data gave it one) keeps it: the points serve only the pads without one.
// User-interface thread only.

#include <string>
#include <vector>

namespace KRV {
class IUserMessages;
}

void mapNetlistInfo(const std::string& path, const std::vector<int>& layers,
                    KRV::IUserMessages* messages, bool keep_linked = false);
