#pragma once
// What the shared prompts do when the user presses OK, without a window system: each function
// reads the typed texts, runs the checks of database/dialog_validators.h on the exchange and,
// only when every check passed, writes the caller's values. A failed exchange leaves every
// caller value as it was (the dialog stays open on the failed field). The Qt dialogs in
// app/dialogs/ call these from their OK button; tests call them directly.
// User-interface thread only (the unit state is process-wide).

#include "foundation/APP_SETTINGS.h"
#include "foundation/DATA_EXCHANGE.h"
#include "foundation/geometry_types.h"
#include "foundation/values_with_units.h"
#include "platform/CString.h"

#include <cstdint>
#include <functional>

// Control ids of the prompts' fields.
enum : int {
    k_id_number_edit = 1280, // the one edit of the number prompts
    k_id_second_edit = 1281, // the second edit of the two-value prompts (Y)
    k_id_x_edit = 1282,      // X of the point prompt
    k_id_first_x = 2086,     // the end points prompt, in the order of its fields
    k_id_first_y = 2040,
    k_id_second_x = 2085,
    k_id_second_y = 2042,
    k_id_text_edit = 1299,  // the text prompt
    k_id_undo_limit = 1280, // the undo memory limit (kilobytes)
    k_id_folder_edit = 102  // the folder picker's typed folder
};

// A length in database units as the prompts show it: in the current user unit with its
// decimals, trailing zeros removed.
CString db_length_text(int32_t db);

// CDialogDouble: parse_real of the text; with a validator a false answer fails with the value
// ("%.10g is not a valid value") and the range text. The target gets the value.
bool exchange_double(DATA_EXCHANGE& dx, const CString& text, double* target,
                     const std::function<bool(double)>& valid, const char* range);
// CDialogCoord: parse_length; valid decides; the failure is message_format (a first-step
// format, see coordinate_message) applied to the database-unit value.
bool exchange_coord(DATA_EXCHANGE& dx, const CString& text, int32_t* target, bool (*valid)(int32_t),
                    const CString& message_format);
// CDialogDim: ddv_coordinate or ddv_dimension; then db_target gets parse_length of the text or
// value_target the number and unit as typed (exactly one of them is given).
bool exchange_dim(DATA_EXCHANGE& dx, const CString& text, int32_t* db_target,
                  VALUE_WITH_UNITS* value_target, bool as_coordinate);
// CDialogInt: a whole integer; min < max also bounds it ("Please enter an integer between
// %d and %d."); min == max takes any integer.
bool exchange_int(DATA_EXCHANGE& dx, const CString& text, int32_t* target, int32_t min,
                  int32_t max);
// The same check for the field with control id `id`.
bool exchange_int_field(DATA_EXCHANGE& dx, int id, const CString& text, int32_t* target,
                        int32_t min, int32_t max);
// CDialogEndpoints: texts {x1, y1, x2, y2} (the last two ignored without a second point); each
// within +/-1,000,000,000 database units; the two points must differ. The points are written
// only after every check passed.
bool exchange_endpoints(DATA_EXCHANGE& dx, const CString texts[4], lPOINT* first, lPOINT* second);
// The cross-check of the two-value prompts: an error text, or null when the pair is good.
using PAIR_CHECK = std::function<const char*(const VALUE_WITH_UNITS&, const VALUE_WITH_UNITS&)>;
// CDialogTwoDims: both texts pass ddv_length, are read with their units and cross-checked.
bool exchange_two_dims(DATA_EXCHANGE& dx, const CString texts[2], VALUE_WITH_UNITS* first,
                       VALUE_WITH_UNITS* second, const PAIR_CHECK& check);
// CDialogTwoAreas: both texts are areas greater than 0 in a known unit ("Must be larger
// than 0"), then cross-checked.
bool exchange_two_areas(DATA_EXCHANGE& dx, const CString texts[2], VALUE_WITH_UNITS* first,
                        VALUE_WITH_UNITS* second, const PAIR_CHECK& check);
// CDialogXY: flags bit 0 / bit 1 make X / Y a length checked by valid (default: the coordinate
// range) with the message function; an unflagged field is parse_real rounded halves away from
// zero, unchecked.
bool exchange_xy(DATA_EXCHANGE& dx, const CString& x_text, const CString& y_text, uint32_t flags,
                 bool (*valid)(int32_t), void (*message)(CString& out), lPOINT* target);
// CTextDialog: a validator's false answer fails with "Not a valid value".
bool exchange_text(DATA_EXCHANGE& dx, const CString& text,
                   const std::function<bool(CString)>& valid, CString* target);

// The dimension-or-percent check: the part before the first character not in "0123456789+-., "
// must be a number; a '%' there makes a percentage; otherwise the whole text as a length must lie
// within +/-1,000,000,000 database units.
bool is_dimension_or_percent_text(CString text);
struct DIM_OR_PERCENT {
    bool is_percent = false;
    VALUE_WITH_UNITS value;
    double percent = 0.0;
    CString to_text() const; // "12.5%" or the value's text
    void from_text(const CString& text);
};

// The undo memory form: the limit in kilobytes (0 .. 1000000, a real) and the prompt switch.
// On success the undo stack's limit becomes kilobytes x 1024 rounded (capped by the stack), the
// settings keep the new limit and the prompt switch.
bool exchange_undo_memory(DATA_EXCHANGE& dx, const CString& limit_text, bool prompt);
// The limit and the stack's current use in kilobytes with two decimals.
CString undo_kilobytes_text(uint32_t bytes);

// The folder picker's OK: the typed text (the browsed folder when empty); a doubled separator
// after the first character fails with "Invalid Folder"; a final separator goes; a missing
// folder fails with "Folder does not exist."; chosen becomes the folder with a final '/'.
bool exchange_chosen_folder(DATA_EXCHANGE& dx, CString typed, const CString& browsed,
                            CString* chosen);

// The ratio prompt of pads and polygons (CSelectPadsByRatio); its answers are kept in the
// settings between uses.
namespace settings_field {
inline constexpr Setting<int32_t> ratio_kind{3224};              // 0 aspect, 1 area ratio
inline constexpr Setting<int32_t> ratio_side{3228};              // 0 larger, 1 smaller
inline constexpr Setting<VALUE_WITH_UNITS> wall_thickness{3232}; // the stencil's
inline constexpr Setting<double> aspect_ratio_threshold{3248};
inline constexpr Setting<double> area_ratio_threshold{3256};
} // namespace settings_field
enum : int {
    k_id_wall_thickness = 2069,
    k_id_aspect_radio = 2070,
    k_id_area_radio = 2021,
    k_id_aspect_ratio = 1231,
    k_id_area_ratio = 2058,
    k_id_larger_radio = 2071,
    k_id_smaller_radio = 2072,
};
struct RATIO_CHOICE {
    int32_t kind = 0; // 0 aspect ratio, 1 area ratio
    int32_t side = 0; // 0 larger, 1 smaller
    CString wall_thickness, aspect_ratio, area_ratio;

    // The texts and radio indexes the settings keep.
    static RATIO_CHOICE from_settings();
};
// The ratio prompt's OK: the wall thickness must pass ddv_length; each ratio read with
// parse_real must be greater than 0 ("<value> is not a valid value"). Then the radio indexes,
// the thickness with its unit and both ratios go to the settings.
bool exchange_pads_by_ratio(DATA_EXCHANGE& dx, const RATIO_CHOICE& choice);

// Four coordinate fields of consecutive controls (first id + 0 .. + 3) and the values they stand
// for in database units.
struct FOUR_COORDS {
    CString texts[4];
    int32_t values[4] = {0, 0, 0, 0};

    // Saving: each text must be a coordinate within +/-1,000,000,000 database units (the
    // coordinate message on the failing control); then values are read from the texts.
    bool exchange(DATA_EXCHANGE& dx, int first_id);
    // The texts read as lengths (a unit word after the number is honoured).
    void to_values(int32_t out[4]) const;
    // The texts become the values in the user unit with its decimals, trailing zeros removed.
    void from_values(const int32_t v[4]);
};
