#include "database/APERTURE.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "database/DCODE_TABLE.h"
#include "database/TOOL_TABLE.h"
#include "database/aperture_primitives.h"
#include "database/db_lengths.h"
#include "foundation/int_rounding.h"
#include "foundation/messages.h"
#include "foundation/round_to_int.h"
#include "geometry/geometry_types.h"
#include "layers_dcodes/THERMAL_PARAMS.h"

namespace {

constexpr uint8_t kShapeFlags[20] = {0xF0, 0x70, 0x14, 0x14, 0x14, 0x08, 0x02, 0x48, 0x70, 0xC3,
                                     0x0E, 0xD3, 0xC3, 0x52, 0x0C, 0xD2, 0x70, 0x1C, 0x14, 0x00};

bool has_flag(int shape, uint8_t flag) {
    return (shape_flags(shape) & flag) != 0;
}

int32_t snap_value(int32_t v, int32_t step) {
    return round_to_int(static_cast<double>(v) / step) * step;
}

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
    return a.shape == SHAPE_BLANKED ? a.secondary : a.shape;
}

} // namespace

APERTURE g_current_aperture;
int32_t g_current_size[2] = {0, 0};
int32_t g_current_half_size[2] = {0, 0};

int shape_from_letter(char letter) {
    const char up = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    const char* at = std::strchr(kShapeLetters, up);
    if (!at || up == '\0')
        return SHAPE_NONE;
    return static_cast<int>(at - kShapeLetters);
}

char shape_letter(int shape) {
    return shape >= 0 && shape < 19 ? kShapeLetters[shape] : ' ';
}

uint8_t shape_flags(int shape) {
    return shape >= 0 && shape < 20 ? kShapeFlags[shape] : 0;
}

int32_t default_drill_diameter() {
    return to_db_units(40);
}

bool has_hole(const APERTURE& a) {
    return has_flag(a.shape, SF_Y_IS_HOLE) && a.y != 0;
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
    } else if (shape == SHAPE_DRILL && !o.has_own_tool_type()) {
        // Only table entries sit in the chains: a copy carries its tool's type itself.
        set_own_tool_type(o.effective_tool_type());
    }
}

void APERTURE::release() {
    if (owns_block())
        free_block();
    else if (shape == SHAPE_DRILL && !has_own_tool_type())
        detach_tool();
    data = 0;
}

bool APERTURE::owns_block() const {
    const int s = data_shape(*this);
    return data != 0 && (s == SHAPE_THERMAL || s == SHAPE_THERMAL_SHORT || s == SHAPE_CUSTOM);
}

void APERTURE::free_block() {
    if (owns_block())
        delete_block(block());
    data = 0;
}

void APERTURE::reset(int new_shape) {
    while (shape == SHAPE_BLANKED) {
        shape = secondary;
        if (has_flag(shape, SF_NO_ROTATION))
            rotation = 0;
        secondary = SHAPE_UNDEFINED;
    }
    if (shape == SHAPE_THERMAL || shape == SHAPE_THERMAL_SHORT || shape == SHAPE_CUSTOM) {
        free_block();
    } else if (shape == SHAPE_DRILL) {
        if (secondary == SHAPE_DRILL)
            data = 0;
        else
            detach_tool();
    }
    data = 0;
    if (new_shape == SHAPE_UNDEFINED) {
        *this = APERTURE();
        return;
    }
    if (new_shape == SHAPE_FILL)
        data = static_cast<uintptr_t>(static_cast<uint32_t>(x));
    shape = static_cast<uint8_t>(new_shape);
    if (has_flag(new_shape, SF_NO_ROTATION))
        rotation = 0;
    secondary = SHAPE_UNDEFINED;
}

void APERTURE::set_shape(int new_shape) {
    shape = static_cast<uint8_t>(new_shape);
    if (has_flag(new_shape, SF_NO_ROTATION))
        rotation = 0;
}

bool APERTURE::change_shape(int new_shape, bool keep_tool_link) {
    if (new_shape == shape)
        return true;
    if (new_shape == SHAPE_CUSTOM)
        return convert_to_custom();
    if (shape == SHAPE_FILL) {
        x = static_cast<int32_t>(data);
        y = 0;
    }
    reset(new_shape);
    switch (new_shape) {
    case SHAPE_THERMAL:
        return make_thermal_aperture(*this, THERMAL_PARAMS::from_sizes(x, 0));
    case SHAPE_UNDEFINED:
        return true;
    case SHAPE_CROSS:
        if (y < kMinDcodeNumber || y > kMaxDcodeNumber)
            y = 10;
        return true;
    case SHAPE_DRILL:
        if (!keep_tool_link) {
            const int tool = find_tool_for_diameter(x);
            if (tool == 0) {
                reset(SHAPE_UNDEFINED);
                report_error(55);
                return false;
            }
            y = tool;
            attach_tool(7);
        }
        return true;
    case SHAPE_ROUNDED_RECT:
        normalize_rounded_rect();
        return true;
    default:
        if (!has_flag(new_shape, SF_TWO_DIMENSIONS))
            y = 0;
        else if (y == 0)
            y = x;
        return true;
    }
}

void APERTURE::reshape_from(int s, const DIX_DESC& source_entry) {
    const APERTURE& src = source_entry.aperture;
    reset(SHAPE_UNDEFINED);
    const lPOINT extent = src.get_size(true);
    int32_t e = src.shape == SHAPE_FILL ? src.x : std::max(extent.x, extent.y);
    x = src.x;
    y = src.y;
    rotation = has_flag(s, SF_NO_ROTATION) ? 0 : src.rotation;
    data = 0;
    shape = static_cast<uint8_t>(s);
    secondary = SHAPE_UNDEFINED;
    const bool differs = s != src.shape;
    switch (s) {
    case SHAPE_CIRCLE:
    case SHAPE_SQUARE:
    case SHAPE_DIAMOND:
    case SHAPE_OCTAGON:
        if (differs) {
            x = e;
            y = src.hole_size();
        }
        break;
    case SHAPE_RECTANGLE:
    case SHAPE_OBROUND:
    case SHAPE_OBROUND_X:
    case SHAPE_BULLET:
        if (!has_flag(src.shape, SF_TWO_DIMENSIONS))
            y = x;
        break;
    case SHAPE_THERMAL:
        if (src.shape != SHAPE_THERMAL) {
            make_thermal_aperture(*this, THERMAL_PARAMS::from_sizes(e, src.hole_size()));
        } else {
            make_thermal_aperture(*this, THERMAL_PARAMS::from_aperture(src));
        }
        break;
    case SHAPE_TARGET:
        if (differs)
            y = 6;
        break;
    case SHAPE_FILL:
        if (differs) {
            x = e;
            y = 0;
            rotation = 0;
        }
        break;
    case SHAPE_UNDEFINED:
        *this = APERTURE();
        break;
    case SHAPE_CROSS:
        if (differs)
            y = 10;
        break;
    case SHAPE_CUSTOM:
        shape = SHAPE_UNDEFINED;
        if (!differs) {
            copy_from(src, true, source_entry.number);
        } else {
            copy_from(src, true, source_entry.number);
            if (!convert_to_custom()) {
                const int32_t keep = x;
                reset(SHAPE_UNDEFINED);
                x = keep;
                make_placeholder_custom(nullptr);
            }
        }
        break;
    case SHAPE_DRILL: {
        if (differs) {
            x = e ? e : default_drill_diameter();
            const int tool = find_tool_for_diameter(x);
            y = tool ? tool : 1;
        }
        const int type = y >= 1 && y <= 255 ? g_tool_table.types[y] : int(TOOL_UNMAPPED);
        set_own_tool_type(type);
        break;
    }
    case SHAPE_ROUNDED_RECT:
        if (!differs) {
            data = src.data;
        } else {
            if (!has_flag(src.shape, SF_TWO_DIMENSIONS))
                y = x;
            normalize_rounded_rect();
        }
        break;
    default:
        break;
    }
}

void APERTURE::copy_from(const APERTURE& src, bool keep_tool_link, int /*context*/) {
    if (&src == this)
        return;
    if (src.shape == SHAPE_FILL) {
        reset(SHAPE_FILL);
        x = src.x;
        y = src.y;
        rotation = 0;
        return;
    }
    reset(src.shape);
    if (src.shape == SHAPE_UNDEFINED)
        return;
    x = src.x;
    y = src.y;
    rotation = src.rotation;
    switch (src.shape) {
    case SHAPE_THERMAL:
        copy_data_block(src);
        build_thermal();
        break;
    case SHAPE_THERMAL_SHORT:
        copy_data_block(src);
        build_thermal();
        break;
    case SHAPE_TARGET:
        if (y < 0 || y > 14)
            y = 6;
        break;
    case SHAPE_BLANKED:
        secondary = src.secondary;
        copy_data_block(src);
        break;
    case SHAPE_NAMED_CUSTOM: {
        const int32_t keep = x;
        reset(SHAPE_UNDEFINED);
        x = keep;
        make_placeholder_custom(reinterpret_cast<const char*>(src.data));
        break;
    }
    case SHAPE_CUSTOM:
        copy_data_block(src);
        break;
    case SHAPE_DRILL: {
        if (y == 0)
            y = first_free_tool(1);
        if (x == -1)
            x = 0;
        const int type = src.effective_tool_type();
        if (keep_tool_link) {
            set_own_tool_type(type);
        } else {
            secondary = SHAPE_UNDEFINED;
            data = 0;
            attach_tool(type);
        }
        break;
    }
    case SHAPE_ROUNDED_RECT:
        data = src.data;
        normalize_rounded_rect();
        break;
    default:
        break;
    }
}

void APERTURE::copy_data_block(const APERTURE& src) {
    if (shape == SHAPE_THERMAL_SHORT) {
        if (owns_block())
            free_block();
        data = reinterpret_cast<uintptr_t>(new_thermal_block());
        return;
    }
    const int s = data_shape(src);
    if (!src.data || !(s == SHAPE_THERMAL || s == SHAPE_THERMAL_SHORT || s == SHAPE_CUSTOM))
        return;
    if (&src == this)
        return;
    uint8_t* copy = duplicate_block(src.block(), static_cast<size_t>(src.data_block_size(false)));
    if (owns_block())
        free_block();
    data = reinterpret_cast<uintptr_t>(copy);
}

int APERTURE::data_block_size(bool short_thermal) const {
    const int s = data_shape(*this);
    if (s == SHAPE_THERMAL || s == SHAPE_THERMAL_SHORT)
        return short_thermal ? kThermalParamBytes : kThermalBlockBytes;
    if (s == SHAPE_CUSTOM && data)
        return static_cast<int>(macro_header()->total_bytes());
    return 0;
}

void APERTURE::make_rectangle() {
    shape = SHAPE_SQUARE;
    if (x == y)
        y = 0;
    else if (x != 0 && y != 0)
        shape = SHAPE_RECTANGLE;
    else if (x == 0) {
        x = y;
        y = 0;
    }
    data = 0;
}

void APERTURE::make_obround() {
    if (x != y && y != 0) {
        shape = SHAPE_OBROUND;
    } else {
        shape = SHAPE_CIRCLE;
        y = 0;
        rotation = 0;
    }
    data = 0;
}

void APERTURE::normalize_square_round() {
    if (shape == SHAPE_RECTANGLE && x == y) {
        shape = SHAPE_SQUARE;
        data = 0;
        y = 0;
    } else if (shape == SHAPE_OBROUND && x == y) {
        shape = SHAPE_CIRCLE;
        data = 0;
        y = 0;
        rotation = 0;
    }
}

void APERTURE::normalize_rounded_rect() {
    if (x < 1) {
        shape = SHAPE_FILL;
        x = -1;
        y = 0;
        rotation = 0;
        return;
    }
    if (y < 1)
        y = x;
    int32_t r = static_cast<int32_t>(data);
    if (r < 1)
        r = std::min(std::min(x, y) / 4, to_db_units(8));
    data = static_cast<uintptr_t>(static_cast<uint32_t>(r));
    if (2 * static_cast<int64_t>(r) >= std::min(x, y)) {
        data = 0;
        if (x != y) {
            shape = SHAPE_OBROUND;
        } else {
            shape = SHAPE_CIRCLE;
            y = 0;
            rotation = 0;
        }
    }
}

void APERTURE::toggle_blank() {
    if (shape != SHAPE_BLANKED) {
        if (shape == SHAPE_DRILL && !has_own_tool_type())
            detach_tool();
        secondary = shape;
        shape = SHAPE_BLANKED;
        rotation = 0;
    } else {
        shape = secondary;
        if (has_flag(shape, SF_NO_ROTATION))
            rotation = 0;
        secondary = SHAPE_UNDEFINED;
        if (shape == SHAPE_DRILL && !has_own_tool_type()) {
            data = 0;
            attach_tool(7);
        }
    }
}

bool APERTURE::check_sizes(bool strict) const {
    if (shape >= SHAPE_NONE)
        return false;
    const uint8_t f = shape_flags(shape);
    if (!(f & SF_X_NOT_LENGTH) && !is_valid_size(x))
        return false;
    if (!(f & SF_Y_NOT_LENGTH)) {
        if (!is_valid_size(y))
            return false;
        if (f & SF_Y_IS_HOLE) {
            if (strict) {
                if (x != 0 && y >= x && y != 0)
                    return false;
                if (x == 0 && y > 0)
                    return false;
            } else if (y > x) {
                return false;
            }
        } else if (strict && (f & SF_TWO_DIMENSIONS) && y == 0) {
            return false;
        }
    }
    if (shape == SHAPE_DRILL && !(y >= 1 && y <= 255) && !(!strict && y == 0))
        return false;
    if (shape == SHAPE_BULLET && !(x > y))
        return false;
    return true;
}

bool APERTURE::is_valid() const {
    if (!check_sizes(true))
        return false;
    if (shape == SHAPE_CUSTOM)
        return data != 0 && validate_primitives(macro_list_header());
    return true;
}

lPOINT APERTURE::get_size(bool with_rotation) const {
    if (shape == SHAPE_FILL || shape >= SHAPE_NONE)
        return {0, 0};
    if (with_rotation && rotation != 0) {
        lRECT box;
        if (macro_bounding_box(box, true))
            return {static_cast<int32_t>(box.width()), static_cast<int32_t>(box.height())};
    }
    return {x, has_flag(shape, SF_TWO_DIMENSIONS) ? y : x};
}

lRECT APERTURE::bounding_box(bool with_rotation) const {
    const lPOINT s = get_size(with_rotation);
    const lPOINT half = half_extent(static_cast<uint32_t>(s.x), static_cast<uint32_t>(s.y));
    return {-half.x, -half.y, -half.x + s.x, -half.y + s.y};
}

int32_t APERTURE::hole_size() const {
    if (has_flag(shape, SF_Y_IS_HOLE) && y != 0)
        return y;
    if ((shape == SHAPE_THERMAL || shape == SHAPE_THERMAL_SHORT) && owns_block())
        return thermal_inner(block());
    return 0;
}

namespace {

APERTURE unblanked(const APERTURE& a) {
    APERTURE b(a);
    b.shape = a.secondary;
    b.secondary = SHAPE_UNDEFINED;
    if (has_flag(b.shape, SF_NO_ROTATION))
        b.rotation = 0;
    if (b.shape == SHAPE_DRILL && !b.has_own_tool_type())
        b.data = 128 + TOOL_UNMAPPED;
    return b;
}

bool drills_match(const APERTURE& a, const APERTURE& b, bool (*sizes)(int32_t, int32_t)) {
    if (a.x != -1 && b.x != -1 && !sizes(a.x, b.x))
        return false;
    if (a.y != 0 && b.y != 0)
        return a.y == b.y;
    return a.tool_types_match(b);
}

} // namespace

int APERTURE::equals(const APERTURE& o) const {
    if (shape != o.shape)
        return 0;
    switch (shape) {
    case SHAPE_RECTANGLE:
    case SHAPE_OBROUND:
    case SHAPE_OBROUND_X:
    case SHAPE_BULLET:
        if (x == o.x && y == o.y)
            return 1;
        return x == o.y && y == o.x ? 2 : 0;
    case SHAPE_ROUNDED_RECT:
        if (data != o.data)
            return 0;
        if (x == o.x && y == o.y)
            return 1;
        return x == o.y && y == o.x ? 2 : 0;
    case SHAPE_THERMAL:
    case SHAPE_THERMAL_SHORT: {
        const THERMAL_PARAMS a = THERMAL_PARAMS::from_aperture(*this);
        const THERMAL_PARAMS b = THERMAL_PARAMS::from_aperture(o);
        return a.outer == b.outer && a.inner == b.inner && a.cut == b.cut && a.cuts == b.cuts;
    }
    case SHAPE_BLANKED:
        return unblanked(*this).equals(unblanked(o)) ? 1 : 0;
    case SHAPE_FILL:
        return (x == o.x || x == -1 || o.x == -1) && y == o.y;
    case SHAPE_UNDEFINED:
        return 1;
    case SHAPE_CUSTOM: {
        const S_HEADER* a = macro_header();
        const S_HEADER* b = o.macro_header();
        if (!a || !b)
            return a == b;
        return CString(a->name).CompareNoCase(b->name) == 0 &&
               compare_primitive_lists(&a->list, &b->list);
    }
    case SHAPE_DRILL:
        return drills_match(*this, o, [](int32_t a, int32_t b) { return a == b; }) ? 1 : 0;
    case SHAPE_NAMED_CUSTOM:
        return data == o.data && x == o.x;
    default:
        return x == o.x && y == o.y ? 1 : 0;
    }
}

bool APERTURE::same_as(const APERTURE& o, double t) const {
    if (shape != o.shape || !within_percent(t, rotation, o.rotation))
        return false;
    switch (shape) {
    case SHAPE_THERMAL:
    case SHAPE_THERMAL_SHORT: {
        const THERMAL_PARAMS a = THERMAL_PARAMS::from_aperture(*this);
        const THERMAL_PARAMS b = THERMAL_PARAMS::from_aperture(o);
        return a.cuts == b.cuts && within_percent(t, a.outer, b.outer) &&
               within_percent(t, a.inner, b.inner) && within_percent(t, a.cut, b.cut) &&
               std::fabs(a.angle - b.angle) <= 0.004363323129985824;
    }
    case SHAPE_TARGET:
    case SHAPE_CROSS:
        return within_percent(t, x, o.x) && y == o.y;
    case SHAPE_BLANKED:
        return unblanked(*this).same_as(unblanked(o), t);
    case SHAPE_FILL:
        return (x == o.x || x == -1 || o.x == -1) && y == o.y;
    case SHAPE_UNDEFINED:
        return true;
    case SHAPE_CUSTOM: {
        const S_HEADER* a = macro_header();
        const S_HEADER* b = o.macro_header();
        if (!a || !b)
            return a == b;
        return compare_primitive_lists(&a->list, &b->list);
    }
    case SHAPE_DRILL:
        if (t == 0)
            return drills_match(*this, o, [](int32_t a, int32_t b) { return a == b; });
        return drills_match(*this, o,
                            [](int32_t a, int32_t b) { return within_percent(0.01, a, b); });
    case SHAPE_ROUNDED_RECT:
        return within_percent(t, static_cast<double>(static_cast<int32_t>(data)),
                              static_cast<double>(static_cast<int32_t>(o.data))) &&
               within_percent(t, x, o.x) && within_percent(t, y, o.y);
    case SHAPE_NAMED_CUSTOM:
        return data == o.data;
    default:
        return within_percent(t, x, o.x) && within_percent(t, y, o.y);
    }
}

namespace {

// The non-strict check with the hole rule that rejects only a hole greater than X.
bool sizes_acceptable(const APERTURE& a, int32_t nx, int32_t ny) {
    APERTURE probe;
    probe.reset(SHAPE_UNDEFINED);
    probe.shape = a.shape;
    probe.x = nx;
    probe.y = ny;
    const bool ok = probe.check_sizes(false);
    probe.shape = SHAPE_UNDEFINED; // nothing owned
    return ok;
}

} // namespace

bool APERTURE::scale(double factor, bool keep_tool_link) {
    if (factor == 1.0)
        return true;
    if (shape == SHAPE_BLANKED) {
        // A blanked aperture is scaled as the shape it keeps, so that unblanking it after a
        // change of units gives the right size; the shape stays blanked.
        const uint8_t kept = secondary;
        shape = kept;
        secondary = SHAPE_UNDEFINED;
        const bool ok = scale(factor, true);
        secondary = shape;
        shape = SHAPE_BLANKED;
        rotation = 0;
        return ok;
    }
    const uint8_t f = shape_flags(shape);
    const int32_t nx = (f & SF_X_NOT_LENGTH) ? x : round_to_int(x * factor);
    const int32_t ny = (f & SF_Y_NOT_LENGTH) ? y : round_to_int(y * factor);
    if (!sizes_acceptable(*this, nx, ny))
        return false;
    x = nx;
    y = ny;
    switch (shape) {
    case SHAPE_THERMAL:
    case SHAPE_THERMAL_SHORT:
        if (!owns_block())
            return true;
        thermal_inner(block()) = round_to_int(thermal_inner(block()) * factor);
        return shape == SHAPE_THERMAL ? build_thermal() : true;
    case SHAPE_CUSTOM:
        return scale_macro(factor);
    case SHAPE_DRILL:
        if (!keep_tool_link && !has_own_tool_type())
            return g_tool_table.set_diameter(y, x);
        return true;
    case SHAPE_ROUNDED_RECT:
        data = static_cast<uint32_t>(round_to_int(static_cast<int32_t>(data) * factor));
        return true;
    default:
        return true;
    }
}

int APERTURE::snap_sizes(int32_t step) {
    if (step <= 1 || shape == SHAPE_CUSTOM)
        return -1;
    const uint8_t f = shape_flags(shape);
    if ((f & SF_X_NOT_LENGTH) && (f & SF_Y_NOT_LENGTH))
        return -1;
    const lPOINT before = get_size(false);
    bool changed = false;
    const int32_t nx = (f & SF_X_NOT_LENGTH) ? x : snap_value(x, step);
    const int32_t ny = (f & SF_Y_NOT_LENGTH) ? y : snap_value(y, step);
    changed = nx != x || ny != y;
    x = nx;
    y = ny;
    if (shape == SHAPE_THERMAL && owns_block()) {
        int32_t& inner = thermal_inner(block());
        const int32_t ni = snap_value(inner, step);
        changed |= ni != inner;
        inner = ni;
        if (!build_thermal())
            return 0;
    } else if (shape == SHAPE_DRILL) {
        if (has_own_tool_type())
            return is_valid_size(x) ? (changed ? 1 : -1) : 0;
        TOOL_DESC d = TOOL_DESC::from_table(y);
        d.diameter = x;
        d.type = TOOL_KEEP;
        if (!g_tool_table.set_tool(d))
            return 0;
    } else if (shape == SHAPE_ROUNDED_RECT) {
        const int32_t r = static_cast<int32_t>(data);
        const int32_t nr = snap_value(r, step);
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

bool set_current_aperture(const APERTURE& a) {
    g_current_aperture.copy_from(a, true, 0);
    if (a.shape == SHAPE_UNDEFINED) {
        g_current_size[0] = g_current_size[1] = 0;
        g_current_half_size[0] = g_current_half_size[1] = 0;
        return false;
    }
    lPOINT s{0, 0};
    if (a.shape != SHAPE_FILL && a.shape != SHAPE_NONE)
        s = {a.x, has_flag(a.shape, SF_TWO_DIMENSIONS) ? a.y : a.x};
    g_current_size[0] = s.x;
    g_current_size[1] = s.y;
    const lPOINT h = half_extent(static_cast<uint32_t>(s.x), static_cast<uint32_t>(s.y));
    g_current_half_size[0] = h.x;
    g_current_half_size[1] = h.y;
    return true;
}

double normalize_half_turn_angle(double degrees) {
    double a = std::fmod(degrees, 180.0);
    if (a > 90.0)
        a -= 180.0;
    else if (a < -90.0)
        a += 180.0;
    return a;
}
