/*
 * Keeps a polygon as one flat array of 32-bit words with variable-size vertices, and manages that
 * array's memory, validation, traversal and basic editing. The shaped constructors mostly feed
 * points or arcs to a collector that fills the record, while raw word arrays enter through the set
 * and attach calls. The count, box and arc flag are caches of the array: some edits maintain them,
 * others leave that to a later recount. Replacing the array goes through free_coords, which
 * consults the ownership flag, so that flag must describe the old array until it is released.
 * Records can also be linked into chains, which a record's destructor does not follow.
 */
#include "geometry/lPOLY.h"

#include "foundation/exceptions.h"
#include "foundation/small_numeric.h"
#include "geometry/lPOLY_COLLECTOR.h"
#include "geometry/shape_outlines.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

// Incremented without a lock, so records must not be constructed on two threads at once. Serials
// repeat after a reset or after 2^32 constructions.
uint32_t g_poly_serial = 0;

namespace {

// The cap of 536,870,911 words keeps the byte size within int32_t. A request for 0 words still
// gets one, so an empty array has a non-null pointer and stays distinct from no array at all,
// which recount tests for. The words are not initialised.
int32_t* alloc_words(int64_t n) {
    if (n < 0 || n > std::numeric_limits<int32_t>::max() / 4)
        throw std::bad_alloc();
    return new int32_t[n > 0 ? n : 1];
}

int32_t* copy_words(const int32_t* src, int32_t n) {
    int32_t* dst = alloc_words(n);
    // With n at 0 the source may be null, so memcpy is not called.
    if (n > 0)
        std::memcpy(dst, src, size_t(n) * 4);
    return dst;
}

} // namespace

lPOLY::lPOLY() {
    init_serial();
}

// The copy is sized to the words in use, without the source's spare capacity. It owns its array
// even when the source is a view, and it starts unlinked with a new serial.
lPOLY::lPOLY(const lPOLY& other)
    : used(other.used), capacity(other.used), count(other.count),
      flags(other.flags & k_poly_copied_flags), box(other.box) {
    init_serial();
    if (other.coords)
        coords = copy_words(other.coords, other.used);
}

// Unlike move assignment, this takes over the source's chain link and serial; g_poly_serial does
// not advance.
lPOLY::lPOLY(lPOLY&& other) noexcept
    : next(other.next), used(other.used), capacity(other.used), count(other.count),
      coords(other.coords), flags(other.flags & k_poly_copied_flags), box(other.box),
      serial(other.serial) {
    // A view stays a view of the same buffer: the moved-to record must not free it.
    if (other.flags & POLY_NOT_OWNED)
        flags |= POLY_NOT_OWNED;
    // The moved-from record is left empty, so that nothing can walk a missing array.
    other.coords = nullptr;
    other.next = nullptr;
    other.used = other.capacity = other.count = 0;
}

// Only the sizes are set: the words are indeterminate and the box is still (0, 0, 0, 0). Fill all
// 2n words before anything walks the array, then call recount.
lPOLY::lPOLY(int n) : used(2 * n), capacity(2 * n), count(n) {
    init_serial();
    coords = alloc_words(int64_t(2) * n);
}

lPOLY::lPOLY(const lRECT& r) {
    init_serial();
    lPOLY_COLLECTOR c;
    c.start();
    c.add_point(r.xmin, r.ymin);
    c.add_point(r.xmax, r.ymin);
    c.add_point(r.xmax, r.ymax);
    c.add_point(r.xmin, r.ymax);
    c.make_polygon(*this);
}

lPOLY::lPOLY(const lPOINT* points, int n) {
    init_serial();
    lPOLY_COLLECTOR c;
    c.start();
    for (int i = 0; i < n; ++i)
        c.add_point(points[i]);
    c.make_polygon(*this);
}

lPOLY::lPOLY(int x, int y, int d) {
    init_serial();
    // Rounds half up, so d = 5 gives r = 3. The unsigned sum keeps d = INT32_MAX from overflowing
    // before the shift.
    int32_t r = int32_t((uint32_t(d) + 1) >> 1);
    lPOLY_COLLECTOR c;
    c.start();
    c.add_arc(lARC::make_circle({x, y}, r), -1);
    c.make_polygon(*this);
}

lPOLY::lPOLY(const SIMPLE_PAD& pad) {
    init_serial();
    lPOLY_COLLECTOR c;
    c.start();
    if (pad.kind <= 2) {
        int32_t r = int32_t((uint32_t(pad.w) + 1) >> 1);
        c.add_arc(lARC::make_circle({pad.x, pad.y}, r), -1);
    } else {
        // The far corner is measured from x0, not from the centre, so an odd size is kept exactly:
        // x = 10, w = 5 gives x0 = 8 and a right side at 13.
        int32_t x0 = pad.x - pad.w / 2, y0 = pad.y - pad.h / 2;
        c.add_point(x0, y0);
        c.add_point(x0 + pad.w, y0);
        c.add_point(x0 + pad.w, y0 + pad.h);
        c.add_point(x0, y0 + pad.h);
    }
    c.make_polygon(*this);
}

lPOLY::lPOLY(const ROTATED_RECT& r) {
    init_serial();
    lPOLY_COLLECTOR c;
    c.start();
    for (const lPOINT& p : r.corners())
        c.add_point(p);
    c.make_polygon(*this);
}

lPOLY* make_rotated_rectangle(int32_t w, int32_t h, double degrees) {
    // The larger half goes to the positive side and the other side is found by subtraction, so the
    // full size survives: w = 5 gives x from -2 to 3. The box is slightly off centre for odd
    // sizes.
    int32_t x1 = (w + 1) >> 1, y1 = (h + 1) >> 1;
    auto* p = new lPOLY(lRECT(x1 - w, y1 - h, x1, y1));
    p->rotate(degrees);
    return p;
}

lPOLY::lPOLY(const lPOLY_EDGE& e) : flags(POLY_OPEN), box(e.bounding_box()) {
    init_serial();
    count = 2;
    lPOINT s = e.start_point(), t = e.end_point();
    if (e.is_arc()) {
        // Seven words for the arc vertex that starts the edge, then two for a plain end vertex.
        used = capacity = 9;
        coords = alloc_words(9);
        int32_t hdr[5];
        e.to_arc_header(hdr);
        // The header fills words 0 to 4 (marker, centre, radius, arc flags); the start point
        // follows at 5 and 6, where vertex_ptr looks for it.
        std::memcpy(coords, hdr, sizeof hdr);
        coords[5] = s.x;
        coords[6] = s.y;
        coords[7] = t.x;
        coords[8] = t.y;
        flags |= POLY_HAS_ARCS;
    } else {
        used = capacity = 4;
        coords = alloc_words(4);
        coords[0] = s.x;
        coords[1] = s.y;
        coords[2] = t.x;
        coords[3] = t.y;
    }
}

// Leaves `next` alone: deleting one record does not delete those linked behind it.
lPOLY::~lPOLY() {
    free_coords();
    capacity = 0;
}

void lPOLY::free_coords() {
    if (!(flags & POLY_NOT_OWNED))
        delete[] coords;
    coords = nullptr;
    // A view lets go of the lent buffer here: whatever array the record gets next is its own,
    // and must be freed with it.
    flags &= ~POLY_NOT_OWNED;
}

// The copy is made before the old array is freed, so a failed allocation leaves this record
// unchanged. The record drops its chain link, so a caller must hold on to whatever followed it,
// and it keeps its own serial.
lPOLY& lPOLY::operator=(const lPOLY& other) {
    if (this == &other)
        return *this;
    int32_t* fresh = other.coords ? copy_words(other.coords, other.used) : nullptr;
    free_coords();
    next = nullptr;
    box = other.box;
    flags = other.flags & k_poly_copied_flags;
    count = other.count;
    used = capacity = other.used;
    coords = fresh;
    return *this;
}

lPOLY& lPOLY::operator=(lPOLY&& other) noexcept {
    if (this == &other)
        return *this;
    next = nullptr;
    // Must run before the flags are replaced: whether the old array is deleted depends on this
    // record's own POLY_NOT_OWNED, not on the source's.
    free_coords();
    coords = other.coords;
    used = capacity = other.used;
    count = other.count;
    box = other.box;
    flags = other.flags & k_poly_copied_flags;
    if (other.flags & POLY_NOT_OWNED)
        flags |= POLY_NOT_OWNED;
    other.coords = nullptr;
    other.used = other.capacity = other.count = 0;
    return *this;
}

// Unlike move assignment, this leaves both `next` links as they are, so it can refill a record in
// the middle of a chain. All flag bits come across, ownership included, and so does the spare
// capacity.
void lPOLY::take_contents(lPOLY& other) {
    if (this == &other)
        return;
    free_coords();
    coords = other.coords;
    used = other.used;
    capacity = other.capacity;
    count = other.count;
    flags = other.flags;
    box = other.box;
    other.coords = nullptr;
    other.used = other.capacity = other.count = 0;
}

// Wraps to 0 after the last vertex, so a loop stepping with it needs its own stop condition; the
// full scans here add vertex_size instead.
int32_t lPOLY::next_vertex_index(int32_t i) const {
    int32_t n = i + (coords[i] == ARC_MARKER ? 7 : 2);
    return n >= used ? 0 : n;
}

// Finds the vertex size backwards by looking for a marker seven words earlier, which works only
// while no coordinate, radius or flag word equals ARC_MARKER. Index 0 wraps to the end of the
// array. From 2 to 6 there is no room for an arc before j, so the vertex must be plain. The ring
// must not be empty.
int32_t lPOLY::prev_vertex_index(int32_t i) const {
    int32_t j = i == 0 ? used : i;
    if (j >= 2 && j < 7)
        return j - 2;
    return coords[j - 7] == ARC_MARKER ? j - 7 : j - 2;
}

// Does not wrap as prev_vertex_index does: for the size of the last vertex pass `used`, not 0.
int32_t lPOLY::prev_vertex_size(int32_t i) const {
    if (i < 7)
        return 2;
    return coords[i - 7] == ARC_MARKER ? 7 : 2;
}

int32_t lPOLY::last_vertex_index() const {
    if (count < 2)
        return 0;
    return prev_vertex_index(used);
}

END_PTS lPOLY::edge_end_points(int32_t i) const {
    return END_PTS(vertex_point(i), vertex_point(next_vertex_index(i)));
}

lPOLY_EDGE lPOLY::get_edge(int32_t i) const {
    lPOLY_EDGE e;
    lPOINT a = vertex_point(i);
    lPOINT b = vertex_point(next_vertex_index(i));
    if (coords[i] == ARC_MARKER) {
        e.from_arc_header(coords + i, a, b);
    } else {
        e.start = a;
        e.end = b;
    }
    return e;
}

// For a straight edge p is ignored and the result is the whole edge vector. For an arc it is the
// vector from centre to p turned a quarter turn in the direction of travel: centre (0, 0) and p =
// (10, 0) give (0, 10) counter-clockwise and (0, -10) clockwise. The length is not normalised.
lPOINT lPOLY::edge_tangent_at(int32_t i, lPOINT p) const {
    if (coords[i] != ARC_MARKER)
        return vertex_point(next_vertex_index(i)) - vertex_point(i);
    lPOINT v = p - lPOINT{coords[i + 1], coords[i + 2]};
    if (coords[i + 4] & ARC_VERTEX_CCW)
        return {-v.y, v.x};
    return {v.y, -v.x};
}

namespace {

// Off the valid range: a valid coordinate moved up by the limit lies from 0 to twice the limit,
// and modulo 2^32 no other lands there.
[[gnu::always_inline]] inline bool off_valid_range(int32_t v) {
    // With a limit of 1,000,000,000, the value -1,000,000,000 maps to 0 and passes, while
    // -1,000,000,001 wraps to 4,294,967,295 and fails, so one comparison covers both ends.
    return uint32_t(v) + uint32_t(VALID_COORDINATE_LIMIT) > 2 * uint32_t(VALID_COORDINATE_LIMIT);
}

// The seven words from an arc marker are no well-made arc vertex. The radius is a length in the
// same range as the coordinates: beyond it, centre plus radius overflows wherever the arc is split
// at the axes.
[[gnu::always_inline]] inline bool malformed_arc_vertex(const int32_t* w) {
    // The single | evaluates all the tests without branching, so all seven words are read whatever
    // the first ones hold; callers must check the remaining length beforehand.
    return off_valid_range(w[1]) | off_valid_range(w[2]) | (w[3] < 0) | off_valid_range(w[3]) |
           ((w[4] & ~ARC_VERTEX_CCW) != ARC_VERTEX_ARC) | off_valid_range(w[5]) |
           off_valid_range(w[6]);
}

} // namespace

// An empty array counts 0 vertices, even with a null pointer. Nine words holding an arc vertex and
// a plain one give 2; eight words starting with an arc marker give -1, because one word is left
// over.
int32_t lPOLY::count_vertices_checked(const int32_t* words, int32_t n) {
    if (n < 0 || (n > 0 && !words))
        return -1;
    const int32_t* const end = words + n;
    int32_t vertices = 0;
    for (const int32_t* w = words; w < end; ++vertices) {
        if (*w == ARC_MARKER) {
            if (end - w < 7 || malformed_arc_vertex(w))
                return -1;
            w += 7;
        } else {
            // | binds tighter than ||, so w[1] is read only once it is known to exist.
            if (w + 1 == end || off_valid_range(w[0]) | off_valid_range(w[1]))
                return -1;
            w += 2;
        }
    }
    return vertices;
}

// For the plain points (5, 3), (9, 4), (9, 1), (9, 1) the extreme moves from word 0 to 2 to 4, and
// the last point sets `again`: the result is extreme 4, again true. For an arc vertex the index is
// that of its marker, not of its point.
int32_t lPOLY::count_vertices_checked_with_extreme(const int32_t* words, int32_t n,
                                                   int32_t& extreme, bool& again) {
    if (n < 0 || (n > 0 && !words))
        return -1;
    // The extreme point as orientation_of_points' scan finds it: the first time it comes it beats
    // every point before it (a greater x, or the same x and a lower y), again it only equals it.
    // No valid x lies below the first extreme's.
    int32_t ex = INT32_MIN, ey = 0;
    const int32_t* const end = words + n;
    const int32_t* e = words;
    int32_t vertices = 0;
    bool seen_again = false;
    for (const int32_t* w = words; w < end; ++vertices) {
        const int32_t* point = w;
        const int32_t* next = w + 2;
        if (*w == ARC_MARKER) {
            if (end - w < 7 || malformed_arc_vertex(w))
                return -1;
            point = w + 5;
            next = w + 7;
        } else if (w + 1 == end || off_valid_range(w[0]) | off_valid_range(w[1])) {
            return -1;
        }
        const int32_t x = point[0], y = point[1];
        if (x >= ex) {
            if (x > ex || y < ey) {
                ex = x;
                ey = y;
                e = w;
                // A new extreme cancels repeats of the one it beats.
                seen_again = false;
            } else if (y == ey) {
                seen_again = true;
            }
        }
        w = next;
    }
    // Written only after the whole array has passed, so a malformed one leaves both outputs
    // untouched. An empty array gives 0 and false.
    extreme = int32_t(e - words);
    again = seen_again;
    return vertices;
}

// Throws before anything is changed. The recount is needed because set_coords updates neither the
// box nor the arc flag.
void lPOLY::set_coords_checked(const int32_t* words, int32_t n, const char* what) {
    int32_t vertices = count_vertices_checked(words, n);
    if (vertices < 0)
        throw_error("Malformed vertex array in %s (%d words).", what, int(n));
    set_coords(words, n, vertices);
    recount();
}

void lPOLY::set_coords(const int32_t* words, int32_t n, int32_t vertex_count) {
    // Copied before the old array goes, so `words` may point into this record's own array and a
    // failed allocation changes nothing.
    int32_t* fresh = copy_words(words, n);
    free_coords();
    coords = fresh;
    used = capacity = n;
    count = vertex_count;
}

// Nothing is copied: the lender must keep the buffer alive for as long as the view uses it.
void lPOLY::attach_coords(int32_t* buffer, int32_t n) {
    // The buffer is walked at once (recount); a malformed one must not send the walk past it.
    if (count_vertices_checked(buffer, n) < 0)
        throw_error("Malformed vertex array (%d words).", int(n));
    free_coords();
    // Set after free_coords, which clears this bit and would otherwise skip deleting an array the
    // record owned.
    flags |= POLY_NOT_OWNED;
    coords = buffer;
    used = n;
    recount();
}

void lPOLY::release_coords() {
    free_coords();
    used = capacity = count = 0;
}

// The old contents are discarded and the new words are indeterminate, yet all n count as used. The
// count, box and arc flag still describe the old array until the caller fills the words and
// recounts.
void lPOLY::resize_coords(int32_t n) {
    int32_t* fresh = alloc_words(n);
    free_coords();
    coords = fresh;
    used = capacity = n;
}

// Only the capacity grows; the words in use are carried over. Pointers from vertex_ptr or
// next_vertex_ptr into the old array become invalid.
void lPOLY::reserve(int32_t n) {
    if (n <= capacity)
        return;
    int32_t* fresh = alloc_words(n);
    if (used > 0)
        std::memcpy(fresh, coords, size_t(used) * 4);
    free_coords();
    coords = fresh;
    capacity = n;
}

void lPOLY::shrink_to_fit() {
    if (capacity == used)
        return;
    int32_t* fresh = copy_words(coords, used);
    free_coords();
    coords = fresh;
    capacity = used;
}

// `at` must be the word index where a vertex starts, or `used` to append; any other value splits a
// vertex. Inserting after an arc vertex changes where that arc ends, while its centre and radius
// stay.
void lPOLY::insert_point(int32_t at, int32_t x, int32_t y) {
    // Grows by a quarter beyond the need, so repeated inserts do not reallocate each time: used =
    // 8 asks for 10 * 5 / 4 = 12 words. The 64-bit product avoids overflow.
    if (used + 2 > capacity)
        reserve(int32_t((int64_t(used) + 2) * 5 / 4));
    std::memmove(coords + at + 2, coords + at, size_t(used - at) * 4);
    coords[at] = x;
    coords[at + 1] = y;
    used += 2;
    ++count;
    box.include_point(x, y);
}

// Two vertices joined by straight edges only run out and back with no area, but an arc can enclose
// some, and an open polyline of two points is a proper line. The arc flag must be up to date for
// this answer.
bool lPOLY::is_degenerate() const {
    return count < 2 || (count == 2 && !(flags & (POLY_HAS_ARCS | POLY_OPEN)));
}

// Compares words, not shapes: the same ring starting at another vertex is unequal. Flags and box
// are ignored.
bool lPOLY::operator==(const lPOLY& other) const {
    if (used != other.used)
        return false;
    return used == 0 || std::memcmp(coords, other.coords, size_t(used) * 4) == 0;
}

bool lPOLY::has_straight_vertex() const {
    for (int32_t i = 0; i < used; i += vertex_size(i))
        if (coords[i] != ARC_MARKER)
            return true;
    return false;
}

// Returns the point of the vertex at i, past any arc header, and then moves i on, wrapping to 0
// after the last vertex.
int32_t* lPOLY::next_vertex_ptr(int32_t& i) {
    int32_t* p = vertex_ptr(i);
    i = next_vertex_index(i);
    return p;
}

int32_t* lPOLY::next_vertex(lPOINT& out, int32_t& i) {
    int32_t* p = next_vertex_ptr(i);
    out = {p[0], p[1]};
    return p;
}

// Compares vertex points only, never arc centres. Returns the first match as the index of the
// vertex's first word, so the marker for an arc.
int32_t lPOLY::find_vertex(int32_t x, int32_t y) const {
    for (int32_t i = 0; i < used; i += vertex_size(i)) {
        const int32_t* p = vertex_ptr(i);
        if (p[0] == x && p[1] == y)
            return i;
    }
    return -1;
}

void lPOLY::recount() {
    if (!coords)
        return;
    // Starts from the inverted box, so old bounds do not linger and an array without vertices ends
    // with an empty box.
    box = lRECT::empty();
    recount_vertices();
    for (int32_t i = 0; i < used; i += vertex_size(i)) {
        const int32_t* p = vertex_ptr(i);
        box.include_point(p[0], p[1]);
    }
}

void lPOLY::recount_vertices() {
    if (!coords)
        return;
    count = 0;
    flags &= ~POLY_HAS_ARCS;
    for (int32_t i = 0; i < used; i += vertex_size(i)) {
        ++count;
        if (coords[i] == ARC_MARKER)
            flags |= POLY_HAS_ARCS;
    }
}

// Stops at the first arc and leaves the count alone, unlike recount_vertices.
void lPOLY::recompute_arc_flag() {
    flags &= ~POLY_HAS_ARCS;
    for (int32_t i = 0; i < used; i += vertex_size(i))
        if (coords[i] == ARC_MARKER) {
            flags |= POLY_HAS_ARCS;
            return;
        }
}

void lPOLY::set_orientation_flag(bool clockwise) {
    flags |= POLY_ORIENT_KNOWN;
    if (clockwise)
        flags |= POLY_CLOCKWISE;
    else
        flags &= ~POLY_CLOCKWISE;
}

void lPOLY::translate(lPOINT d) {
    // A ring without vertices keeps its empty box: moved, the empty box's extreme corners
    // would wrap round into a box spanning the whole plane.
    if (!box.is_inverted()) {
        box.xmin += d.x;
        box.xmax += d.x;
        box.ymin += d.y;
        box.ymax += d.y;
    }
    for (int32_t i = 0; i < used; i += vertex_size(i)) {
        // The centre has to move with the point or the arc would no longer fit its ends; radius
        // and arc flags do not depend on position.
        if (coords[i] == ARC_MARKER) {
            coords[i + 1] += d.x;
            coords[i + 2] += d.y;
        }
        int32_t* p = vertex_ptr(i);
        p[0] += d.x;
        p[1] += d.y;
    }
}

// k must be the first word of a vertex, or the rotation would cut one apart. Each arc header
// travels with the vertex its edge leaves, so a closed ring keeps its shape: (0, 0), (5, 0), (5,
// 5) with k = 2 becomes (5, 0), (5, 5), (0, 0).
void lPOLY::rotate_start(int32_t k) {
    if (k <= 0 || k >= used)
        return;
    std::rotate(coords, coords + k, coords + used);
}

bool lPOLY::start_at_vertex(int32_t x, int32_t y) {
    if (used > 0) {
        const int32_t* p = vertex_ptr(0);
        if (p[0] == x && p[1] == y)
            return true;
    }
    int32_t i = find_vertex(x, y);
    if (i < 0)
        return false;
    rotate_start(i);
    return true;
}

// Updates only the words and `used`; count, box and arc flag are left for the caller to recount.
// The edge before the removed vertex now ends at the vertex after it, and if that edge is an arc,
// its stored centre and radius are not adjusted.
void lPOLY::remove_vertex_at(int32_t i) {
    int32_t size = vertex_size(i);
    std::memmove(coords + i, coords + i + size, size_t(used - i - size) * 4);
    used -= size;
}

// Overwrites other's link, so pass a single record: anything chained behind it would be lost.
// Returns the former successor, which now follows `other`.
lPOLY* lPOLY::insert_after(lPOLY* other) {
    lPOLY* old = next;
    other->next = old;
    next = other;
    return old;
}

void free_poly_chain(lPOLY* head) {
    while (head) {
        // The link is read before the record that holds it is destroyed.
        lPOLY* n = head->next;
        delete head;
        head = n;
    }
}

// The copy is made before the list is touched, so a failed allocation leaves the list as it was.
// The new record is reached through `head`, not through the return value.
lPOLY* push_poly_copy(lPOLY*& head, const lPOLY& poly) {
    lPOLY* copy = new lPOLY(poly);
    lPOLY* old = head;
    copy->next = old;
    head = copy;
    return old;
}

// Walks the added chain, not the existing list, so the cost depends on the chain's length. The
// chain must not already be part of the list, or linking its end to `head` would close a loop.
void prepend_poly_chain(lPOLY*& head, lPOLY* chain) {
    if (!chain)
        return;
    lPOLY* last = chain;
    while (last->next)
        last = last->next;
    last->next = head;
    head = chain;
}
