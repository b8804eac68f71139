/*
 * Reads, strips and rewrites the pair of board-layer numbers at the start of a via layer's name.
 * via_span_length tells the name-editing functions how many characters to cut, while
 * layer_via_span walks the pattern itself to get the numbers. Only name_with_via_span changes its
 * argument.
 */
#include "database/via_span.h"

#include "database/LAYER_CHOOSER_BASE.h"
#include "database/LYDESC.h"
#include "database/layer_names.h"

#include <cctype>
#include <cstdlib>
#include <regex>

namespace {

bool is_l(char c) {
    return c == 'L' || c == 'l';
}
bool is_digit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}
bool is_span_gap(char c) {
    return c == ' ' || c == '-' || c == '_';
}

} // namespace

// The count includes leading blanks and ends right after the second number: "L2 - L5 top" gives 7,
// leaving the blank before "top" for callers to trim.
int via_span_length(const char* text) {
    if (!text)
        return -1;
    int i = 0;
    while (text[i] == ' ')
        ++i;
    // At the end of the string is_l fails first, so nothing past the terminator is read.
    if (!is_l(text[i++]) || !is_digit(text[i]))
        return -1;
    while (is_digit(text[i]))
        ++i;
    while (is_span_gap(text[i]))
        ++i;
    if (!is_l(text[i++]) || !is_digit(text[i]))
        return -1;
    while (is_digit(text[i]))
        ++i;
    return i;
}

CString remove_via_span_marks(const CString& name) {
    static const std::regex marks("l[0-9]+l[0-9]+", std::regex::ECMAScript);
    CString out(std::regex_replace(name.str(), marks, "").c_str());
    out.Trim();
    return out;
}

LAYER_RANGE layer_via_span(const LYDESC& desc) {
    LAYER_RANGE span;
    if (!desc.is_via())
        return span;
    const char* p = desc.name;
    while (*p == ' ')
        ++p;
    if (!is_l(*p++))
        return span;
    span.first = std::atoi(p);
    if (span.first < 0)
        return span;
    // Step over what atoi read: blanks, a sign and the digits.
    while (std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    if (*p == '+' || *p == '-')
        ++p;
    while (is_digit(*p))
        ++p;
    while (is_span_gap(*p))
        ++p;
    if (!is_l(*p++))
        return span;
    span.last = std::atoi(p);
    return span;
}

CString layer_name_without_span(const LYDESC& desc) {
    CString name = desc.name;
    name.Trim();
    if (desc.is_via()) {
        const int n = via_span_length(name);
        // A name that is nothing but its span stays whole: for "L1L4" both n and the length are 4.
        if (n > 0 && name.GetLength() > n) {
            name = name.Mid(n);
            name.Trim();
        }
    }
    return name;
}

CString layer_file_label(const LYDESC& desc, bool lower) {
    CString label = name_file_part(desc.name);
    label.Trim();
    if (lower)
        label.MakeLower();
    if (desc.is_via())
        label = remove_via_span_marks(label);
    return label;
}

bool name_with_via_span(CString& name, const LAYER_RANGE& span) {
    if (span.last <= span.first)
        return false;
    const int n = via_span_length(name);
    // The rest must be copied out before Format overwrites name. With span 2 to 5, "L1L4 top.drl"
    // becomes "L2L5 top.drl".
    CString rest = n > 0 ? name.Mid(n) : name;
    rest.TrimLeft();
    name.Format("L%dL%d %s", span.first, span.last, rest.GetString());
    return true;
}
