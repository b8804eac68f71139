#include "automation/drc_members.h"

#include "analyses/copperarea/copper_area.h"
#include "analyses/drc/drc_checks.h"
#include "analyses/drc/drc_violations.h"
#include "automation/CScriptServer.h"
#include "automation/automation_members.h"

using json = nlohmann::json;

void install_drc_automation_members() {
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
