/*
 * Registers the handlers that change the stored design-rule parameters and those that hand check
 * and copper area calls to plain functions. Each settings handler works on a copy from
 * make_drc_parameters and must call store_drc_parameters for a change to last. The single-value
 * members answer from that copy, so a plain read and a refused put both return the value in force.
 * DRCSetupOptions and DRCSetupRules store step by step instead, so what was accepted before a
 * refusal stays.
 */
#include "automation/drc_members.h"

#include "analyses/copperarea/copper_area.h"
#include "analyses/drc/drc_checks.h"
#include "analyses/drc/drc_settings.h"
#include "analyses/drc/drc_violations.h"
#include "automation/CScriptServer.h"
#include "automation/automation_members.h"
#include "automation/script_args.h"
#include "foundation/messages.h"
#include "foundation/units.h"

#include <climits>
#include <cstdlib>
#include <strings.h>

using json = nlohmann::json;

namespace {

constexpr int k_bad_argument_error = 136;

double user_length(int32_t db) {
    return double(db) / g_user_unit_factor;
}

// The silkscreen check's partner layer type, as the rules page names it.
const char* const k_silk_against_names[] = {"CPx", "Msx"};

// The Boolean keys of DRCSetupOptions and the option bit each sets (0: the polygons-as-pads bit
// of the flag byte).
struct DrcOptionKey {
    const char* key;
    uint32_t bit;
};
const DrcOptionKey k_drc_option_keys[] = {{"InFrameOnly", k_drc_opt_inside_frame},
                                          {"DisplayFile", k_drc_opt_display_histogram},
                                          {"OutputReport", k_drc_opt_report},
                                          {"PolygonsAsPads", 0},
                                          {"CheckWithinNet", k_drc_opt_same_net}};
// Must equal the number of entries in k_drc_option_keys, because "MaxErrors" is appended behind
// them in the key list and this index tells it apart. A new table entry moves it up by one.
constexpr int k_max_errors_key = 5;

// Applies one item of the option text; `key` is the position in the list that DRCSetupOptions
// builds, which is also the table index. Only MaxErrors can return false.
bool set_drc_option(const OptionItem& item, int key) {
    DRC_PARAMETERS p = make_drc_parameters();
    if (key == k_max_errors_key) {
        char* end = nullptr;
        const long long n = std::strtoll(item.value.c_str(), &end, 10);
        // The whole value must be a number from 0 to INT_MAX: "", "12x" and "-1" are refused. A
        // number too long for strtoll saturates and fails the range test as well.
        if (!item.has_value || end == item.value.c_str() || *end || n < 0 || n > INT_MAX)
            return false;
        p.max_errors = int32_t(n);
        store_drc_parameters(p);
        return true;
    }
    if (!item.has_value)
        return true; // a key alone changes nothing
    const bool on = option_value_true(item.value);
    const uint32_t bit = k_drc_option_keys[key].bit;
    // This option lives in the application settings byte and not in p.options, so it is written
    // there directly, with the other seven bits kept.
    if (bit == 0) {
        const uint8_t f = g_app_settings.get(drc_settings::flags);
        g_app_settings.set(drc_settings::flags, uint8_t(on ? f | 1 : f & ~1));
        return true;
    }
    p.options = on ? p.options | bit : p.options & ~bit;
    store_drc_parameters(p);
    return true;
}

// The rule bits the DRCSetupRules word sets: bits 0 to 9 and 13.
constexpr uint32_t k_setup_rule_bits = 0x03ffu | 0x2000u;

void install_drc_option_members() {
    set_member_handler("DRCMaxAirGap", [](AutomationCall& call) -> json {
        DRC_PARAMETERS p = make_drc_parameters();
        int32_t db = 0;
        if (call.is_put() && script_size_arg(call.arg_double(0), db)) {
            // One gap serves all three pairings; the answer below reads back the trace to trace
            // value, which may differ from the other two after DRCSetupRules.
            p.trace_trace = p.trace_pad = p.pad_pad = db;
            store_drc_parameters(p);
        }
        return user_length(p.trace_trace);
    });
    set_member_handler("DRCMaskToMask", [](AutomationCall& call) -> json {
        DRC_PARAMETERS p = make_drc_parameters();
        int32_t db = 0;
        if (call.is_put() && script_size_arg(call.arg_double(0), db)) {
            p.mask_mask = db;
            store_drc_parameters(p);
        }
        return user_length(p.mask_mask);
    });
    set_member_handler("DRCSilkscreenAgainst", [](AutomationCall& call) -> json {
        DRC_PARAMETERS p = make_drc_parameters();
        if (call.is_put()) {
            const std::string text = call.arg_text(0);
            int index = -1;
            for (int i = 0; i < 2; ++i)
                if (strcasecmp(text.c_str(), k_silk_against_names[i]) == 0)
                    index = i;
            if (index < 0) {
                report_error(k_bad_argument_error, text.c_str());
            } else {
                p.silk_against = uint8_t(index);
                store_drc_parameters(p);
            }
        }
        // Any nonzero stored value reads as the second name, which keeps the index inside the
        // table.
        return std::string(k_silk_against_names[p.silk_against ? 1 : 0]);
    });
    set_member_handler("DRCSetupOptions", [](AutomationCall& call) -> json {
        std::vector<const char*> keys;
        for (const DrcOptionKey& k : k_drc_option_keys)
            keys.push_back(k.key);
        keys.push_back("MaxErrors");
        script_text_arg(call.arg_text(0), keys, set_drc_option, false);
        return nullptr;
    });
    set_member_handler("DRCSetupRules", [](AutomationCall& call) -> json {
        DRC_PARAMETERS p = make_drc_parameters();
        // Rule bits absent from the word are switched off, while bits outside the mask are neither
        // taken nor changed: 0x0401 sets bit 0, ignores bit 10 and clears bits 1 to 9 and 13.
        p.options = (p.options & ~k_setup_rule_bits) |
                    (uint32_t(call.arg_long(0)) & k_setup_rule_bits);
        // Stored before the sizes are read, so the rule bits hold even when the first size is
        // refused.
        store_drc_parameters(p);
        // TT, TP, PP, PMask, TMask, DOuter, DOther, DPlane, DThermal, Outline, Silk; stored pad
        // to pad first, each until the first refused one.
        const int order[] = {3, 2, 1, 6, 7, 8, 9, 10, 5, 4, 11};
        // Indexed by argument number. Argument 0 is the rules word, hence the null entry, which
        // `order` must never name.
        int32_t* fields[] = {nullptr,        &p.trace_trace,   &p.trace_pad,   &p.pad_pad,
                             &p.pad_mask,    &p.trace_mask,    &p.drill_outer, &p.drill_other,
                             &p.drill_plane, &p.drill_thermal, &p.outline,     &p.silk_pad};
        for (int arg : order) {
            int32_t db = 0;
            // A refused size ends the loop but undoes nothing: if argument 6 fails, 3, 2 and 1 are
            // already stored and 7, 8, 9, 10, 5, 4 and 11 keep their old values.
            if (!script_size_arg(call.arg_double(size_t(arg)), db))
                break;
            *fields[arg] = db;
            store_drc_parameters(p);
        }
        return nullptr;
    });
}

} // namespace

void install_drc_automation_members() {
    install_drc_option_members();
    set_member_handler("DRC", [](AutomationCall& call) -> json {
        return DRC(call.arg_text(0).c_str());
    });
    set_member_handler("DRCErrorsFile", [](AutomationCall& call) -> json {
        return DRCErrorsFile(call.arg_long(0), call.arg_text(1).c_str());
    });
    set_member_handler("CalculateCopperArea", [](AutomationCall& call) -> json {
        return CalculateCopperArea(call.arg_text(0).c_str(), call.arg_double(1),
                                   call.arg_double(2), call.arg_long(3));
    });
    set_member_handler("GetCopperAreaValues", [](AutomationCall& call) -> json {
        return std::string(GetCopperAreaValues(call.arg_text(0).c_str(), call.arg_double(1),
                                               call.arg_double(2), call.arg_long(3))
                               .GetString());
    });
}
