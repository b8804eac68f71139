#pragma once
// Arithmetic of aperture macros: numbers (with exponents), the variables $1, $2, ..., "+", "-",
// "x" (and "X" when asked) for products, "/", parentheses and signs after an operator. A text
// "$n=expression" defines variable n. Errors are thrown as KRV_EXCEPTION (throw_error) with the
// expression in the text; nothing is caught here.

#include "platform/CString.h"

#include <vector>

// The highest variable index a definition may create, and the deepest parenthesis nesting; both
// keep hostile files from growing memory or the stack without bound.
inline constexpr int k_max_macro_variable = 10000;
inline constexpr int k_max_expression_depth = 200;

// Variable $n is entry n - 1. A definition grows the table (new entries 0.0) and yields 0.0.
double EvaluateExpression(const CString& text, std::vector<double>& variables,
                          bool upper_x_is_product);
// An expression without definitions; blanks and "X" as the caller left them.
double EvaluateSum(const CString& text, const std::vector<double>& variables);
