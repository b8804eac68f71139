#pragma once
// The aperture record: the shape of a plotter's light spot or of a drill. One APERTURE per D
// code lives in the D-code table; many others are temporaries. Sizes are database units unless
// the shape table says otherwise; the rotation is in degrees.
//
// The data word is pointer-sized. By shape it holds: an owned data block (thermal 5 and 7,
// custom 14, also while blanked), the next aperture of a drill tool's chain or 128 + an own tool
// type (drill 15), a corner radius (17), the saved X of a fill aperture (11), or a name owned
// elsewhere (10). Copies go through copy_from / the copy constructor, which duplicate owned
// blocks; the destructor frees them and unlinks a drill aperture from its tool's chain.

#include <cstddef>
#include <cstdint>

#include "database/db_units.h"
#include "platform/CString.h"

struct lPOINT;
struct lRECT;
struct S_HEADER;
struct PRIM_LIST_HEADER;
struct PRIM_TYPE;
struct DIX_DESC;
struct TOOL_DESC;

enum ApertureShape : uint8_t {
    k_shape_circle = 0,
    k_shape_square = 1,
    k_shape_rectangle = 2,
    k_shape_obround = 3,
    k_shape_obround_x = 4,
    k_shape_thermal = 5,
    k_shape_target = 6,
    k_shape_thermal_short = 7,
    k_shape_diamond = 8,
    k_shape_blanked = 9,
    k_shape_named_custom = 10,
    k_shape_fill = 11,
    k_shape_undefined = 12,
    k_shape_cross = 13,
    k_shape_custom = 14,
    k_shape_drill = 15,
    k_shape_octagon = 16,
    k_shape_rounded_rect = 17,
    k_shape_bullet = 18,
    k_shape_none = 19,
};

// Flag bits of the shape table (shape_flags).
enum : uint8_t {
    k_sf_x_not_length = 0x01,
    k_sf_y_not_length = 0x02,
    k_sf_two_dimensions = 0x04,
    k_sf_data_is_shape_data = 0x08,
    k_sf_solid = 0x10,
    k_sf_y_is_hole = 0x20,
    k_sf_quarter_turn_symmetric = 0x40,
    k_sf_no_rotation = 0x80,
};

// The letters of the shape codes 0..18; shapes 7 and 10 are blank (internal forms).
inline constexpr char k_shape_letters[] = "CSROXHT DB F?YMNEQL";

// Shape code of a letter (case-insensitive); 19 when it is no shape letter; a blank gives 7.
int shape_from_letter(char letter);
// The letter of a shape code; ' ' for codes outside 0..18.
char shape_letter(int shape);
// The flag byte of a shape code (0 for 19 and above).
uint8_t shape_flags(int shape);

// Bytes of a full thermal block and of its stored short form (the parameters only).
inline constexpr int k_thermal_block_bytes = 240;
inline constexpr int k_thermal_param_bytes = 16;

struct APERTURE {
    uintptr_t data = 0;
    int32_t x = 10000;
    int32_t y = 0;
    double rotation = 0.0;
    uint8_t shape = k_shape_undefined;
    uint8_t secondary = k_shape_undefined;

    APERTURE() = default;
    // A copy owns its own block; a copied drill aperture carries its tool type itself instead of
    // joining the chain (the chains hold the D-code table's apertures only).
    APERTURE(const APERTURE& other);
    APERTURE& operator=(const APERTURE& other);
    ~APERTURE();

    // Frees what the current shape owns, then makes this an empty aperture of `new_shape`.
    void reset(int new_shape);
    // Sets the shape byte only (rotation 0 for shapes without rotation).
    void set_shape(int new_shape);
    // Converts to `new_shape`, keeping what still applies; false on failure (e.g. no tool).
    bool change_shape(int new_shape, bool keep_tool_link);
    // This aperture becomes a shape-`new_shape` version of `source`'s aperture.
    void reshape_from(int new_shape, const DIX_DESC& source);
    // A full copy with owned blocks duplicated; `context` matters for fill apertures only.
    void copy_from(const APERTURE& source, bool keep_tool_link, int context);
    void copy_data_block(const APERTURE& source);
    int data_block_size(bool short_thermal) const;
    void make_rectangle();
    void make_obround();
    void normalize_square_round();
    void normalize_rounded_rect();
    void toggle_blank();

    bool check_sizes(bool strict) const;
    bool is_valid() const;
    lPOINT get_size(bool with_rotation) const;
    lRECT bounding_box(bool with_rotation) const;
    int32_t hole_size() const;
    // 0 different, 1 equal, 2 equal with X and Y exchanged.
    int equals(const APERTURE& other) const;
    bool same_as(const APERTURE& other, double tolerance_percent) const;

    bool scale(double factor, bool keep_tool_link);
    // -1 unchanged, 0 invalid result, 1 changed.
    int snap_sizes(int32_t step);

    // Owned data blocks.
    uint8_t* block() const { return reinterpret_cast<uint8_t*>(data); }
    bool owns_block() const;
    void free_block();

    // Orientation. set_rotation is the database's; the others follow the current rotation or
    // mirror selector and simplify a turned custom outline through the view's aperture
    // recognition (view/aperture_transform.cpp): code below the view does not call them.
    void set_rotation(double degrees);
    bool apply_transform(bool any_angle);
    bool rotate(double degrees, bool any_angle, bool simplify);
    void mirror_custom();
    void rotate_and_mirror(double degrees, bool mirror, bool any_angle);
    static APERTURE simplified_copy(const APERTURE& source, int32_t tolerance);
    void transform_and_simplify(bool any_angle);

    // Primitive lists and custom apertures.
    const PRIM_LIST_HEADER* primitive_list() const;
    const PRIM_LIST_HEADER* rotated_primitive_list() const;
    S_HEADER* macro_header() const;
    PRIM_LIST_HEADER* macro_list_header() const;
    // Null or a malformed definition changes nothing and gives false; the aperture owns a copy.
    bool set_custom_definition(const S_HEADER* header);
    // The same for a definition read from outside data: `available_bytes` bytes at any address
    // (file data need not be aligned; the bytes are copied before they are read as records).
    bool set_custom_definition(const void* bytes, uint32_t available_bytes);
    bool convert_to_custom();
    bool make_placeholder_custom(const char* name);
    bool update_macro_size();
    bool macro_bounding_box(lRECT& box, bool include_clear) const;
    lPOINT primitives_center() const;
    bool scale_macro(double factor);
    bool translate_macro(int32_t dx, int32_t dy);
    bool transform_macro();
    void enforce_min_primitive_size(int32_t minimum);
    bool macro_single_rectangle(lPOINT& size, double& angle) const;
    // Calls fn(record, argument) for every primitive; true when all gave true or there is none.
    bool for_each_primitive(bool (*fn)(const PRIM_TYPE*, const PRIM_LIST_HEADER*, void*),
                            void* argument) const;

    // Thermal (the thermal model of the D-code management builds these).
    bool normalise_thermal();
    bool build_thermal();
    bool set_thermal(uint8_t* block, int32_t inner, int32_t cut_width, int32_t cuts);
    bool thermal_from(const APERTURE* source, int dcode);

    // Drill tool link.
    void attach_tool(int type_code);
    void attach_tool_default() { attach_tool(7); }
    bool detach_tool();
    bool find_tool_for_size();
    void take_tool_diameter();
    void set_own_tool_type(int type);
    void fix_own_tool_type();
    bool has_own_tool_type() const { return data >= 1 && data <= 255; }
    int own_tool_type_bits() const { return static_cast<int>(data & 0x7F); }
    int tool_type() const;
    int effective_tool_type() const;
    bool tool_types_match(const APERTURE& other) const;
    bool is_plated_drill() const;
    bool is_nonplated_drill() const;
    bool is_via_drill() const;
    bool tool_matches(const TOOL_DESC& desc) const;
    APERTURE* next_in_chain() const {
        return has_own_tool_type() ? nullptr : reinterpret_cast<APERTURE*>(data);
    }

    // Texts.
    CString describe() const;
    CString columns_text() const;
    CString columns_text_spaced() const;
    CString list_text() const;

private:
    void release();
    void copy_value(const APERTURE& other);
};

// The landing code's name of APERTURE::simplified_copy.
inline APERTURE simplify_aperture(const APERTURE& source, int32_t tolerance) {
    return APERTURE::simplified_copy(source, tolerance);
}

// The current drawing aperture and its extents.
extern APERTURE g_current_aperture;
extern int32_t g_current_size[2];
extern int32_t g_current_half_size[2];
bool set_current_aperture(const APERTURE& aperture);

// 40 mils in database units, rounded.
int32_t default_drill_diameter();

// Degrees reduced into [-90, 90] by adding or subtracting 180 after the remainder by 180.
double normalize_half_turn_angle(double degrees);
// " %.2f" of the rotation, trailing zeros and point removed, then the degree sign (0xB0).
CString rotation_text(const APERTURE& aperture);
bool has_hole(const APERTURE& aperture);
