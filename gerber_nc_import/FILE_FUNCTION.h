#pragma once
// The X2 ".FileFunction" attribute of a Gerber or drill file, mapped onto the program's layer
// types and a drill span.

#include "platform/CString.h"

#include <cstdint>
#include <vector>

struct FILE_FUNCTION {
    int32_t copper_layer = 0;
    uint8_t layer_kind = 255; // a layer type code; 255 when the text has fewer than two fields
    int32_t span_first = 0x7FFFFFFF;
    int32_t span_last = INT32_MIN;
    uint8_t plated = 1;
    // "MixedPlating": each tool says its plating; `plated` then says nothing of the holes.
    uint8_t mixed_plating = 0;
};

// Layer type codes the parser gives.
enum : uint8_t {
    k_layer_type_sig = 0,
    k_layer_type_dri = 2,
    k_layer_type_via = 3,
    k_layer_type_cpu = 5,
    k_layer_type_cpl = 6,
    k_layer_type_sku = 7,
    k_layer_type_skl = 8,
    k_layer_type_msu = 9,
    k_layer_type_msl = 10,
    k_layer_type_spu = 11,
    k_layer_type_spl = 12,
    k_layer_type_oth = 33,
    k_layer_type_bol = 34,
    k_layer_type_p01 = 36,
    k_layer_type_nth = 136,
    k_layer_type_rou = 139,
    k_layer_type_scg = 145,
    k_layer_type_cmu = 148,
    k_layer_type_cml = 149,
};

// text: the attribute from its name on, e.g. "FileFunction,Copper,L1,Top".
void ParseFileFunction(FILE_FUNCTION& out, const CString& text);
// The layer type the function gives its layer: the layer kind, except that a drill file of holes
// that are not plated ("NonPlated") makes a non-plated drill layer (NTH); 255 for none.
uint8_t file_function_layer_type(const FILE_FUNCTION& function);
// "Top" gives bottom = false, "Bot" true (case ignored); any other text false.
bool ParseTopBottom(const CString& text, bool& bottom);
// At least three fields, field 2 "Bot" (case ignored).
bool IsBottomSide(const std::vector<CString>& fields);
