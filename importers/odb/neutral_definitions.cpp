/*
 * Turns the text of the four definition files into plain records, without touching the disk or the
 * job. The file readers pass a lambda to one shared line loop, which hands over each trimmed line
 * with its number so that a failing line can be quoted in the error. D codes take two stages:
 * read_neutral_dcodes keeps the text by number, and parse_neutral_dcode splits one definition on
 * request, so a bad shape does not show until then.
 */
#include "importers/odb/neutral_definitions.h"

#include "foundation/StringUtil.h"
#include "foundation/c_number.h"

#include <cctype>
#include <cstdlib>
#include <sstream>

namespace {

// Calls `take` with each trimmed, non-blank line and its number (blank lines counted).
template <class F> void for_each_line(const std::string& text, F take) {
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        ++number;
        const std::string line = trim_std_string(raw);
        if (!line.empty())
            take(line, number);
    }
}

[[noreturn]] void syntax_error(const char* file, int number, const std::string& line,
                               const std::string& why) {
    throw NEUTRAL_SYNTAX_ERROR("Import neutral error: " + why + "\nFile: " + file + " line " +
                               std::to_string(number) + ": " + line);
}

std::vector<std::string> items_of(const std::string& line) {
    std::vector<std::string> out;
    for (const CString& item : StringUtil::Split(CString(line.c_str()), ','))
        out.emplace_back(item.GetString());
    return out;
}

// The cast matters: tolower is undefined for a negative char, which a non-ASCII byte can be.
std::string lower(std::string s) {
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

} // namespace

std::string read_neutral_job_units(const std::string& text) {
    std::string unit;
    for_each_line(text, [&unit](const std::string& line, int number) {
        // A line needs exactly one '=', whatever its key, so a stray line fails the whole file.
        const size_t eq = line.find('=');
        if (eq == std::string::npos || line.find('=', eq + 1) != std::string::npos)
            syntax_error("Job.txt", number, line, "Invalid syntax");
        if (trim_std_string(line.substr(0, eq)) != "Units")
            return;
        const std::string value = lower(trim_std_string(line.substr(eq + 1)));
        // A word outside this list leaves `unit` as it was: "Units = MM" gives "mm", while a lone
        // "Units = feet" ends in the missing-units error below. Of several known words the last
        // wins.
        for (const char* word : {"inches", "mils", "cm", "mm", "micron"})
            if (value == word)
                unit = word;
    });
    if (unit.empty())
        throw NEUTRAL_SYNTAX_ERROR("Missing \"Units\"");
    return unit;
}

std::vector<NEUTRAL_LAYER_RECORD> read_neutral_layers_setup(const std::string& text) {
    std::vector<NEUTRAL_LAYER_RECORD> out;
    for_each_line(text, [&out](const std::string& line, int number) {
        const std::vector<std::string> items = items_of(line);
        if (items.size() < 6)
            syntax_error("LayersSetup.txt", number, line, "Expected at least 6 items");
        const std::string& id = items[0];
        // A letter and one to nine digits, so the number is at most 999999999 and fits an int:
        // "L12" gives letter 'L' and id 12.
        bool ok = id.size() >= 2 && id.size() <= 10 &&
                  std::isalpha(static_cast<unsigned char>(id[0]));
        for (size_t i = 1; ok && i < id.size(); ++i)
            ok = std::isdigit(static_cast<unsigned char>(id[i])) != 0;
        if (!ok)
            syntax_error("LayersSetup.txt", number, line,
                         "a layer identifier is a letter and a number: " + id);
        NEUTRAL_LAYER_RECORD r;
        r.letter = id[0];
        r.id = c_atoi(id.c_str() + 1);
        r.negative = items[1] == "N";
        r.type = items[2];
        r.active = items[3] == "On";
        r.colour = unsigned(std::strtoul(items[4].c_str(), nullptr, 16));
        r.name = items[5];
        out.push_back(r);
    });
    return out;
}

std::vector<NEUTRAL_TOOL_RECORD> read_neutral_tools(const std::string& text) {
    std::vector<NEUTRAL_TOOL_RECORD> out;
    for_each_line(text, [&out](const std::string& line, int number) {
        const std::vector<std::string> items = items_of(line);
        if (items.size() < 3)
            syntax_error("Tools.txt", number, line, "Expected at least 3 items");
        if (items[0].empty() || items[0][0] != 'T')
            syntax_error("Tools.txt", number, line, "Invalid syntax");
        NEUTRAL_TOOL_RECORD t;
        t.number = c_atoi(items[0].c_str() + 1);
        // The diameter may carry an axis letter in front: "T5,X0.3,Plated" gives tool 5 with
        // diameter 0.3.
        const char* d = items[1].c_str();
        if (*d == 'X' || *d == 'Y')
            ++d;
        t.diameter = c_atof(d);
        t.hole_type = items[2];
        out.push_back(t);
    });
    return out;
}

std::map<int, std::string> read_neutral_dcodes(const std::string& text) {
    std::map<int, std::string> out;
    for_each_line(text, [&out](const std::string& line, int number) {
        const size_t comma = line.find(',');
        // At least two characters must stand before the comma, which also makes line[1] valid. For
        // "D10,C,0.5" the comma is at 3, the key is 10 and the text "C,0.5".
        if (comma == std::string::npos || comma < 2 ||
            !std::isdigit(static_cast<unsigned char>(line[1])))
            syntax_error("DCodes.txt", number, line, "Invalid syntax");
        out[c_atoi(line.c_str() + 1)] = trim_std_string(line.substr(comma + 1));
    });
    return out;
}

NEUTRAL_DCODE_DEFINITION parse_neutral_dcode(int number, const std::string& definition) {
    NEUTRAL_DCODE_DEFINITION d;
    d.items = items_of(definition);
    // An empty definition becomes a null character, which no case takes, so it throws as an
    // unknown shape.
    d.shape = d.items.empty() || d.items[0].empty() ? '\0' : d.items[0][0];
    size_t flag_items = 0;
    switch (d.shape) {
    case 'C': case 'S': case 'R': case 'O': case 'D': case 'E':
        flag_items = 5;
        break;
    case 'H':
        flag_items = 7;
        break;
    case 'Q':
        flag_items = 6;
        break;
    case 'M':
        flag_items = 4;
        break;
    case 'F':
    case '?':
        break;
    default:
        throw NEUTRAL_SYNTAX_ERROR("Import neutral error: Unknown shape type: " + definition +
                                   "\nFile: DCodes.txt D" + std::to_string(number));
    }
    if (d.shape != '?' && d.items.size() < 2)
        throw NEUTRAL_SYNTAX_ERROR("Import neutral error: Expected at least 2 items\nFile: "
                                   "DCodes.txt D" + std::to_string(number) + ": " + definition);
    // The flag depends on the exact count, not on what the items hold: 'C' sets it with 5 items
    // but not with 4 or 6, while 'F' and '?' leave flag_items at 0 and never set it.
    d.extra_flag = flag_items != 0 && d.items.size() == flag_items;
    return d;
}
