/*
 * Implements the aperture value: two sizes, a rotation, a shape code and one data word whose
 * meaning depends on the shape. Thermals and custom shapes own a heap block through data, a
 * rounded rectangle keeps its corner radius there, a fill a saved x, and a drill its tool type or
 * tool link. Whoever changes the shape must therefore first settle what data holds, which reset
 * does for change_shape, reshape_from and copy_from. Plain copying, assignment and destruction go
 * through copy_value and release instead. The sizing and comparison methods branch on the shape in
 * the same way.
 */
#include "database/APERTURE.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "database/DCODE_TABLE.h"
#include "database/THERMAL_PARAMS.h"
#include "database/TOOL_TABLE.h"
#include "database/aperture_primitives.h"
#include "database/db_lengths.h"
#include "foundation/geometry_types.h"
#include "foundation/int_rounding.h"
#include "foundation/messages.h"
#include "foundation/round_to_int.h"

namespace {

// Indexed by shape code, each entry a set of k_sf_ bits. shape_flags guards the index, so a code
// outside 0 to 19 simply has no flags.
constexpr uint8_t k_shape_flags[20] = {0xF0, 0x70, 0x14, 0x14, 0x14, 0x08, 0x02, 0x48, 0x70, 0xC3,
                                       0x0E, 0xD3, 0xC3, 0x52, 0x0C, 0xD2, 0x70, 0x1C, 0x14, 0x00};

bool has_flag(int shape, uint8_t flag) {
    return (shape_flags(shape) & flag) != 0;
}

// Rounds to the nearest multiple of step, which must not be zero: 127 with step 50 is 2.54, rounds
// to 3 and gives 150. A value well below half a step becomes 0.
int32_t snap_value(int32_t v, int32_t step) {
    return round_to_int(static_cast<double>(v) / step) * step;
}

// Allocates whole 64-bit words so that the block is aligned for the structures read from it: 13
// bytes take 2 words, the tail zeroed. The result must be freed with delete_block, which uses the
// same element type.
uint8_t* duplicate_block(const uint8_t* block, size_t bytes) {
    uint8_t* copy = reinterpret_cast<uint8_t*>(new uint64_t[(bytes + 7) / 8]());
    std::memcpy(copy, block, bytes);
    return copy;
}

void delete_block(uint8_t* block) {
    delete[] reinterpret_cast<uint64_t*>(block);
}

// The shape whose data a blanked aperture keeps.
int data_shape(const APERTURE& a) {
    return a.shape == k_shape_blanked ? a.secondary : a.shape;
}

} // namespace

// set_current_aperture fills these three together; in the size arrays index 0 is x and index 1 is
// y.
APERTURE g_current_aperture;
int32_t g_current_size[2] = {0, 0};
int32_t g_current_half_size[2] = {0, 0};

int shape_from_letter(char letter) {
    const char up = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    // strchr also finds the terminating zero, so a '\0' letter would give an index past the last
    // shape; the test below turns it into k_shape_none.
    const char* at = std::strchr(k_shape_letters, up);
    if (!at || up == '\0')
        return k_shape_none;
    return static_cast<int>(at - k_shape_letters);
}

char shape_letter(int shape) {
    return shape >= 0 && shape < 19 ? k_shape_letters[shape] : ' ';
}

uint8_t shape_flags(int shape) {
    return shape >= 0 && shape < 20 ? k_shape_flags[shape] : 0;
}

int32_t default_drill_diameter() {
    return to_db_units(40);
}

// For shapes without the flag y is something else, such as a height or a tool number, so a nonzero
// y alone proves no hole.
bool has_hole(const APERTURE& a) {
    return has_flag(a.shape, k_sf_y_is_hole) && a.y != 0;
}

APERTURE::APERTURE(const APERTURE& other) {
    copy_value(other);
}

APERTURE& APERTURE::operator=(const APERTURE& other) {
    if (this != &other) {
        release();
        copy_value(other);
    }
    return *this;
}

APERTURE::~APERTURE() {
    release();
}

// Overwrites data without freeing it, so the target must hold nothing: the copy constructor starts
// fresh and operator= calls release first. A block is duplicated, so two apertures never free the
// same one.
void APERTURE::copy_value(const APERTURE& o) {
    x = o.x;
    y = o.y;
    rotation = o.rotation;
    shape = o.shape;
    secondary = o.secondary;
    data = o.data;
    if (o.owns_block()) {
        data = reinterpret_cast<uintptr_t>(
            duplicate_block(o.block(), static_cast<size_t>(o.data_block_size(false))));
    } else if (shape == k_shape_drill && !o.has_own_tool_type()) {
        // Only table entries sit in the chains: a copy carries its tool's type itself.
        set_own_tool_type(o.effective_tool_type());
    }
}

// Gives up the block or the tool link but leaves shape and sizes standing, so the caller must
// overwrite or destroy the aperture next.
void APERTURE::release() {
    if (owns_block())
        free_block();
    else if (shape == k_shape_drill && !has_own_tool_type())
        detach_tool();
    data = 0;
}

// Looks through blanking: a blanked thermal still owns its block because secondary names the
// thermal. A zero data word means nothing is owned, whatever the shape.
bool APERTURE::owns_block() const {
    const int s = data_shape(*this);
    return data != 0 && (s == k_shape_thermal || s == k_shape_thermal_short || s == k_shape_custom);
}

void APERTURE::free_block() {
    if (owns_block())
        delete_block(block());
    data = 0;
}

// Releases what the old shape held and takes on new_shape. The sizes survive, except for
// k_shape_undefined, which replaces the whole value with a default one; callers that still need x
// save it first.
void APERTURE::reset(int new_shape) {
    // Blanking is undone first so that the tests below see the kept shape and release its block or
    // tool link.
    while (shape == k_shape_blanked) {
        shape = secondary;
        if (has_flag(shape, k_sf_no_rotation))
            rotation = 0;
        secondary = k_shape_undefined;
    }
    if (shape == k_shape_thermal || shape == k_shape_thermal_short || shape == k_shape_custom) {
        free_block();
    } else if (shape == k_shape_drill) {
        if (secondary == k_shape_drill)
            data = 0;
        else
            detach_tool();
    }
    data = 0;
    if (new_shape == k_shape_undefined) {
        *this = APERTURE();
        return;
    }
    // Saves x so that change_shape can restore it on leaving the fill. The cast through uint32_t
    // lets -1 come back as -1 when the word is read as int32_t.
    if (new_shape == k_shape_fill)
        data = static_cast<uintptr_t>(static_cast<uint32_t>(x));
    shape = static_cast<uint8_t>(new_shape);
    if (has_flag(new_shape, k_sf_no_rotation))
        rotation = 0;
    secondary = k_shape_undefined;
}

// Unlike reset, touches neither data nor secondary, so it suits only an aperture whose data is
// empty or fits the new shape.
void APERTURE::set_shape(int new_shape) {
    shape = static_cast<uint8_t>(new_shape);
    if (has_flag(new_shape, k_sf_no_rotation))
        rotation = 0;
}

bool APERTURE::change_shape(int new_shape, bool keep_tool_link) {
    if (new_shape == shape)
        return true;
    // Conversion works from the present shape and its data, so it has to come before reset
    // discards them.
    if (new_shape == k_shape_custom)
        return convert_to_custom();
    // The width saved by reset returns: a circle of 500 turned into a fill and back is 500 again,
    // with y = 0.
    if (shape == k_shape_fill) {
        x = static_cast<int32_t>(data);
        y = 0;
    }
    reset(new_shape);
    switch (new_shape) {
    case k_shape_thermal:
        return make_thermal_aperture(*this, THERMAL_PARAMS::from_sizes(x, 0));
    case k_shape_undefined:
        return true;
    // A cross needs y within the D-code number range, so a leftover height outside it is replaced
    // by 10.
    case k_shape_cross:
        if (y < k_min_dcode_number || y > k_max_dcode_number)
            y = 10;
        return true;
    case k_shape_drill:
        // The diameter picks the tool. If none fits, the aperture ends up undefined, not in its
        // old shape, because reset has already run. With keep_tool_link set, y is left as it is
        // and no tool is attached.
        if (!keep_tool_link) {
            const int tool = find_tool_for_diameter(x);
            if (tool == 0) {
                reset(k_shape_undefined);
                report_error(55);
                return false;
            }
            y = tool;
            attach_tool(7);
        }
        return true;
    case k_shape_rounded_rect:
        normalize_rounded_rect();
        return true;
    default:
        // A 60 by 30 rectangle made a circle keeps 60 and drops the 30, which would otherwise
        // count as a hole. A circle of 60 with y = 0 made a rectangle becomes 60 by 60.
        if (!has_flag(new_shape, k_sf_two_dimensions))
            y = 0;
        else if (y == 0)
            y = x;
        return true;
    }
}

// Rebuilds this aperture as shape s from another entry. The source must be a different object,
// since reset clears this one before the source's fields are read.
void APERTURE::reshape_from(int s, const DIX_DESC& source_entry) {
    const APERTURE& src = source_entry.aperture;
    reset(k_shape_undefined);
    const lPOINT extent = src.get_size(true);
    // The larger rotated extent stands in for a single size, so a 60 by 30 rectangle yields a
    // circle of 60. A fill reports a zero extent, so its x is used instead.
    int32_t e = src.shape == k_shape_fill ? src.x : std::max(extent.x, extent.y);
    x = src.x;
    y = src.y;
    rotation = has_flag(s, k_sf_no_rotation) ? 0 : src.rotation;
    data = 0;
    shape = static_cast<uint8_t>(s);
    secondary = k_shape_undefined;
    const bool differs = s != src.shape;
    switch (s) {
    case k_shape_circle:
    case k_shape_square:
    case k_shape_diamond:
    case k_shape_octagon:
        if (differs) {
            x = e;
            y = src.hole_size();
        }
        break;
    case k_shape_rectangle:
    case k_shape_obround:
    case k_shape_obround_x:
    case k_shape_bullet:
        // A source with one size has no height in y, so the width serves for both.
        if (!has_flag(src.shape, k_sf_two_dimensions))
            y = x;
        break;
    case k_shape_thermal:
        if (src.shape != k_shape_thermal) {
            make_thermal_aperture(*this, THERMAL_PARAMS::from_sizes(e, src.hole_size()));
        } else {
            make_thermal_aperture(*this, THERMAL_PARAMS::from_aperture(src));
        }
        break;
    case k_shape_target:
        if (differs)
            y = 6;
        break;
    case k_shape_fill:
        if (differs) {
            x = e;
            y = 0;
            rotation = 0;
        }
        break;
    case k_shape_undefined:
        *this = APERTURE();
        break;
    case k_shape_cross:
        if (differs)
            y = 10;
        break;
    case k_shape_custom:
        shape = k_shape_undefined;
        if (!differs) {
            copy_from(src, true, source_entry.number);
        } else {
            copy_from(src, true, source_entry.number);
            // If the source cannot be converted, a placeholder custom shape takes its place. x is
            // saved around reset, which would clear it.
            if (!convert_to_custom()) {
                const int32_t keep = x;
                reset(k_shape_undefined);
                x = keep;
                make_placeholder_custom(nullptr);
            }
        }
        break;
    case k_shape_drill: {
        if (differs) {
            // Unlike change_shape this does not fail: a zero size falls back to the default
            // diameter, and a size without a matching tool takes tool 1.
            x = e ? e : default_drill_diameter();
            const int tool = find_tool_for_diameter(x);
            y = tool ? tool : 1;
        }
        const int type = y >= 1 && y <= 255 ? g_tool_table.types[y] : int(k_tool_unmapped);
        // The type is stored in the aperture itself, so the result does not join the tool's chain.
        set_own_tool_type(type);
        break;
    }
    case k_shape_rounded_rect:
        if (!differs) {
            data = src.data;
        } else {
            // data is 0 at this point, so normalize_rounded_rect picks a default corner radius.
            if (!has_flag(src.shape, k_sf_two_dimensions))
                y = x;
            normalize_rounded_rect();
        }
        break;
    default:
        break;
    }
}

// Unlike assignment, this repairs out-of-range values, rebuilds thermals and can join a drill to
// its tool's chain. The self test is vital, because reset would destroy the source.
void APERTURE::copy_from(const APERTURE& src, bool keep_tool_link, int /*context*/) {
    if (&src == this)
        return;
    if (src.shape == k_shape_fill) {
        reset(k_shape_fill);
        x = src.x;
        y = src.y;
        rotation = 0;
        return;
    }
    reset(src.shape);
    if (src.shape == k_shape_undefined)
        return;
    x = src.x;
    y = src.y;
    rotation = src.rotation;
    switch (src.shape) {
    case k_shape_thermal:
        copy_data_block(src);
        build_thermal();
        break;
    case k_shape_thermal_short:
        copy_data_block(src);
        build_thermal();
        break;
    case k_shape_target:
        if (y < 0 || y > 14)
            y = 6;
        break;
    case k_shape_blanked:
        // secondary must name the kept shape, or owns_block would not recognise the copied block
        // and it would never be freed.
        secondary = src.secondary;
        copy_data_block(src);
        break;
    // A named custom shape is not copied as such: src.data is read as its name, and a placeholder
    // custom shape is made from that name and x.
    case k_shape_named_custom: {
        const int32_t keep = x;
        reset(k_shape_undefined);
        x = keep;
        make_placeholder_custom(reinterpret_cast<const char*>(src.data));
        break;
    }
    case k_shape_custom:
        copy_data_block(src);
        break;
    case k_shape_drill: {
        // Tool 0 and diameter -1 mean "unspecified" in drills_match; here they become the first
        // free tool and 0.
        if (y == 0)
            y = first_free_tool(1);
        if (x == -1)
            x = 0;
        const int type = src.effective_tool_type();
        // With keep_tool_link the type is stored in this aperture. Otherwise secondary and data
        // are cleared before the drill is attached to tool y.
        if (keep_tool_link) {
            set_own_tool_type(type);
        } else {
            secondary = k_shape_undefined;
            data = 0;
            attach_tool(type);
        }
        break;
    }
    case k_shape_rounded_rect:
        data = src.data;
        normalize_rounded_rect();
        break;
    default:
        break;
    }
}

void APERTURE::copy_data_block(const APERTURE& src) {
    // A short thermal receives a fresh block, not the source's contents.
    if (shape == k_shape_thermal_short) {
        if (owns_block())
            free_block();
        data = reinterpret_cast<uintptr_t>(new_thermal_block());
        return;
    }
    const int s = data_shape(src);
    if (!src.data || !(s == k_shape_thermal || s == k_shape_thermal_short || s == k_shape_custom))
        return;
    if (&src == this)
        return;
    // The duplicate is made before the old block is freed, so a failed allocation leaves this
    // aperture intact.
    uint8_t* copy = duplicate_block(src.block(), static_cast<size_t>(src.data_block_size(false)));
    if (owns_block())
        free_block();
    data = reinterpret_cast<uintptr_t>(copy);
}

// short_thermal asks for the parameter part alone; copying passes false to get the whole block.
// Shapes without a block give 0.
int APERTURE::data_block_size(bool short_thermal) const {
    const int s = data_shape(*this);
    if (s == k_shape_thermal || s == k_shape_thermal_short)
        return short_thermal ? k_thermal_param_bytes : k_thermal_block_bytes;
    if (s == k_shape_custom && data)
        return static_cast<int>(macro_header()->total_bytes());
    return 0;
}

// Chooses the simplest shape for the sizes: 50 by 50, 50 by 0 and 0 by 50 all become a square of
// 50 with y = 0, while 50 by 30 stays a rectangle. data is overwritten unfreed, so no block may be
// owned here.
void APERTURE::make_rectangle() {
    shape = k_shape_square;
    if (x == y)
        y = 0;
    else if (x != 0 && y != 0)
        shape = k_shape_rectangle;
    else if (x == 0) {
        x = y;
        y = 0;
    }
    data = 0;
}

void APERTURE::make_obround() {
    if (x != y && y != 0) {
        shape = k_shape_obround;
    } else {
        shape = k_shape_circle;
        y = 0;
        rotation = 0;
    }
    data = 0;
}

// equals and same_as compare the shape code first, so a 50 by 50 rectangle matches a square of 50
// only after this step.
void APERTURE::normalize_square_round() {
    if (shape == k_shape_rectangle && x == y) {
        shape = k_shape_square;
        data = 0;
        y = 0;
    } else if (shape == k_shape_obround && x == y) {
        shape = k_shape_circle;
        data = 0;
        y = 0;
        rotation = 0;
    }
}

void APERTURE::normalize_rounded_rect() {
    // Without a width the shape turns into a fill with x = -1, which the comparisons accept as any
    // width.
    if (x < 1) {
        shape = k_shape_fill;
        x = -1;
        y = 0;
        rotation = 0;
        return;
    }
    if (y < 1)
        y = x;
    int32_t r = static_cast<int32_t>(data);
    // A missing radius becomes a quarter of the shorter side, capped at to_db_units(8).
    if (r < 1)
        r = std::min(std::min(x, y) / 4, to_db_units(8));
    data = static_cast<uintptr_t>(static_cast<uint32_t>(r));
    // Once the corners meet, the straight short side is gone: 100 by 60 with radius 30 becomes an
    // obround, 60 by 60 with radius 30 a circle, while radius 29 stays. The 64-bit product cannot
    // overflow.
    if (2 * static_cast<int64_t>(r) >= std::min(x, y)) {
        data = 0;
        if (x != y) {
            shape = k_shape_obround;
        } else {
            shape = k_shape_circle;
            y = 0;
            rotation = 0;
        }
    }
}

// The shape is parked in secondary and data stays put, so a block survives blanking. A linked
// drill leaves its tool's chain and is attached again on unblanking. The rotation is lost for
// good.
void APERTURE::toggle_blank() {
    if (shape != k_shape_blanked) {
        if (shape == k_shape_drill && !has_own_tool_type())
            detach_tool();
        secondary = shape;
        shape = k_shape_blanked;
        rotation = 0;
    } else {
        shape = secondary;
        if (has_flag(shape, k_sf_no_rotation))
            rotation = 0;
        secondary = k_shape_undefined;
        if (shape == k_shape_drill && !has_own_tool_type()) {
            data = 0;
            attach_tool(7);
        }
    }
}

bool APERTURE::check_sizes(bool strict) const {
    if (shape >= k_shape_none)
        return false;
    const uint8_t f = shape_flags(shape);
    if (!(f & k_sf_x_not_length) && !is_valid_size(x))
        return false;
    if (!(f & k_sf_y_not_length)) {
        if (!is_valid_size(y))
            return false;
        // Strict mode wants the hole smaller than x, loose mode just not larger: x = 60 with hole
        // 60 passes only the loose check, and hole 61 fails both.
        if (f & k_sf_y_is_hole) {
            if (strict) {
                if (x != 0 && y >= x && y != 0)
                    return false;
                if (x == 0 && y > 0)
                    return false;
            } else if (y > x) {
                return false;
            }
        } else if (strict && (f & k_sf_two_dimensions) && y == 0) {
            return false;
        }
    }
    // A drill needs a tool from 1 to 255; the loose check also accepts 0, a drill with no tool
    // chosen yet.
    if (shape == k_shape_drill && !(y >= 1 && y <= 255) && !(!strict && y == 0))
        return false;
    if (shape == k_shape_bullet && !(x > y))
        return false;
    return true;
}

bool APERTURE::is_valid() const {
    if (!check_sizes(true))
        return false;
    if (shape == k_shape_custom)
        return data != 0 && validate_primitives(macro_list_header());
    return true;
}

lPOINT APERTURE::get_size(bool with_rotation) const {
    if (shape == k_shape_fill || shape >= k_shape_none)
        return {0, 0};
    // A rotated aperture is measured by its bounding box; if none can be made, the unrotated sizes
    // are returned.
    if (with_rotation && rotation != 0) {
        lRECT box;
        if (macro_bounding_box(box, true))
            return {static_cast<int32_t>(box.width()), static_cast<int32_t>(box.height())};
    }
    return {x, has_flag(shape, k_sf_two_dimensions) ? y : x};
}

lRECT APERTURE::bounding_box(bool with_rotation) const {
    const lPOINT s = get_size(with_rotation);
    const lPOINT half = half_extent(static_cast<uint32_t>(s.x), static_cast<uint32_t>(s.y));
    // The far edge is the near edge plus the full size, so rounding the half never changes the
    // width: size 5 with half 2 spans -2 to 3.
    return {-half.x, -half.y, -half.x + s.x, -half.y + s.y};
}

int32_t APERTURE::hole_size() const {
    if (has_flag(shape, k_sf_y_is_hole) && y != 0)
        return y;
    // A thermal keeps its inner size in the block, not in y.
    if ((shape == k_shape_thermal || shape == k_shape_thermal_short) && owns_block())
        return thermal_inner(block());
    return 0;
}

namespace {

APERTURE unblanked(const APERTURE& a) {
    APERTURE b(a);
    b.shape = a.secondary;
    b.secondary = k_shape_undefined;
    if (has_flag(b.shape, k_sf_no_rotation))
        b.rotation = 0;
    // Blanking gave up the tool link, so the copy gets an unmapped type of its own to be compared
    // by.
    if (b.shape == k_shape_drill && !b.has_own_tool_type())
        b.data = 128 + k_tool_unmapped;
    return b;
}

// Diameter -1 matches any diameter. Two known tool numbers decide the result alone; if either is
// 0, the tool types decide.
bool drills_match(const APERTURE& a, const APERTURE& b, bool (*sizes)(int32_t, int32_t)) {
    if (a.x != -1 && b.x != -1 && !sizes(a.x, b.x))
        return false;
    if (a.y != 0 && b.y != 0)
        return a.y == b.y;
    return a.tool_types_match(b);
}

} // namespace

// Gives 0 for different, 1 for equal and 2 for equal with x and y swapped, as 60 by 30 against 30
// by 60. Rotation is not compared, so a caller that cares about orientation must tell 1 from 2.
int APERTURE::equals(const APERTURE& o) const {
    if (shape != o.shape)
        return 0;
    switch (shape) {
    case k_shape_rectangle:
    case k_shape_obround:
    case k_shape_obround_x:
    case k_shape_bullet:
        if (x == o.x && y == o.y)
            return 1;
        return x == o.y && y == o.x ? 2 : 0;
    case k_shape_rounded_rect:
        if (data != o.data)
            return 0;
        if (x == o.x && y == o.y)
            return 1;
        return x == o.y && y == o.x ? 2 : 0;
    case k_shape_thermal:
    case k_shape_thermal_short: {
        const THERMAL_PARAMS a = THERMAL_PARAMS::from_aperture(*this);
        const THERMAL_PARAMS b = THERMAL_PARAMS::from_aperture(o);
        return a.outer == b.outer && a.inner == b.inner && a.cut == b.cut && a.cuts == b.cuts;
    }
    case k_shape_blanked:
        return unblanked(*this).equals(unblanked(o)) ? 1 : 0;
    case k_shape_fill:
        return (x == o.x || x == -1 || o.x == -1) && y == o.y;
    case k_shape_undefined:
        return 1;
    case k_shape_custom: {
        const S_HEADER* a = macro_header();
        const S_HEADER* b = o.macro_header();
        if (!a || !b)
            return a == b;
        // Both the name, ignoring case, and the primitives must agree; same_as compares the
        // primitives alone.
        return CString(a->name).CompareNoCase(b->name) == 0 &&
               compare_primitive_lists(&a->list, &b->list);
    }
    case k_shape_drill:
        return drills_match(*this, o, [](int32_t a, int32_t b) { return a == b; }) ? 1 : 0;
    case k_shape_named_custom:
        return data == o.data && x == o.x;
    default:
        return x == o.x && y == o.y ? 1 : 0;
    }
}

// The tolerant counterpart of equals: t is handed to within_percent for lengths and rotation, and
// swapped sides do not match.
bool APERTURE::same_as(const APERTURE& o, double t) const {
    if (shape != o.shape || !within_percent(t, rotation, o.rotation))
        return false;
    switch (shape) {
    case k_shape_thermal:
    case k_shape_thermal_short: {
        const THERMAL_PARAMS a = THERMAL_PARAMS::from_aperture(*this);
        const THERMAL_PARAMS b = THERMAL_PARAMS::from_aperture(o);
        return a.cuts == b.cuts && within_percent(t, a.outer, b.outer) &&
               within_percent(t, a.inner, b.inner) && within_percent(t, a.cut, b.cut) &&
               std::fabs(a.angle - b.angle) <= 0.004363323129985824;
    }
    case k_shape_target:
    case k_shape_cross:
        // y is a code rather than a length for these shapes, so no tolerance applies to it.
        return within_percent(t, x, o.x) && y == o.y;
    case k_shape_blanked:
        return unblanked(*this).same_as(unblanked(o), t);
    case k_shape_fill:
        return (x == o.x || x == -1 || o.x == -1) && y == o.y;
    case k_shape_undefined:
        return true;
    case k_shape_custom: {
        const S_HEADER* a = macro_header();
        const S_HEADER* b = o.macro_header();
        if (!a || !b)
            return a == b;
        return compare_primitive_lists(&a->list, &b->list);
    }
    case k_shape_drill:
        // For a drill t only chooses the test: zero demands equal diameters, any other value uses
        // the fixed tolerance below.
        if (t == 0)
            return drills_match(*this, o, [](int32_t a, int32_t b) { return a == b; });
        return drills_match(*this, o,
                            [](int32_t a, int32_t b) { return within_percent(0.01, a, b); });
    case k_shape_rounded_rect:
        return within_percent(t, static_cast<double>(static_cast<int32_t>(data)),
                              static_cast<double>(static_cast<int32_t>(o.data))) &&
               within_percent(t, x, o.x) && within_percent(t, y, o.y);
    case k_shape_named_custom:
        return data == o.data;
    default:
        return within_percent(t, x, o.x) && within_percent(t, y, o.y);
    }
}

namespace {

// The non-strict check with the hole rule that rejects only a hole greater than X.
bool sizes_acceptable(const APERTURE& a, int32_t nx, int32_t ny) {
    APERTURE probe;
    probe.reset(k_shape_undefined);
    probe.shape = a.shape;
    probe.x = nx;
    probe.y = ny;
    const bool ok = probe.check_sizes(false);
    // A probe still marked as a drill would make the destructor detach a tool it was never
    // attached to.
    probe.shape = k_shape_undefined; // nothing owned
    return ok;
}

} // namespace

// The new sizes are tested before they are stored, so a refusal at that test leaves the aperture
// unchanged. Later failures, in rebuilding or in the tool table, come after x and y have been
// written.
bool APERTURE::scale(double factor, bool keep_tool_link) {
    if (factor == 1.0)
        return true;
    if (shape == k_shape_blanked) {
        // A blanked aperture is scaled as the shape it keeps, so that unblanking it after a
        // change of units gives the right size; the shape stays blanked.
        const uint8_t kept = secondary;
        shape = kept;
        secondary = k_shape_undefined;
        // The tool link is kept out of this call, because a blanked drill must not change the
        // table's diameter.
        const bool ok = scale(factor, true);
        secondary = shape;
        shape = k_shape_blanked;
        rotation = 0;
        return ok;
    }
    const uint8_t f = shape_flags(shape);
    // Only lengths are multiplied: with factor 25.4 a size of 100 becomes 2540, while a tool
    // number or a similar code stays.
    const int32_t nx = (f & k_sf_x_not_length) ? x : round_to_int(x * factor);
    const int32_t ny = (f & k_sf_y_not_length) ? y : round_to_int(y * factor);
    if (!sizes_acceptable(*this, nx, ny))
        return false;
    x = nx;
    y = ny;
    switch (shape) {
    case k_shape_thermal:
    case k_shape_thermal_short:
        if (!owns_block())
            return true;
        // The inner size lives in the block and is scaled separately; a full thermal is then
        // rebuilt from the new values.
        thermal_inner(block()) = round_to_int(thermal_inner(block()) * factor);
        return shape == k_shape_thermal ? build_thermal() : true;
    case k_shape_custom:
        return scale_macro(factor);
    case k_shape_drill:
        // A linked drill passes its new diameter on to the tool table, which affects the tool
        // itself.
        if (!keep_tool_link && !has_own_tool_type())
            return g_tool_table.set_diameter(y, x);
        return true;
    case k_shape_rounded_rect:
        data = static_cast<uint32_t>(round_to_int(static_cast<int32_t>(data) * factor));
        return true;
    default:
        return true;
    }
}

// Returns 1 if something changed, -1 if there was nothing to do and 0 on failure. With step 50 a
// circle of 127 becomes 150 and gives 1, one of 100 gives -1. Sizes are stored before the checks,
// so after a 0 the snapped values remain.
int APERTURE::snap_sizes(int32_t step) {
    if (step <= 1 || shape == k_shape_custom)
        return -1;
    const uint8_t f = shape_flags(shape);
    if ((f & k_sf_x_not_length) && (f & k_sf_y_not_length))
        return -1;
    const lPOINT before = get_size(false);
    bool changed = false;
    const int32_t nx = (f & k_sf_x_not_length) ? x : snap_value(x, step);
    const int32_t ny = (f & k_sf_y_not_length) ? y : snap_value(y, step);
    changed = nx != x || ny != y;
    x = nx;
    y = ny;
    if (shape == k_shape_thermal && owns_block()) {
        int32_t& inner = thermal_inner(block());
        const int32_t ni = snap_value(inner, step);
        changed |= ni != inner;
        inner = ni;
        if (!build_thermal())
            return 0;
    } else if (shape == k_shape_drill) {
        if (has_own_tool_type())
            return is_valid_size(x) ? (changed ? 1 : -1) : 0;
        // The drill is linked to a table tool, so that tool must take the new diameter too;
        // k_tool_keep leaves its type alone.
        TOOL_DESC d = TOOL_DESC::from_table(y);
        d.diameter = x;
        d.type = k_tool_keep;
        if (!g_tool_table.set_tool(d))
            return 0;
    } else if (shape == k_shape_rounded_rect) {
        const int32_t r = static_cast<int32_t>(data);
        const int32_t nr = snap_value(r, step);
        // A radius that would snap to 0 is kept, since normalize_rounded_rect reads 0 as missing:
        // radius 20 with step 50 stays 20.
        if (nr != 0 && nr != r) {
            data = static_cast<uint32_t>(nr);
            changed = true;
        }
    }
    if (!sizes_acceptable(*this, x, y))
        return 0;
    if (changed)
        return 1;
    return get_size(false) == before ? -1 : 1;
}

// The copy keeps its tool type itself, so the global never joins a tool's chain. Only an undefined
// shape returns false; a fill returns true with zero sizes. The sizes ignore rotation.
bool set_current_aperture(const APERTURE& a) {
    g_current_aperture.copy_from(a, true, 0);
    if (a.shape == k_shape_undefined) {
        g_current_size[0] = g_current_size[1] = 0;
        g_current_half_size[0] = g_current_half_size[1] = 0;
        return false;
    }
    lPOINT s{0, 0};
    if (a.shape != k_shape_fill && a.shape != k_shape_none)
        s = {a.x, has_flag(a.shape, k_sf_two_dimensions) ? a.y : a.x};
    g_current_size[0] = s.x;
    g_current_size[1] = s.y;
    const lPOINT h = half_extent(static_cast<uint32_t>(s.x), static_cast<uint32_t>(s.y));
    g_current_half_size[0] = h.x;
    g_current_half_size[1] = h.y;
    return true;
}

// Brings an angle into -90 to 90, treating directions half a turn apart as one: 135 gives -45 and
// -135 gives 45. fmod keeps the sign, so 270 gives 90 and -270 gives -90; both ends are possible
// results.
double normalize_half_turn_angle(double degrees) {
    double a = std::fmod(degrees, 180.0);
    if (a > 90.0)
        a -= 180.0;
    else if (a < -90.0)
        a += 180.0;
    return a;
}
