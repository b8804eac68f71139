/*
 * Runs the manufacturing checks for scripts. The handlers at the end unpack the arguments and call
 * the dfm_ functions, which share one course: start clears the error code and the item count, the
 * arguments are tested and converted, the analysis is filled in and run inside run_guarded, and
 * finish writes the report and stores the number of markers. A refused argument returns before
 * finish, so the count stays 0 and no report is written.
 */
#include "automation/dfm_members.h"

#include "analyses/dfm/DFM_ANALYSIS.h"
#include "analyses/dfm/DFM_PARAMETERS.h"
#include "analyses/dfm/dfm_checks.h"
#include "analyses/dfm/drill_rules.h"
#include "automation/CScriptServer.h"
#include "automation/automation_members.h"
#include "automation/script_args.h"
#include "database/layer_sets.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "platform/input_files.h"

#include <cerrno>
#include <filesystem>

using json = nlohmann::json;

namespace {

LAYER_CHOOSER_BASE layer_set_of(const char* text) {
    LAYER_CHOOSER_BASE set;
    init_from_text(set, text);
    return set;
}

// Must come before the argument tests: run after them, it would wipe an error code they had set.
// It also keeps a refused call from showing the count of the check before it.
void start(CScriptServer& server) {
    g_last_error_code = 0;
    server.last_item_count = 0;
}

// The report file's folder must exist before a check that may run for many seconds: a script
// that names a missing folder learns it at once, with the error the write would have given.
bool report_folder_exists(const char* report) {
    if (!report || !*report)
        return true;
    std::error_code ec;
    // For "/out/dfm.txt" the folder tested is "/out". A bare "dfm.txt" has an empty parent and is
    // accepted, as it needs no other folder than the working one.
    const std::filesystem::path folder = std::filesystem::path(report).parent_path();
    if (folder.empty() || std::filesystem::is_directory(folder, ec))
        return true;
    // The reason shown is the one for a missing file or folder, also when the parent exists but is
    // not a folder.
    show_error("Can't %s file \"%s\".\n%s", "write", report, file_error_text(ENOENT).GetString());
    return false;
}

// The count comes from the markers and not from the analysis object, which was local to the
// guarded block and no longer exists here.
void finish(CScriptServer& server, const char* report) {
    write_dfm_violations_file(report);
    server.last_item_count = int(count_dfm_markers());
}

} // namespace

void dfm_width_violations(CScriptServer& server, const char* layers, long flags, double feature,
                          double sliver, long method, const char* report) {
    start(server);
    int32_t feature_db = 0, sliver_db = 0;
    // The tests stop at the first failure, so one call reports one problem. The sizes come last;
    // only after they succeed do the database values hold anything but their initial 0.
    if (!report_folder_exists(report) || !script_int_range_arg(method, 0, 2) ||
        !script_size_args({{feature, &feature_db}, {sliver, &sliver_db}}))
        return;
    run_guarded([&] {
        // Only bit 0 of the flags is used, so 3 acts like 1. It goes into the first switch of the
        // analysis here, and into the second for the spacing check.
        DFM_ANALYSIS a(uint8_t(flags & 1), 0, layer_set_of(layers));
        a.feature_size = feature_db;
        a.sliver_size = sliver_db;
        a.width_method = int32_t(method);
        run_width_violations(a);
    });
    finish(server, report);
}

void dfm_spacing_violations(CScriptServer& server, const char* layers, long flags, double spacing,
                            double open_trap, double closed_trap, double swell, double ratio,
                            const char* report) {
    start(server);
    int32_t s = 0, open = 0, closed = 0, sw = 0;
    if (!report_folder_exists(report) ||
        !script_size_args(
            {{spacing, &s}, {open_trap, &open}, {closed_trap, &closed}, {swell, &sw}}) ||
        !script_real_range_arg(ratio, 0.0, 1.0))
        return;
    run_guarded([&] {
        DFM_ANALYSIS a(0, uint8_t(flags & 1), layer_set_of(layers));
        // A size of 0 switches its check off. Spacing 0, open trap 5 and closed trap 0 leave only
        // the open traps, and with them the search within an area. The tests use the converted
        // values, so a size that rounds to 0 database units is off too. The swell alone switches
        // nothing on.
        a.spacing_between_areas = s != 0;
        a.open_acid_traps = open != 0;
        a.closed_acid_traps = closed != 0;
        a.spacing_within_area = open != 0 || closed != 0;
        a.spacing = s;
        a.open_acid_trap = open;
        a.closed_acid_trap = closed;
        a.acid_trap_swell = sw;
        a.acid_trap_aspect_ratio = ratio;
        run_spacing_violations(a);
    });
    finish(server, report);
}

void dfm_find_minimum(CScriptServer& server, const char* layers, long flags, int mode,
                      const char* report) {
    start(server);
    if (!report_folder_exists(report))
        return;
    run_guarded([&] {
        // Both switches come from the flags here: bit 0 is the first and bit 1 the second, so 2
        // gives 0 and 1, and 3 gives both.
        DFM_ANALYSIS a(uint8_t(flags & 1), uint8_t((flags >> 1) & 1), layer_set_of(layers));
        find_minimum_values(a, mode);
    });
    finish(server, report);
}

void dfm_drill(CScriptServer& server, const char* layers, long options, long rules,
               const double sizes[6], const char* report) {
    start(server);
    // The order is the contract with the caller: outer and inner annular ring, outer, inner and
    // non-plated clearance, smallest drill. All six are doubles, so the compiler would not notice
    // a swap.
    int32_t v[6] = {0, 0, 0, 0, 0, 0};
    if (!report_folder_exists(report) || !script_size_args({{sizes[0], &v[0]},
                                                            {sizes[1], &v[1]},
                                                            {sizes[2], &v[2]},
                                                            {sizes[3], &v[3]},
                                                            {sizes[4], &v[4]},
                                                            {sizes[5], &v[5]}}))
        return;
    run_guarded([&] {
        DFM_ANALYSIS a(uint8_t(options & 1), 0, layer_set_of(layers));
        a.annular_ring_outer = v[0];
        a.annular_ring_inner = v[1];
        a.clearance_outer = v[2];
        a.clearance_inner = v[3];
        a.clearance_nonplated = v[4];
        a.min_drill_size = v[5];
        // Each rule has one bit: 0x11 (17) asks for annular rings and double hits only. The sizes
        // of rules left out are still converted above, so a bad one refuses the whole call.
        a.annular_ring = (rules & 0x01) ? 1 : 0;
        a.plated_clearance = (rules & 0x02) ? 1 : 0;
        a.nonplated_clearance = (rules & 0x04) ? 1 : 0;
        a.min_drill_size_on = (rules & 0x08) ? 1 : 0;
        a.double_hits = (rules & 0x10) ? 1 : 0;
        run_drill_violations(a);
    });
    finish(server, report);
}

void install_dfm_automation_members() {
    set_member_handler("DFM_WidthViolations", [](AutomationCall& call) -> json {
        dfm_width_violations(call.server, call.arg_text(0).c_str(), call.arg_long(1),
                             call.arg_double(2), call.arg_double(3), call.arg_long(4),
                             call.arg_text(5).c_str());
        return nullptr;
    });
    set_member_handler("DFM_SpacingViolations", [](AutomationCall& call) -> json {
        dfm_spacing_violations(call.server, call.arg_text(0).c_str(), call.arg_long(1),
                               call.arg_double(2), call.arg_double(3), call.arg_double(4),
                               call.arg_double(5), call.arg_double(6), call.arg_text(7).c_str());
        return nullptr;
    });
    set_member_handler("DFM_FindMinimumSpacing", [](AutomationCall& call) -> json {
        // The 0 here and the 1 in DFM_FindMinimumWidth are the mode for find_minimum_values and
        // the only difference between the two members.
        dfm_find_minimum(call.server, call.arg_text(0).c_str(), call.arg_long(1), 0,
                         call.arg_text(2).c_str());
        return nullptr;
    });
    set_member_handler("DFM_FindMinimumWidth", [](AutomationCall& call) -> json {
        dfm_find_minimum(call.server, call.arg_text(0).c_str(), call.arg_long(1), 1,
                         call.arg_text(2).c_str());
        return nullptr;
    });
    set_member_handler("DFM_Drill", [](AutomationCall& call) -> json {
        // Arguments 3 to 8 fill the array in the order that dfm_drill expects; the report path
        // follows as argument 9.
        const double sizes[6] = {call.arg_double(3), call.arg_double(4), call.arg_double(5),
                                 call.arg_double(6), call.arg_double(7), call.arg_double(8)};
        dfm_drill(call.server, call.arg_text(0).c_str(), call.arg_long(1), call.arg_long(2), sizes,
                  call.arg_text(9).c_str());
        return nullptr;
    });
    set_member_handler("RestoreParametersFromFile", [](AutomationCall& call) -> json {
        // Outside the common course of the checks: this handler neither clears the error code nor
        // touches the item count, and it hands the function's result to the script.
        return restore_parameters_from_file(call.arg_text(0).c_str());
    });
}
