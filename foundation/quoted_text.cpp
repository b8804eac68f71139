#include "foundation/quoted_text.h"

#include "foundation/StringUtil.h"
#include "foundation/c_number.h"
#include "foundation/exceptions.h"

#include <cstring>
#include <ctime>
#include <regex>

CString unquote(const char* text) {
    const char* open = text ? std::strchr(text, '"') : nullptr;
    if (!open)
        throw_error("Missing opening \"");
    const char* close = std::strchr(open + 1, '"');
    if (!close)
        throw_error("Missing closing \"");
    CString inner(open + 1, static_cast<int>(close - open - 1));
    inner.Trim();
    return inner;
}

std::string refresh_dates(std::string text, const char* layout) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return refresh_dates_to(std::move(text), layout, local.tm_year + 1900, local.tm_mon + 1,
                            local.tm_mday);
}

std::string refresh_dates_to(std::string text, const char* layout, int year, int month, int day) {
    const std::string l = layout ? layout : "";
    size_t sep_at = l.find_first_not_of("YMD");
    if (sep_at == std::string::npos)
        throw_error("Can't find separator");
    const char sep = l[sep_at];
    std::vector<CString> parts = StringUtil::Split(CString(l), sep);
    if (parts.size() != 3)
        throw_error("String does not contain 3 parts");
    for (const CString& p : parts) {
        if (p != "YYYY" && p != "MM" && p != "DD")
            throw_error("Unknown field: %s", p.GetString());
    }
    for (const char* field : {"YYYY", "MM", "DD"}) {
        bool present = false;
        for (const CString& p : parts)
            present = present || p == field;
        if (!present)
            throw_error("Missing %s", field);
    }

    std::string today;
    std::string pattern = "(";
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) {
            today += sep;
            pattern += '.';
        }
        if (parts[i] == "YYYY") {
            today += c_format("%d", year).str();
            pattern += "2\\d\\d\\d";
        } else {
            today += c_format("%02d", parts[i] == "MM" ? month : day).str();
            pattern += "\\d\\d";
        }
    }
    pattern += ")";
    // A '$' separator would read as the format syntax of the replacement.
    std::string replacement;
    for (char c : today)
        replacement += c == '$' ? std::string("$$") : std::string(1, c);
    std::string result =
        std::regex_replace(text, std::regex(pattern, std::regex::ECMAScript), replacement);
    return result != text ? result : std::string();
}
