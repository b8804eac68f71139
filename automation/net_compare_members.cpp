/*
 * Registers one method and three properties that forward to the net compare functions. A property
 * handler serves both directions: on a put it stores the value first, then goes on to the read.
 */
#include "automation/net_compare_members.h"

#include "analyses/net_compare_automation.h"
#include "automation/automation_members.h"

#include <nlohmann/json.hpp>

using json = nlohmann::json;

void install_net_compare_automation_members() {
    set_member_handler("NetCompare", [](AutomationCall& call) -> json {
        return NetCompare(call.arg_text(0).c_str(), call.arg_text(1).c_str(), call.arg_double(2));
    });
    set_member_handler("REFStartLayer", [](AutomationCall& call) -> json {
        if (call.is_put())
            SetREFStartLayer(static_cast<int>(call.value().get<long>()));
        // Read back from the getter instead of echoing the argument, so the answer is the value
        // actually held.
        return REFStartLayer();
    });
    set_member_handler("PolySkeletonMethod", [](AutomationCall& call) -> json {
        if (call.is_put())
            SetPolySkeletonMethod(static_cast<int>(call.value().get<long>()));
        return PolySkeletonMethod();
    });
    set_member_handler("PolySkeletonBrushWidth", [](AutomationCall& call) -> json {
        if (call.is_put())
            SetPolySkeletonBrushWidth(call.value().get<double>());
        return PolySkeletonBrushWidth();
    });
}
