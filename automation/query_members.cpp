#include "automation/query_members.h"

#include "automation/automation_members.h"
#include "database/ELEMENT_TABLE.h"
#include "database/LYDESC.h"
#include "database/aperture_text.h"
#include "database/element_counts.h"
#include "database/layer_names.h"
#include "database/layer_operations.h"
#include "database/layer_sets.h"

using json = nlohmann::json;

std::string element_counts_text(const ELEMENT_COUNTS& c, bool extended) {
    bool any = false;
    for (int k = 0; k < 6; ++k)
        any = any || c.n[k] != 0;
    if (!any)
        return std::string();
    std::string text = std::to_string(int64_t(c.n[1]) + c.n[2]) + ", " + std::to_string(c.n[2]) +
                       ", " + std::to_string(c.n[0]) + ", " + std::to_string(c.n[3]);
    if (extended)
        text += ", " + std::to_string(c.n[4]) + ", " + std::to_string(c.n[5]);
    return text;
}

namespace {

std::string box_text(const lRECT& r) {
    int32_t box[4] = {r.xmin, r.ymin, r.xmax, r.ymax};
    return std::string(rect_text(box).GetString());
}

json layer_counts(AutomationCall& call, bool extended) {
    const long layer = call.arg_long(0);
    if (!check_layer_number(int(layer)))
        return "?";
    return element_counts_text(layer_kind_counts_both(int(layer), false), extended);
}

} // namespace

void install_query_automation_members() {
    set_member_handler("GetLayerElementCounts",
                       [](AutomationCall& call) { return layer_counts(call, false); });
    set_member_handler("GetLayerElementCountsEx",
                       [](AutomationCall& call) { return layer_counts(call, true); });
    set_member_handler("GetSelectionElementCounts", [](AutomationCall&) -> json {
        ELEMENT_COUNTS total;
        for (int layer = 1; layer <= ELEMENT_TABLES[1].highest_layer && layer <= 255; ++layer)
            total.add(layer_kind_counts(ELEMENT_TABLES[1].layers[layer], false));
        return element_counts_text(total, false);
    });
    set_member_handler("GetLayerDimensions", [](AutomationCall& call) -> json {
        const long layer = call.arg_long(0);
        if (!check_layer_number(int(layer)))
            return "?";
        return box_text(extent_all_tables(call.arg_long(1) == 0, true, true, int(layer)));
    });
    set_member_handler("GetVisibleDataDimensions", [](AutomationCall& call) -> json {
        return box_text(extent_all_tables(call.arg_long(0) == 0, true, true, 0));
    });
    set_member_handler("LayerName", [](AutomationCall& call) -> json {
        const long layer = call.arg_long(0);
        if (!check_layer_number(int(layer)))
            return "";
        if (call.is_put())
            layer_desc(int(layer)).name = call.value().get<std::string>().c_str();
        return std::string(layer_desc(int(layer)).name.GetString());
    });
    set_member_handler("LayerExtension", [](AutomationCall& call) -> json {
        const long layer = call.arg_long(0);
        if (!check_layer_number(int(layer)))
            return "?";
        const std::string name = layer_desc(int(layer)).name.GetString();
        const size_t dot = name.rfind('.');
        return dot == std::string::npos ? std::string() : name.substr(dot + 1);
    });
}
