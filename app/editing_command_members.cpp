#include "app/editing_command_members.h"

#include "app/contour_commands.h"
#include "app/env_export.h"
#include "automation/automation_members.h"
#include "automation/editing_members.h"
#include "automation/script_args.h"
#include "foundation/exceptions.h"
#include "foundation/units.h"
#include "polyops/CONTOUR_CONVERTER.h"

using json = nlohmann::json;

void apply_f_to_polygons_flags(CONTOUR_CONVERTER& converter, long flags) {
    if (flags == -1) {
        converter.group = 1;
        converter.break_first = 0;
        return;
    }
    static const uint32_t k_hole_modes[] = {0, 1, 3, 5};
    const long kind = flags & 3;
    converter.group = kind != 0 ? 1 : 0;
    if (kind != 0)
        converter.grouping_mode = k_hole_modes[kind];
    converter.break_first = (flags & 8) != 0 ? 1 : 0;
}

void install_editing_command_members() {
    set_member_handler("ExportBrantleyEnv", [](AutomationCall& call) -> json {
        const long version = call.arg_long(1);
        std::string path;
        if (!script_int_range_arg(version, 2, 4) || !automation_output_path(call.arg_text(0), path))
            return nullptr;
        run_guarded([&] { export_environment(CString(path.c_str()), int(version)); });
        return nullptr;
    });
    set_member_handler("FToPolygons", [](AutomationCall& call) -> json {
        int32_t tolerance = 0;
        if (!script_size_arg(call.arg_double(0), tolerance))
            return -1;
        CONTOUR_CONVERTER& c = g_contour_converter;
        // The tolerance is kept in the display unit it was given in.
        c.gap_tolerance = VALUE_WITH_UNITS(call.arg_double(0), current_user_unit());
        apply_f_to_polygons_flags(c, call.arg_long(1));
        int polygons = 0;
        if (!run_guarded([&] { f_to_polygons_command(false, &polygons); }))
            return -1;
        return polygons;
    });
}
