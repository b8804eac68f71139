#pragma once
// A locale whose decimal separator is a comma, for tests of locale-proof number text. The locale
// is compiled once into the build folder (localedef, from the system's locale sources) and made
// visible through LOCPATH, so no system locale needs to be installed.

#include <string>

// The locale's name ("de_DE.UTF-8"); throws std::runtime_error when it cannot be made.
const std::string& comma_decimal_locale();
