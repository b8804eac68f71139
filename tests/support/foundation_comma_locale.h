#pragma once
// Puts the comma-decimal test locale (support/comma_locale.h) in force for LC_NUMERIC while the
// scope lives, and the previous one back afterwards.

#include "support/comma_locale.h"

#include <clocale>
#include <cstdio>
#include <string>

class CommaDecimalLocaleScope {
public:
    CommaDecimalLocaleScope() {
        const char* current = std::setlocale(LC_NUMERIC, nullptr);
        previous_ = current ? current : "C";
        if (std::setlocale(LC_NUMERIC, comma_decimal_locale().c_str())) {
            char buf[16];
            std::snprintf(buf, sizeof buf, "%.1f", 1.5);
            active_ = std::string(buf) == "1,5";
        }
    }
    ~CommaDecimalLocaleScope() { std::setlocale(LC_NUMERIC, previous_.c_str()); }
    CommaDecimalLocaleScope(const CommaDecimalLocaleScope&) = delete;
    CommaDecimalLocaleScope& operator=(const CommaDecimalLocaleScope&) = delete;

    // True when the installed locale really writes 1.5 as "1,5".
    bool active() const { return active_; }

private:
    std::string previous_;
    bool active_ = false;
};
