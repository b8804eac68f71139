/*
 * Turns a few sizes into a drawable thermal aperture. Callers put the inner diameter, cut count
 * and angle into the head of the owned block and the outer diameter and cut width into x and y.
 * build_thermal then has normalise_thermal check and correct these values in place before it
 * writes the ring and line records from them. The list does not follow later changes to the values
 * by itself, so a change needs another build.
 */
#include "database/THERMAL_PARAMS.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "database/APERTURE.h"
#include "database/aperture_primitives.h"
#include "database/aperture_text.h"
#include "foundation/messages.h"
#include "foundation/round_to_int.h"

namespace {

// The offsets must tile the block: the list header at 16, the ring at 28, the lines from 48, and
// eight lines of 24 bytes end at 240.
constexpr int k_list_offset = 16;
constexpr int k_ring_offset = k_list_offset + 12;
constexpr int k_lines_offset = k_ring_offset + 20;
constexpr int k_line_bytes = 24;

PRIM_LIST_HEADER* thermal_list(uint8_t* block) {
    return reinterpret_cast<PRIM_LIST_HEADER*>(block + k_list_offset);
}

void rotate_point(int32_t& x, int32_t& y, double degrees) {
    const double a = degrees * M_PI / 180.0;
    // Both results are computed before x is overwritten, since the new y needs the old x. Turning
    // (100, 0) by 90 degrees gives (0, 100).
    const double c = std::cos(a), s = std::sin(a);
    const double nx = x * c - y * s, ny = x * s + y * c;
    x = round_to_int(nx);
    y = round_to_int(ny);
}

} // namespace

int32_t& thermal_inner(uint8_t* block) {
    return *reinterpret_cast<int32_t*>(block);
}
int32_t& thermal_cuts(uint8_t* block) {
    return *reinterpret_cast<int32_t*>(block + 4);
}
double& thermal_angle(uint8_t* block) {
    return *reinterpret_cast<double*>(block + 8);
}

uint8_t* new_thermal_block() {
    // Allocating 64-bit words aligns the block for the double at offset 8, and the parentheses
    // zero it.
    uint8_t* block = reinterpret_cast<uint8_t*>(new uint64_t[k_thermal_block_bytes / 8]());
    PRIM_LIST_HEADER* list = thermal_list(block);
    list->summary = 1;
    init_ring_record(reinterpret_cast<PRIM_TYPE*>(block + k_ring_offset), 0, 0);
    for (int i = 0; i < 8; ++i)
        reinterpret_cast<PRIM_TYPE*>(block + k_lines_offset + i * k_line_bytes)->init_line();
    return block;
}

int32_t default_thermal_cut_width() {
    return RESOLUTION * (METRIC_UNITS ? 400 : 150);
}

THERMAL_PARAMS THERMAL_PARAMS::from_sizes(int32_t outer, int32_t inner) {
    THERMAL_PARAMS p;
    p.outer = outer;
    p.angle = 45.0;
    p.cuts = 4;
    p.cut = std::min(outer / 5, default_thermal_cut_width());
    p.inner = (inner >= 1 && inner < outer) ? inner : round_to_int(outer * 0.6);
    return p;
}

THERMAL_PARAMS THERMAL_PARAMS::from_aperture(const APERTURE& a) {
    THERMAL_PARAMS p;
    p.outer = a.x;
    p.cut = a.y;
    // The block is read only when the aperture owns one, because a drill keeps a chain link or a
    // type code in the same data field. Other apertures give just x and y, with the default angle
    // and cuts.
    if (a.owns_block() && (a.shape == k_shape_thermal || a.shape == k_shape_thermal_short ||
                           a.secondary == k_shape_thermal)) {
        p.inner = thermal_inner(a.block());
        p.cuts = thermal_cuts(a.block());
        p.angle = thermal_angle(a.block());
    }
    return p;
}

void THERMAL_PARAMS::describe(CString& out) const {
    out.Format("Outer=%s Inner=%s Cut=%s X %d Angle=%.10g", format_db_length(outer).GetString(),
               format_db_length(inner).GetString(), format_db_length(cut).GetString(), cuts, angle);
}

bool make_thermal_aperture(APERTURE& out, const THERMAL_PARAMS& p) {
    out.reset(k_shape_undefined);
    out.reset(k_shape_thermal);
    out.x = p.outer;
    out.y = p.cut;
    out.rotation = 0;
    out.data = reinterpret_cast<uintptr_t>(new_thermal_block());
    // The accessors write through out.block(), so the new block has to be in data before this
    // point.
    thermal_inner(out.block()) = p.inner;
    thermal_cuts(out.block()) = p.cuts;
    thermal_angle(out.block()) = p.angle;
    if (!out.build_thermal()) {
        out.reset(k_shape_undefined);
        return false;
    }
    return true;
}

bool APERTURE::normalise_thermal() {
    if (!owns_block())
        return false;
    uint8_t* b = block();
    int32_t& cuts = thermal_cuts(b);
    if (x < 1 || x > k_max_db_magnitude || cuts < 1 || cuts > 8)
        return false;
    // Sizes also come from files: a negative cut width is refused, never computed with.
    if (y < 0)
        return false;
    int32_t cut = y == 0 ? default_thermal_cut_width() : y;
    // The cut stays at least 10 units below the outer diameter and never goes negative: with x 100
    // a cut of 95 becomes 90, with x 8 it becomes 0.
    if (cut > x - 10)
        cut = std::max(x - 10, 0);
    y = cut;
    int32_t& inner = thermal_inner(b);
    if (inner < 1 || inner >= x) {
        // A missing or oversized inner diameter is derived by taking one cut width off each side:
        // x 1000 and cut 200 give 600. A cut of 500 leaves 0, so 0.8 of x is used, giving 800. The
        // 64-bit type keeps the doubling from overflowing.
        const int64_t ring = static_cast<int64_t>(x) - 2 * static_cast<int64_t>(cut);
        inner = ring >= 1 && ring < x ? static_cast<int32_t>(ring) : round_to_int(x * 0.8);
    }
    double& angle = thermal_angle(b);
    // The cuts repeat every 360 / cuts degrees: reduce the angle by that symmetry.
    if (cuts % 4 == 0) {
        // With 4 or 8 cuts the angle ends in 0 up to but not including 90: 135 becomes 45 and -30
        // becomes 60.
        angle = std::fmod(angle, 90.0);
        if (angle < 0)
            angle += 90.0;
    } else if (cuts % 2 == 0) {
        // With 2 or 6 cuts the angle ends in -90 to 90, so 135 becomes -45. Odd counts keep their
        // angle as given.
        angle = std::fmod(angle, 180.0);
        if (angle > 90.0)
            angle -= 180.0;
        else if (angle < -90.0)
            angle += 180.0;
    }
    return true;
}

bool APERTURE::build_thermal() {
    if (shape == k_shape_thermal_short) {
        shape = k_shape_thermal;
        if (!owns_block())
            data = reinterpret_cast<uintptr_t>(new_thermal_block());
        // The short form takes fixed values even when it already has a block; inner 0 makes
        // normalise_thermal derive the diameter.
        thermal_cuts(block()) = 4;
        thermal_angle(block()) = 45.0;
        thermal_inner(block()) = 0;
    }
    if (shape != k_shape_thermal || !normalise_thermal())
        return false;
    rotation = 0;
    uint8_t* b = block();
    const int cuts = thermal_cuts(b);
    const bool odd = cuts % 2 != 0;
    // With an even count each line runs through the centre and makes two opposite cuts, so 4 cuts
    // need 2 lines. With an odd count no cut has an opposite, so each line starts at the centre.
    const int lines = odd ? cuts : cuts / 2;
    const double step = 360.0 / cuts;
    // The line reaches slightly past the ring's outer radius so that it cuts right through: x 1000
    // gives 530 against a radius of 500.
    int32_t ex = round_to_int(0.53 * x), ey = 0;
    rotate_point(ex, ey, thermal_angle(b));

    PRIM_LIST_HEADER* list = thermal_list(b);
    list->summary = 0;
    list->count = lines + 1;
    // The 20 bytes are the ring record, so 4 cuts give 2 * 24 + 20 = 68 bytes and a count of 3.
    list->bytes = lines * k_line_bytes + 20;
    init_ring_record(reinterpret_cast<PRIM_TYPE*>(b + k_ring_offset), x, thermal_inner(b));
    // The line at the first cut angle goes into the last slot, the following ones before it.
    for (int i = lines - 1; i >= 0; --i) {
        PRIM_TYPE* rec = reinterpret_cast<PRIM_TYPE*>(b + k_lines_offset + i * k_line_bytes);
        rec->init_line();
        rec->polarity = 0;
        int32_t* w = rec->body();
        w[0] = y;
        w[1] = odd ? 0 : -ex;
        w[2] = odd ? 0 : -ey;
        w[3] = ex;
        w[4] = ey;
        rotate_point(ex, ey, step);
    }
    return true;
}

// Stores and normalises the values but does not write the primitive list, which is left to
// build_thermal. The angle is the one already in the block.
bool APERTURE::set_thermal(uint8_t* new_block, int32_t inner, int32_t cut_width, int32_t cuts) {
    if (new_block != block())
        reset(k_shape_undefined);
    shape = k_shape_thermal;
    secondary = k_shape_undefined;
    rotation = 0;
    data = reinterpret_cast<uintptr_t>(new_block);
    y = cut_width;
    thermal_inner(new_block) = inner;
    thermal_cuts(new_block) = cuts;
    return normalise_thermal();
}

bool APERTURE::thermal_from(const APERTURE* source, int dcode) {
    if (!source) {
        // Without a source, the short shape and cut width 0 make build_thermal choose four cuts at
        // 45 degrees and the default cut width, limited by the outer diameter.
        reset(k_shape_thermal_short);
        y = 0;
    }
    copy_data_block(source ? *source : *this);
    if (!build_thermal()) {
        if (dcode)
            report_error(39, describe().GetString(), dcode);
        else
            report_error(69, describe().GetString());
        return false;
    }
    return true;
}
