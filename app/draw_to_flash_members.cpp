#include "app/draw_to_flash_members.h"

#include "app/draw_to_flash_commands.h"
#include "automation/automation_members.h"
#include "automation/script_args.h"
#include "database/DCODE_TABLE.h"
#include "foundation/messages.h"

#include <algorithm>

namespace {

using json = nlohmann::json;

struct SIZES {
    int32_t from = 0, to = 0, resolution = 0, tolerance = 0;
};

// The shared arguments from `first` on: FromSize, UpToSize, FlashedDCodesStartAt,
// FlashedDCodesResolution, Tolerance, Flags.
bool sizes_and_dcode(const AutomationCall& call, int first, SIZES& s, int& start) {
    const long dcode = call.arg_long(first + 2);
    if (!check_dcode_number(int(std::clamp<long>(dcode, -1, 100000)))) {
        report_error(136, "");
        return false;
    }
    start = int(dcode);
    return script_size_args({{call.arg_double(first), &s.from},
                             {call.arg_double(first + 1), &s.to},
                             {call.arg_double(first + 3), &s.resolution},
                             {call.arg_double(first + 4), &s.tolerance}});
}

} // namespace

void install_draw_to_flash_members() {
    set_member_handler("ConvertStandaloneDrawnPads", [](AutomationCall& call) -> json {
        SIZES s;
        int start = 0;
        if (!sizes_and_dcode(call, 0, s, start))
            return -1;
        return convert_drawn_pads(0, start, 0, s.from, s.to, s.tolerance, s.resolution,
                                  uint8_t(call.arg_long(5) & 0xFF));
    });
    set_member_handler("ConvertDrawnPads", [](AutomationCall& call) -> json {
        const long guide = call.arg_long(0);
        if (!script_int_range_arg(guide, 1, 255))
            return -1;
        int32_t margin = 0;
        if (!script_coordinate_arg(call.arg_double(1), margin))
            return -1;
        SIZES s;
        int start = 0;
        if (!sizes_and_dcode(call, 2, s, start))
            return -1;
        return convert_drawn_pads(int(guide), start, margin, s.from, s.to, s.tolerance,
                                  s.resolution, uint8_t(call.arg_long(7) & 0xFF));
    });
}
