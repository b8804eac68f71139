#include "support/comma_locale.h"

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace {

std::string make_locale() {
    const std::string name = "de_DE.UTF-8";
    std::string base = (std::filesystem::temp_directory_path() / "quillon-locale-XXXXXX").string();
    if (!mkdtemp(base.data()))
        throw std::runtime_error("cannot create a private folder for the test locale");
    std::string command = "localedef -i de_DE -f UTF-8 '" + base + "/" + name + "' >/dev/null 2>&1";
    // localedef warns on some locale sources and exits 1 while still writing the locale.
    int rc = std::system(command.c_str());
    if (!std::filesystem::exists(base + "/" + name))
        throw std::runtime_error("localedef failed (" + std::to_string(rc) +
                                 "): install the Debian package 'locales'");
    setenv("LOCPATH", base.c_str(), 1);
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    std::string saved = previous ? previous : "C";
    if (!std::setlocale(LC_NUMERIC, name.c_str()))
        throw std::runtime_error("the test locale " + name + " does not load");
    std::setlocale(LC_NUMERIC, saved.c_str());
    return name;
}

} // namespace

const std::string& comma_decimal_locale() {
    static const std::string name = make_locale();
    return name;
}
