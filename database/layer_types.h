#pragma once
// The 152 layer type codes (0 to 151) with their three-letter abbreviations, the order in which
// type lists offer them, and the predicates on type codes that the layer predicates, checks,
// exports and netlist code use. Codes above 151 are not types (255 marks an invalid type read
// from a file); such codes have an empty abbreviation and fail every predicate.

#include "platform/CString.h"

class ITEM_LIST;

enum LayerType : int {
    k_lt_sig = 0,
    k_lt_pad = 1,
    k_lt_dri = 2,
    k_lt_via = 3,
    k_lt_vid = 4,
    k_lt_cpu = 5,
    k_lt_cpl = 6,
    k_lt_sku = 7,
    k_lt_skl = 8,
    k_lt_msu = 9,
    k_lt_msl = 10,
    k_lt_spu = 11,
    k_lt_spl = 12,
    k_lt_gd1 = 13, // GD1 to GD5: 13 to 17
    k_lt_gs1 = 18, // GS1 to GS5: 18 to 22
    k_lt_pw1 = 23, // PW1 to PW5: 23 to 27
    k_lt_ps1 = 28, // PS1 to PS5: 28 to 32
    k_lt_oth = 33,
    k_lt_bol = 34,
    k_lt_nfl = 35,
    k_lt_p01 = 36, // P01 to P99: 36 to 134
    k_lt_p99 = 134,
    k_lt_pth = 135,
    k_lt_nth = 136,
    k_lt_bli = 137,
    k_lt_bur = 138,
    k_lt_rou = 139,
    k_lt_rpe = 140,
    k_lt_rne = 141,
    k_lt_rpi = 142,
    k_lt_rni = 143,
    k_lt_pla = 144,
    k_lt_scg = 145,
    k_lt_stu = 146,
    k_lt_stl = 147,
    k_lt_cmu = 148,
    k_lt_cml = 149,
    k_lt_bdu = 150,
    k_lt_bdl = 151,
    k_lt_count = 152,
    k_lt_invalid = 255
};

// The 13 abbreviations of codes 0 to 12 in code order.
extern const char* const LAYER_TYPE_ABBREV[13];

// "SIG", "GD3", "P07", "BDL"...; the empty text for a code that is not a type.
CString layer_type_abbrev(int type);
// The type code of an abbreviation (case-insensitive; a longer text whose start names a numbered
// or a B/P type is accepted as that type); -1 when not recognised.
int layer_type_from_abbrev(const char* text);
// The 152 codes in the order in which type menus and lists offer them.
extern const unsigned char k_layer_type_list_order[k_lt_count];
// Adds the 152 abbreviations in list order.
void layer_type_list(ITEM_LIST& list);
// The name the Layers Table and the type picker use for it.
inline void layer_type_choice_list(ITEM_LIST& list) {
    layer_type_list(list);
}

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
