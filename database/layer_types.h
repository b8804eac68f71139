#pragma once
// The 152 layer type codes (0 to 151) with their three-letter abbreviations, the order in which
// type lists offer them, and the predicates on type codes that the layer predicates, checks,
// exports and netlist code use. Codes above 151 are not types (255 marks an invalid type read
// from a file); such codes have an empty abbreviation and fail every predicate.

#include "platform/CString.h"

class ITEM_LIST;

enum LAYER_TYPE : int {
    LT_SIG = 0,
    LT_PAD = 1,
    LT_DRI = 2,
    LT_VIA = 3,
    LT_VID = 4,
    LT_CPU = 5,
    LT_CPL = 6,
    LT_SKU = 7,
    LT_SKL = 8,
    LT_MSU = 9,
    LT_MSL = 10,
    LT_SPU = 11,
    LT_SPL = 12,
    LT_GD1 = 13, // GD1 to GD5: 13 to 17
    LT_GS1 = 18, // GS1 to GS5: 18 to 22
    LT_PW1 = 23, // PW1 to PW5: 23 to 27
    LT_PS1 = 28, // PS1 to PS5: 28 to 32
    LT_OTH = 33,
    LT_BOL = 34,
    LT_NFL = 35,
    LT_P01 = 36, // P01 to P99: 36 to 134
    LT_P99 = 134,
    LT_PTH = 135,
    LT_NTH = 136,
    LT_BLI = 137,
    LT_BUR = 138,
    LT_ROU = 139,
    LT_RPE = 140,
    LT_RNE = 141,
    LT_RPI = 142,
    LT_RNI = 143,
    LT_PLA = 144,
    LT_SCG = 145,
    LT_STU = 146,
    LT_STL = 147,
    LT_CMU = 148,
    LT_CML = 149,
    LT_BDU = 150,
    LT_BDL = 151,
    LT_COUNT = 152,
    LT_INVALID = 255
};

// The 13 abbreviations of codes 0 to 12 in code order.
extern const char* const LAYER_TYPE_ABBREV[13];

// "SIG", "GD3", "P07", "BDL"...; the empty text for a code that is not a type.
CString layer_type_abbrev(int type);
// The type code of an abbreviation (case-insensitive; a longer text whose start names a numbered
// or a B/P type is accepted as that type); -1 when not recognised.
int layer_type_from_abbrev(const char* text);
// The 152 codes in the order in which type menus and lists offer them.
extern const unsigned char LAYER_TYPE_LIST_ORDER[LT_COUNT];
// Adds the 152 abbreviations in list order.
void layer_type_list(ITEM_LIST& list);

// first <= type <= first + 4: one of the five-member families GD, GS, PW, PS.
bool is_in_type_family(int first, int type);

bool is_drill_type(int type);        // DRI, VIA, VID, PTH, NTH, BLI, BUR
bool is_drill_or_pad_type(int type); // the drill types and PAD
bool is_via_type(int type);          // VIA, VID, BLI, BUR
bool is_plated_drill_type(int type); // DRI, PTH
bool is_plated_hole_type(int type);  // DRI, VIA, PTH, BLI
bool is_rout_type(int type);         // ROU, RPE, RNE, RPI, RNI
bool is_upper_side_type(int type);   // CPU, SKU, MSU, SPU, CMU
bool is_inner_copper_type(int type); // GD1-GD5, PW1-PW5, P01-P99
bool is_copper_type(int type);       // SIG, CPU, CPL and the inner copper types
// The copper types, DRI, PTH, PAD and the via types.
bool is_electrical_type(int type);
