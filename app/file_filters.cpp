#include "app/file_filters.h"

#include <string>
#include <vector>

namespace {

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = text.find(separator, start);
        parts.push_back(
            text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return parts;
}

std::string trimmed(const std::string& s) {
    const size_t first = s.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return s;
}

} // namespace

CString build_file_filter(int all_files,
                          std::initializer_list<std::pair<const char*, const char*>> pairs) {
    static const char* const k_all = "All Files (*.*)|*.*|";
    std::string text;
    if (all_files > 0)
        text += k_all;
    for (const auto& [description, extensions] : pairs) {
        std::string patterns;
        for (const std::string& part : split(extensions ? extensions : "", ';')) {
            std::string item = trimmed(part);
            if (item.empty())
                continue;
            if (item.find('.') == std::string::npos)
                item = "*." + item;
            if (!patterns.empty())
                patterns += ';';
            patterns += item;
        }
        text +=
            std::string(description ? description : "") + " (" + patterns + ")|" + patterns + "|";
    }
    if (all_files < 0)
        text += k_all;
    text += '|';
    return CString(text);
}

CString text_files_filter() {
    return build_file_filter(-1, {{"Text Files", "txt"}});
}

CString qt_file_filter(const CString& filter) {
    const std::vector<std::string> parts = split(filter.str(), '|');
    std::string out;
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        const std::string& description = parts[i];
        if (description.empty())
            break;
        const size_t paren = description.rfind(" (");
        const std::string label =
            paren == std::string::npos ? description : description.substr(0, paren);
        std::vector<std::string> patterns;
        for (const std::string& p : split(parts[i + 1], ';')) {
            const std::string item = trimmed(p);
            if (item.empty())
                continue;
            patterns.push_back(item == "*.*" ? "*" : item);
        }
        std::string list;
        for (const std::string& p : patterns)
            list += (list.empty() ? "" : " ") + p;
        for (const std::string& p : patterns)
            if (upper(p) != p)
                list += " " + upper(p);
        if (!out.empty())
            out += ";;";
        out += label + " (" + list + ")";
    }
    return CString(out);
}

CString open_file_filter() {
    return build_file_filter(1, {{"Job Files", "bin"},
                                 {"Gerber Files", "gb?;ge?;gt?;gm?;gko;gd?;gp?;pho;gbr;art"},
                                 {"NC Files", "drl;dr?;nc;xln;txt;rou"},
                                 {"Gerber Job Files", "gbrjob"},
                                 {"Quote Files", "rnq;xml"}});
}
