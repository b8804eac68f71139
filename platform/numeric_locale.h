#pragma once
// Number text of the program is locale-proof: printf and strtod must use "." whatever the user's
// locale says. Call keep_c_numeric_locale after anything that sets the locale from the
// environment (the GUI toolkit does so when it starts); the other categories stay as they are.

void keep_c_numeric_locale();
// True when the C library's decimal point is ".".
bool numeric_locale_is_c();
