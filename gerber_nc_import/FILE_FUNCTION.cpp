/*
 * Turns the comma-separated text of a file-function attribute into a layer kind, a copper layer
 * number, a drill span and plating flags. ParseFileFunction takes the function name from the
 * second field and reads the later ones by position, which differs between functions.
 * file_function_layer_type then derives the final layer type, which for drill files also depends
 * on the plating.
 */
#include "gerber_nc_import/FILE_FUNCTION.h"

#include "foundation/StringUtil.h"
#include "foundation/c_number.h"

#include <algorithm>

namespace {

std::vector<CString> split_fields(const CString& text) {
    std::vector<char> found;
    return split_any_of(text, ",", found);
}

bool same(const CString& a, const char* b) {
    return a.CompareNoCase(b) == 0;
}

// Integers of the span; anything not a number reads as 0, which is outside the span range.
int field_int(const CString& f) {
    int v = 0;
    const char* end = nullptr;
    return c_scan_int(f.GetString(), &v, &end) ? v : 0;
}

} // namespace

bool ParseTopBottom(const CString& text, bool& bottom) {
    // With any other text the result is false and bottom keeps the value the caller gave it.
    if (same(text, "Top")) {
        bottom = false;
        return true;
    }
    if (same(text, "Bot")) {
        bottom = true;
        return true;
    }
    return false;
}

bool IsBottomSide(const std::vector<CString>& fields) {
    return fields.size() >= 3 && !same(fields[2], "Top") && same(fields[2], "Bot");
}

void ParseFileFunction(FILE_FUNCTION& out, const CString& text) {
    // Reset first, so text with fewer than two fields leaves the defaults and nothing from an
    // earlier parse.
    out = FILE_FUNCTION{};
    const std::vector<CString> f = split_fields(text);
    if (f.size() < 2)
        return;
    const CString& function = f[1];
    const size_t n = f.size();
    if (same(function, "Copper")) {
        out.layer_kind = k_layer_type_sig;
        // "L2" gives 2; the length test makes sure something follows the letter.
        if (n > 2 && f[2].GetLength() >= 2 && (f[2][0] == 'L' || f[2][0] == 'l'))
            out.copper_layer = field_int(f[2].Mid(1));
        // The outer sides are tested before "Plane", so a plane on the top or bottom keeps its
        // side's kind.
        if (n > 3 && same(f[3], "Top"))
            out.layer_kind = k_layer_type_cpu;
        else if (n > 3 && same(f[3], "Bot"))
            out.layer_kind = k_layer_type_cpl;
        else if (n > 4 && f[4] == "Plane")
            out.layer_kind = k_layer_type_p01;
    } else if (same(function, "Component")) {
        // The side is the fourth field here, after the layer, but the third for mask, legend and
        // paste.
        out.layer_kind = (n > 3 && same(f[3], "Bot")) ? k_layer_type_cml : k_layer_type_cmu;
    } else if (same(function, "Soldermask")) {
        out.layer_kind = (n > 2 && same(f[2], "Bot")) ? k_layer_type_msl : k_layer_type_msu;
    } else if (same(function, "Legend")) {
        out.layer_kind = (n > 2 && same(f[2], "Bot")) ? k_layer_type_skl : k_layer_type_sku;
    } else if (same(function, "Paste")) {
        out.layer_kind = (n > 2 && same(f[2], "Bot")) ? k_layer_type_spl : k_layer_type_spu;
    } else if (same(function, "Scoring")) {
        out.layer_kind = k_layer_type_scg;
    } else if (same(function, "Profile")) {
        out.layer_kind = k_layer_type_bol;
    } else if (same(function, "Viafill")) {
        out.layer_kind = k_layer_type_via;
    } else if (same(function, "Plated") || same(function, "NonPlated") ||
               same(function, "MixedPlating")) {
        // A file of plated and non-plated holes (each tool says which) is a drill file too.
        out.layer_kind = k_layer_type_dri;
        // Mixed plating counts as plated too; mixed_plating tells the two apart.
        out.plated = same(function, "NonPlated") ? 0 : 1;
        out.mixed_plating = same(function, "MixedPlating") ? 1 : 0;
        if (n >= 4) {
            const int a = field_int(f[2]);
            const int b = field_int(f[3]);
            // A span is taken only when both ends are in range, and is put in order: 4,1 becomes 1
            // to 4.
            if (a >= 1 && a <= 255 && b >= 1 && b <= 255) {
                out.span_first = std::min(a, b);
                out.span_last = std::max(a, b);
            }
        }
        if (n >= 6 && same(f[5], "Rout"))
            out.layer_kind = k_layer_type_rou;
    } else {
        out.layer_kind = k_layer_type_oth;
    }
}

uint8_t file_function_layer_type(const FILE_FUNCTION& function) {
    // Only drill files change: a non-plated rout file keeps its rout kind.
    if (function.layer_kind == k_layer_type_dri && !function.plated)
        return k_layer_type_nth;
    return function.layer_kind;
}
