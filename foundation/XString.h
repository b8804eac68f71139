#pragma once
// A CString of fields separated by the process-wide g_xstring_separator ('|' at start), with
// field access, sorting, editing, and the number-to-text functions the whole program uses.
// A text with k separators has k + 1 fields; the empty text has one empty field. There is no
// quoting: a separator inside a value always splits it. Nothing here throws.
// User-interface thread only: the separator is one shared value.

#include "platform/CString.h"

#include <initializer_list>

// Read by every field operation when it runs; callers that switch it restore it themselves.
extern char g_xstring_separator;

class XString : public CString {
public:
    using CString::CString;
    XString() = default;
    XString(const CString& text) : CString(text) {}
    explicit XString(int v);    // "%d"
    explicit XString(double v); // "%.10g"

    // Fields first..last joined by the separator, always exactly last - first + 1 fields
    // (missing ones empty); last < 0 means up to the last field; empty when first < 0 or
    // last < first - 1.
    CString field_range(int first, int last) const;
    // field_range with sep as separator for this call only.
    CString field_range_sep(int first, int last, char sep) const;
    CString field_sep(int n, char sep) const;
    double field_real(int n) const; // parse_real of field n
    int field_int(int n) const;     // atoi of field n
    // A copy with field n replaced; separators are appended until field n exists.
    XString set_field(int n, const char* value) const;

    // Index of the first matching field, -1 when none.
    int find_field(const char* text) const;
    int find_int_field(int v) const;
    int find_real_field(double v) const;
    int find_char_field(char c) const; // an empty field's first character is '\0'
    int find_bool_field(bool flag) const;

    XString left(int n) const { return XString(Left(n)); }
    XString mid(int first) const { return XString(Mid(first)); }
    XString upper_copy() const;

    // The fields sorted (the string itself unchanged), joined by the separator.
    XString sorted_texts() const;
    XString sorted_chars() const;
    XString sorted_ints() const;
    XString sorted_reals() const;

    XString remove_range(int first, int end) const;
    XString remove_first(const char* text) const;
    XString remove_first_char(char c) const;
    XString remove_all(const char* text) const; // an empty text removes nothing
    XString remove_all_char(char c) const;
    XString insert_text(const char* text, int pos) const;
    XString replace_range(const char* text, int first, int end) const;
    XString replace_first(const char* new_text, const char* old_text) const;
    // In place; returns the number replaced (0 for an empty old_text).
    int replace_all(const char* new_text, const char* old_text);
    int find_nocase(const char* text) const;
    int find_char_nocase(char c) const;
    XString remove_first_nocase(const char* text) const;
    XString remove_first_char_nocase(char c) const;
    XString remove_all_nocase(const char* text) const;
    XString remove_all_char_nocase(char c) const;
    XString replace_first_nocase(const char* new_text, const char* old_text) const;
    int replace_all_nocase(const char* new_text, const char* old_text);
    XString pad_right(int width) const;
    XString expand_tabs(int tab_width) const; // a width below 1 counts as 1
    int count_char(char c) const;
    int count_text(const char* text) const; // non-overlapping; 0 for an empty text
    // Index of the n-th c (n from 1); 0 for n = 0; -1 for an empty text or fewer than n.
    int nth_char_position(char c, int n) const;
    // Each '*' takes the next field of values until an empty field; then every byte 0xA7
    // becomes '*'.
    XString fill_template(const XString& values) const;
    CString printf_format() const;
};

// Comparators of the qsort form, and the sort workers that use them.
using XStringCompare = int (*)(const void*, const void*);
int compare_texts(const void* a, const void* b); // CString elements
int compare_chars(const void* a, const void* b); // char elements, signed order
int compare_ints(const void* a, const void* b);  // int elements
int compare_reals(const void* a, const void* b); // double elements
XString sort_fields_as_texts(const XString& s, XStringCompare compare);
XString sort_fields_as_chars(const XString& s, XStringCompare compare);
XString sort_fields_as_ints(const XString& s, XStringCompare compare);
XString sort_fields_as_reals(const XString& s, XStringCompare compare);

// p1 + sep + p2 + ... with the current separator; parts are used as they are.
XString xstring_join(std::initializer_list<const char*> parts);
inline XString xstring_join2(const CString& a, const CString& b) {
    return xstring_join({a, b});
}
inline XString xstring_join3(const CString& a, const CString& b, const CString& c) {
    return xstring_join({a, b, c});
}
inline XString xstring_join4(const CString& a, const CString& b, const CString& c,
                             const CString& d) {
    return xstring_join({a, b, c, d});
}
inline XString xstring_join5(const CString& a, const CString& b, const CString& c, const CString& d,
                             const CString& e) {
    return xstring_join({a, b, c, d, e});
}
inline XString xstring_join6(const CString& a, const CString& b, const CString& c, const CString& d,
                             const CString& e, const CString& f) {
    return xstring_join({a, b, c, d, e, f});
}
inline XString xstring_join7(const CString& a, const CString& b, const CString& c, const CString& d,
                             const CString& e, const CString& f, const CString& g) {
    return xstring_join({a, b, c, d, e, f, g});
}
inline XString xstring_join8(const CString& a, const CString& b, const CString& c, const CString& d,
                             const CString& e, const CString& f, const CString& g,
                             const CString& h) {
    return xstring_join({a, b, c, d, e, f, g, h});
}
inline XString xstring_join9(const CString& a, const CString& b, const CString& c, const CString& d,
                             const CString& e, const CString& f, const CString& g, const CString& h,
                             const CString& i) {
    return xstring_join({a, b, c, d, e, f, g, h, i});
}
inline XString xstring_join10(const CString& a, const CString& b, const CString& c,
                              const CString& d, const CString& e, const CString& f,
                              const CString& g, const CString& h, const CString& i,
                              const CString& j) {
    return xstring_join({a, b, c, d, e, f, g, h, i, j});
}
inline XString xstring_join11(const CString& a, const CString& b, const CString& c,
                              const CString& d, const CString& e, const CString& f,
                              const CString& g, const CString& h, const CString& i,
                              const CString& j, const CString& k) {
    return xstring_join({a, b, c, d, e, f, g, h, i, j, k});
}
inline XString xstring_join12(const CString& a, const CString& b, const CString& c,
                              const CString& d, const CString& e, const CString& f,
                              const CString& g, const CString& h, const CString& i,
                              const CString& j, const CString& k, const CString& l) {
    return xstring_join({a, b, c, d, e, f, g, h, i, j, k, l});
}
inline XString xstring_join13(const CString& a, const CString& b, const CString& c,
                              const CString& d, const CString& e, const CString& f,
                              const CString& g, const CString& h, const CString& i,
                              const CString& j, const CString& k, const CString& l,
                              const CString& m) {
    return xstring_join({a, b, c, d, e, f, g, h, i, j, k, l, m});
}
inline XString xstring_join14(const CString& a, const CString& b, const CString& c,
                              const CString& d, const CString& e, const CString& f,
                              const CString& g, const CString& h, const CString& i,
                              const CString& j, const CString& k, const CString& l,
                              const CString& m, const CString& n) {
    return xstring_join({a, b, c, d, e, f, g, h, i, j, k, l, m, n});
}
inline XString xstring_join15(const CString& a, const CString& b, const CString& c,
                              const CString& d, const CString& e, const CString& f,
                              const CString& g, const CString& h, const CString& i,
                              const CString& j, const CString& k, const CString& l,
                              const CString& m, const CString& n, const CString& o) {
    return xstring_join({a, b, c, d, e, f, g, h, i, j, k, l, m, n, o});
}
inline XString xstring_join16(const CString& a, const CString& b, const CString& c,
                              const CString& d, const CString& e, const CString& f,
                              const CString& g, const CString& h, const CString& i,
                              const CString& j, const CString& k, const CString& l,
                              const CString& m, const CString& n, const CString& o,
                              const CString& p) {
    return xstring_join({a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, p});
}

// Number-to-text functions (C locale).
XString itoa(int v);                                // "%d"
XString utoa(unsigned v);                           // "%u"
XString real_to_text(double v);                     // "%.10g"
XString real_to_text_fixed(double v, int decimals); // "%.*f", nothing trimmed
XString format_int(int v);                          // as itoa
XString format_real(double v);                      // as real_to_text
XString repeat_char(char c, int n);
XString repeat_text(const char* text, int n);
// "%<length>.<digits after the first '.'>lf" of the sample: '12.345' gives '%6.3lf'.
CString printf_format_for(const char* sample);
// The application's string resource id; empty when there is none.
CString load_resource_string(unsigned id);
