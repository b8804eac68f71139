/*
 * Gives scripts access to the tool table: reading and writing a tool's shape, counting its uses
 * and renumbering the tools. The handlers with a tool number check it first and answer at once on
 * a refusal. A put of the shape is parsed by set_tool_shape, which writes the table and then marks
 * the view and the data as changed.
 */
#include "automation/tool_members.h"

#include "automation/automation_members.h"
#include "automation/script_args.h"
#include "database/TOOL_TABLE.h"
#include "database/aperture_text.h"
#include "database/db_services.h"
#include "database/hole_type_words.h"
#include "export/tool_transcoding.h"
#include "foundation/exceptions.h"

#include <string>

namespace {

using json = nlohmann::json;

// "<size>, <word>": the size in the display unit (0 to 1,000,000,000 database units) and the
// hole-type word; a bad size changes nothing.
void set_tool_shape(int tool, const std::string& text) {
    // For "12.5, abc" the comma is at 4, which gives the size "12.5" and, after the leading space
    // is dropped, the word "abc". Without a comma the whole text is the size and the word stays
    // empty.
    const size_t comma = text.find(',');
    const std::string size = text.substr(0, comma);
    std::string word = comma == std::string::npos ? std::string() : text.substr(comma + 1);
    while (!word.empty() && word.front() == ' ')
        word.erase(word.begin());
    int32_t diameter = 0;
    if (!parse_user_length(size.c_str(), diameter) || diameter < 0)
        return;
    TOOL_DESC d;
    d.tool = uint32_t(tool);
    d.diameter = diameter;
    d.type = uint32_t(parse_hole_type(word.c_str()));
    // A row the table refuses ends here, so neither the view nor the data is marked as changed.
    if (!g_tool_table.set_tool(d))
        return;
    // The view needs redrawing only when something uses the tool; the data change is reported
    // either way, if the service is installed.
    if (tool_use_count(tool))
        g_view_dirty = 1;
    if (g_db_services.mark_data_changed)
        g_db_services.mark_data_changed();
}

} // namespace

void install_tool_automation_members() {
    set_member_handler("ToolShape", [](AutomationCall& call) -> json {
        const int tool = int(call.arg_long(0));
        if (!check_tool_number(tool))
            return "?";
        if (call.is_put()) {
            set_tool_shape(tool, call.value().get<std::string>());
            return nullptr;
        }
        return std::string(tool_description(tool).GetString());
    });
    set_member_handler("ToolCount", [](AutomationCall& call) -> json {
        const int tool = int(call.arg_long(0));
        if (!check_tool_number(tool))
            return -1;
        return long(tool_use_count(tool));
    });
    set_member_handler("ToolNumbersTranscodeAscending", [](AutomationCall& call) -> json {
        // Anything but 0 is folded to 1, so this order needs no range check.
        return transcode_tools_by_order(call.arg_long(0) != 0 ? 1 : 0, false);
    });
    set_member_handler("ToolNumbersTranscode", [](AutomationCall& call) -> json {
        const long order = call.arg_long(0);
        if (!script_int_range_arg(order, 0, 3))
            return -1;
        return transcode_tools_by_order(int(order), false);
    });
}
