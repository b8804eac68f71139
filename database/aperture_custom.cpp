// The primitive-list side of APERTURE: the lists of the standard shapes, custom definitions and
// their conversions.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "database/APERTURE.h"
#include "database/DCODE_TABLE.h"
#include "database/MACRO_BUILDER.h"
#include "database/TOOL_TABLE.h"
#include "database/aperture_primitives.h"
#include "foundation/geometry_types.h"
#include "foundation/round_to_int.h"
#include "geometry/transform.h"

namespace {

// Lines of a rectangle (square ends) or obround (round ends) of w by h centred on the origin.
void wide_segment(PrimListBuffer& b, uint8_t type, int32_t w, int32_t h) {
    // Round ends reach half the stroke width beyond the end points, so the line is shortened by
    // that width; square ends add nothing. Taking len - half for the far end keeps odd lengths
    // exact: an obround of 101 x 40 gives len 61, running from -30 to 31, and with 20 at each end
    // it measures 101.
    if (w >= h) {
        const int32_t len = type == k_prim_line_square ? w : w - h;
        const int32_t half = len / 2;
        b.append_line(1, type, h, -half, 0, len - half, 0);
    } else {
        const int32_t len = type == k_prim_line_square ? h : h - w;
        const int32_t half = len / 2;
        b.append_line(1, type, w, 0, -half, 0, len - half);
    }
}

void add_hole(PrimListBuffer& b, const APERTURE& a) {
    // For shapes with a hole, y is the hole's diameter. It is added with polarity 0, which clears,
    // and therefore after the dark shape. A hole of 0, or one not smaller than the shape, adds
    // nothing.
    if (a.y != 0 && a.y < a.x)
        b.append_circle(0, a.y, 0, 0);
}

// Outline and corner circles of a rounded rectangle; false when r exceeds half a side.
bool rounded_rect_into(PrimListBuffer& b, int32_t r, int32_t w, int32_t h) {
    // The radius is doubled in 64 bits so that a huge value can't wrap and pass. Nothing has been
    // appended yet when this returns false.
    if (2 * static_cast<int64_t>(r) > std::min(w, h))
        return false;
    const int32_t hw = w / 2, hh = h / 2;
    const int32_t x1 = -hw, x2 = w - hw, y1 = -hh, y2 = h - hh;
    // The outline cuts each corner straight across between the points where the rounding begins,
    // and a circle of diameter 2r fills it. For w 100, h 60 and r 10 the first vertex is (40, -30)
    // and the first circle is centred on (40, -20).
    b.append_outline(1, {{x2 - r, y1},
                         {x2, y1 + r},
                         {x2, y2 - r},
                         {x2 - r, y2},
                         {x1 + r, y2},
                         {x1, y2 - r},
                         {x1, y1 + r},
                         {x1 + r, y1}});
    b.append_circle(1, 2 * r, x2 - r, y1 + r);
    b.append_circle(1, 2 * r, x2 - r, y2 - r);
    b.append_circle(1, 2 * r, x1 + r, y2 - r);
    b.append_circle(1, 2 * r, x1 + r, y1 + r);
    return true;
}

// Maps x to m00*x + m01*y + tx and y to m10*x + m11*y + ty. A negative determinant means a mirror.
// Widths and diameters have no direction, so they are scaled by the root of the determinant's
// magnitude: doubling both axes gives determinant 4 and factor 2.
struct Affine {
    double m00 = 1, m01 = 0, tx = 0, m10 = 0, m11 = 1, ty = 0;

    lPOINT map(int32_t x, int32_t y) const {
        return {round_to_int(m00 * x + m01 * y + tx), round_to_int(m10 * x + m11 * y + ty)};
    }
    double det() const { return m00 * m11 - m01 * m10; }
    double size_factor() const { return std::sqrt(std::fabs(det())); }
    // True when axis-parallel boxes stay axis-parallel boxes.
    bool keeps_axes() const {
        return (std::fabs(m01) < 1e-12 && std::fabs(m10) < 1e-12) ||
               (std::fabs(m00) < 1e-12 && std::fabs(m11) < 1e-12);
    }
    bool swaps_axes() const { return std::fabs(m00) < 1e-12 && std::fabs(m11) < 1e-12; }
};

Affine rotation_affine(double degrees) {
    Affine t;
    // Whole quarter turns are exact so that rectangles stay rectangles.
    const double q = degrees / 90.0;
    if (std::fabs(q - std::round(q)) < 1e-12) {
        static const double c[4] = {1, 0, -1, 0};
        static const double s[4] = {0, 1, 0, -1};
        // The remainder of a negative number is negative in C++, so 4 is added before the second
        // remainder: -90 degrees gives q -1 and index 3, and 450 degrees gives 5 and index 1.
        const int k = ((static_cast<int>(std::lround(q)) % 4) + 4) % 4;
        t.m00 = c[k];
        t.m01 = -s[k];
        t.m10 = s[k];
        t.m11 = c[k];
        return t;
    }
    const double a = degrees * M_PI / 180.0;
    t.m00 = std::cos(a);
    t.m01 = -std::sin(a);
    t.m10 = std::sin(a);
    t.m11 = std::cos(a);
    return t;
}

// A new list with every record taken through the affine map. Rectangles that do not stay
// axis-parallel become 4-vertex outlines; under a mirror outlines reverse their vertex order and
// arcs exchange their ends, so that outlines keep their orientation and arcs stay clockwise.
void transform_list(const PRIM_LIST_HEADER* list, const Affine& t, PrimListBuffer& out) {
    // The output is emptied first, so the source list must not lie in the same buffer.
    out.clear();
    const double f = t.size_factor();
    const bool mirror = t.det() < 0;
    auto sz = [&](int32_t v) { return f == 1.0 ? v : round_to_int(v * f); };
    for_each_primitive_fn(list, [&](const PRIM_TYPE* rec) {
        const int32_t* b = rec->body();
        switch (rec->type) {
        case k_prim_circle: {
            const lPOINT c = t.map(b[1], b[2]);
            out.append_circle(rec->polarity, sz(b[0]), c.x, c.y);
            break;
        }
        case k_prim_ring: {
            const lPOINT c = t.map(b[2], b[3]);
            out.append_ring(rec->polarity, sz(b[0]), sz(b[1]), c.x, c.y);
            break;
        }
        case k_prim_rect: {
            const lPOINT c = t.map(b[2], b[3]);
            if (t.keeps_axes()) {
                const int32_t w = sz(b[0]), h = sz(b[1]);
                // A quarter turn exchanges the sides: a rectangle of 100 x 40 becomes 40 x 100
                // around the mapped centre.
                if (t.swaps_axes())
                    out.append_rect(rec->polarity, h, w, c.x, c.y);
                else
                    out.append_rect(rec->polarity, w, h, c.x, c.y);
            } else {
                const int32_t hw = b[0] / 2, hh = b[1] / 2;
                // The far edges are derived from the near ones, not from a second half, so that
                // odd sides keep their full length: a width of 5 runs from -2 to 3.
                const int32_t x1 = b[2] - hw, x2 = x1 + b[0], y1 = b[3] - hh, y2 = y1 + b[1];
                std::vector<lPOINT> v = {t.map(x1, y1), t.map(x2, y1), t.map(x2, y2),
                                         t.map(x1, y2)};
                if (mirror)
                    std::reverse(v.begin(), v.end());
                out.append_outline(rec->polarity, v);
            }
            break;
        }
        case k_prim_line_square:
        case k_prim_line_round: {
            const lPOINT p1 = t.map(b[1], b[2]), p2 = t.map(b[3], b[4]);
            out.append_line(rec->polarity, rec->type, sz(b[0]), p1.x, p1.y, p2.x, p2.y);
            break;
        }
        case k_prim_outline:
        case k_prim_outline2: {
            std::vector<lPOINT> v;
            for (int i = 0; i < rec->vertices; ++i)
                v.push_back(t.map(b[2 * i], b[2 * i + 1]));
            if (mirror)
                std::reverse(v.begin(), v.end());
            out.append_outline(rec->polarity, v);
            break;
        }
        case k_prim_arc:
        case k_prim_arc2: {
            PRIM_TYPE* a = out.append(rec->polarity, rec->type, 9);
            int32_t* w = a->body();
            const lPOINT c = t.map(b[5], b[6]);
            // Arc ends are stored as offsets from the centre. They are made absolute for the
            // mapping, and the mapped centre is subtracted again below, so a translation moves
            // only the centre while turns and scaling also reach the offsets.
            lPOINT s = t.map(b[5] + b[1], b[6] + b[2]);
            lPOINT e = t.map(b[5] + b[3], b[6] + b[4]);
            if (mirror)
                std::swap(s, e);
            w[0] = sz(b[0]);
            w[1] = s.x - c.x;
            w[2] = s.y - c.y;
            w[3] = e.x - c.x;
            w[4] = e.y - c.y;
            w[5] = c.x;
            w[6] = c.y;
            w[7] = sz(b[7]);
            w[8] = b[8];
            break;
        }
        case k_prim_polyset: {
            out.append_record(rec);
            break;
        }
        default:
            break;
        }
        return true;
    });
    out.finish();
}

// The process-wide aperture of rotated lists.
APERTURE& rotated_scratch() {
    static APERTURE scratch;
    return scratch;
}

} // namespace

S_HEADER* APERTURE::macro_header() const {
    // A blanked aperture keeps its real shape in secondary. The shape must be checked before data
    // is used as a pointer, because other shapes store plain numbers there, such as the corner
    // radius of a rounded rectangle.
    const int s = shape == k_shape_blanked ? secondary : shape;
    return s == k_shape_custom && data ? reinterpret_cast<S_HEADER*>(data) : nullptr;
}

PRIM_LIST_HEADER* APERTURE::macro_list_header() const {
    S_HEADER* h = macro_header();
    return h ? &h->list : nullptr;
}

// Lists of the simple shapes are built in one static buffer that the next call on any aperture
// overwrites, so a caller must finish with one list, or copy it, before asking for another.
// Thermal and custom shapes return a pointer into their own storage instead. Null means that the
// shape has no list; rotation is not applied here.
const PRIM_LIST_HEADER* APERTURE::primitive_list() const {
    static PrimListBuffer shape_buffer;
    PrimListBuffer& b = shape_buffer;
    b.clear();
    switch (shape) {
    case k_shape_circle:
        b.append_circle(1, x, 0, 0);
        add_hole(b, *this);
        return b.header();
    case k_shape_drill:
        // For a drill, x is the diameter and y the tool number. Only a tool in range with a mapped
        // type is drawn as a circle; otherwise a question mark scaled to x shows that the hole is
        // not defined.
        if (y >= 1 && y <= 255 && effective_tool_type() != k_tool_unmapped) {
            b.append_circle(1, x, 0, 0);
            return b.header();
        }
        return scaled_question_mark(x);
    case k_shape_square:
        wide_segment(b, k_prim_line_square, x, x);
        add_hole(b, *this);
        return b.header();
    case k_shape_rectangle:
        wide_segment(b, k_prim_line_square, x, y);
        return b.header();
    case k_shape_obround:
    case k_shape_obround_x:
        wide_segment(b, k_prim_line_round, x, y);
        return b.header();
    case k_shape_thermal:
        return owns_block() ? reinterpret_cast<const PRIM_LIST_HEADER*>(block() + 16) : nullptr;
    case k_shape_target:
        return target_primitive_list(y, x);
    case k_shape_diamond: {
        std::vector<lPOINT> v;
        add_outline_vertices(k_shape_diamond, x, v);
        b.append_outline(1, v);
        add_hole(b, *this);
        return b.header();
    }
    case k_shape_blanked:
    case k_shape_custom:
        return macro_list_header();
    case k_shape_undefined:
        return scaled_question_mark(x);
    case k_shape_cross: {
        // A cross stores in y the number of another D code, whose x is the stroke width. A missing
        // D code, or a stroke wider than half the cross, gives width 0.
        const APERTURE* stroke = find_dcode_aperture(y);
        int32_t w = stroke ? stroke->x : 0;
        if ((x + 1) / 2 < w)
            w = 0;
        // The ends are pulled in by half the stroke because the round caps add it back: size 100
        // with stroke 10 gives c 45, and the caps reach 50.
        const int32_t c = (x + 1) / 2 - w / 2;
        b.append_line(1, k_prim_line_round, w, -c, 0, c, 0);
        b.append_line(1, k_prim_line_round, w, 0, -c, 0, c);
        return b.header();
    }
    case k_shape_octagon: {
        std::vector<lPOINT> v;
        add_outline_vertices(k_shape_octagon, x, v);
        b.append_outline(1, v);
        add_hole(b, *this);
        return b.header();
    }
    case k_shape_rounded_rect:
        return rounded_rect_into(b, static_cast<int32_t>(data), x, y) ? b.header() : nullptr;
    case k_shape_bullet:
        // The rectangle ends at the centre of the circle that forms the round nose. For x 100 and
        // y 40 it is 80 wide around -10, covering -50 to 30; the circle of diameter 40 at 30
        // reaches 50, so the whole shape spans x.
        b.append_rect(1, x - y / 2, y, -(y / 2) / 2, 0);
        b.append_circle(1, y, (x - y) / 2, 0);
        return b.header();
    default:
        return nullptr;
    }
}

// Without rotation this is the plain list. Otherwise the turned copy is stored in the one shared
// scratch aperture, so it lasts only until the next rotated list is made, for whichever aperture.
const PRIM_LIST_HEADER* APERTURE::rotated_primitive_list() const {
    const PRIM_LIST_HEADER* list = primitive_list();
    if (rotation == 0 || !list)
        return list;
    PrimListBuffer turned;
    transform_list(list, rotation_affine(rotation), turned);
    MACRO_BUILDER builder("<Rotated>", 2);
    builder.add_list(turned.header());
    APERTURE& scratch = rotated_scratch();
    scratch.reset(k_shape_undefined);
    if (!builder.assign_to(scratch))
        return nullptr;
    return scratch.macro_list_header();
}

bool APERTURE::set_custom_definition(const S_HEADER* header) {
    return header && set_custom_definition(header, header->total_bytes());
}

bool APERTURE::set_custom_definition(const void* bytes, uint32_t available_bytes) {
    // Definitions also come from files, at any offset: the header is read byte-wise and the
    // records are checked in an aligned copy. They must be known and fill exactly the byte
    // count the header claims, within what the caller holds.
    if (!bytes || available_bytes < sizeof(S_HEADER))
        return false;
    S_HEADER head;
    std::memcpy(&head, bytes, sizeof head);
    // Subtracting from the available size, which was just found to be at least a header, can't
    // wrap, whereas adding the header size to a huge claimed count could.
    if (head.list.bytes > available_bytes - sizeof(S_HEADER))
        return false;
    const size_t total = head.total_bytes();
    // Allocating 64-bit words gives the copy the alignment its records need; the size is rounded
    // up, so 61 bytes take 8 words.
    std::unique_ptr<uint64_t[]> words(new uint64_t[(total + 7) / 8]());
    uint8_t* copy = reinterpret_cast<uint8_t*>(words.get());
    std::memcpy(copy, bytes, total);
    S_HEADER* h = reinterpret_cast<S_HEADER*>(copy);
    if (!primitive_list_well_formed(&h->list, h->list.bytes))
        return false;
    h->name[31] = '\0';
    // The aperture is changed only from here on, so a rejected definition leaves it as it was, and
    // the source bytes may even belong to this aperture, since they have been copied.
    reset(k_shape_custom);
    data = reinterpret_cast<uintptr_t>(words.release());
    // The aperture owns the block by now. False here means that the accepted list yields no size,
    // not that the definition was refused.
    return update_macro_size();
}

// Derives x and y from the definition. The dark primitives decide; a list without any dark extent
// falls back to the box of all primitives, and one with no extent at all gets size 0 and false.
// Call it after each change to the records in place, or the stored size goes stale.
bool APERTURE::update_macro_size() {
    S_HEADER* h = macro_header();
    if (!h || h->list.count == 0) {
        x = y = 0;
        return false;
    }
    lRECT box;
    dark_bounding_box(&h->list, box);
    if (box.is_inverted())
        all_bounding_box(&h->list, box);
    if (box.is_inverted()) {
        x = y = 0;
        return false;
    }
    // The size is measured symmetrically about the origin, not as the width of the box: an extent
    // from -10 to 30 gives 60. 64-bit arithmetic and the cap keep far-off primitives from
    // overflowing x and y.
    const int64_t mx = std::max<int64_t>(std::llabs(box.xmin), std::llabs(box.xmax));
    const int64_t my = std::max<int64_t>(std::llabs(box.ymin), std::llabs(box.ymax));
    x = static_cast<int32_t>(std::min<int64_t>(2 * mx, INT32_MAX));
    y = static_cast<int32_t>(std::min<int64_t>(2 * my, INT32_MAX));
    h->size = static_cast<uint32_t>(std::max(x, y));
    return true;
}

bool APERTURE::convert_to_custom() {
    if (shape == k_shape_custom)
        return true;
    if (shape == k_shape_thermal_short || shape == k_shape_blanked ||
        shape == k_shape_named_custom || shape == k_shape_fill || shape == k_shape_undefined) {
        reset(k_shape_undefined);
        return make_placeholder_custom(nullptr);
    }
    const char* name = nullptr;
    switch (shape) {
    case k_shape_circle:
    case k_shape_drill:
        name = "<Round>";
        break;
    case k_shape_square:
    case k_shape_rectangle:
        name = "<Rectangle>";
        break;
    case k_shape_obround:
    case k_shape_obround_x:
        name = "<Obround>";
        break;
    case k_shape_thermal:
        name = "<Thermal>";
        break;
    case k_shape_target:
        name = "<Target>";
        break;
    case k_shape_diamond:
        name = "<Diamond>";
        break;
    case k_shape_cross:
        name = "<Cross>";
        break;
    case k_shape_octagon:
        name = "<Octagon>";
        break;
    case k_shape_rounded_rect:
        name = "<RdRect>";
        break;
    case k_shape_bullet:
        name = "<Bullet>";
        break;
    default:
        return false;
    }
    // The rotated list already contains the aperture's rotation, so the field is set to 0 below;
    // otherwise the shape would be turned twice. If there is no list, the aperture is left
    // unchanged.
    const PRIM_LIST_HEADER* list = rotated_primitive_list();
    if (!list)
        return false;
    MACRO_BUILDER builder(name, 2);
    // The builder takes the records before reset(), because the list may lie in this aperture's
    // own block, as it does for a thermal.
    builder.add_list(list);
    rotation = 0;
    reset(k_shape_undefined);
    return builder.assign_to(*this);
}

bool APERTURE::make_placeholder_custom(const char* name) {
    // The wanted size is read first, since the new definition replaces x.
    const int32_t size = x;
    PrimListBuffer design;
    placeholder_design(design);
    MACRO_BUILDER builder(name, 2);
    builder.add_list(design.header());
    reset(k_shape_undefined);
    if (!builder.assign_to(*this))
        return false;
    // The design is drawn for a size of 10000, so a size of 2500 scales it by 0.25. Size 0 leaves
    // the design unscaled.
    const double f = size / 10000.0;
    if (f != 0 && f != 1) {
        scale_primitive_list(macro_list_header(), f);
        update_macro_size();
    }
    return update_macro_size();
}

bool APERTURE::macro_bounding_box(lRECT& box, bool include_clear) const {
    // Starting from an empty box lets the final test report a list that holds nothing of the
    // requested kind.
    box = lRECT();
    const PRIM_LIST_HEADER* list = rotated_primitive_list();
    if (!list)
        return false;
    if (include_clear)
        all_bounding_box(list, box);
    else
        dark_bounding_box(list, box);
    return !box.is_inverted();
}

lPOINT APERTURE::primitives_center() const {
    lRECT box;
    if (!macro_bounding_box(box, false))
        return {0, 0};
    // The edges are added in 64 bits, because the sum of two large coordinates can exceed 32 bits.
    return {static_cast<int32_t>((static_cast<int64_t>(box.xmin) + box.xmax) / 2),
            static_cast<int32_t>((static_cast<int64_t>(box.ymin) + box.ymax) / 2)};
}

namespace {

// Rebuilds a custom aperture's definition with every record changed by `change`.
template <class F> bool rebuild_macro(APERTURE& a, F&& change) {
    S_HEADER* h = a.macro_header();
    if (!h)
        return false;
    // The changed copies are gathered in the builder and assigned only after the walk, because h
    // and the list being walked belong to the aperture that assign_to() replaces.
    MACRO_BUILDER builder(*h);
    for_each_primitive_fn(&h->list, [&](const PRIM_TYPE* rec) {
        std::vector<uint32_t> copy = rec->copy();
        PRIM_TYPE* r = reinterpret_cast<PRIM_TYPE*>(copy.data());
        change(r);
        // A line that shrank to a dot is followed by its filler.
        builder.add_primitive(r, r->polarity);
        return true;
    });
    return builder.assign_to(a);
}

} // namespace

bool APERTURE::scale_macro(double factor) {
    // Factors 0 and 1 both mean no change and succeed, even for an aperture without a custom
    // definition; with other factors such an aperture gives false.
    if (factor == 0 || factor == 1)
        return true;
    return rebuild_macro(*this, [&](PRIM_TYPE* r) { r->scale(factor); });
}

bool APERTURE::translate_macro(int32_t dx, int32_t dy) {
    return rebuild_macro(*this, [&](PRIM_TYPE* r) { r->translate(dx, dy); });
}

namespace {

// Builds a new list instead of editing in place, since a turned rectangle becomes an outline
// record of another length. Rotation, mirroring and the current transform all come through here;
// an aperture without a definition gives false.
bool transform_custom(APERTURE& a, const Affine& t) {
    S_HEADER* h = a.macro_header();
    if (!h)
        return false;
    PrimListBuffer out;
    transform_list(&h->list, t, out);
    MACRO_BUILDER builder(*h);
    builder.add_list(out.header());
    return builder.assign_to(a);
}

} // namespace

namespace {

// The current transform as an affine map, read off the images of three points.
Affine affine_from_current_transform() {
    // The image of the origin is the translation, and the images of the unit points minus it are
    // the matrix columns. A quarter turn shifted by (5, 0) sends the three points to (5, 0), (5,
    // 1) and (4, 0), which gives m00 0, m10 1, m01 -1 and m11 0. This describes the transform
    // fully only if it is affine.
    dPOINT o(0, 0), ex(1, 0), ey(0, 1);
    current_transform_fn(&o);
    current_transform_fn(&ex);
    current_transform_fn(&ey);
    Affine t;
    t.tx = o.x;
    t.ty = o.y;
    t.m00 = ex.x - o.x;
    t.m10 = ex.y - o.y;
    t.m01 = ey.x - o.x;
    t.m11 = ey.y - o.y;
    return t;
}

} // namespace

bool APERTURE::transform_macro() {
    return transform_custom(*this, affine_from_current_transform());
}

// Turns the records themselves about the definition's origin and leaves the rotation field alone.
bool rotate_custom_aperture(APERTURE& a, double degrees) {
    return transform_custom(a, rotation_affine(degrees));
}

bool mirror_custom_aperture(APERTURE& a, bool mirror_x) {
    // mirror_x negates the x coordinates, otherwise y is negated. Either way the determinant is
    // -1, which makes transform_list() reverse outlines and exchange arc ends.
    Affine t;
    if (mirror_x)
        t.m00 = -1;
    else
        t.m11 = -1;
    return transform_custom(a, t);
}

void APERTURE::enforce_min_primitive_size(int32_t minimum) {
    // Raises the leading size of round, line and arc records and both sides of rectangles;
    // outlines and other records pass unchanged.
    rebuild_macro(*this, [&](PRIM_TYPE* r) {
        int32_t* b = r->body();
        switch (r->type) {
        case k_prim_circle:
        case k_prim_line_square:
        case k_prim_line_round:
        case k_prim_ring:
        case k_prim_arc:
        case k_prim_arc2:
            b[0] = std::max(b[0], minimum);
            break;
        case k_prim_rect:
            b[0] = std::max(b[0], minimum);
            b[1] = std::max(b[1], minimum);
            break;
        default:
            break;
        }
    });
    // Enlarged records can widen the extent, so the size is derived again. Only apertures with a
    // custom definition belong here: without one this sets x and y to 0.
    update_macro_size();
}

bool APERTURE::macro_single_rectangle(lPOINT& size, double& angle) const {
    // A blanked aperture is not accepted, even when its secondary shape is custom.
    const S_HEADER* h = shape == k_shape_custom ? macro_header() : nullptr;
    if (!h || h->list.count != 1 || h->list.summary != 1)
        return false;
    const PRIM_TYPE* r = first_primitive(&h->list);
    const int32_t* b = r->body();
    if (r->type == k_prim_rect && b[2] == 0 && b[3] == 0) {
        size = {b[0], b[1]};
        angle = 0;
        return true;
    }
    // A square-ended line is a rectangle as long as the distance between its ends and as wide as
    // its stroke. From (0, 0) to (0, 200) with width 50 it gives 200 x 50 at 90 degrees.
    if (r->type == k_prim_line_square) {
        const double dx = b[3] - b[1], dy = b[4] - b[2];
        size = {round_to_int(std::hypot(dx, dy)), b[0]};
        angle = std::atan2(dy, dx) * 180.0 / M_PI;
        return true;
    }
    return false;
}

// Walks the list without the aperture's rotation. A shape that has no list counts as a completed
// walk and gives true.
bool APERTURE::for_each_primitive(PrimCallback fn, void* argument) const {
    const PRIM_LIST_HEADER* list = primitive_list();
    return list ? ::for_each_primitive(list, fn, argument) : true;
}

void PRIM_TYPE::transform() {
    // In place: only records whose size cannot change (rectangles keep their axes only under
    // axis-keeping transforms; callers that may turn them rebuild the list instead).
    const Affine t = affine_from_current_transform();
    int32_t* b = body();
    auto map = [&](int32_t& px, int32_t& py) {
        const lPOINT p = t.map(px, py);
        px = p.x;
        py = p.y;
    };
    switch (type) {
    case k_prim_circle:
        map(b[1], b[2]);
        break;
    case k_prim_rect:
        map(b[2], b[3]);
        // Under a quarter turn the sides trade places; their lengths are otherwise kept, as no
        // size is scaled in this method.
        if (t.swaps_axes())
            std::swap(b[0], b[1]);
        break;
    case k_prim_ring:
        map(b[2], b[3]);
        break;
    case k_prim_line_square:
    case k_prim_line_round:
        map(b[1], b[2]);
        map(b[3], b[4]);
        break;
    case k_prim_outline:
    case k_prim_outline2:
        for (int i = 0; i < vertices; ++i)
            map(b[2 * i], b[2 * i + 1]);
        break;
    default:
        break;
    }
}
