/*
 * Registers the handler that writes an SVG file; an empty path answers false before it is resolved
 * against the current directory or anything is exported.
 */
#include "automation/svg_members.h"

#include "automation/automation_members.h"
#include "automation/core_members.h"
#include "export/print_to_svg.h"

void install_svg_automation_members() {
    set_member_handler("SaveToSVG", [](AutomationCall& call) -> nlohmann::json {
        const std::string path = call.arg_text(0);
        if (path.empty())
            return false;
        return print_to_svg(automation_path(path).c_str(), call.arg_bool(1), call.arg_bool(2));
    });
}
