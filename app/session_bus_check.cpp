/*
 * Decides whether opening the session bus would end in a launch attempt that cannot succeed, and
 * if so points the bus address at a missing socket while a scope object lives. The constructor
 * feeds environment values to the check; the destructor acts only if the constructor's setenv
 * worked.
 */
#include "app/session_bus_check.h"

#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace {

bool is_set(const char* value) {
    return value && *value;
}

bool launcher_in(std::string_view folder) {
    if (folder.empty())
        return false;
    // The error code overload keeps exists from throwing, so a folder that cannot be examined
    // counts as having no launcher.
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::path(folder) / "dbus-launch", ec);
}

constexpr const char* k_address = "DBUS_SESSION_BUS_ADDRESS";

} // namespace

bool session_bus_launch_would_fail(const char* bus_address, const char* runtime_folder,
                                   const char* path, const char* fixed_launcher_folder) {
    if (is_set(bus_address))
        return false;
    std::error_code ec;
    if (is_set(runtime_folder) &&
        std::filesystem::exists(std::filesystem::path(runtime_folder) / "bus", ec))
        return false;
    if (is_set(fixed_launcher_folder) && launcher_in(fixed_launcher_folder))
        return false;
    std::string_view rest = is_set(path) ? std::string_view(path) : std::string_view();
    // With "/opt/bin:/bin" the first pass tests "/opt/bin" and leaves "/bin"; the second finds no
    // colon, tests "/bin" and empties rest, which ends the loop.
    while (!rest.empty()) {
        const size_t colon = rest.find(':');
        if (launcher_in(rest.substr(0, colon)))
            return false;
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    }
    return true;
}

NO_BUS_LAUNCH_SCOPE::NO_BUS_LAUNCH_SCOPE() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!session_bus_launch_would_fail(std::getenv(k_address), runtime, std::getenv("PATH"),
                                       "/usr/bin"))
        return;
    // The per-user socket's place, which the check found empty: a connection fails at once.
    const std::string missing =
        std::string("unix:path=") + (is_set(runtime) ? runtime : "/nonexistent") + "/bus";
    // active_ stays false when setenv fails, so the destructor then leaves the variable alone.
    active_ = setenv(k_address, missing.c_str(), 1) == 0;
}

NO_BUS_LAUNCH_SCOPE::~NO_BUS_LAUNCH_SCOPE() {
    if (active_)
        unsetenv(k_address);
}
