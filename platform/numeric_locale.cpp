/*
 * Sets only LC_NUMERIC, process-wide, and checks it through localeconv's decimal point.
 */
#include "platform/numeric_locale.h"

#include <clocale>
#include <cstring>

void keep_c_numeric_locale() {
    std::setlocale(LC_NUMERIC, "C");
}

bool numeric_locale_is_c() {
    return std::strcmp(std::localeconv()->decimal_point, ".") == 0;
}
