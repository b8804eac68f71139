#include "automation/geometry_aoi_members.h"

#include "automation/automation_members.h"
#include "automation/core_members.h"
#include "export/camtek_parameters.h"
#include "export/geometry_file.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"

#include "foundation/units.h"
#include "geometry/transform.h"
#include "view/closest_search.h"
#include "view/selection_engine.h"

#include <cctype>
#include <cmath>

std::vector<std::string> g_automation_import_files;

CString SelectClosestEx(const std::string& mode, double x, double y, bool ends_only) {
    const char first = mode.empty() ? '\0' : char(std::toupper(static_cast<unsigned char>(mode[0])));
    const int m = first == 'N' ? 0 : first == 'A' ? 1 : first == 'R' ? -1 : 2;
    if (m == 2) {
        report_error(136, mode.c_str());
        return "?";
    }
    const double dx = x * g_user_unit_factor, dy = y * g_user_unit_factor;
    if (!std::isfinite(dx) || !std::isfinite(dy) || std::fabs(dx) > 1e9 || std::fabs(dy) > 1e9) {
        report_error(136, format_string("%g, %g", x, y).GetString());
        return "?";
    }
    CString text = "?";
    run_guarded([&] {
        const TRANSFORM_STATE saved;
        const CLOSEST_CANDIDATE* found =
            pick_for_selection(m, int32_t(std::lround(dx)), int32_t(std::lround(dy)), 7, ends_only);
        if (found) {
            const CString record = geometry_record_text(*found->element.region, *found->element.item);
            select_picked_element(*found, m >= 0);
            text = record.IsEmpty() ? CString("?") : record;
        }
        g_closest_candidates.clear();
    });
    return text;
}

bool import_file_list(const std::string& format) {
    std::vector<CString> files;
    for (const std::string& f : g_automation_import_files)
        files.emplace_back(f.c_str());
    g_automation_import_files.clear();
    const char first = format.empty() ? '\0' : char(std::toupper(static_cast<unsigned char>(format[0])));
    if (first != 'P') {
        show_error("The import of the file list as \"%s\" is not built in this program yet",
                   format.c_str());
        return false;
    }
    bool ok = false;
    run_guarded([&] { ok = import_geometry_files(files); });
    return ok;
}

void install_geometry_aoi_automation_members() {
    using json = nlohmann::json;
    set_member_handler("AddToFileList", [](AutomationCall& call) -> json {
        const std::string file = call.arg_text(0);
        if (file.empty())
            g_automation_import_files.clear();
        else
            g_automation_import_files.push_back(automation_path(file));
        return nullptr;
    });
    set_member_handler("Import", [](AutomationCall& call) -> json {
        import_file_list(call.arg_text(0));
        return nullptr;
    });
    set_member_handler("SelectClosestEx", [](AutomationCall& call) -> json {
        return std::string(SelectClosestEx(call.arg_text(0), call.arg_double(1), call.arg_double(2),
                                           call.arg_long(3) != 0)
                               .GetString());
    });
    set_member_handler("CAMTEKParameters", [](AutomationCall& call) -> json {
        if (call.is_put()) {
            SetCAMTEKParameters(call.arg_text(0).c_str());
            return nullptr;
        }
        return std::string(CAMTEKParameters().GetString());
    });
    set_member_handler("CAMTEKINI", [](AutomationCall& call) -> json {
        if (call.is_put()) {
            SetCAMTEKINI(automation_path(call.arg_text(0)).c_str());
            return nullptr;
        }
        return std::string(CAMTEKINI().GetString());
    });
    set_member_handler("CAMTEKWriteReference", [](AutomationCall&) -> json {
        show_error("CAMTEK AOI\nThe AOI reference writer is not built in this program yet");
        return false;
    });
}
