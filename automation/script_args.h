#pragma once
// The argument checks the automation members share. A refused argument reports error 136
// ("ActiveX arguments are out of range or invalid:" with the value shown in quotes) and the
// check returns false; the member then answers its failure value without acting.
// User-interface thread only (the reports go through the message functions).

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <utility>
#include <string>
#include <vector>

// low <= v <= high, else error 136 with "<v> (should be between <low> and <high>)".
bool script_int_range_arg(long v, long low, long high);
// A size in user units as database units (halves away from zero) when it lies in 0 to
// 1,000,000,000 units, else error 136 with the value.
bool script_size_arg(double user, int32_t& db);
// A coordinate in user units as database units (halves away from zero) when it lies within
// +-1,000,000,000 units, else error 136 with the value.
bool script_coordinate_arg(double user, int32_t& db);
// low <= v <= high, else error 136 with "<v> (should be between <low> and <high>)".
bool script_real_range_arg(double v, double low, double high);
// script_size_arg over (value, out) pairs up to the first null out; false at the first refused
// value (the outs before it are set).
bool script_size_args(std::initializer_list<std::pair<double, int32_t*>> pairs);
// The index of `text` in `table` (any case), else error 136 with the text.
bool script_keyword_arg(int& out, const std::string& text, const std::vector<const char*>& table);
// 1 for a text starting with a or A (add), -1 for r or R (remove), 0 for anything else (new).
int parse_abs_rel(const std::string& word);

// One item of a client's option list, trimmed: "key" or "key=value".
struct OptionItem {
    std::string text;
    std::string key;
    std::string value;
    bool has_value = false;
};

// Splits an option list at `separator`, trimming every item and its key and value; empty items
// are left out.
std::vector<OptionItem> split_option_list(const std::string& text, char separator);

// Reads an option list whose items are separated by the running client's separator (a comma
// without a client): each key is looked up in `keys` (any case) and handed with its index to
// `setter`. A setter that refuses its item, or an unknown key (unless `ignore_unknown`), stops
// the list with error 136 naming the item; the items before it have taken effect.
bool script_text_arg(const std::string& text, const std::vector<const char*>& keys,
                     const std::function<bool(const OptionItem&, int)>& setter,
                     bool ignore_unknown);

// A Boolean item's value: true when it starts with T or Y (any case).
bool option_value_true(const std::string& value);
