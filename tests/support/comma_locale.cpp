#include "support/comma_locale.h"

#include "support/checkout_paths.h"
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const char k_name[] = "de_DE.UTF-8";

// Compiling the locale takes over a second, so it is kept in the build folder and shared by the
// test processes; each compiles into a private folder and renames the result into place, so
// parallel tests never see a half-written locale.
fs::path compiled_locale_folder() {
    fs::path cache = fs::path(QUILLON_TEST_BINARY_DIR) / "test-locales";
    if (fs::exists(cache / k_name / "LC_NUMERIC"))
        return cache;
    fs::create_directories(cache);
    std::string work = (cache / "work-XXXXXX").string();
    if (!mkdtemp(work.data()))
        throw std::runtime_error("cannot create a folder for the test locale in " + cache.string());
    std::string command =
        "localedef -i de_DE -f UTF-8 '" + work + "/" + k_name + "' >/dev/null 2>&1";
    // localedef warns about some locale sources and exits 1 while still writing the locale.
    int rc = std::system(command.c_str());
    std::error_code ignored;
    if (fs::exists(fs::path(work) / k_name / "LC_NUMERIC"))
        fs::rename(fs::path(work) / k_name, cache / k_name, ignored);
    fs::remove_all(work, ignored);
    if (!fs::exists(cache / k_name / "LC_NUMERIC"))
        throw std::runtime_error("localedef failed (" + std::to_string(rc) +
                                 "): install the Debian package 'locales'");
    return cache;
}

std::string make_locale() {
    setenv("LOCPATH", compiled_locale_folder().c_str(), 1);
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    std::string saved = previous ? previous : "C";
    if (!std::setlocale(LC_NUMERIC, k_name))
        throw std::runtime_error(std::string("the test locale ") + k_name + " does not load");
    std::setlocale(LC_NUMERIC, saved.c_str());
    return k_name;
}

} // namespace

const std::string& comma_decimal_locale() {
    static const std::string name = make_locale();
    return name;
}
