#include "database/layer_file_names.h"

#include "database/layer_types.h"

#include <cctype>
#include <cstring>
#include <string>
#include <strings.h>

namespace {

struct NameType {
    const char* name;
    uint8_t type;
};

// Searched in this order; the first match wins.
constexpr NameType k_extensions[] = {
    {"DRI", 2},       {"NCD", 2},       {"TOP", 5},  {"BOT", 6},      {"MST", 9},
    {"MSB", 10},      {"SLK", 7},       {"GND", 36}, {"PWR", 36},     {"OLN", 34},
    {"CMP", 5},       {"SOL", 6},       {"STC", 9},  {"STS", 10},     {"PLC", 7},
    {"PLS", 8},       {"DRD", 2},       {"GTL", 5},  {"GBL", 6},      {"GTS", 9},
    {"GBS", 10},      {"GTP", 11},      {"GBP", 12}, {"GTO", 7},      {"GBO", 8},
    {"GDD", 33},      {"DRL", 2},       {"SMT", 9},  {"SMB", 10},     {"SST", 7},
    {"SSB", 8},       {"SPT", 11},      {"SPB", 12}, {"AST", 33},     {"ASB", 33},
    {"TAP", 2},       {"OUTLINE", 34},  {"GKO", 34}, {"TSK", 7},      {"BSK", 8},
    {"TSM", 9},       {"BSM", 10},      {"MSK", 9},  {"BOTMASK", 10}, {"TOPMASK", 9},
    {"BOTPASTE", 12}, {"TOPPASTE", 11}, {"BSP", 12}, {"TSP", 11},     {"BOTSILK", 8},
    {"TOPSILK", 7},   {"GPT", 33},      {"GPB", 33}, {"FAB", 33},     {"BOTASSY", 33},
    {"TOPASSY", 33},
};

constexpr NameType k_keywords[] = {
    {"BOTTOM", 6},   {"TOP", 5},           {"MASK_BOT", 10},  {"MASK_TOP", 9},     {"SILK_BOT", 8},
    {"SILK_TOP", 7}, {"SOLDER", 6},        {"COMP", 5},       {"SSTOP", 7},        {"SMTOP", 9},
    {"SMBOT", 10},   {"FABDWG", 33},       {"FAB", 33},       {"BOTTOM MASK", 10}, {"TOP MASK", 9},
    {"TOP SILK", 7}, {"BOTTOM PASTE", 12}, {"TOP PASTE", 11},
};

bool digits_only(const std::string& text) {
    if (text.empty())
        return false;
    for (const char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    return true;
}

} // namespace

uint8_t layer_type_from_file_name(const char* path) {
    if (!path)
        return 255;
    const std::string full(path);
    const size_t name_start = full.find_last_of("/\\:");
    const std::string file = name_start == std::string::npos ? full : full.substr(name_start + 1);
    const size_t dot = file.find_last_of('.');
    const std::string ext = dot == std::string::npos ? std::string() : file.substr(dot + 1);
    if (!ext.empty()) {
        for (const NameType& e : k_extensions)
            if (strcasecmp(e.name, ext.c_str()) == 0)
                return e.type;
        if (ext.size() > 2 && strncasecmp(ext.c_str(), "GP", 2) == 0 && digits_only(ext.substr(2)))
            return 36;
        if (ext.size() > 2 && strncasecmp(ext.c_str(), "GM", 2) == 0 && digits_only(ext.substr(2)))
            return 33;
    }
    std::string stem = dot == std::string::npos ? file : file.substr(0, dot);
    for (char& c : stem)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    for (const NameType& k : k_keywords)
        if (stem == k.name)
            return k.type;
    if (ext.empty())
        return 255;
    // Only a whole abbreviation counts ("P" with a number 1 to 99 too): the abbreviation reader
    // also takes longer texts that merely start like one.
    const int type = layer_type_from_abbrev(ext.c_str());
    if (type < 0 || type >= k_lt_count)
        return 255;
    const bool numbered_p = (ext[0] == 'P' || ext[0] == 'p') && ext.size() <= 3 &&
                            digits_only(ext.substr(1)) && std::stoi(ext.substr(1)) >= 1;
    return numbered_p || layer_type_abbrev(type).CompareNoCase(ext.c_str()) == 0 ? uint8_t(type)
                                                                                 : uint8_t(255);
}
