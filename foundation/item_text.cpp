#include "foundation/item_text.h"

#include "foundation/c_number.h"
#include "foundation/keywords.h"

#include <cstring>

const char* const g_bool_texts[2] = {"False", "True"};

void cut_token(CString& out, const char* seps, CString& text) {
    const std::string& s = text.str();
    size_t n = s.find_first_of(seps ? seps : "");
    if (n == std::string::npos)
        n = s.size();
    out = CString(s.substr(0, n));
    size_t r = s.size() - n;
    if (r < 2) {
        text.Empty();
        return;
    }
    std::string rest = s.substr(n);
    size_t keep = rest.find_first_not_of(seps ? seps : "");
    text = CString(keep == std::string::npos ? std::string() : rest.substr(keep));
}

CString item_key(const CString& item) {
    int eq = item.Find('=');
    CString key = eq < 0 ? item : item.Left(eq);
    key.TrimRight();
    return key;
}

CString item_value(const CString& item) {
    int eq = item.Find('=');
    if (eq < 0)
        return CString();
    CString v = item.Mid(eq + 1);
    v.Trim();
    return v;
}

CString item_value_unparen(const CString& item) {
    CString v = item_value(item);
    if (!v.IsEmpty() && v[0] == '(') {
        int close = v.Find(')');
        if (close > 0)
            return v.Mid(1, close - 1);
    }
    return v;
}

int item_int(const CString& item) {
    return c_atoi(item_value(item));
}

bool item_bool_value(CString& item, bool* out) {
    CString v = item_value(item);
    if (v.IsEmpty())
        return false;
    *out = is_yes_text(v);
    item = item_key(item);
    return true;
}

bool item_flag_value(CString& item, uint8_t* flags, uint8_t mask) {
    CString v = item_value(item);
    if (v.IsEmpty())
        return false;
    item = item_key(item);
    if (is_yes_text(v))
        *flags |= mask;
    else
        *flags &= static_cast<uint8_t>(~mask);
    return true;
}

bool item_real_value(const CString& item, double* out, bool (*check)(double)) {
    CString v = item_value(item);
    if (v.IsEmpty())
        return false;
    return text_real_value(v, out, check);
}

bool item_real_in_range(const CString& item, double* out, double min, double max) {
    CString v = item_value(item);
    if (v.IsEmpty())
        return false;
    double d = c_atof(v);
    if (!(min <= d && d <= max))
        return false;
    *out = d;
    return true;
}

bool item_int_value(const CString& item, int* out, bool (*check)(int)) {
    CString v = item_value(item);
    if (v.IsEmpty())
        return false;
    int i = c_atoi(v);
    if (check && !check(i))
        return false;
    *out = i;
    return true;
}

bool item_int_in_range(const CString& item, int* out, int min, int max) {
    CString v = item_value(item);
    if (v.IsEmpty())
        return false;
    int i = c_atoi(v);
    if (i < min || i > max)
        return false;
    *out = i;
    return true;
}

bool item_keyword_value(const CString& item, const char* const* table, uint8_t* out) {
    CString v = item_value(item);
    if (v.IsEmpty())
        return false;
    return keyword_index_u8(v, table, out);
}

bool keyword_index_u8(const char* text, const char* const* table, uint8_t* out) {
    int k = find_keyword(text, table);
    if (k < 0)
        return false;
    *out = static_cast<uint8_t>(k);
    return true;
}

bool text_real_value(const CString& text, double* out, bool (*check)(double)) {
    double d = c_atof(text);
    if (check && !check(d))
        return false;
    *out = d;
    return true;
}

bool is_yes_text(const char* text) {
    if (!text)
        return false;
    char c = text[0];
    return c == 'T' || c == 't' || c == 'Y' || c == 'y';
}

CString quote_text(const char* text) {
    return CString("\"") + text + "\"";
}

CString parenthesize(const char* text) {
    if (!text || !*text)
        return CString();
    return CString("(") + text + ")";
}

CString paren_suffix(const char* text) {
    if (!text || !*text)
        return CString();
    return CString(" (") + text + ")";
}
