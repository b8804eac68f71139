#pragma once
// Integer division, snapping and comparison rules for database coordinates: halves round away
// from zero. The arithmetic is done wide enough that no input overflows; results beyond the
// int range saturate. A zero divisor or step gives 0 (division) or the value unchanged (snap).

// a / b, halves away from zero (for a positive b).
int div_round(int a, int b);
// a / b rounded away from zero (for a positive b).
int div_away(int a, int b);
// The nearest multiple of step, halves away from zero.
int round_to_multiple(int v, int step);
// *v becomes the nearest multiple of step; returns its index (multiple / step).
int snap_to_multiple(int* v, int step);
// v rounded to n decimals, halves away from zero.
double round_real_decimals(double v, int n);
// a and b differ by at most percent of the smaller magnitude (same sign class); exact
// equality when percent is 0.
bool within_percent(double percent, double a, double b);
