/*
 * Registers the package handlers, which turn client arguments into calls of the KRV package
 * commands. Paths, layer numbers and coordinates are checked and converted first, and a refusal
 * answers false before any package work starts. The work then runs inside run_guarded, and where a
 * command reports its own outcome, that is carried out of the body in a captured variable and
 * combined with whether the body ran through.
 */
#include "automation/package_members.h"

#include "automation/automation_members.h"
#include "automation/core_members.h"
#include "automation/script_args.h"
#include "components/PackageStore.h"
#include "editing/package_commands.h"
#include "foundation/BUSY_GUARD.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"

#include <sys/stat.h>

using json = nlohmann::json;

namespace {

constexpr int k_bad_argument_error = 136;

// The client's path against CurrentDirectory; an empty text is error 136.
bool client_path(AutomationCall& call, std::string& path) {
    // The callers use the path only after a true answer; after false the error has been reported,
    // and they simply answer false.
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
        // Created inside the guarded body, so its destructor runs on every way out, an exception
        // included.
        BUSY_GUARD busy(1);
        show_progress("Exporting");
        KRV::export_packages(path.c_str(), own_format);
        // Reached only when export_packages returns normally, so a thrown error is not followed by
        // this message.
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
        // stat follows symbolic links, so a link to a regular file passes. A missing file and a
        // folder are both refused here with the same message.
        if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
            show_error("Cannot open %s", path.c_str());
            return false;
        }
        // A file that cannot be read has been named in a warning: the answer is false.
        bool read = false;
        const bool ran = run_guarded([&] {
            BUSY_GUARD busy(1);
            int count = 0;
            read = KRV::import_package_file(path.c_str(), count);
        });
        // Both are needed: the body can run through although the file was not read, and read keeps
        // its initial false when the body is left early.
        return ran && read;
    });
    set_member_handler("CreatePackageFromCAMData", [](AutomationCall& call) -> json {
        const long layer = call.arg_long(0);
        lPOINT c;
        // The range is tested on the long before it is narrowed to int, and the chain stops at the
        // first refusal, so c has both coordinates only past this check.
        if (!script_int_range_arg(layer, 1, 255) || !script_coordinate_arg(call.arg_double(1), c.x) ||
            !script_coordinate_arg(call.arg_double(2), c.y))
            return false;
        const std::string name = call.arg_text(3), part = call.arg_text(4);
        const bool ran = run_guarded([&] {
            KRV::create_package_from_cam_data(int(layer), c, name.c_str(), part.c_str());
        });
        return ran && KRV::g_packages.current >= 0;
    });
    set_member_handler("CreateCAMDataForPackage", [](AutomationCall& call) -> json {
        const std::string name = call.arg_text(0);
        const long layer = call.arg_long(1);
        lPOINT c;
        if (!script_int_range_arg(layer, 1, 255) || !script_coordinate_arg(call.arg_double(2), c.x) ||
            !script_coordinate_arg(call.arg_double(3), c.y))
            return false;
        // The lookup comes after the number checks and gives a position in the store, negative for
        // an unknown name. That position, not the name, goes to the generator.
        const int p = KRV::g_packages.find_by_name(name.c_str());
        if (p < 0) {
            show_error("Cannot find package with name: %s", name.c_str());
            return false;
        }
        bool made = false;
        const bool ran =
            run_guarded([&] { made = KRV::generate_package_cam_data(p, int(layer), c); });
        return ran && made;
    });
    set_member_handler("SelectPin", [](AutomationCall& call) -> json {
        const std::string name = call.arg_text(0);
        bool selected = false;
        const bool ran = run_guarded([&] { selected = KRV::select_pin(name.c_str()); });
        return ran && selected;
    });
    // The two export members share one body and differ only in the format flag it hands on to
    // export_packages.
    set_member_handler("ExportPackagesKorvath",
                       [](AutomationCall& call) { return export_members_body(call, true); });
    set_member_handler("ExportPackagesODB",
                       [](AutomationCall& call) { return export_members_body(call, false); });
}
