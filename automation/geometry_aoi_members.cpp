#include "automation/geometry_aoi_members.h"

#include "automation/automation_members.h"
#include "automation/core_members.h"
#include "export/camtek_parameters.h"
#include "export/geometry_file.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"

#include <cctype>

std::vector<std::string> g_automation_import_files;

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
