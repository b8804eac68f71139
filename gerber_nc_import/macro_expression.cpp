/*
 * Evaluates aperture macro arithmetic and variable definitions. EvaluateExpression prepares the
 * text and splits off a "$n=" prefix; EvaluateSum then runs an ExpressionParser over what remains.
 * Inside it, sum calls product and product calls factor, which re-enters sum for a parenthesis, so
 * the call nesting gives the operator precedence. All of them advance one shared position and
 * leave it on the first character they did not consume, which the caller then inspects.
 */
#include "gerber_nc_import/macro_expression.h"

#include "foundation/StringUtil.h"
#include "foundation/c_number.h"
#include "foundation/exceptions.h"

#include <cctype>
#include <cmath>
#include <cstring>

namespace {

// Recursive descent over the whole text, so that every sub-expression keeps its full value
// (an inner value is never printed back into the text and re-read).
class ExpressionParser {
public:
    // Text and variables are borrowed, not copied, so both must outlive the parser and stay
    // unmodified while it runs.
    ExpressionParser(const CString& text, const std::vector<double>& variables)
        : text_(text), s_(text.GetString()), variables_(variables) {}

    double parse() {
        const double v = sum(0);
        // The outermost sum stops at a ")" only when no "(" opened it, as in "1)"; other
        // leftovers, as in "2$1", are plain syntax errors.
        if (s_[pos_] == ')')
            throw_error("Unbalanced parentheses");
        if (s_[pos_] != 0)
            throw_error("%s: illegal syntax", text_.GetString());
        return v;
    }

private:
    double sum(int depth) {
        double v = product(depth);
        for (;;) {
            const char c = s_[pos_];
            if (c != '+' && c != '-')
                return v;
            ++pos_;
            // Folding each operand in at once makes the operators left-associative: "8-3-2" gives
            // 3, not 7.
            const double rhs = product(depth);
            v = c == '+' ? v + rhs : v - rhs;
        }
    }

    double product(int depth) {
        double v = factor(depth);
        for (;;) {
            const char c = s_[pos_];
            if (c != 'x' && c != '/')
                return v;
            ++pos_;
            const double rhs = factor(depth);
            if (c == '/') {
                if (rhs == 0.0)
                    throw_error("%s: cannot divide by zero", text_.GetString());
                v /= rhs;
            } else {
                v *= rhs;
            }
        }
    }

    double factor(int depth) {
        // Recursion always passes through here, so this one test bounds the stack for signs as
        // well as parentheses: a run of 201 minus signs is refused too.
        if (depth > k_max_expression_depth)
            throw_error("%s: illegal syntax", text_.GetString());
        const char c = s_[pos_];
        if (c == '+') {
            ++pos_;
            return factor(depth + 1);
        }
        if (c == '-') {
            ++pos_;
            return -factor(depth + 1);
        }
        if (c == '(') {
            ++pos_;
            const double v = sum(depth + 1);
            if (s_[pos_] != ')')
                throw_error("Unbalanced parentheses");
            ++pos_;
            return v;
        }
        if (c == '$')
            return variable();
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '.')
            return number();
        // An operand is missing here, as at the end of "2+" or in "2x/3".
        if (c == 0 || c == ')' || c == 'x' || c == '/')
            throw_error("%s: illegal syntax", text_.GetString());
        // The offending factor runs to the next operator.
        int end = pos_;
        while (s_[end] && !std::strchr("+-x/()", s_[end]))
            ++end;
        const CString bad = text_.Mid(pos_, end - pos_);
        throw_error("%s: expected a numeric value (%s)", text_.GetString(), bad.GetString());
    }

    double variable() {
        ++pos_;
        long n = 0;
        bool digits = false;
        while (std::isdigit(static_cast<unsigned char>(s_[pos_]))) {
            // Accumulation stops once n passes the limit, so a long digit run cannot overflow; the
            // remaining digits are still consumed.
            if (n <= k_max_macro_variable)
                n = n * 10 + (s_[pos_] - '0');
            ++pos_;
            digits = true;
        }
        // Reading never grows the table: an index beyond its present size is an error.
        if (!digits || n < 1 || n > static_cast<long>(variables_.size()))
            throw_error("%s: invalid variable index", text_.GetString());
        return variables_[size_t(n - 1)];
    }

    double number() {
        const int start = pos_;
        while (std::isdigit(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == '.')
            ++pos_;
        if (s_[pos_] == 'e' || s_[pos_] == 'E') {
            int p = pos_ + 1;
            if (s_[p] == '+' || s_[p] == '-')
                ++p;
            // The exponent is taken only if a digit follows; otherwise the "e" stays unread and
            // ends up as a syntax error.
            if (std::isdigit(static_cast<unsigned char>(s_[p]))) {
                while (std::isdigit(static_cast<unsigned char>(s_[p])))
                    ++p;
                pos_ = p;
            }
        }
        const CString span = text_.Mid(start, pos_ - start);
        const char* end = nullptr;
        const double v = c_strtod(span.GetString(), &end);
        // The scan above accepts several points, so "1.2.3" is caught here, where the conversion
        // stops before the end of the span.
        if (end != span.GetString() + span.GetLength() || !std::isfinite(v))
            throw_error("%s: expected a numeric value (%s)", text_.GetString(), span.GetString());
        return v;
    }

    const CString& text_;
    const char* s_;
    const std::vector<double>& variables_;
    int pos_ = 0;
};

} // namespace

double EvaluateSum(const CString& text, const std::vector<double>& variables) {
    return ExpressionParser(text, variables).parse();
}

double EvaluateExpression(const CString& raw, std::vector<double>& variables,
                          bool upper_x_is_product) {
    CString text = without_white_space(raw);
    if (text.IsEmpty())
        throw_error("Empty expression");
    if (upper_x_is_product)
        text.Replace('X', 'x');
    const int eq = text.Find('=');
    if (eq < 0)
        return EvaluateSum(text, variables);
    // This also rejects a text starting with "=", so eq is at least 1 below.
    if (text[0] != '$')
        throw_error("Invalid variable definition");
    if (text.Find('=', eq + 1) >= 0)
        throw_error("Invalid syntax");
    const CString name = text.Mid(1, eq - 1);
    long n = 0;
    for (int i = 0; i < name.GetLength(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(name[i])) || n > k_max_macro_variable) {
            n = -1;
            break;
        }
        n = n * 10 + (name[i] - '0');
    }
    if (n < 1 || n > k_max_macro_variable)
        throw_error("%s: invalid variable index", text.GetString());
    // Growing before evaluation lets a first definition refer to itself: with an empty table,
    // "$3=$3+1" reads 0.0 and stores 1. If the evaluation throws, the added entries remain.
    if (variables.size() < size_t(n))
        variables.resize(size_t(n), 0.0);
    variables[size_t(n - 1)] = EvaluateSum(text.Mid(eq + 1), variables);
    return 0.0;
}
