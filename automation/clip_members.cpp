#include "automation/clip_members.h"

#include "automation/automation_members.h"
#include "automation/quote_data.h"
#include "database/selection_moves.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/point_text.h"
#include "foundation/units.h"
#include "polyops/clip_to_polygon.h"
#include "view/element_clipping.h"
#include "view/touching_elements.h"
#include "view/trace_chains.h"

#include <cctype>
#include <cmath>
#include <string>

namespace {

// A coordinate in user units as database units; false (reported) when it does not fit.
bool db_coordinate(double user, int32_t& out, const char* name) {
    const double v = std::round(user * g_user_unit_factor);
    if (!std::isfinite(v) || std::fabs(v) > 2147483646.0) {
        show_error("The coordinate %s (%g) lies outside the database's range", name, user);
        return false;
    }
    out = int32_t(v);
    return true;
}

// SelectChain's request from its mode word: "r..." a new selection, "a..." added to it, any
// other word takes the chain out of the selection.
CHAIN_REQUEST chain_request(const std::string& mode, long branching) {
    const char first = mode.empty() ? 0 : char(std::tolower(static_cast<unsigned char>(mode[0])));
    CHAIN_REQUEST r;
    r.table = first == 'a' || first == 'r' ? 0 : 1;
    r.branching = branching != 0 ? 1 : 0;
    if (first == 'r')
        deselect_all();
    return r;
}

} // namespace

void install_clip_automation_members() {
    set_member_handler("SelectChain", [](AutomationCall& call) -> nlohmann::json {
        CHAIN_REQUEST r = chain_request(call.arg_text(0), call.arg_long(1));
        select_trace_chain(r);
        return nullptr;
    });
    set_member_handler("SelectChainEx", [](AutomationCall& call) -> nlohmann::json {
        CHAIN_REQUEST r = chain_request(call.arg_text(0), call.arg_long(1));
        select_trace_chain(r);
        if (r.ends.p1.x == INT32_MAX)
            return "";
        return std::string(
            box_to_text(lRECT(r.ends.p1.x, r.ends.p1.y, r.ends.p2.x, r.ends.p2.y)).GetString());
    });
    set_member_handler("ClipToPoly", [](AutomationCall& call) -> nlohmann::json {
        int32_t margin = 0;
        if (!db_coordinate(call.arg_double(1), margin, "Margin"))
            return -1;
        long result = -1;
        run_guarded([&] {
            // The elements inside step-and-repeat and text blocks of the input layer are clipped
            // too: the blocks become plain elements first, as the form's ClipToPoly does.
            const long input = call.arg_long(3);
            if (input >= 1 && input <= 255)
                flatten_layer_blocks(LAYER_CHOOSER_BASE::range_of(int(input), int(input)));
            result = clip_to_polygon(call.arg_bool(0), margin, int(call.arg_long(2)), int(input),
                                     int(call.arg_long(4)), RESOLUTION / 10);
        });
        return result;
    });
    set_member_handler("SelectTouching", [](AutomationCall&) -> nlohmann::json {
        select_touching_at_cursor();
        return nullptr;
    });
    set_member_handler("BreakTraces", [](AutomationCall& call) -> nlohmann::json {
        static const char* const names[] = {"x1", "y1", "x2", "y2"};
        int32_t c[4];
        for (size_t i = 0; i < 4; ++i)
            if (!db_coordinate(call.arg_double(i), c[i], names[i]))
                return nullptr;
        run_guarded(
            [&] { clip_elements_to_box_side(true, true, END_PTS(c[0], c[1], c[2], c[3])); });
        return nullptr;
    });
}
