#include "foundation/StringUtil.h"

#include "foundation/c_number.h"

#include <cctype>
#include <cstring>
#include <stdexcept>

namespace {

CString trimmed(const std::string& s, size_t from, size_t to) {
    CString item(s.substr(from, to - from));
    item.Trim();
    return item;
}

} // namespace

std::vector<CString> StringUtil::Split(const CString& text, char separator) {
    std::vector<CString> items;
    const std::string& s = text.str();
    size_t p = 0;
    while (p < s.size()) {
        if (s[p] == '"') {
            size_t close = s.find('"', p + 1);
            if (close == std::string::npos)
                break;
            items.push_back(trimmed(s, p + 1, close));
            size_t after = close + 1;
            if (after >= s.size() || s[after] != separator)
                break;
            p = after + 1;
        } else {
            size_t q = s.find(separator, p);
            if (q == std::string::npos) {
                items.push_back(trimmed(s, p, s.size()));
                break;
            }
            items.push_back(trimmed(s, p, q));
            p = q + 1;
        }
    }
    return items;
}

std::vector<CString> split_any_of(const CString& text, const char* separators,
                                  std::vector<char>& found) {
    found.clear();
    std::vector<CString> items;
    const std::string& s = text.str();
    size_t p = 0;
    while (p < s.size()) {
        size_t q = s.find_first_of(separators ? separators : "", p);
        if (q == std::string::npos) {
            items.push_back(trimmed(s, p, s.size()));
            break;
        }
        items.push_back(trimmed(s, p, q));
        found.push_back(s[q]);
        p = q + 1;
    }
    return items;
}

std::vector<CString> split_at_least(const CString& text, char separator, int minimum) {
    std::vector<CString> items = StringUtil::Split(text, separator);
    if (static_cast<int>(items.size()) < minimum)
        throw std::runtime_error(c_format("Expected at least %d items", minimum).str());
    return items;
}

CString join_strings(const char* separator, std::initializer_list<const char*> texts) {
    CString out;
    for (const char* t : texts) {
        if (!out.IsEmpty())
            out += separator;
        out += t;
    }
    return out;
}

CString join_list(const char* separator, const std::vector<CString>& texts) {
    CString out;
    for (const CString& t : texts) {
        if (!out.IsEmpty())
            out += separator;
        out += t;
    }
    return out;
}

CString without_white_space(const CString& text) {
    CString out;
    for (int i = 0; i < text.GetLength(); ++i)
        if (!std::isspace(static_cast<unsigned char>(text[i])))
            out += text[i];
    return out;
}

std::string html_escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string without_mnemonic(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&') {
            if (i + 1 < text.size() && text[i + 1] == '&')
                out += '&', ++i;
            continue;
        }
        out += text[i];
    }
    return out;
}

std::string trim_std_string(const std::string& text) {
    const char* ws = " \t\n\v\f\r";
    size_t b = text.find_first_not_of(ws);
    if (b == std::string::npos)
        return std::string();
    size_t e = text.find_last_not_of(ws);
    return text.substr(b, e - b + 1);
}

CString to_ascii(const CString& text) {
    CString out(text);
    for (char& c : out.str())
        if (static_cast<unsigned char>(c) >= 128)
            c = '?';
    return out;
}

int find_end_of(const CString& text, const char* part) {
    int p = text.Find(part ? part : "");
    if (p < 0)
        return 0;
    return p + static_cast<int>(std::strlen(part ? part : ""));
}

int find_last_of(const char* text, const char* characters) {
    if (!text || !characters)
        return -1;
    for (int i = static_cast<int>(std::strlen(text)) - 1; i >= 0; --i)
        if (std::strchr(characters, text[i]))
            return i;
    return -1;
}

int count_lines(const CString& text) {
    const std::string& s = text.str();
    int n = 1;
    for (size_t i = 0; i < s.size(); ++i)
        if (s[i] == '\n' && i + 1 < s.size())
            ++n;
    return n;
}
