#include "automation/script_args.h"

#include "automation/CScriptServer.h"
#include "foundation/messages.h"
#include "foundation/units.h"

#include <cmath>
#include <cstdio>
#include <strings.h>

namespace {

constexpr int k_bad_argument_error = 136;

std::string trimmed(const std::string& text) {
    const char* blanks = " \t\r\n";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return std::string();
    const size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

void report_bad_argument(const std::string& shown) {
    report_error(k_bad_argument_error, shown.c_str());
}

} // namespace

bool script_int_range_arg(long v, long low, long high) {
    if (v >= low && v <= high)
        return true;
    char text[96];
    std::snprintf(text, sizeof text, "%ld (should be between %ld and %ld)", v, low, high);
    report_bad_argument(text);
    return false;
}

bool script_size_arg(double user, int32_t& db) {
    const double v = std::round(user * g_user_unit_factor);
    if (std::isfinite(v) && v >= 0 && v <= 1e9) {
        db = int32_t(v);
        return true;
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.10g", user);
    report_bad_argument(text);
    return false;
}

bool script_coordinate_arg(double user, int32_t& db) {
    const double v = std::round(user * g_user_unit_factor);
    if (std::isfinite(v) && v >= -1e9 && v <= 1e9) {
        db = int32_t(v);
        return true;
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.10g", user);
    report_bad_argument(text);
    return false;
}

bool script_real_range_arg(double v, double low, double high) {
    if (v >= low && v <= high)
        return true;
    char text[128];
    std::snprintf(text, sizeof text, "%g (should be between %g and %g)", v, low, high);
    report_bad_argument(text);
    return false;
}

bool script_size_args(std::initializer_list<std::pair<double, int32_t*>> pairs) {
    for (const auto& [value, out] : pairs) {
        if (!out)
            break;
        if (!script_size_arg(value, *out))
            return false;
    }
    return true;
}

bool script_keyword_arg(int& out, const std::string& text, const std::vector<const char*>& table) {
    for (size_t i = 0; i < table.size(); ++i) {
        if (strcasecmp(text.c_str(), table[i]) == 0) {
            out = static_cast<int>(i);
            return true;
        }
    }
    report_bad_argument(text);
    return false;
}

int parse_abs_rel(const std::string& word) {
    if (word.empty())
        return 0;
    if (word[0] == 'a' || word[0] == 'A')
        return 1;
    if (word[0] == 'r' || word[0] == 'R')
        return -1;
    return 0;
}

std::vector<OptionItem> split_option_list(const std::string& text, char separator) {
    std::vector<OptionItem> items;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(separator, start);
        if (end == std::string::npos)
            end = text.size();
        OptionItem item;
        item.text = trimmed(text.substr(start, end - start));
        if (!item.text.empty()) {
            const size_t equals = item.text.find('=');
            item.has_value = equals != std::string::npos;
            item.key = trimmed(item.text.substr(0, equals));
            if (item.has_value)
                item.value = trimmed(item.text.substr(equals + 1));
            items.push_back(std::move(item));
        }
        start = end + 1;
    }
    return items;
}

bool script_text_arg(const std::string& text, const std::vector<const char*>& keys,
                     const std::function<bool(const OptionItem&, int)>& setter,
                     bool ignore_unknown) {
    const char separator = g_script_server ? g_script_server->list_separator() : ',';
    for (const OptionItem& item : split_option_list(text, separator)) {
        int index = -1;
        for (size_t i = 0; i < keys.size(); ++i) {
            if (strcasecmp(item.key.c_str(), keys[i]) == 0) {
                index = static_cast<int>(i);
                break;
            }
        }
        if (index < 0 && ignore_unknown)
            continue;
        if (index < 0 || !setter(item, index)) {
            report_bad_argument(item.text);
            return false;
        }
    }
    return true;
}

bool option_value_true(const std::string& value) {
    return !value.empty() &&
           (value[0] == 't' || value[0] == 'T' || value[0] == 'y' || value[0] == 'Y');
}
