#include "automation/package_members.h"

#include "automation/automation_members.h"
#include "automation/core_members.h"
#include "components/PackageStore.h"
#include "foundation/BUSY_GUARD.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"

#include <sys/stat.h>

using json = nlohmann::json;

namespace {

constexpr int k_bad_argument_error = 136;

// The client's path against CurrentDirectory; an empty text is error 136.
bool client_path(AutomationCall& call, std::string& path) {
    path = automation_path(call.arg_text(0));
    if (path.empty()) {
        report_error(k_bad_argument_error, "");
        return false;
    }
    return true;
}

json export_members_body(AutomationCall& call, bool own_format) {
    std::string path;
    if (!client_path(call, path))
        return false;
    return run_guarded([&] {
        BUSY_GUARD busy(1);
        show_progress("Exporting");
        KRV::export_packages(path.c_str(), own_format);
        show_info("Exported to \"%s\"", path.c_str());
    });
}

} // namespace

void install_package_automation_members() {
    set_member_handler("ImportPackages", [](AutomationCall& call) -> json {
        std::string path;
        if (!client_path(call, path))
            return false;
        // Only a regular file is read: a pipe or a device would block the interface.
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
            show_error("Cannot open %s", path.c_str());
            return false;
        }
        return run_guarded([&] {
            BUSY_GUARD busy(1);
            KRV::import_package_file(path.c_str());
        });
    });
    set_member_handler("ExportPackagesKorvath",
                       [](AutomationCall& call) { return export_members_body(call, true); });
    set_member_handler("ExportPackagesODB",
                       [](AutomationCall& call) { return export_members_body(call, false); });
}
