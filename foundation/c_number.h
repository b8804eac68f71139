#pragma once
// Number text that ignores the process locale: the decimal point is always '.', as in the C
// locale, whatever LC_NUMERIC the desktop or a library has installed. Every number the program
// writes or reads as text goes through these (directly or through the helpers built on them).

#include "platform/CString.h"

#include <cstdarg>

// printf "%.*g" in the C locale (exponent with at least two digits, as printf writes it).
CString c_real_g(double v, int precision);
// printf "%.*f" in the C locale; a negative decimals count means 6, as printf does.
CString c_real_fixed(double v, int decimals);

// strtod in the C locale: leading white space, sign, decimal or hexadecimal digits, "inf",
// "nan". *end (when given) receives the first character not used; text itself when no number.
double c_strtod(const char* text, const char** end);
// atof in the C locale; 0.0 for null or a text without a number.
double c_atof(const char* text);
// atoi: white space, sign, decimal digits; values beyond the int range saturate.
int c_atoi(const char* text);
// Reads one int the way scanf's "%d" does (white space, sign, digits); false when there is no
// number or it does not fit an int. *end receives the first character not used.
bool c_scan_int(const char* text, int* out, const char** end);

// vsnprintf / snprintf in the C locale.
CString c_format_v(const char* format, va_list args);
CString c_format(const char* format, ...) __attribute__((format(printf, 1, 2)));
