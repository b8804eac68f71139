#pragma once
// Location and dimension annotations and the arrow element set: text and traces built from the
// text parameters and inserted on the insert layers as ordinary elements. A location writes the
// coordinates of a point beside a target pad; a dimension writes a measured length with its
// dimension line, arrowheads and end bars; an arrow is a closed head and a shaft. Each insertion
// is one undo step.
//
// The text parameters (font, height, aspect ratio, spacings, digits and the text and dimension
// flags) live in the settings record; the text angle and the tolerance text live here for the
// run of the program. Process-wide state; user-interface thread only. A failure part-way
// (an element that cannot be stored, a font that cannot be loaded) empties the pending tables
// and leaves the job as it was.

#include "database/TEXT_BLOCK.h"
#include "editing/text_commands.h"
#include "foundation/APP_SETTINGS.h"
#include "foundation/geometry_types.h"
#include "platform/CString.h"

#include <cstdint>
#include <vector>

namespace text_parameter_field {
// The option word of text and dimensions (flag bits below).
inline constexpr Setting<uint32_t> flags{28};
// The font of new text: an index into the stroke fonts of the catalogue (0 to 7).
inline constexpr Setting<uint8_t> font_index{103};
// The digits right of the decimal point of a dimension number (0 to 6).
inline constexpr Setting<uint32_t> digits{558};
// Character and line spacing of new text, database units.
inline constexpr Setting<int32_t> char_spacing{576};
inline constexpr Setting<int32_t> line_spacing{580};
// The height of new text.
inline constexpr Setting<VALUE_WITH_UNITS> height{2336};
// The aspect ratio of new text (0.1 to 10).
inline constexpr Setting<double> aspect_ratio{2740};
} // namespace text_parameter_field

// Bits of the option word.
enum : uint32_t {
    k_dim_exact_digits = 1u,   // digits are exact (else at most)
    k_dim_no_units = 2u,       // no unit name after the number ("Append units" cleared)
    k_dim_orient_largest = 4u, // horizontal-or-vertical picks the larger extent
    k_dim_extend_bars = 8u,    // end bars reach to the measured points
    k_dim_hor_vert = 16u,      // dimensions are horizontal or vertical only
    k_text_mirrored = 32u,     // new text is mirrored
    k_text_grouped = 64u,      // new text is a text block (else loose strokes)
};

// The text angle of new text and locations (degrees) and the tolerance text of dimensions.
extern double g_text_angle;
extern CString g_dimension_tolerance;
// The D code number of the last inserted text (0 none yet); kept for the run only.
extern int32_t g_last_text_dcode;
// Derived from the option word whenever it changes (update_dimension_style): bit 0 mirrored,
// bit 1 extend bars, bit 2 horizontal or vertical only, bit 3 grouped; the upper four bits are
// kept.
extern uint8_t g_dimension_style;
void update_dimension_style();

// The text height in database units (at least 1).
int32_t annotation_text_height();
// A length as dimension text: "%.*f" in the current user unit with the digits setting; unless
// the digits are exact, trailing zeros and then a trailing point go; "-0" becomes "0".
CString format_dimension_number(int32_t length);
// " " and the user unit's name, or empty when the option word says no units.
CString dimension_unit_suffix();
// The whole dimension text of a length: number, unit suffix and, with a tolerance text, " +",
// a backspace and "_" (the stroke fonts overprint them to a plus-minus sign) and the tolerance.
CString dimension_text(int32_t length);

// The arrowhead of a half text height h: half-width round(0.9 h), length round(3.1 half-width).
struct ARROWHEAD {
    int32_t length = 0;
    int32_t half_width = 0;
};
ARROWHEAD arrowhead_size(int32_t h);

// The D-code numbers of the text strokes (text height / 20) and of dimension lines (text
// height / 60), each rounded to whole mils (at least one), found or made; 0 when the D-code
// table refused (reported).
int annotation_text_dcode();
int annotation_line_dcode();

// What a dimension draws, before it is stored: the traces (dimension D code) and the text
// block's place, all in database units.
struct DIMENSION_PLAN {
    std::vector<END_PTS> lines;
    CString text;
    lPOINT text_origin;
    double text_angle = 0.0;
    bool text_below = false;     // the text did not fit between the arrows
    bool arrows_outside = false; // even the arrows did not fit: they point inwards
    lPOINT p1, p2;               // the measured points after the axis rule
};
// Plans the dimension of p1 -> p2 with its text placed by the text point; modifiers bit 0 Shift
// (toggles horizontal or vertical only), bit 1 Ctrl (toggles extend bars). False, with a message,
// for coincident points or a font that cannot be loaded.
bool plan_dimension(int modifiers, lPOINT p1, lPOINT p2, lPOINT text_point, DIMENSION_PLAN& plan);

// The location tool's click: a target pad at the point and its coordinates as text beside it
// (relative to the relative origin when the coordinates are shown relative). The number of
// elements inserted (0 when nothing was).
int insert_location(int32_t x, int32_t y);
// The dimension tool's third click (style: the text is a text block, else loose strokes); the
// new elements are committed selected. The number inserted.
int insert_dimension(int modifiers, lPOINT p1, lPOINT p2, lPOINT text_point, bool style);
// The arrow tool: a closed head with its tip at head and its base toward tail, and the shaft,
// in the dimension D code; committed selected. The number inserted (0 for coincident points).
int insert_arrow(lPOINT head, lPOINT tail);
// A text at a point with the text parameters (font, height, aspect, spacings, angle, mirrored)
// and a D code number, on the insertion layers, as one undo step: a text block, or loose strokes
// without `grouped`; committed selected when asked. The number of elements inserted (0 for an
// empty text, a D code that cannot be had, or no insertion layer: error 53).
int insert_text_at(lPOINT at, const CString& text, int dcode_number, bool grouped, bool select);
// The text of new text, set by the Add Text dialog (empty at start; kept for the run only).
extern CString g_default_text;
// The insert-text tool's click: the default text at the point in the text parameters (the font
// the Add Text dialog chose, any font of the catalogue), with the last text D code (while none
// was chosen, the D code new elements get) and grouped from the option word (a barcode is always
// a block), on the insertion layers, committed selected; one undo step. 0 for an empty default
// text or when nothing could be stored.
int insert_text_at_point(int32_t x, int32_t y);
// The Add Text dialog's starting values: the default text, font, height, spacings, aspect ratio,
// angle and mirrored flag, the D code new elements get; every field editable.
TEXT_CHANGE new_text_description();
// Whether new text is grouped (option bit 6).
bool new_text_grouped();
// Stores the Add Text dialog's answer as the defaults of new text: height (in the display unit),
// spacings, font (a catalogue name), aspect ratio, angle, text, the last text D code, the mirrored
// and grouped bits; the derived flags byte follows.
void store_new_text_defaults(const TEXT_CHANGE& values, bool grouped);

// A text block record (not linked) in the text parameters of the settings at an origin; a
// height above 0 replaces the parameters' height and a font index of 0 or more their font.
TEXT_BLOCK settings_text_record(const CString& text, lPOINT origin, int32_t height = 0,
                                int font = -1);
// Adds the record as a text block of the D code slot to pending table 2 on one layer, its strokes
// built; the caller commits. Throws KRV_EXCEPTION when the text cannot be drawn.
void add_text_block(int layer, const TEXT_BLOCK& record, int slot);
// The four traces of an arrow (three of the head, then the shaft), database units.
std::vector<END_PTS> arrow_segments(lPOINT head, lPOINT tail, int32_t half_text_height);

// The text parameter keys, in order: "Height", "Angle", "Mirrored", "Font", "CharSpacing",
// "LineSpacing", "MaxDigits", "ExactDigits", "ExtendBars", "HorOrVert", "AppendUnits",
// "AspectRatio".
extern const char* const k_text_parameter_keys[];
// Stores one "key=value" item into its setting. False (nothing changed) for an unknown key or a
// value out of range: lengths must be valid, digits 0 to 6, the aspect ratio 0.1 to 10, the font
// a stroke font of the catalogue.
bool set_text_parameter(const CString& item);
// Every item of a list "Key=Value, ..."; stops at the first refused item and returns it (empty
// when all were taken).
CString set_text_parameters(const char* list);
