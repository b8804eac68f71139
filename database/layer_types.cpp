/*
 * Translates between layer type codes and their abbreviations, fills lists with them, and sorts
 * codes into groups. Both directions of translation share two tables for the fixed names and
 * compute the numbered families from code offsets. The predicates compare code ranges, so they
 * depend on the enum keeping each family consecutive. The wider predicates are built from the
 * narrower ones, and a change to one of those reaches them as well.
 */
#include "database/layer_types.h"

#include "foundation/ITEM_LIST.h"

#include <cctype>
#include <cstdlib>
#include <strings.h>

const char* const LAYER_TYPE_ABBREV[13] = {"SIG", "PAD", "DRI", "VIA", "VID", "CPU", "CPL",
                                           "SKU", "SKL", "MSU", "MSL", "SPU", "SPL"};

// A position here is a place in the list and the value is a type code, so reordering changes menus
// but no stored code. Each code must appear exactly once; the GS and PS families stand at the end.
const unsigned char k_layer_type_list_order[k_lt_count] = {
    0,   1,   2,   3,   4,   5,   6,   7,   8,   9,   10,  11,  12,  13,  14,  15,  16,  17,  23,
    24,  25,  26,  27,  36,  37,  38,  39,  40,  34,  33,  135, 136, 137, 138, 139, 140, 141, 142,
    143, 146, 147, 148, 149, 150, 151, 144, 145, 41,  42,  43,  44,  45,  46,  47,  48,  49,  50,
    51,  52,  53,  54,  55,  56,  57,  58,  59,  60,  61,  62,  63,  64,  65,  66,  67,  68,  69,
    70,  71,  72,  73,  74,  75,  76,  77,  78,  79,  80,  81,  82,  83,  84,  85,  86,  87,  88,
    89,  90,  91,  92,  93,  94,  95,  96,  97,  98,  99,  100, 101, 102, 103, 104, 105, 106, 107,
    108, 109, 110, 111, 112, 113, 114, 115, 116, 117, 118, 119, 120, 121, 122, 123, 124, 125, 126,
    127, 128, 129, 130, 131, 132, 133, 134, 35,  18,  19,  20,  21,  22,  28,  29,  30,  31,  32,
};

namespace {

struct NamedType {
    const char* abbrev;
    int code;
};

// Both translations search this table until the null abbreviation, so that entry must stay last.
// One new row serves both directions.
const NamedType k_named_types[] = {
    {"OTH", 33},  {"BOL", 34},  {"NFL", 35},  {"STU", 146}, {"STL", 147}, {"PTH", 135},
    {"NTH", 136}, {"BLI", 137}, {"BUR", 138}, {"ROU", 139}, {"RPE", 140}, {"RNE", 141},
    {"RPI", 142}, {"RNI", 143}, {"PLA", 144}, {"SCG", 145}, {"CMU", 148}, {"CML", 149},
    {"BDU", 150}, {"BDL", 151}, {nullptr, 0}};

// The number that text starts with (as atoi reads it) when it lies in lo..hi, else -1.
int numbered(const char* text, int lo, int hi) {
    const int n = std::atoi(text);
    return n >= lo && n <= hi ? n : -1;
}

} // namespace

CString layer_type_abbrev(int type) {
    if (type >= 0 && type <= 12)
        return LAYER_TYPE_ABBREV[type];
    if (type >= k_lt_gd1 && type < k_lt_gs1)
        return format_string("GD%d", type - 12);
    // Each offset is one less than the first code of its family: code 20 gives "GS3", and 42 gives
    // "P07" below.
    if (type >= k_lt_gs1 && type < k_lt_pw1)
        return format_string("GS%d", type - 17);
    if (type >= k_lt_pw1 && type < k_lt_ps1)
        return format_string("PW%d", type - 22);
    if (type >= k_lt_ps1 && type < k_lt_oth)
        return format_string("PS%d", type - 27);
    if (type >= k_lt_p01 && type <= k_lt_p99)
        return format_string("P%02d", type - 35);
    for (const NamedType* t = k_named_types; t->abbrev; ++t)
        if (t->code == type)
            return t->abbrev;
    return CString();
}

int layer_type_from_abbrev(const char* text) {
    // At least two characters are required because the second is read below. This also makes
    // text[2] readable, if only as the terminator.
    if (!text || !text[0] || !text[1])
        return -1;
    // Whole names are compared before any prefix rule, so "PAD" is found here although the switch
    // below would reject it.
    for (int i = 0; i < 13; ++i)
        if (strcasecmp(text, LAYER_TYPE_ABBREV[i]) == 0)
            return i;
    for (const NamedType* t = k_named_types; t->abbrev; ++t)
        if (strcasecmp(text, t->abbrev) == 0)
            return t->code;
    const int second = std::toupper(static_cast<unsigned char>(text[1]));
    int n;
    switch (std::toupper(static_cast<unsigned char>(text[0]))) {
    case 'B':
        if (second != 'D')
            return -1;
        // Only a third letter U selects the upper type; "BD" alone or with another letter gives
        // BDL.
        return std::toupper(static_cast<unsigned char>(text[2])) == 'U' ? k_lt_bdu : k_lt_bdl;
    case 'G':
        if (second == 'D')
            return (n = numbered(text + 2, 1, 5)) < 0 ? -1 : 12 + n;
        if (second == 'S')
            return (n = numbered(text + 2, 1, 5)) < 0 ? -1 : 17 + n;
        return -1;
    case 'P':
        if (second == 'L')
            return k_lt_pla;
        if (second == 'T')
            return k_lt_pth;
        if (second == 'S')
            return (n = numbered(text + 2, 1, 5)) < 0 ? -1 : 27 + n;
        if (second == 'W')
            return (n = numbered(text + 2, 1, 5)) < 0 ? -1 : 22 + n;
        // The number starts right after the P, so "P7" and "P07" both give 42, while "P0" and
        // "P100" are outside 1 to 99 and give -1.
        if (std::isdigit(second))
            return (n = numbered(text + 1, 1, 99)) < 0 ? -1 : 35 + n;
        return -1;
    default:
        return -1;
    }
}

void layer_type_list(ITEM_LIST& list) {
    for (unsigned char type : k_layer_type_list_order)
        list.add(layer_type_abbrev(type));
}

bool is_in_type_family(int first, int type) {
    return first <= type && type <= first + 4;
}

bool is_drill_type(int type) {
    // NTH lies between PTH and BLI and therefore counts as a drill type, though is_electrical_type
    // leaves it out.
    return (type >= k_lt_dri && type <= k_lt_vid) || (type >= k_lt_pth && type <= k_lt_bur);
}

bool is_drill_or_pad_type(int type) {
    return type == k_lt_pad || is_drill_type(type);
}

bool is_via_type(int type) {
    return type == k_lt_via || type == k_lt_vid || type == k_lt_bli || type == k_lt_bur;
}

bool is_plated_drill_type(int type) {
    return type == k_lt_dri || type == k_lt_pth;
}

bool is_plated_hole_type(int type) {
    return type == k_lt_dri || type == k_lt_via || type == k_lt_pth || type == k_lt_bli;
}

bool is_rout_type(int type) {
    return type >= k_lt_rou && type <= k_lt_rni;
}

bool is_upper_side_type(int type) {
    return type == k_lt_cpu || type == k_lt_sku || type == k_lt_msu || type == k_lt_spu ||
           type == k_lt_cmu;
}

// The GS and PS families are left out, so is_copper_type and is_electrical_type are false for them
// too.
bool is_inner_copper_type(int type) {
    return is_in_type_family(k_lt_gd1, type) || is_in_type_family(k_lt_pw1, type) ||
           (type >= k_lt_p01 && type <= k_lt_p99);
}

bool is_copper_type(int type) {
    return type == k_lt_sig || type == k_lt_cpu || type == k_lt_cpl || is_inner_copper_type(type);
}

// VID and BUR qualify through is_via_type, although is_plated_hole_type does not include them.
bool is_electrical_type(int type) {
    return is_copper_type(type) || is_plated_drill_type(type) || type == k_lt_pad ||
           is_via_type(type);
}
