#include "database/layer_file_names.h"

#include "database/layer_types.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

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

// The words of a file name (without its folder and extension), lower case, split at '.', '-',
// '_' and blanks: "board.top.copper.none.3" gives board, top, copper, none, 3. With
// `at_capitals` also where a capital begins a word in lower case: "EtchLayer2Bottom" gives etch,
// layer2, bottom; a capital that ends a word stays in it ("SilkS", "SoldP").
std::vector<std::string> name_words(const std::string& stem, bool at_capitals = false) {
    std::vector<std::string> words;
    std::string word;
    const auto is_lower = [](char c) { return std::islower(static_cast<unsigned char>(c)) != 0; };
    const auto is_upper = [](char c) { return std::isupper(static_cast<unsigned char>(c)) != 0; };
    for (size_t i = 0; i < stem.size(); ++i) {
        const char c = stem[i];
        if (c == '.' || c == '-' || c == '_' || c == ' ') {
            if (!word.empty())
                words.push_back(word);
            word.clear();
            continue;
        }
        const bool starts_word = at_capitals && i > 0 && is_upper(c) && i + 1 < stem.size() &&
                                 is_lower(stem[i + 1]) && !is_upper(stem[i - 1]) &&
                                 std::isalnum(static_cast<unsigned char>(stem[i - 1]));
        if (starts_word && !word.empty()) {
            words.push_back(word);
            word.clear();
        }
        word += char(std::tolower(static_cast<unsigned char>(c)));
    }
    if (!word.empty())
        words.push_back(word);
    return words;
}

bool has_word(const std::vector<std::string>& words, const char* word) {
    return std::find(words.begin(), words.end(), word) != words.end();
}

// A drill file's name that says its holes are not plated: KiCad's "-NPTH", gEDA's
// "unplated-drill", pcb-rnd's ".unplated" (Excellon) and ".udrill" (its holes as Gerber).
bool names_unplated_holes(const std::vector<std::string>& words) {
    return has_word(words, "npth") || has_word(words, "unplated") || has_word(words, "nonplated") ||
           has_word(words, "udrill") || (has_word(words, "non") && has_word(words, "plated"));
}

// The type a file name's words give (cad_export_name_type); 255 when they say nothing.
//
// The layer names of the usual CAD exports that the extension and keyword tables do not know:
// KiCad ("board-F_Cu.gbr", "board-B_Mask.gbr", "board-Edge_Cuts.gbr", "board-NPTH.drl"),
// pcb-rnd ("board.top.copper.none.3.gbr", "board.bottom.mask.none.12.gbr", "board.plated.cnc",
// "board.unplated.cnc"), gEDA pcb ("board.front.gbr", "board.backmask.gbr",
// "board.plated-drill.cnc", "board.output_componentsilk.grb") and Eagle ("board.crc",
// "board.mil", "board.gml").
uint8_t type_from_name_words(const std::vector<std::string>& words, const std::string& ext) {
    static const NameType k_cad_extensions[] = {
        {"CRC", k_lt_spu}, {"CRS", k_lt_spl}, {"MIL", k_lt_bol}, {"GML", k_lt_bol}};
    for (const NameType& e : k_cad_extensions)
        if (strcasecmp(e.name, ext.c_str()) == 0)
            return e.type;
    // Drill programs first: their names carry no side.
    if (names_unplated_holes(words))
        return k_lt_nth;
    if (has_word(words, "pth") || has_word(words, "pdrill") ||
        (has_word(words, "plated") &&
         (strcasecmp(ext.c_str(), "cnc") == 0 || has_word(words, "drill"))))
        return k_lt_dri;
    // The outline: KiCad's "Edge_Cuts" (older: "PCB_Edges", "Edges_Pcb"), pcb-rnd's
    // ".global.boundary.".
    if ((has_word(words, "edge") && has_word(words, "cuts")) ||
        (has_word(words, "edges") && has_word(words, "pcb")) || has_word(words, "outline") ||
        has_word(words, "profile") || has_word(words, "boundary"))
        return k_lt_bol;
    // Older KiCad names its sides "Cmp" and "Cop" (component and copper side): "-SilkS_Cmp",
    // "-Mask_Cop".
    bool top = false, bottom = false;
    for (const std::string& w : words) {
        top = top || w == "f" || w == "top" || w == "front" || w == "cmp";
        bottom = bottom || w == "b" || w == "bottom" || w == "back" || w == "cop";
    }
    if (top != bottom) {
        // A side word and a function word: KiCad's F and B with Cu, Mask, SilkS, Paste;
        // pcb-rnd's top and bottom with copper, mask, silk, paste.
        struct Function {
            const char* word;
            uint8_t top, bottom;
        };
        static const Function k_functions[] = {
            {"cu", k_lt_cpu, k_lt_cpl},    {"copper", k_lt_cpu, k_lt_cpl},
            {"mask", k_lt_msu, k_lt_msl},  {"soldermask", k_lt_msu, k_lt_msl},
            {"silks", k_lt_sku, k_lt_skl}, {"silkscreen", k_lt_sku, k_lt_skl},
            {"silk", k_lt_sku, k_lt_skl},  {"legend", k_lt_sku, k_lt_skl},
            {"paste", k_lt_spu, k_lt_spl}, {"solderpaste", k_lt_spu, k_lt_spl},
            {"soldp", k_lt_spu, k_lt_spl}, {"etch", k_lt_cpu, k_lt_cpl},
        };
        for (const Function& f : k_functions)
            if (has_word(words, f.word))
                return top ? f.top : f.bottom;
        // gEDA pcb's outer copper is the side alone: "board.front.gbr", "board.back.gbr".
        if (words.size() >= 2 && (words.back() == "front" || words.back() == "back"))
            return top ? k_lt_cpu : k_lt_cpl;
    } else if (!top) {
        // One word for side and function: gEDA pcb's "frontmask", its older "componentsilk"
        // (component side) and "soldermask" (solder side).
        static const NameType k_joined[] = {
            {"frontmask", k_lt_msu},     {"backmask", k_lt_msl},      {"frontsilk", k_lt_sku},
            {"backsilk", k_lt_skl},      {"frontpaste", k_lt_spu},    {"backpaste", k_lt_spl},
            {"componentmask", k_lt_msu}, {"componentsilk", k_lt_sku}, {"componentpaste", k_lt_spu},
            {"soldermask", k_lt_msl},    {"soldersilk", k_lt_skl},    {"solderpaste", k_lt_spl},
        };
        for (const std::string& w : words)
            for (const NameType& j : k_joined)
                if (w == j.name)
                    return j.type;
    }
    // The copper of KiCad's ".pho" plots of old, named by the side alone: "-Component" on top,
    // "-Copper" at the bottom.
    const bool pho = strcasecmp(ext.c_str(), "pho") == 0;
    if (pho && words.size() >= 2 && words.back() == "component")
        return k_lt_cpu;
    if (pho && words.size() >= 2 && words.back() == "copper")
        return k_lt_cpl;
    // Inner copper: KiCad's "In1_Cu" (older: "Inner1"), pcb-rnd's "intern.copper", gEDA's
    // "group1".
    const auto numbered = [&words](const char* prefix) {
        const size_t n = std::strlen(prefix);
        return std::any_of(words.begin(), words.end(), [&](const std::string& w) {
            return w.size() > n && w.compare(0, n, prefix) == 0 && digits_only(w.substr(n));
        });
    };
    if (has_word(words, "cu") || has_word(words, "copper") || has_word(words, "etch") ||
        numbered("group") || numbered("inner"))
        return k_lt_sig;
    // Drawings and user layers of KiCad (older: "Drawings", "Comments", "Eco1"), gEDA's
    // fabrication drawing, the assembly and drill drawings of VeriBest ("AssemblyTop",
    // "DrillDrawingThrough").
    static const char* const k_other[] = {
        "fab",  "courtyard", "crtyd",    "adhes", "adhesive", "user",     "margin", "dwgs",
        "cmts", "drawings",  "comments", "eco1",  "eco2",     "assembly", "assy",   "drawing"};
    for (const char* o : k_other)
        if (has_word(words, o))
            return k_lt_oth;
    return 255;
}

// The type of the usual CAD export names (above), 255 when the name says nothing. Names that
// run their words together with capitals (VeriBest's "EtchLayer2Bottom", "AssemblyTop") are
// split at them only when the name says nothing otherwise, so that a board named "BackPlane"
// keeps the side its "-F_Cu" gives.
uint8_t cad_export_name_type(const std::string& stem, const std::string& ext) {
    const uint8_t type = type_from_name_words(name_words(stem), ext);
    return type != 255 ? type : type_from_name_words(name_words(stem, true), ext);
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
    std::string stem = dot == std::string::npos ? file : file.substr(0, dot);
    if (!ext.empty()) {
        for (const NameType& e : k_extensions)
            if (strcasecmp(e.name, ext.c_str()) == 0)
                // A drill file whose name says its holes are not plated is that kind of drill.
                return e.type == k_lt_dri && (names_unplated_holes(name_words(stem)) ||
                                              names_unplated_holes(name_words(stem, true)))
                           ? k_lt_nth
                           : e.type;
        if (ext.size() > 2 && strncasecmp(ext.c_str(), "GP", 2) == 0 && digits_only(ext.substr(2)))
            return 36;
        if (ext.size() > 2 && strncasecmp(ext.c_str(), "GM", 2) == 0 && digits_only(ext.substr(2)))
            return 33;
    }
    std::string upper = stem;
    for (char& c : upper)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    for (const NameType& k : k_keywords)
        if (upper == k.name)
            return k.type;
    if (ext.empty())
        return cad_export_name_type(stem, ext);
    // Only a whole abbreviation counts ("P" with a number 1 to 99 too): the abbreviation reader
    // also takes longer texts that merely start like one.
    const int type = layer_type_from_abbrev(ext.c_str());
    if (type < 0 || type >= k_lt_count)
        return cad_export_name_type(stem, ext);
    const bool numbered_p = (ext[0] == 'P' || ext[0] == 'p') && ext.size() <= 3 &&
                            digits_only(ext.substr(1)) && std::stoi(ext.substr(1)) >= 1;
    if (numbered_p || layer_type_abbrev(type).CompareNoCase(ext.c_str()) == 0)
        return uint8_t(type);
    return cad_export_name_type(stem, ext);
}
