#include "foundation/XString.h"

#include "foundation/FoundationHooks.h"
#include "foundation/c_number.h"
#include "foundation/number_text.h"

#include <algorithm>
#include <string>
#include <vector>

char g_xstring_separator = '|';

namespace {

char upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string upper_text(const std::string& s) {
    std::string u(s);
    for (char& c : u)
        c = upper(c);
    return u;
}

// The fields of s: the pieces between separators, exactly as field_range(i, i) gives them.
std::vector<std::string> split_fields(const std::string& s, char sep) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        size_t p = s.find(sep, start);
        if (p == std::string::npos) {
            fields.push_back(s.substr(start));
            return fields;
        }
        fields.push_back(s.substr(start, p - start));
        start = p + 1;
    }
}

template <class T, class TEXT>
XString sort_values(std::vector<T>& values, XStringCompare compare, TEXT text) {
    std::stable_sort(values.begin(), values.end(),
                     [compare](const T& a, const T& b) { return compare(&a, &b) < 0; });
    XString out;
    for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0)
            out += g_xstring_separator;
        out += text(values[i]);
    }
    return out;
}

// Position of the first needle in hay, optionally ignoring case; -1 when absent. An empty
// needle is never searched for by the callers.
int find_in(const std::string& hay, const std::string& needle, bool nocase) {
    size_t p = nocase ? upper_text(hay).find(upper_text(needle)) : hay.find(needle);
    return p == std::string::npos ? -1 : static_cast<int>(p);
}

XString remove_first_impl(const XString& s, const char* text, bool nocase) {
    std::string needle = text ? text : "";
    if (needle.empty())
        return s;
    int p = find_in(s.str(), needle, nocase);
    if (p < 0)
        return s;
    std::string r = s.str();
    r.erase(static_cast<size_t>(p), needle.size());
    return XString(CString(std::move(r)));
}

XString remove_all_impl(const XString& s, const char* text, bool nocase) {
    std::string needle = text ? text : "";
    // An empty search text would match at 0 for ever: nothing to remove.
    if (needle.empty())
        return s;
    std::string r = s.str();
    for (;;) {
        int p = find_in(r, needle, nocase);
        if (p < 0)
            return XString(CString(std::move(r)));
        r.erase(static_cast<size_t>(p), needle.size());
    }
}

XString replace_first_impl(const XString& s, const char* new_text, const char* old_text,
                           bool nocase) {
    std::string needle = old_text ? old_text : "";
    if (needle.empty())
        return s;
    int p = find_in(s.str(), needle, nocase);
    if (p < 0)
        return s;
    std::string r = s.str();
    r.replace(static_cast<size_t>(p), needle.size(), new_text ? new_text : "");
    return XString(CString(std::move(r)));
}

int replace_all_impl(XString& s, const char* new_text, const char* old_text, bool nocase) {
    std::string needle = old_text ? old_text : "";
    if (needle.empty())
        return 0;
    std::string work = s.str();
    std::string result;
    int count = 0;
    for (;;) {
        int p = find_in(work, needle, nocase);
        if (p < 0)
            break;
        result.append(work, 0, static_cast<size_t>(p));
        result += new_text ? new_text : "";
        work.erase(0, static_cast<size_t>(p) + needle.size());
        ++count;
    }
    result += work;
    s = XString(CString(std::move(result)));
    return count;
}

} // namespace

XString::XString(int v) : CString(itoa(v)) {}
XString::XString(double v) : CString(real_to_text(v)) {}

CString XString::field_range(int first, int last) const {
    const std::string& s = str();
    const char sep = g_xstring_separator;
    const int len = GetLength();
    if (last < 0)
        last = count_char(sep);
    const int n = last - first + 1;
    if (first < 0 || n < 0)
        return CString();

    int start = 0;
    for (int passed = 0; passed < first && start < len; ++start) {
        if (s[start] == sep)
            ++passed;
    }
    int end = start;
    int found = 0;
    while (found < n && end < len) {
        if (s[end] == sep)
            ++found;
        ++end;
    }
    if (end > 0 && (end != len || found == n))
        --end;

    if (start >= len)
        return CString(sep, n - 1);
    if (end == 0)
        return CString();
    if (end == len && found < n)
        return CString(s.substr(static_cast<size_t>(start)) + std::string(n - found - 1, sep));
    if (end <= start)
        return CString();
    return CString(s.substr(static_cast<size_t>(start), static_cast<size_t>(end - start)));
}

CString XString::field_range_sep(int first, int last, char sep) const {
    char saved = g_xstring_separator;
    g_xstring_separator = sep;
    CString r = field_range(first, last);
    g_xstring_separator = saved;
    return r;
}

CString XString::field_sep(int n, char sep) const {
    return field_range_sep(n, n, sep);
}

double XString::field_real(int n) const {
    return parse_real(field_range(n, n));
}

int XString::field_int(int n) const {
    return c_atoi(field_range(n, n));
}

XString XString::set_field(int n, const char* value) const {
    if (n < 0)
        return *this;
    const std::string& s = str();
    const char sep = g_xstring_separator;
    int k = count_char(sep);
    std::string v = value ? value : "";
    if (k < n)
        return XString(CString(s + std::string(n - k, sep) + v));
    size_t start = 0;
    for (int passed = 0; passed < n; ++start) {
        if (s[start] == sep)
            ++passed;
    }
    size_t end = s.find(sep, start);
    if (end == std::string::npos)
        end = s.size();
    std::string r = s;
    r.replace(start, end - start, v);
    return XString(CString(std::move(r)));
}

int XString::find_field(const char* text) const {
    std::string t = text ? text : "";
    auto fields = split_fields(str(), g_xstring_separator);
    for (size_t i = 0; i < fields.size(); ++i)
        if (fields[i] == t)
            return static_cast<int>(i);
    return -1;
}

int XString::find_int_field(int v) const {
    auto fields = split_fields(str(), g_xstring_separator);
    for (size_t i = 0; i < fields.size(); ++i)
        if (c_atoi(fields[i].c_str()) == v)
            return static_cast<int>(i);
    return -1;
}

int XString::find_real_field(double v) const {
    auto fields = split_fields(str(), g_xstring_separator);
    for (size_t i = 0; i < fields.size(); ++i)
        if (parse_real(CString(fields[i])) == v)
            return static_cast<int>(i);
    return -1;
}

int XString::find_char_field(char c) const {
    auto fields = split_fields(str(), g_xstring_separator);
    for (size_t i = 0; i < fields.size(); ++i)
        if ((fields[i].empty() ? '\0' : fields[i][0]) == c)
            return static_cast<int>(i);
    return -1;
}

int XString::find_bool_field(bool flag) const {
    auto fields = split_fields(str(), g_xstring_separator);
    for (size_t i = 0; i < fields.size(); ++i)
        if ((c_atoi(fields[i].c_str()) != 0) == flag)
            return static_cast<int>(i);
    return -1;
}

XString XString::upper_copy() const {
    XString u(*this);
    u.MakeUpper();
    return u;
}

int compare_texts(const void* a, const void* b) {
    int c = static_cast<const CString*>(a)->Compare(*static_cast<const CString*>(b));
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int compare_chars(const void* a, const void* b) {
    signed char x = *static_cast<const signed char*>(a);
    signed char y = *static_cast<const signed char*>(b);
    return x < y ? -1 : (x > y ? 1 : 0);
}

int compare_ints(const void* a, const void* b) {
    int x = *static_cast<const int*>(a);
    int y = *static_cast<const int*>(b);
    return x < y ? -1 : (x > y ? 1 : 0);
}

int compare_reals(const void* a, const void* b) {
    double x = *static_cast<const double*>(a);
    double y = *static_cast<const double*>(b);
    if (x == y)
        return 0;
    return x > y ? 1 : -1;
}

XString sort_fields_as_texts(const XString& s, XStringCompare compare) {
    std::vector<CString> values;
    for (auto& f : split_fields(s.str(), g_xstring_separator))
        values.emplace_back(f);
    return sort_values(values, compare, [](const CString& v) { return v; });
}

XString sort_fields_as_chars(const XString& s, XStringCompare compare) {
    std::vector<char> values;
    for (auto& f : split_fields(s.str(), g_xstring_separator))
        values.push_back(f.empty() ? '\0' : f[0]);
    return sort_values(values, compare, [](char v) { return CString(v); });
}

XString sort_fields_as_ints(const XString& s, XStringCompare compare) {
    std::vector<int> values;
    for (auto& f : split_fields(s.str(), g_xstring_separator))
        values.push_back(c_atoi(f.c_str()));
    return sort_values(values, compare, [](int v) { return CString(itoa(v)); });
}

XString sort_fields_as_reals(const XString& s, XStringCompare compare) {
    std::vector<double> values;
    for (auto& f : split_fields(s.str(), g_xstring_separator))
        values.push_back(parse_real(CString(f)));
    return sort_values(values, compare, [](double v) { return CString(real_to_text(v)); });
}

XString XString::sorted_texts() const {
    return sort_fields_as_texts(*this, compare_texts);
}
XString XString::sorted_chars() const {
    return sort_fields_as_chars(*this, compare_chars);
}
XString XString::sorted_ints() const {
    return sort_fields_as_ints(*this, compare_ints);
}
XString XString::sorted_reals() const {
    return sort_fields_as_reals(*this, compare_reals);
}

XString XString::remove_range(int first, int end) const {
    if (end < 0)
        end = first;
    if (first < 0 || end < first || first > GetLength())
        return *this;
    std::string r = str();
    r.erase(static_cast<size_t>(first), static_cast<size_t>(end - first));
    return XString(CString(std::move(r)));
}

XString XString::remove_first(const char* text) const {
    return remove_first_impl(*this, text, false);
}

XString XString::remove_first_char(char c) const {
    char t[2] = {c, 0};
    return remove_first_impl(*this, t, false);
}

XString XString::remove_all(const char* text) const {
    return remove_all_impl(*this, text, false);
}

XString XString::remove_all_char(char c) const {
    char t[2] = {c, 0};
    return remove_all_impl(*this, t, false);
}

XString XString::insert_text(const char* text, int pos) const {
    if (pos < 0 || pos > GetLength())
        return *this;
    std::string r = str();
    r.insert(static_cast<size_t>(pos), text ? text : "");
    return XString(CString(std::move(r)));
}

XString XString::replace_range(const char* text, int first, int end) const {
    return remove_range(first, end).insert_text(text, first);
}

XString XString::replace_first(const char* new_text, const char* old_text) const {
    return replace_first_impl(*this, new_text, old_text, false);
}

int XString::replace_all(const char* new_text, const char* old_text) {
    return replace_all_impl(*this, new_text, old_text, false);
}

int XString::find_nocase(const char* text) const {
    return find_in(str(), text ? text : "", true);
}

int XString::find_char_nocase(char c) const {
    return find_in(str(), std::string(1, c), true);
}

XString XString::remove_first_nocase(const char* text) const {
    return remove_first_impl(*this, text, true);
}

XString XString::remove_first_char_nocase(char c) const {
    char t[2] = {c, 0};
    return remove_first_impl(*this, t, true);
}

XString XString::remove_all_nocase(const char* text) const {
    return remove_all_impl(*this, text, true);
}

XString XString::remove_all_char_nocase(char c) const {
    char t[2] = {c, 0};
    return remove_all_impl(*this, t, true);
}

XString XString::replace_first_nocase(const char* new_text, const char* old_text) const {
    return replace_first_impl(*this, new_text, old_text, true);
}

int XString::replace_all_nocase(const char* new_text, const char* old_text) {
    return replace_all_impl(*this, new_text, old_text, true);
}

XString XString::pad_right(int width) const {
    XString r(*this);
    if (r.GetLength() < width)
        r.str().append(static_cast<size_t>(width - r.GetLength()), ' ');
    return r;
}

XString XString::expand_tabs(int tab_width) const {
    int w = tab_width < 1 ? 1 : tab_width;
    std::string out;
    for (char c : str()) {
        if (c == '\t')
            out.append(static_cast<size_t>(w - static_cast<int>(out.size()) % w), ' ');
        else
            out += c;
    }
    return XString(CString(std::move(out)));
}

int XString::count_char(char c) const {
    return static_cast<int>(std::count(str().begin(), str().end(), c));
}

int XString::count_text(const char* text) const {
    std::string needle = text ? text : "";
    if (needle.empty())
        return 0;
    int n = 0;
    for (size_t p = str().find(needle); p != std::string::npos;
         p = str().find(needle, p + needle.size()))
        ++n;
    return n;
}

int XString::nth_char_position(char c, int n) const {
    if (n == 0)
        return 0;
    if (n < 0 || IsEmpty())
        return -1;
    int seen = 0;
    for (int i = 0; i < GetLength(); ++i) {
        if (str()[i] == c && ++seen == n)
            return i;
    }
    return -1;
}

XString XString::fill_template(const XString& values) const {
    std::string r = str();
    for (int i = 0;; ++i) {
        CString field = values.field_range(i, i);
        if (field.IsEmpty())
            break;
        size_t star = r.find('*');
        if (star != std::string::npos)
            r.replace(star, 1, field.str());
    }
    std::replace(r.begin(), r.end(), static_cast<char>(0xA7), '*');
    return XString(CString(std::move(r)));
}

CString XString::printf_format() const {
    return printf_format_for(*this);
}

XString xstring_join(std::initializer_list<const char*> parts) {
    XString out;
    bool first = true;
    for (const char* p : parts) {
        if (!first)
            out += g_xstring_separator;
        out += p;
        first = false;
    }
    return out;
}

XString itoa(int v) {
    return XString(c_format("%d", v));
}
XString utoa(unsigned v) {
    return XString(c_format("%u", v));
}
XString real_to_text(double v) {
    return XString(c_real_g(v, 10));
}
XString real_to_text_fixed(double v, int decimals) {
    return XString(c_real_fixed(v, decimals));
}
XString format_int(int v) {
    return itoa(v);
}
XString format_real(double v) {
    return real_to_text(v);
}

XString repeat_char(char c, int n) {
    return n > 0 ? XString(CString(c, n)) : XString();
}

XString repeat_text(const char* text, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += text ? text : "";
    return XString(CString(std::move(out)));
}

CString printf_format_for(const char* sample) {
    std::string s = sample ? sample : "";
    size_t point = s.find('.');
    int decimals = point == std::string::npos ? 0 : static_cast<int>(s.size() - point - 1);
    return c_format("%%%d.%dlf", static_cast<int>(s.size()), decimals);
}

CString load_resource_string(unsigned id) {
    auto& load = foundation_hooks().load_string_resource;
    return load ? load(id) : CString();
}
