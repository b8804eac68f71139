#include "foundation/ITEM_LIST.h"

#include "foundation/DC_RANGE.h"
#include "foundation/XString.h"
#include "foundation/c_number.h"
#include "foundation/item_text.h"
#include "foundation/keywords.h"

#include <vector>

ITEM_LIST::ITEM_LIST(const char* sep) : separator(sep ? sep : ", ") {}

ITEM_LIST::ITEM_LIST(const char* sep, std::initializer_list<const char*> texts) : ITEM_LIST(sep) {
    for (const char* t : texts)
        add(t);
}

ITEM_LIST::ITEM_LIST(const char* sep, const char* const* texts) : ITEM_LIST(sep) {
    for (; texts && *texts; ++texts)
        add(*texts);
}

ITEM_LIST::ITEM_LIST(const char* sep, const std::set<int>& numbers) : ITEM_LIST(sep) {
    std::vector<int> sorted(numbers.begin(), numbers.end());
    text = ranges_text_from_array(sorted, separator);
}

ITEM_LIST& ITEM_LIST::add(const char* item) {
    if (!item || !*item)
        return *this;
    if (!text.IsEmpty())
        text += separator;
    text += item;
    return *this;
}

ITEM_LIST& ITEM_LIST::add_quoted(const char* item) {
    return add(quote_text(item));
}
ITEM_LIST& ITEM_LIST::add_int(int v) {
    return add(itoa(v));
}
ITEM_LIST& ITEM_LIST::add_real(double v) {
    return add(real_to_text(v));
}
ITEM_LIST& ITEM_LIST::add_bool(bool v) {
    return add(g_bool_texts[v ? 1 : 0]);
}

ITEM_LIST& ITEM_LIST::add_choice(const char* const texts[2], bool flag) {
    return add(texts[flag ? 1 : 0]);
}

ITEM_LIST& ITEM_LIST::add_formatted(const char* format, ...) {
    va_list args;
    va_start(args, format);
    scratch = c_format_v(format, args);
    va_end(args);
    return add(scratch);
}

ITEM_LIST& ITEM_LIST::add_format(const char* format, ...) {
    if (!format) {
        text += separator;
        return *this;
    }
    va_list args;
    va_start(args, format);
    CString item = c_format_v(format, args);
    va_end(args);
    return add(item);
}

ITEM_LIST& ITEM_LIST::add_key_value(const char* key, const char* value) {
    CString v(value);
    if (v.Find(cut_char()) >= 0)
        v = parenthesize(v);
    return add(CString(key) + key_separator + v);
}

ITEM_LIST& ITEM_LIST::add_key_int(const char* key, int v) {
    return add_key_value(key, itoa(v));
}

ITEM_LIST& ITEM_LIST::add_key_real(const char* key, double v) {
    return add_key_value(key, real_to_text(v));
}

ITEM_LIST& ITEM_LIST::add_key_bool(const char* key, bool v) {
    return add_key_value(key, g_bool_texts[v ? 1 : 0]);
}

ITEM_LIST& ITEM_LIST::add_key_choice(const char* const entry[3], bool flag) {
    return add_key_value(entry[0], flag ? entry[2] : entry[1]);
}

ITEM_LIST& ITEM_LIST::add_key_bits(const char* const* keys, uint8_t bits) {
    for (int i = 0; keys && keys[i]; ++i)
        add_key_bool(keys[i], i < 8 && (bits & (1u << i)) != 0);
    return *this;
}

CString& ITEM_LIST::take_next(CString& out) {
    take_next_raw(out);
    out.Trim();
    text.TrimLeft();
    return out;
}

CString& ITEM_LIST::take_next_raw(CString& out) {
    char seps[2] = {cut_char(), 0};
    cut_token(out, seps, text);
    return out;
}

CString& ITEM_LIST::take_next_upper(CString& out) {
    take_next(out);
    out.MakeUpper();
    return out;
}

bool ITEM_LIST::take_next_bool() {
    CString item;
    take_next(item);
    return !item.IsEmpty() && is_yes_text(item);
}

int ITEM_LIST::count_items() const {
    ITEM_LIST copy(*this);
    int n = 0;
    CString item;
    while (!copy.take_next(item).IsEmpty())
        ++n;
    return n;
}

CString ITEM_LIST::find_value(const char* key) const {
    ITEM_LIST copy(*this);
    CString item;
    while (!copy.text.IsEmpty()) {
        copy.take_next(item);
        if (is_prefix_nocase(item_key(item), key))
            return item_value_unparen(item);
    }
    return CString();
}

bool ITEM_LIST::for_each_item(ItemCallback callback, void* ctx) {
    if (text.IsEmpty())
        return false;
    char seps[2] = {cut_char(), 0};
    bool result = false;
    for (int index = 0;; ++index) {
        cut_token(scratch, seps, text);
        scratch.Trim();
        text.TrimLeft();
        if (!scratch.IsEmpty()) {
            result = callback(scratch, index, ctx);
            if (!result)
                return false;
        }
        if (text.IsEmpty())
            return result;
    }
}

namespace {

struct KeywordItemContext {
    const char* const* keys;
    const std::function<bool(CString&, int)>* setter;
    bool skip_others;
};

bool keyword_item_callback(CString& item, int, void* ctx) {
    auto* c = static_cast<KeywordItemContext*>(ctx);
    int k = find_keyword(item_key(item), c->keys);
    if (k >= 0)
        return (*c->setter)(item, k);
    return c->skip_others;
}

struct FlagItemContext {
    const char* const* keys;
    uint8_t* flags;
};

bool flag_item_callback(CString& item, int, void* ctx) {
    auto* c = static_cast<FlagItemContext*>(ctx);
    int k = find_keyword(item_key(item), c->keys);
    if (k < 0)
        return false;
    if (k >= 8) {
        // The flag byte has no bit for this key; the item still needs a value.
        return !item_value(item).IsEmpty();
    }
    return item_flag_value(item, c->flags, static_cast<uint8_t>(1u << k));
}

} // namespace

bool ITEM_LIST::parse_keyword_items(const char* const* keys,
                                    const std::function<bool(CString&, int)>& setter,
                                    bool skip_others) {
    KeywordItemContext ctx{keys, &setter, skip_others};
    return for_each_item(keyword_item_callback, &ctx);
}

bool ITEM_LIST::parse_flag_items(const char* const* keys, uint8_t* flags) {
    FlagItemContext ctx{keys, flags};
    return for_each_item(flag_item_callback, &ctx);
}
