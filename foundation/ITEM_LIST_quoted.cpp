// The keyed record members of ITEM_LIST.
#include "foundation/ITEM_LIST.h"

#include "foundation/XString.h"
#include "foundation/c_number.h"
#include "foundation/exceptions.h"
#include "foundation/item_text.h"
#include "foundation/quoted_text.h"
#include "foundation/units.h"
#include "foundation/values_with_units.h"

ITEM_LIST::ITEM_LIST(const char* name, const CString& block_text) : ITEM_LIST(", ") {
    const std::string& s = block_text.str();
    size_t eq = s.find('=');
    CString found_name = eq == std::string::npos ? CString() : CString(s.substr(0, eq));
    found_name.Trim();
    size_t open = eq == std::string::npos ? eq : s.find('{', eq + 1);
    size_t close = open == std::string::npos ? open : s.find('}', open + 1);
    if (close == std::string::npos || found_name != (name ? name : ""))
        throw_error("Can't find %s", name ? name : "");
    text = CString(s.substr(open + 1, close - open - 1));
    text.Trim();
}

void ITEM_LIST::to_block(CString& out, const char* name) const {
    out = CString(name) + " = " + "{" + text + "}";
}

ITEM_LIST& ITEM_LIST::add_quoted_pair(const char* key, const char* value) {
    return add(quote_text(key) + " : " + quote_text(value));
}

ITEM_LIST& ITEM_LIST::add_quoted_bool(const char* key, bool v) {
    return add_quoted_pair(key, v ? "true" : "false");
}

ITEM_LIST& ITEM_LIST::add_quoted_int(const char* key, int v) {
    return add_quoted_pair(key, itoa(v));
}

ITEM_LIST& ITEM_LIST::add_quoted_array(const char* key, const std::vector<CString>& items) {
    ITEM_LIST inner(", ");
    for (const CString& item : items)
        inner.add_quoted(item);
    return add(quote_text(key) + " : [ " + inner.text + " ]");
}

ITEM_LIST& ITEM_LIST::add_quoted_length(const char* key, int db) {
    VALUE_WITH_UNITS v(db / g_user_unit_factor, current_user_unit());
    return add_quoted_pair(key, v.to_text_with_unit());
}

ITEM_LIST& ITEM_LIST::add_quoted_size(const char* key, const char* size_text) {
    return add_quoted_pair(key, VALUE_OR_PERCENT(size_text).to_text());
}

ITEM_LIST& ITEM_LIST::add_quoted_point(const char* key, int x, int y) {
    add_quoted_length(CString(key) + "X", x);
    return add_quoted_length(CString(key) + "Y", y);
}

int ITEM_LIST::find_quoted_key(const char* key) const {
    // The key must be the whole quoted key of a pair: "Width" must not find "MinWidth", nor a
    // value that happens to read "Width".
    const std::string needle = quote_text(key).str();
    const std::string& s = text.str();
    for (size_t p = s.find(needle); p != std::string::npos; p = s.find(needle, p + 1)) {
        size_t after = s.find_first_not_of(" \t", p + needle.size());
        if (after != std::string::npos && s[after] == ':')
            return static_cast<int>(p);
    }
    return -1;
}

bool ITEM_LIST::find_quoted_value(const char* key, CString& out) const {
    int p = find_quoted_key(key);
    if (p < 0)
        return false;
    int colon = text.Find(':', p + static_cast<int>(quote_text(key).GetLength()));
    out = unquote(text.GetString() + colon + 1);
    return true;
}

CString ITEM_LIST::quoted_value(const char* key) const {
    CString out;
    if (!find_quoted_value(key, out))
        throw_error("Can't find %s", key ? key : "");
    return out;
}

bool ITEM_LIST::quoted_bool(const char* key) const {
    return quoted_value(key) == "true";
}

int ITEM_LIST::quoted_int(const char* key) const {
    return c_atoi(quoted_value(key));
}

void ITEM_LIST::quoted_array(const char* key, std::vector<CString>& out) const {
    int p = find_quoted_key(key);
    if (p < 0)
        throw_error("Can't find %s", key ? key : "");
    int open = text.Find('[', p + 1);
    if (open < 0)
        throw_error("Can't find [ for array");
    int close = text.Find(']', open + 1);
    if (close < 0)
        throw_error("Can't find ] for array");
    ITEM_LIST inner(", ");
    inner.text = text.Mid(open + 1, close - open - 1);
    inner.text.Trim();
    CString item;
    while (!inner.text.IsEmpty()) {
        inner.take_next(item);
        out.push_back(unquote(item));
    }
}

int ITEM_LIST::quoted_length(const char* key) const {
    return VALUE_WITH_UNITS(quoted_value(key)).to_db();
}

lPOINT ITEM_LIST::quoted_point(const char* key) const {
    return {quoted_length(CString(key) + "X"), quoted_length(CString(key) + "Y")};
}
