#pragma once
// Net compare: checks the nets of the board (the netlist under test, NUT: every layer below the
// job's reference start layer, with the nets a net-info import or a netlist extraction left in
// the net words) against the reference netlist (REF: the layers from the reference start layer
// up, as a netlist import made them). Only pads take part. Every NUT pad is paired with the REF
// pads it overlaps on the same board layer; the NUT pads are grouped by net, and from the REF
// nets each NUT net reaches come mapped nets, shorts (kind 1), opens (kind 0), nets only in NUT
// (kind 2) and no-connection mismatches (kinds 3 and 4). The report text is written line by
// line, and the errors are kept (g_net_compare_errors) for the error browser.
//
// A run changes no element: the board layer numbers it assigns are put back whatever happens.
// Failures (errors 118, 119, 162, 191, a refused question) are reported and give a NUT net count
// of -1. User-interface thread only.

#include "database/DBP.h"
#include "database/LAYER_CHOOSER_BASE.h"
#include "foundation/geometry_types.h"
#include "platform/CString.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

// Option bits (the settings' net compare options).
enum : uint8_t {
    k_netcmp_flag_only_nut = 1,
    k_netcmp_use_pad_center = 2,
    k_netcmp_mismatched_ncs = 4,
    k_netcmp_ref_inconsistencies = 8,
};

struct NETCMP_OPTIONS {
    uint8_t flags = 0;
    int32_t tolerance = 0; // database units; 0 disables the tolerance search
};

enum NetcmpErrorKind : uint32_t {
    k_netcmp_open = 0,
    k_netcmp_short = 1,
    k_netcmp_only_in_nut = 2,
    k_netcmp_nc_open = 3,
    k_netcmp_nc_short = 4,
};

// An element that explains an error: a shorting element with the two REF nets it touches, a
// shorted hole (nets -1, -1), or an open no-connection pad (its NUT and REF nets, the point
// only, element empty).
struct ERROR_CAUSE {
    int32_t first = 0;
    int32_t second = 0;
    DBP element;
    lPOINT point;
};

// Nets are net words. Kind 0 and 3: the REF net, then NUT nets; kind 1: the NUT net, then the
// REF nets in ascending order of contact count; kind 2: the NUT net; kind 4: NUT, then REF.
struct ERROR_DESC {
    uint32_t kind = 0;
    std::vector<int32_t> nets;
    std::vector<ERROR_CAUSE> causes;
};

struct NETCMP_ERRORS {
    std::vector<ERROR_DESC> errors;
    LAYER_CHOOSER_BASE nut_layers;
    LAYER_CHOOSER_BASE ref_layers;
};

// The errors of the last run that found some; null otherwise.
extern std::unique_ptr<NETCMP_ERRORS> g_net_compare_errors;
void discard_net_compare_errors();
// Registers discard_net_compare_errors with the clearing of the job (once, at start).
void install_net_compare_hooks();

struct NETCMP_RESULT {
    int errors = 0;
    int nut_nets = 0; // -1 when the run failed
    int unmatched = 0; // NUT nets without REF counterpart, counted only with FlagOnlyNUT
};

// The engine over the set of board layer numbers; the report text is appended to `report`.
NETCMP_RESULT compare_netlists(const std::set<int>& board_layers, const NETCMP_OPTIONS& options,
                               std::string& report);
// The whole run: the report file (appended), header, engine, summary in the status line; then
// the error browser of the result windows when errors were found and messages are shown. The
// error count, or -1.
int run_net_compare(const std::set<int>& board_layers, const NETCMP_OPTIONS& options);
// The board layer numbers a script run compares by default (see NetCompare).
std::set<int> default_net_compare_layers();
