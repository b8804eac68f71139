/*
 * Switches LC_NUMERIC to a locale with a decimal comma and puts the previous one back on
 * destruction. Installed German and French locales are tried first; failing those, localedef
 * compiles one into a per-user temporary folder, which LOCPATH then names.
 */
#include "support/foundation_comma_locale.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

bool try_install() {
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "de_DE"}) {
        if (std::setlocale(LC_NUMERIC, name))
            return true;
    }
    return false;
}

// Compiles de_DE.UTF-8 into a private folder and points LOCPATH at it.
bool build_private_locale() {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("quillon-locale-" + std::to_string(getuid()));
    std::error_code ec;
    fs::create_directories(dir, ec);
    fs::permissions(dir, fs::perms::owner_all, ec);
    std::string target = (dir / "de_DE.UTF-8").string();
    // The folder outlives the process, so a later run finds LC_NUMERIC there and skips localedef.
    if (!fs::exists(dir / "de_DE.UTF-8" / "LC_NUMERIC")) {
        const char* argv[] = {"localedef", "-i", "de_DE", "-f", "UTF-8", target.c_str(), nullptr};
        pid_t pid = 0;
        if (posix_spawnp(&pid, "localedef", nullptr, nullptr, const_cast<char**>(argv), environ) !=
            0)
            return false;
        int status = 0;
        waitpid(pid, &status, 0);
    }
    // Must precede setlocale, which reads LOCPATH when it looks for the locale.
    setenv("LOCPATH", dir.c_str(), 1);
    return std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
}

} // namespace

COMMA_DECIMAL_LOCALE_SCOPE::COMMA_DECIMAL_LOCALE_SCOPE() {
    const char* current = std::setlocale(LC_NUMERIC, nullptr);
    // Copied at once, because a later setlocale call may overwrite the returned string.
    previous_ = current ? current : "C";
    if (try_install() || build_private_locale()) {
        // Formatting 1.5 proves the comma is really in force.
        char buf[16];
        std::snprintf(buf, sizeof buf, "%.1f", 1.5);
        active_ = std::string(buf) == "1,5";
    }
}

COMMA_DECIMAL_LOCALE_SCOPE::~COMMA_DECIMAL_LOCALE_SCOPE() {
    std::setlocale(LC_NUMERIC, previous_.c_str());
}
