#pragma once
// How many error texts the message functions have shown so far (boxes and status-line errors
// alike, numbered or not): a caller that compares it before and after an operation learns whether
// the operation reported an error, whatever number the error had. User-interface thread only.

extern unsigned g_errors_shown;

// The error number given to an error that was reported without one: the table's "%s" text.
inline constexpr int k_unnumbered_error = 42;
