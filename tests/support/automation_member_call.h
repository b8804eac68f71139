#pragma once
// A member called as a client calls it: the request line parsed, checked against the member
// table (refusals answered as faults) and run with the client's automation object.
#include "automation/CScriptServer.h"
#include "automation/automation_request.h"

#include <nlohmann/json.hpp>

// The whole answer (result, error, warning) or the refusal's fault.
inline nlohmann::json run_member_request(const nlohmann::json& request, CScriptServer& server) {
    const AutomationRequest parsed = parse_request_line(request.dump());
    const PreparedCall prepared = prepare_call(parsed);
    if (!prepared.fault.is_null())
        return prepared.fault;
    return run_prepared_call(parsed.id, prepared, server);
}
