#pragma once
// Builder and reader of short delimited lists such as 'a, b, c' or 'Width=5, Visible=True,
// Name=(x,y)'. Writers add items (skipping empty ones; the separator goes only between items);
// readers take items off the front of text. Items are not validated: a key or plain item that
// holds the separator character splits into two items when read back, even inside parentheses.
// A plain value used on the user-interface thread; nothing here throws except where said.

#include "foundation/geometry_types.h"
#include "platform/CString.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <set>
#include <vector>

class ITEM_LIST {
public:
    // Items written so far, or the items not yet read.
    CString text;
    // Written between items; not owned, so it must be a text that outlives the list. When
    // reading, only its first character cuts items.
    const char* separator = ", ";
    // Written between key and value by the key=value adders.
    CString key_separator = "=";
    // The last item formatted by add_formatted, or the item handed to for_each_item callbacks.
    CString scratch;

    explicit ITEM_LIST(const char* separator = ", ");
    // The non-empty texts added in order.
    ITEM_LIST(const char* separator, std::initializer_list<const char*> texts);
    ITEM_LIST(const char* separator, const char* const* null_terminated_texts);
    // The runs of consecutive numbers of the set as range texts ("3", "5-7"), in order.
    ITEM_LIST(const char* separator, const std::set<int>& numbers);
    // Reads the keyed record block 'name = {"key" : "value", ...}' (the name must match
    // exactly) into a list with separator ", ". Throws KRV_EXCEPTION "Can't find %s" (name).
    ITEM_LIST(const char* name, const CString& block_text);

    ITEM_LIST& add(const char* item);
    ITEM_LIST& add_quoted(const char* item);
    ITEM_LIST& add_int(int v);
    ITEM_LIST& add_real(double v); // "%.10g"
    ITEM_LIST& add_bool(bool v);   // "True" / "False"
    ITEM_LIST& add_choice(const char* const texts[2], bool flag);
    ITEM_LIST& add_formatted(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // A null format adds only the separator (even to an empty list).
    ITEM_LIST& add_format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // key + key_separator + value; a value holding the separator's first character is written
    // in parentheses.
    ITEM_LIST& add_key_value(const char* key, const char* value);
    ITEM_LIST& add_key_int(const char* key, int v);
    ITEM_LIST& add_key_real(const char* key, double v);
    ITEM_LIST& add_key_bool(const char* key, bool v);
    // entry = {key, text when clear, text when set}.
    ITEM_LIST& add_key_choice(const char* const entry[3], bool flag);
    // keys[i] = True/False by bit i (keys beyond the eighth are always False).
    ITEM_LIST& add_key_bits(const char* const* keys, uint8_t bits);

    // The next item, trimmed; the rest loses its leading white space. Returns out.
    CString& take_next(CString& out);
    CString& take_next_raw(CString& out);
    CString& take_next_upper(CString& out);
    bool take_next_bool();
    // Items before the first empty one; the list is not consumed.
    int count_items() const;
    // The value (unparenthesised) of the first item whose key is a case-insensitive prefix of
    // key; empty when none. The list is not consumed.
    CString find_value(const char* key) const;

    using ItemCallback = bool (*)(CString& item, int index, void* ctx);
    // Consumes the list, calling callback for every non-empty item (index counts empty items
    // too); stops with false when a callback refuses; else the last callback's answer.
    bool for_each_item(ItemCallback callback, void* ctx);
    // For each item whose key abbreviates an entry k of keys: setter(item, k). Unknown keys are
    // skipped when skip_others is set, else they stop the parse with false.
    bool parse_keyword_items(const char* const* keys,
                             const std::function<bool(CString& item, int key_index)>& setter,
                             bool skip_others);
    // Each item 'key=yes/no' sets or clears bit k of *flags; an unknown key or a missing value
    // stops the parse with false.
    bool parse_flag_items(const char* const* keys, uint8_t* flags);

    // Keyed records: items '"key" : "value"' (neither escaped), lengths in the current user
    // unit with its name, sizes as VALUE_OR_PERCENT texts, points as key+"X" and key+"Y".
    // out = name + " = {" + text + "}".
    void to_block(CString& out, const char* name) const;
    ITEM_LIST& add_quoted_pair(const char* key, const char* value);
    ITEM_LIST& add_quoted_bool(const char* key, bool v); // "true" / "false"
    ITEM_LIST& add_quoted_int(const char* key, int v);
    // '"key" : [ "a", "b" ]'
    ITEM_LIST& add_quoted_array(const char* key, const std::vector<CString>& items);
    ITEM_LIST& add_quoted_length(const char* key, int db);
    ITEM_LIST& add_quoted_size(const char* key, const char* text);
    ITEM_LIST& add_quoted_point(const char* key, int x, int y);
    // The value of the pair whose quoted key is followed by ':'; false when there is none.
    // Throws KRV_EXCEPTION when the value is not quoted.
    bool find_quoted_value(const char* key, CString& out) const;
    // The readers below throw KRV_EXCEPTION "Can't find %s" (key) for a missing key.
    CString quoted_value(const char* key) const;
    bool quoted_bool(const char* key) const; // the value is exactly "true"
    int quoted_int(const char* key) const;
    // Appends the unquoted items; throws "Can't find [ for array" / "Can't find ] for array".
    void quoted_array(const char* key, std::vector<CString>& out) const;
    int quoted_length(const char* key) const; // database units, default unit the current one
    lPOINT quoted_point(const char* key) const;

    // Coordinate items: database lengths written in the current user unit, read back to
    // database units (defined with the element database's aperture texts). A check, when given,
    // must accept every value read; the default accepts magnitudes up to 1,000,000,000.
    ITEM_LIST& add_length(int db);                      // the user's decimals, trimmed
    ITEM_LIST& add_lengths(std::initializer_list<int> db);
    ITEM_LIST& add_point(const lPOINT& p);              // x, then y
    ITEM_LIST& add_rect(const int32_t box[4]);          // four lengths
    ITEM_LIST& add_key_length(const char* key, int db); // key=value, "%.10g"
    ITEM_LIST& add_key_point(const lPOINT& p);          // "X=" and "Y=" items
    // The next two items as reals; false when fewer than two are left.
    bool take_xy(double& x, double& y);
    // Exactly two (four) items, each a length that passes the check.
    bool parse_point(lPOINT& out, bool (*check)(int32_t) = nullptr);
    bool parse_rect(int32_t out[4], bool (*check)(int32_t) = nullptr);
    // Items whose key starts with X or Y (any case) set that coordinate; other items are
    // ignored; a bad value fails; missing keys keep the point's values.
    bool parse_key_point(lPOINT& point, bool (*check)(int32_t) = nullptr);

private:
    // Position of the '"key"' that is followed by ':' (blanks allowed between), or -1.
    int find_quoted_key(const char* key) const;

    char cut_char() const { return separator && *separator ? *separator : ','; }
};
