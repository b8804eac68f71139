/*
 * Registers handlers that pass layer numbers or a layer list from an automation call to the layer
 * operations. The three counting operations share run_layers and differ only in the entry point
 * handed to it. IntersectLayers and the negative conversion call unguarded functions, so they
 * bring their own run_guarded.
 */
#include "automation/layer_boolean_members.h"

#include "automation/automation_members.h"
#include "components/layer_measures.h"
#include "database/LAYER_CHOOSER_BASE.h"
#include "database/layer_sets.h"
#include "editing/negative_to_positive.h"
#include "foundation/exceptions.h"
#include "layers_dcodes/layer_booleans.h"

namespace {

using json = nlohmann::json;

// The second number is not looked at when the first is refused, so one call leads to one refusal
// at most.
bool both_layers(const AutomationCall& call) {
    return check_layer_number(int(call.arg_long(0))) && check_layer_number(int(call.arg_long(1)));
}

// A layer Boolean through its guarded entry point: the count, 0 after a refusal or an error.
long run_layers(const AutomationCall& call, int (*entry)(int, int)) {
    return entry(int(call.arg_long(0)), int(call.arg_long(1)));
}

} // namespace

void install_layer_boolean_members() {
    set_member_handler("IntersectLayers", [](AutomationCall& call) -> json {
        if (!both_layers(call))
            return false;
        // Starts as false so that a body left early by an error still answers false.
        bool done = false;
        run_guarded([&] { done = intersect_layers(int(call.arg_long(0)), int(call.arg_long(1))); });
        return done;
    });
    set_member_handler("LayersOr",
                       [](AutomationCall& call) -> json { return run_layers(call, run_layers_or); });
    set_member_handler("LayersAnd",
                       [](AutomationCall& call) -> json { return run_layers(call, run_layers_and); });
    set_member_handler("LayersMinus",
                       [](AutomationCall& call) -> json { return run_layers(call, run_layers_minus); });
    set_member_handler("ConvertNegativeToPositive", [](AutomationCall& call) -> json {
        LAYER_CHOOSER_BASE set;
        init_from_text(set, call.arg_text(0).c_str());
        run_guarded([&] { convert_negative_to_positive(set); });
        // There is no result to give, so the client gets a JSON null whether or not the conversion
        // ran through.
        return nullptr;
    });
}
