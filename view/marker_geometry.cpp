/*
 * Builds a marker by taking items from a field list in a fixed order: layer number, keyword, then
 * two coordinates for a position or four for an arrow. The box keeps the coordinates as given, and
 * raw_location rounds them without applying the scale.
 */
#include "view/marker_geometry.h"

#include "foundation/ITEM_LIST.h"
#include "foundation/c_number.h"
#include "foundation/exceptions.h"
#include "foundation/keywords.h"
#include "foundation/number_text.h"
#include "polyops/polygon_offset.h"

#include <cmath>

namespace {

const char* const k_marker_keywords[] = {"Position", "Arrow", nullptr};

// The next item; a missing one refuses the marker, naming the field.
CString take_field(ITEM_LIST& fields, const char* what) {
    CString item;
    fields.take_next(item);
    if (item.IsEmpty())
        throw_error("Marker field list: the %s is missing", what);
    return item;
}

double take_real(ITEM_LIST& fields, const char* what) {
    return c_atof(take_field(fields, what).GetString());
}

} // namespace

dPOINT read_real_pair(ITEM_LIST& fields) {
    CString x, y;
    fields.take_next(x);
    fields.take_next(y);
    return {c_atof(x.GetString()), c_atof(y.GetString())};
}

GX_MARKER::GX_MARKER(ITEM_LIST& fields, double marker_scale) : scale(marker_scale) {
    if (!std::isfinite(marker_scale) || marker_scale <= 0)
        throw_error("Marker field list: the scale %g is not a positive number", marker_scale);
    const CString layer_text = take_field(fields, "layer number");
    const char* end = nullptr;
    const double layer_value = c_strtod(layer_text.GetString(), &end);
    // An unmoved end pointer means the text holds no number. The range test is negated so that NaN
    // fails it too.
    if (end == layer_text.GetString() || !(layer_value >= 0 && layer_value <= 255))
        throw_error("Marker field list: layer \"%s\" is not a layer number from 0 to 255",
                    layer_text.GetString());
    // The fraction is cut off, so "12.7" becomes layer 12.
    layer = int32_t(layer_value);
    CString keyword;
    fields.take_next(keyword);
    switch (find_keyword_prefix(keyword.GetString(), k_marker_keywords)) {
    case 1:
        kind = 1;
        // Both corners get the same point, which makes the box of a position empty.
        box[0] = box[2] = take_real(fields, "x of the position");
        box[1] = box[3] = take_real(fields, "y of the position");
        break;
    case 2:
        kind = 2;
        box[0] = take_real(fields, "first x of the arrow");
        box[1] = take_real(fields, "first y of the arrow");
        box[2] = take_real(fields, "second x of the arrow");
        box[3] = take_real(fields, "second y of the arrow");
        break;
    default:
        break; // an unknown kind: kind 0, zero box
    }
}

lPOINT GX_MARKER::raw_location() const {
    const lPOINT a{round_to_int_saturating(box[0]), round_to_int_saturating(box[1])};
    if (kind == 1 || kind == 3)
        return a;
    const lPOINT b{round_to_int_saturating(box[2]), round_to_int_saturating(box[3])};
    // The 64-bit sum cannot overflow, and the division drops halves toward zero: 3 and 6 give 4,
    // -3 and -6 give -4.
    return {int32_t((int64_t(a.x) + b.x) / 2), int32_t((int64_t(a.y) + b.y) / 2)};
}

void GX_MARKER::set_outlines(const lPOLYGROUP_CHAIN& chain, uint8_t flag, int w) {
    paint = flag;
    lPOLYGROUP_CHAIN copy(chain);
    // The offset runs on a copy, so the caller's chain is not altered and the marker keeps its old
    // outline if the offset throws.
    offset_group_chain(copy, w, false);
    outline = std::move(copy);
}
