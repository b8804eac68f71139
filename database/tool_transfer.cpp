#include "database/tool_transfer.h"

#include "database/transcode_lines.h"
#include "foundation/exceptions.h"
#include "foundation/int_rounding.h"

bool tool_type_is_strong(uint32_t type) {
    return type <= k_tool_via || type == k_tool_rout;
}

bool tool_clashes_with_job(const TOOL_DESC& tool) {
    const int t = int(tool.tool);
    if (t < 1 || t > 255)
        return true;
    if (g_tool_table.types[t] == k_tool_unmapped)
        return false;
    if (tool.diameter > 0 && !within_percent(0.1, tool.diameter, g_tool_table.diameters[t]))
        return true;
    if (tool_type_is_strong(tool.type) && tool.type != g_tool_table.types[t])
        return true;
    // Both sides state machining parameters and they differ: merging would give the job's holes
    // of this tool the other file's feed and speed.
    const TOOL_PARAMS& held = g_tool_table.params[t];
    if (tool.params.units == 0 || held.units == 0)
        return false;
    TOOL_PARAMS in_held_units = tool.params;
    convert_tool_params_units(in_held_units, held.units == 2);
    return !in_held_units.matches(held);
}

uint32_t renumber_clashing_tool(TOOL_DESC& desc, int file_number, CString& report,
                                const std::set<int>* taken) {
    if (!tool_clashes_with_job(desc))
        return desc.tool;
    int fresh = first_free_tool(1);
    while (fresh >= 1 && taken && taken->count(fresh))
        fresh = first_free_tool(fresh + 1);
    // Error 55: every tool number is in use.
    if (fresh < 1)
        throw KRV_EXCEPTION(55);
    report += transcode_line(true, file_number, fresh);
    desc.tool = uint32_t(fresh);
    return desc.tool;
}
