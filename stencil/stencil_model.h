#pragma once
// Stencil models: how the paste pads of a board become stencil apertures. A model names a kind
// (homebase, inverted homebase, V homebase, custom pair, component, windows), the value texts
// that shape it, the reduce/expand values of every pad and the landings of one instance of the
// pattern. Sizes are kept as value texts (a length with an optional unit word, or a percentage
// of a base length) in their normal form and evaluated only when apertures are made.
//
// The definition text ("Korvath Stencil Definition V%d") is written and read here
// (stencil_definition.cpp); pair and component geometry live in stencil_pair_apertures.cpp and
// stencil_component_apertures.cpp; applying a model in stencil_apply.cpp; the windows step in
// stencil_windows.cpp. User-interface thread only.

#include "components/landing.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "platform/CString.h"

#include <cstdint>
#include <vector>

class lPOLY_COLLECTOR;

// Kind codes of a model.
enum STENCIL_KIND : int32_t {
    STENCIL_NONE = 0,
    STENCIL_HOMEBASE = 1,
    STENCIL_INVERTED_HOMEBASE = 2,
    STENCIL_HOMEBASE_V = 3,
    STENCIL_CUSTOM_PAIR = 4,
    STENCIL_COMPONENT = 5,
    STENCIL_WINDOWS = 6
};

// Most characters of a value text in normal form (the settings keep them in 15-byte slots).
inline constexpr int k_stencil_value_max = 14;

// Checks one value text and replaces it by its normal form ("%.10g%" for a percentage,
// "%.10g <unit>" for a length, "0" for zero). On failure the reason is appended to the text:
// "\nCheck syntax. Example: -10.0mil or 5%", " is too long (max 14 chars)" or " is too large".
bool is_valid_stencil_value(CString& text);

// The definition text's lines after the header (each trimmed of blanks and line ends); next()
// answers an empty text past the end.
class STENCIL_LINES {
public:
    explicit STENCIL_LINES(const char* text);
    CString next();
    bool at_end() const { return pos_ >= lines_.size(); }
    const std::vector<CString>& lines() const { return lines_; }

private:
    std::vector<CString> lines_;
    size_t pos_ = 0;
};

// Width and height of a reduced or expanded pad.
struct STENCIL_SIZE {
    int32_t w = 0;
    int32_t h = 0;
};

struct STENCIL_OPTIONS {
    CString reduce_expand[4]; // left, right, bottom, top
    int32_t segments_x = 2;   // NumberOfSegmentsX
    int32_t segments_y = 2;   // NumberOfSegmentsY
    int32_t amounts[4] = {0, 0, 0, 0}; // of the last apply_reduce_expand, same side order
    int32_t gap = 10000;      // between windows, database units
    int32_t radius = 0;       // corner radius, database units; 0 sharp
    bool facing_out = false;
    bool diagonal = false;
    uint8_t diagonal_mode = 0; // 0 CrossHatch, 1 Ascending, 2 Descending

    // The option fields from the stencil settings of g_app_settings.
    STENCIL_OPTIONS();

    // Evaluates the four texts against the pad size (percentages of w for left and right, of h
    // for bottom and top), stores the amounts and returns w + left + right, h + bottom + top.
    STENCIL_SIZE apply_reduce_expand(int w, int h);
    // ((right - left) / 2, (top - bottom) / 2) of the amounts, truncated toward zero.
    lPOINT centre_shift() const;
    // One or four comma-separated value texts; empty on success, else the error text.
    CString set_reduce_expand(const char* text);
    // The left value alone when all four are equal, else the four joined by ", ".
    CString reduce_expand_text() const;
    // An empty text sets 0; else a length text; true when 0 <= radius <= 1,000,000,000.
    bool set_corner_radius(const char* text);

    // Definition-text pieces.
    void write_trailer(std::vector<CString>& lines) const; // ReduceExpand, RoundedCorners
    void read_trailer(STENCIL_LINES& lines);
    CString reduce_expand_block() const;
    void read_reduce_expand_block(const CString& line);
    CString rounded_corners_block() const;
    void read_rounded_corners_block(const CString& line);
    CString windows_geometry_block() const;
    void read_windows_geometry_block(const CString& line);
};

class STENCIL_MODEL {
public:
    int32_t kind = STENCIL_NONE;
    STENCIL_OPTIONS options;
    LANDING_PATTERN pattern;
    CString homebase_nose;
    CString homebase_shoulder;
    CString inverted_nose;
    CString depth;
    CString feet;
    bool split = false;
    bool rounded = false;
    bool simple = false;
    // Windows: "%c %s" (shape letter, x and y sizes and the unit name); empty = every pad.
    CString model_shape;
    // CustomPair: the D code whose shape forms the pair; 0 = the pattern's custom shape.
    int32_t dcode = 0;

    // Kind 0, options from the settings, an empty pattern of mode 1, empty texts.
    STENCIL_MODEL();
    // The kind with its pattern mode (1 for a component, else 0); kinds 1 to 3 also take the
    // geometry texts and the Split, Rounded and Simple flags from the settings.
    explicit STENCIL_MODEL(int kind);

    // The first landing's outline box is narrower than tall, exactly when the first and the
    // last landing centres differ in y.
    bool facing_along_axis() const;
    // apply_reduce_expand with width and height exchanged before and after when swapped.
    STENCIL_SIZE reduced_size(int w, int h, bool swapped);

    // Geometry (stencil_pair_apertures.cpp, stencil_component_apertures.cpp).
    // The pair chain relative to the first landing; the single aperture stays in the
    // pattern's aperture chain. Throws KRV_EXCEPTION on invalid dimensions.
    lPOLYGROUP_CHAIN pair_apertures();
    // Replaces the pattern chain by the model's apertures; throws (the old chain then stays).
    void build_apertures();
    lPOLYGROUP_CHAIN component_apertures();

    // Definition text (stencil_definition.cpp). to_text gives an empty text for kind 0.
    CString to_text() const;
    // Fills the model (normally a default-constructed one); throws KRV_EXCEPTION.
    void from_text(const char* text);
    CString windows_to_text() const;
    CString homebase_to_text() const;
    CString inverted_homebase_to_text() const;
    CString homebase_v_to_text() const;
    CString custom_pair_to_text() const;
    CString component_to_text() const;
    void read_windows(STENCIL_LINES& lines);
    void read_homebase(STENCIL_LINES& lines);
    void read_inverted_homebase(STENCIL_LINES& lines);
    void read_homebase_v(STENCIL_LINES& lines);
    void read_custom_pair(STENCIL_LINES& lines);
    void read_component(STENCIL_LINES& lines);
    CString homebase_geometry_block() const;
    CString inverted_geometry_block() const;
    CString homebase_v_geometry_block() const;
    void read_homebase_geometry_block(const CString& line);
    void read_inverted_geometry_block(const CString& line);
    void read_homebase_v_geometry_block(const CString& line);

    // Applying (stencil_apply.cpp). apply: groups converted (kinds 1 to 5) or polygons made
    // (kind 6), 0 when nothing was made, -1 when refused or failed.
    int apply();
    // Apertures for every repeat of the landings among the selected pads, left in the pending
    // tables; the caller finishes.
    void apply_to_matches();
    // The model shape from the one selected pad, else empty.
    void take_shape_from_selection();
};

// The kind keyword of the definition text ("Windows", "Homebase", ...); empty for kind 0.
const char* stencil_kind_keyword(int kind);
// Throws KRV_EXCEPTION "Stencil definition syntax error:\n%s".
[[noreturn]] void stencil_syntax_error(const char* what);

// Landing pieces of the definition text.
// A database length as the display-unit text with the user's decimals, trailing zeros removed,
// a blank and the unit name.
CString format_length_with_unit(int db);
CString landing_shape_text(const APERTURE& aperture);
// Throws "Invalid landing shape" for an unusable text only through LANDING::build_outline; an
// unknown letter leaves the aperture undefined.
APERTURE landing_shape_from_text(const char* text);
CString landing_to_block(const LANDING& landing, bool as_rectangle);
LANDING landing_from_block(const CString& line);
void write_pair_landings(const LANDING_PATTERN& pattern, std::vector<CString>& lines);
void read_pair_landings(LANDING_PATTERN& pattern, STENCIL_LINES& lines);

// Pair and component geometry helpers (stencil_pair_apertures.cpp,
// stencil_component_apertures.cpp).
// A new group (tag -64) whose outline is the collector's polygon.
lPOLYGROUP* group_from_collector(lPOLY_COLLECTOR& collector);
// A new one-polygon group of the w x h rectangle centred on the origin (corners at -w/2 and
// w - w/2).
lPOLYGROUP* centred_rectangle_group(int w, int h);
// The aperture outline of one landing at the target size w x h, centred on the origin (the
// model gives the reduce/expand amounts: all 0 keeps the landing's own outline).
lPOLYGROUP_CHAIN component_landing_outline(const STENCIL_MODEL& model, const LANDING& landing,
                                           int w, int h);
