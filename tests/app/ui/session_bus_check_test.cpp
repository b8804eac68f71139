/*
 * Tests the decision that a session bus can neither be found nor started, and the scope object
 * that acts on it by setting an environment variable. The fixture builds a small tree under the
 * temporary folder, and both tests point the runtime folder and the search path at its branches
 * instead of the machine's own. The first test passes its inputs as arguments; the second changes
 * the process environment, so it saves three variables first and puts them back at the end.
 */
#include "app/session_bus_check.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;

// A folder with a per-user bus socket stand-in, one with a dbus-launch, one with neither.
class SessionBusCheck : public ::testing::Test {
protected:
    void SetUp() override {
        // The fixture's own address is part of the name, so fixtures alive together in one process
        // get different folders.
        root = fs::temp_directory_path() /
               ("quillon-bus-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                "-" + std::to_string(reinterpret_cast<uintptr_t>(this)));
        fs::create_directories(root / "runtime-with-bus");
        fs::create_directories(root / "runtime-empty");
        fs::create_directories(root / "bin-with-launcher");
        fs::create_directories(root / "bin-empty");
        // Empty plain files are enough here: the first test expects them to count, so the check
        // must go by presence and not by file type or execute permission.
        std::ofstream(root / "runtime-with-bus" / "bus") << "";
        std::ofstream(root / "bin-with-launcher" / "dbus-launch") << "";
    }
    void TearDown() override {
        // With an error_code, remove_all reports a failed delete there instead of throwing out of
        // the teardown.
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    std::string at(const char* name) const { return (root / name).string(); }
    fs::path root;
};

TEST_F(SessionBusCheck, OnlyABusThatCanNeitherBeFoundNorStartedCountsAsAbsent) {
    // The cases keep raw pointers into these strings, so the strings must live until the loop has
    // ended.
    const std::string empty_bin = at("bin-empty");
    const std::string launcher_bin = at("bin-with-launcher");
    const std::string empty_runtime = at("runtime-empty");
    const std::string bus_runtime = at("runtime-with-bus");
    const std::string path_with_launcher = empty_bin + ":" + launcher_bin;
    // A null address, runtime or path is an unset variable; fixed is one more folder searched for
    // dbus-launch besides those in path.
    struct Case {
        const char* label;
        const char* address;
        const char* runtime;
        const char* path;
        const char* fixed;
        bool would_fail;
    };
    const Case cases[] = {
        {"nothing anywhere", nullptr, empty_runtime.c_str(), empty_bin.c_str(), empty_bin.c_str(),
         true},
        {"no runtime folder, no path", nullptr, nullptr, nullptr, nullptr, true},
        {"an address is named", "unix:path=/somewhere", empty_runtime.c_str(), empty_bin.c_str(),
         empty_bin.c_str(), false},
        {"an empty address counts as none", "", empty_runtime.c_str(), empty_bin.c_str(),
         empty_bin.c_str(), true},
        {"the per-user socket is there", nullptr, bus_runtime.c_str(), empty_bin.c_str(),
         empty_bin.c_str(), false},
        {"dbus-launch in the library's folder", nullptr, empty_runtime.c_str(), empty_bin.c_str(),
         launcher_bin.c_str(), false},
        {"dbus-launch in a later folder of the path", nullptr, empty_runtime.c_str(),
         path_with_launcher.c_str(), empty_bin.c_str(), false},
        {"empty path entries are no folder", nullptr, empty_runtime.c_str(), "::", nullptr, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(session_bus_launch_would_fail(c.address, c.runtime, c.path, c.fixed),
                  c.would_fail)
            << c.label;
}

// The scope's address lives only as long as the scope: programs started afterwards see the
// environment the program was started with; a bus the user has is never replaced.
TEST_F(SessionBusCheck, TheScopeNamesAMissingBusOnlyWhileItLivesAndNeverOverAUsersBus) {
    // Copies the text, since a later setenv may invalidate what getenv returned, and keeps unset
    // (nullopt) apart from empty.
    const auto get = [](const char* name) -> std::optional<std::string> {
        const char* value = std::getenv(name);
        return value ? std::optional<std::string>(value) : std::nullopt;
    };
    const auto saved_address = get("DBUS_SESSION_BUS_ADDRESS");
    const auto saved_runtime = get("XDG_RUNTIME_DIR");
    const auto saved_path = get("PATH");
    const auto restore = [](const char* name, const std::optional<std::string>& value) {
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    };

    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    setenv("XDG_RUNTIME_DIR", at("runtime-empty").c_str(), 1);
    setenv("PATH", at("bin-empty").c_str(), 1);
    // The library's own folder may hold dbus-launch on this machine: then nothing may change.
    const bool fixed_launcher = fs::exists("/usr/bin/dbus-launch");
    {
        const NO_BUS_LAUNCH_SCOPE scope;
        EXPECT_EQ(scope.active(), !fixed_launcher);
        if (scope.active())
            EXPECT_EQ(get("DBUS_SESSION_BUS_ADDRESS"), "unix:path=" + at("runtime-empty") + "/bus");
    }
    // The variable must be gone, not empty, because it was unset before the scope began. This
    // holds for an inactive scope too.
    EXPECT_EQ(get("DBUS_SESSION_BUS_ADDRESS"), std::nullopt);

    // No bus listens at this address; a non-empty text alone must keep the scope inactive.
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/the/users/bus", 1);
    {
        const NO_BUS_LAUNCH_SCOPE scope;
        EXPECT_FALSE(scope.active());
        EXPECT_EQ(get("DBUS_SESSION_BUS_ADDRESS"), "unix:path=/the/users/bus");
    }
    EXPECT_EQ(get("DBUS_SESSION_BUS_ADDRESS"), "unix:path=/the/users/bus");

    restore("DBUS_SESSION_BUS_ADDRESS", saved_address);
    restore("XDG_RUNTIME_DIR", saved_runtime);
    restore("PATH", saved_path);
}

} // namespace
