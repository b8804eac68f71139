#pragma once
// Installs a locale whose decimal separator is ',' (de_DE) for LC_NUMERIC while the scope
// lives, so that tests can show number text does not follow the process locale. When the
// system has no such locale, one is compiled with localedef into a private folder; a test
// that asks for it fails when neither works.

#include <string>

class COMMA_DECIMAL_LOCALE_SCOPE {
public:
    COMMA_DECIMAL_LOCALE_SCOPE();
    ~COMMA_DECIMAL_LOCALE_SCOPE();
    COMMA_DECIMAL_LOCALE_SCOPE(const COMMA_DECIMAL_LOCALE_SCOPE&) = delete;
    COMMA_DECIMAL_LOCALE_SCOPE& operator=(const COMMA_DECIMAL_LOCALE_SCOPE&) = delete;

    // True when the installed locale really writes 1.5 as "1,5".
    bool active() const { return active_; }

private:
    std::string previous_;
    bool active_ = false;
};
