/*
 * Registers the two extraction members, which hand their text arguments on and resolve the
 * optional output file first.
 */
#include "automation/netlist_members.h"

#include "analyses/drc/netlist_extraction.h"
#include "automation/automation_members.h"
#include "automation/core_members.h"

using json = nlohmann::json;

namespace {

// An empty text means that no file was given. It must stay empty here, because the handlers test
// for that and pass a null pointer in its place.
std::string file_argument(const std::string& text) {
    return text.empty() ? text : automation_path(text);
}

} // namespace

void install_netlist_automation_members() {
    set_member_handler("ExtractNetlist", [](AutomationCall& call) -> json {
        const std::string file = file_argument(call.arg_text(1));
        return ExtractNetlist(call.arg_text(0).c_str(), file.empty() ? nullptr : file.c_str());
    });
    set_member_handler("LloydDoyle", [](AutomationCall& call) -> json {
        const std::string file = file_argument(call.arg_text(2));
        return LloydDoyle(call.arg_text(0).c_str(), call.arg_text(1).c_str(),
                          file.empty() ? nullptr : file.c_str());
    });
}
