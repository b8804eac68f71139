#pragma once
// Display text of real numbers and the reading of typed numbers, with the program's rounding
// rules. Written text always uses '.' as decimal point; typed text may use ',' as well.
// Nothing here throws or reports.

#include "foundation/round_to_int.h"
#include "platform/CString.h"

// "%.*f", then trailing '0's of the fraction and a trailing '.' removed; a value that rounds
// to zero prints "0" (never "-0"). decimals 0 leaves the integer digits untouched.
CString format_real_trimmed(double v, int decimals);
// As format_real_trimmed, but the '.' stays when every decimal was '0' ("1." for (1.0, 3)).
CString format_real_zero_trimmed(double v, int decimals);

// A typed number: trimmed, ',' read as '.', a leading '.' completed with '0', then read as
// atof does (the number ends at the first character that cannot continue it; 0 for none).
double parse_real(const CString& text);
// The whole text is an optional sign, an integer without leading zeros and an optional '.' or
// ',' fraction, with at most one white-space character before and after; every part optional.
bool is_number_text(const char* text);
// The count of digits and point after an optional sign of a plain decimal number; 0 otherwise.
int decimal_number_length(const char* text);
// Not empty, and '0' to '9' only.
bool is_all_digits(const char* text);

// round_to_int (foundation/round_to_int.h): nearest integer, halves away from zero.
// As round_to_int, but values beyond the int range saturate at INT_MIN / INT_MAX; NaN gives
// 0x7FFFFFFF, the program's "undefined" value.
int round_to_int_saturating(double x);
// floor(v * 10^n + 0.5) / 10^n: halves go towards plus infinity.
double round_to_decimals(double v, int n);
// Decimal digits needed to show x, at most 10.
int count_decimals(double x);
// value / step rounded to 10 decimals, then ceil (up) or floor, times step. step > 0.
double snap_to_step(bool up, double step, double value);

// printf-style formatting (C locale) into a new string.
CString format_cstring(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Formats into one process-wide buffer and returns it; valid only until the next call.
// User-interface thread only.
const char* temp_format(const char* format, ...) __attribute__((format(printf, 1, 2)));
