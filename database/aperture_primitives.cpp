#include "database/aperture_primitives.h"
#include "database/primitive_arc.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "foundation/aperture_templates.h"
#include "foundation/geometry_types.h"
#include "foundation/round_to_int.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"

namespace {

constexpr int32_t k_arc_marker = 0x7FFFFFFF;
constexpr uint32_t k_ring_header_words = 11;

int32_t rd(const uint8_t* p) {
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// The size of the record at `rec`, never reading past `available` bytes; 0 when the record is
// unknown or does not fit.
uint32_t bounded_size(const PRIM_TYPE* rec, uint32_t available) {
    if (available < 4)
        return 0;
    // Read byte-wise: outside data is checked here before anything relies on its alignment.
    const uint8_t* p = reinterpret_cast<const uint8_t*>(rec);
    uint32_t n = 0;
    switch (p[1]) {
    case k_prim_circle:
        n = 16;
        break;
    case k_prim_rect:
    case k_prim_ring:
        n = 20;
        break;
    case k_prim_line_square:
    case k_prim_line_round:
        n = 24;
        break;
    case k_prim_outline:
    case k_prim_outline2: {
        uint16_t vertices;
        std::memcpy(&vertices, p + 2, 2);
        n = 4 + 8u * vertices;
        break;
    }
    case k_prim_arc:
    case k_prim_arc2:
        n = 40;
        break;
    case k_prim_polyset: {
        if (available < 8)
            return 0;
        const uint32_t rings = static_cast<uint32_t>(rd(p + 4));
        uint64_t off = 8;
        for (uint32_t i = 0; i < rings; ++i) {
            if (off + 44 > available)
                return 0;
            const uint32_t words = static_cast<uint32_t>(rd(p + off + 4));
            off += 44 + 4ull * words;
            if (off > available)
                return 0;
        }
        n = static_cast<uint32_t>(off);
        break;
    }
    case k_prim_filler: {
        if (available < 6)
            return 0;
        uint32_t v;
        std::memcpy(&v, p + 2, 4);
        n = v;
        if (n < 8 || n % 4)
            return 0;
        break;
    }
    default:
        return 0;
    }
    return n <= available ? n : 0;
}

void box_of_points(lRECT& box, const int32_t* xy, int n) {
    for (int i = 0; i < n; ++i)
        box.include_point(xy[2 * i], xy[2 * i + 1]);
}

int32_t scaled(int32_t v, double f) {
    return round_to_int(v * f);
}

// Calls fn(x&, y&) for every coordinate pair of a vertex array of `words` words; arc vertices
// give their centre and their point. The radius is handed to `radius_fn` when given.
template <class F, class R>
void for_each_vertex_word(int32_t* w, uint32_t words, F&& fn, R&& radius_fn) {
    uint32_t i = 0;
    while (i + 1 < words) {
        if (w[i] == k_arc_marker && i + 7 <= words) {
            fn(w[i + 1], w[i + 2]);
            radius_fn(w[i + 3]);
            fn(w[i + 5], w[i + 6]);
            i += 7;
        } else {
            fn(w[i], w[i + 1]);
            i += 2;
        }
    }
}

template <class F, class R> void for_each_polyset_point(PRIM_TYPE* rec, F&& fn, R&& radius_fn) {
    uint8_t* p = reinterpret_cast<uint8_t*>(rec);
    const uint32_t rings = static_cast<uint32_t>(rec->body()[0]);
    uint32_t off = 8;
    for (uint32_t r = 0; r < rings; ++r) {
        int32_t* head = reinterpret_cast<int32_t*>(p + off);
        const uint32_t words = static_cast<uint32_t>(head[1]);
        int32_t* w = head + k_ring_header_words;
        for_each_vertex_word(w, words, fn, radius_fn);
        // Keep the ring's stored box in step with its points.
        lRECT box;
        for_each_vertex_word(
            w, words, [&](int32_t& x, int32_t& y) { box.include_point(x, y); }, [](int32_t&) {});
        head[6] = box.xmin;
        head[7] = box.ymin;
        head[8] = box.xmax;
        head[9] = box.ymax;
        off += 44 + 4 * words;
    }
}

} // namespace

uint32_t PRIM_TYPE::size() const {
    // Records live inside their lists; the outer walks bound them.
    return bounded_size(this, 0xFFFFFFFFu);
}

std::vector<uint32_t> PRIM_TYPE::copy() const {
    const uint32_t n = size();
    std::vector<uint32_t> out((n + 3) / 4);
    std::memcpy(out.data(), this, n);
    return out;
}

uint32_t next_primitive(const PRIM_TYPE*& cursor) {
    const uint32_t n = cursor->size();
    if (n)
        cursor = reinterpret_cast<const PRIM_TYPE*>(reinterpret_cast<const uint8_t*>(cursor) + n);
    return n;
}

bool primitive_list_well_formed(const PRIM_LIST_HEADER* list, uint32_t available_bytes) {
    if (!list)
        return false;
    PRIM_LIST_HEADER head;
    std::memcpy(&head, list, sizeof head);
    if (available_bytes < head.bytes)
        return false;
    const uint8_t* base = reinterpret_cast<const uint8_t*>(first_primitive(list));
    uint32_t off = 0;
    uint32_t n = 0;
    while (off < head.bytes) {
        const uint32_t s =
            bounded_size(reinterpret_cast<const PRIM_TYPE*>(base + off), head.bytes - off);
        if (s == 0)
            return false;
        off += s;
        ++n;
    }
    return n == head.count;
}

void PRIM_TYPE::scale(double f) {
    int32_t* b = body();
    switch (type) {
    case k_prim_circle:
        for (int i = 0; i < 3; ++i)
            b[i] = scaled(b[i], f);
        break;
    case k_prim_rect:
    case k_prim_ring:
        for (int i = 0; i < 4; ++i)
            b[i] = scaled(b[i], f);
        break;
    case k_prim_line_square:
    case k_prim_line_round:
        for (int i = 0; i < 5; ++i)
            b[i] = scaled(b[i], f);
        // A line that shrank to a point is drawn as the round dot of its width.
        if (b[1] == b[3] && b[2] == b[4]) {
            const int32_t w = b[0], x = b[1], y = b[2];
            type = k_prim_circle;
            b[0] = w;
            b[1] = x;
            b[2] = y;
            // The record shrank from 24 to 16 bytes; the rest becomes a filler record.
            PRIM_TYPE* filler = reinterpret_cast<PRIM_TYPE*>(reinterpret_cast<uint8_t*>(this) + 16);
            filler->polarity = 1;
            filler->type = k_prim_filler;
            const uint32_t fill = 8;
            std::memcpy(reinterpret_cast<uint8_t*>(filler) + 2, &fill, 4);
        }
        break;
    case k_prim_outline:
    case k_prim_outline2:
        for (int i = 0; i < 2 * vertices; ++i)
            b[i] = scaled(b[i], f);
        break;
    case k_prim_arc:
    case k_prim_arc2:
        for (int i = 0; i < 8; ++i)
            b[i] = scaled(b[i], f);
        break;
    case k_prim_polyset:
        for_each_polyset_point(
            this,
            [&](int32_t& x, int32_t& y) {
                x = scaled(x, f);
                y = scaled(y, f);
            },
            [&](int32_t& r) { r = scaled(r, f); });
        break;
    default:
        break;
    }
}

void PRIM_TYPE::translate(int32_t dx, int32_t dy) {
    int32_t* b = body();
    auto move = [&](int32_t& x, int32_t& y) {
        x += dx;
        y += dy;
    };
    switch (type) {
    case k_prim_circle:
        move(b[1], b[2]);
        break;
    case k_prim_rect:
    case k_prim_ring:
        move(b[2], b[3]);
        break;
    case k_prim_line_square:
    case k_prim_line_round:
        move(b[1], b[2]);
        move(b[3], b[4]);
        break;
    case k_prim_outline:
    case k_prim_outline2:
        for (int i = 0; i < vertices; ++i)
            move(b[2 * i], b[2 * i + 1]);
        break;
    case k_prim_arc:
    case k_prim_arc2:
        move(b[5], b[6]); // relative ends stay
        break;
    case k_prim_polyset:
        for_each_polyset_point(this, move, [](int32_t&) {});
        break;
    default:
        break;
    }
}

void PRIM_TYPE::init_line() {
    polarity = 1;
    type = k_prim_line_square;
    vertices = 0;
    std::fill(body(), body() + 5, 0);
}

namespace {

int32_t saturated(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, -INT32_MAX, INT32_MAX));
}

// Records come from files too: their extents are summed in 64 bits and saturated into the box,
// never overflowing.
void include_extent(lRECT& box, int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
    box.include(lRECT(saturated(x1), saturated(y1), saturated(x2), saturated(y2)));
}

} // namespace

void primitive_bounding_box(const PRIM_TYPE* rec, lRECT& box) {
    const int32_t* b = rec->body();
    switch (rec->type) {
    case k_prim_circle:
    case k_prim_ring: {
        const int64_t h = b[0] / 2, cx = rec->type == k_prim_circle ? b[1] : b[2],
                      cy = rec->type == k_prim_circle ? b[2] : b[3];
        include_extent(box, cx - h, cy - h, cx - h + b[0], cy - h + b[0]);
        break;
    }
    case k_prim_rect: {
        const int64_t hw = b[0] / 2, hh = b[1] / 2;
        include_extent(box, b[2] - hw, b[3] - hh, b[2] - hw + b[0], b[3] - hh + b[1]);
        break;
    }
    case k_prim_line_square: {
        // The rectangle of the width along the segment.
        const double dx = static_cast<double>(b[3]) - b[1], dy = static_cast<double>(b[4]) - b[2];
        const double len = std::hypot(dx, dy);
        const double nx = len > 0 ? -dy / len * b[0] / 2 : b[0] / 2.0;
        const double ny = len > 0 ? dx / len * b[0] / 2 : 0;
        for (int e = 0; e < 2; ++e) {
            const double x = b[1 + 2 * e], y = b[2 + 2 * e];
            box.include_point(saturated(std::llround(x + nx)), saturated(std::llround(y + ny)));
            box.include_point(saturated(std::llround(x - nx)), saturated(std::llround(y - ny)));
        }
        if (len == 0) {
            const int64_t h = b[0] / 2;
            include_extent(box, b[1] - h, b[2] - h, b[1] + h, b[2] + h);
        }
        break;
    }
    case k_prim_line_round: {
        const int64_t h = b[0] / 2;
        include_extent(box, std::min(b[1], b[3]) - h, std::min(b[2], b[4]) - h,
                       std::max(b[1], b[3]) + h, std::max(b[2], b[4]) + h);
        break;
    }
    case k_prim_outline:
    case k_prim_outline2:
        box_of_points(box, b, rec->vertices);
        break;
    case k_prim_arc:
    case k_prim_arc2: {
        // Conservative: the full circle of the arc grown by half the stroke width.
        const int64_t r = static_cast<int64_t>(b[7]) + b[0] / 2;
        const int64_t cx = b[5], cy = b[6];
        include_extent(box, cx - r, cy - r, cx + r, cy + r);
        break;
    }
    case k_prim_polyset: {
        const uint8_t* p = reinterpret_cast<const uint8_t*>(rec);
        const uint32_t rings = static_cast<uint32_t>(b[0]);
        uint32_t off = 8;
        for (uint32_t r = 0; r < rings; ++r) {
            const int32_t* head = reinterpret_cast<const int32_t*>(p + off);
            box.include(lRECT(head[6], head[7], head[8], head[9]));
            off += 44 + 4 * static_cast<uint32_t>(head[1]);
        }
        break;
    }
    default:
        break;
    }
}

bool for_each_primitive(const PRIM_LIST_HEADER* list, PrimCallback fn, void* argument) {
    return for_each_primitive_fn(list,
                                 [&](const PRIM_TYPE* rec) { return fn(rec, list, argument); });
}

void dark_bounding_box(const PRIM_LIST_HEADER* list, lRECT& box) {
    for_each_primitive_fn(list, [&](const PRIM_TYPE* rec) {
        if (rec->polarity)
            primitive_bounding_box(rec, box);
        return true;
    });
}

void all_bounding_box(const PRIM_LIST_HEADER* list, lRECT& box) {
    for_each_primitive_fn(list, [&](const PRIM_TYPE* rec) {
        primitive_bounding_box(rec, box);
        return true;
    });
}

bool compact_primitive_list(PRIM_LIST_HEADER* list) {
    uint8_t* base = reinterpret_cast<uint8_t*>(first_primitive(list));
    uint32_t read = 0, write = 0, count = 0;
    while (read < list->bytes) {
        PRIM_TYPE* rec = reinterpret_cast<PRIM_TYPE*>(base + read);
        const uint32_t n = bounded_size(rec, list->bytes - read);
        if (n == 0)
            return false;
        if (rec->type != k_prim_filler) {
            if (write != read)
                std::memmove(base + write, base + read, n);
            write += n;
            ++count;
        }
        read += n;
    }
    list->bytes = write;
    list->count = count;
    return true;
}

namespace {

bool is_end_circle(const PRIM_TYPE* c, const PRIM_TYPE* line, int end) {
    const int32_t* cb = c->body();
    const int32_t* lb = line->body();
    return c->type == k_prim_circle && cb[0] == lb[0] && cb[1] == lb[1 + 2 * end] &&
           cb[2] == lb[2 + 2 * end];
}

} // namespace

void merge_round_lines(PRIM_LIST_HEADER* list) {
    uint8_t* base = reinterpret_cast<uint8_t*>(first_primitive(list));
    uint32_t off = 0;
    while (off < list->bytes) {
        PRIM_TYPE* r[3];
        uint32_t sizes[3];
        uint32_t o = off;
        int got = 0;
        for (; got < 3 && o < list->bytes; ++got) {
            r[got] = reinterpret_cast<PRIM_TYPE*>(base + o);
            sizes[got] = bounded_size(r[got], list->bytes - o);
            if (!sizes[got])
                return;
            o += sizes[got];
        }
        if (got == 3 && r[0]->polarity == r[1]->polarity) {
            // Which of the three is the square-ended line?
            int li = -1;
            for (int i = 0; i < 3; ++i)
                if (r[i]->type == k_prim_line_square)
                    li = i;
            if (li >= 0) {
                const PRIM_TYPE* a = r[(li + 1) % 3];
                const PRIM_TYPE* b = r[(li + 2) % 3];
                if ((is_end_circle(a, r[li], 0) && is_end_circle(b, r[li], 1)) ||
                    (is_end_circle(a, r[li], 1) && is_end_circle(b, r[li], 0))) {
                    uint8_t line[24];
                    std::memcpy(line, r[li], 24);
                    line[0] = r[0]->polarity;
                    line[1] = k_prim_line_round;
                    const uint32_t span = sizes[0] + sizes[1] + sizes[2]; // 24 + 16 + 16
                    std::memcpy(base + off, line, 24);
                    std::memmove(base + off + 24, base + off + span, list->bytes - off - span);
                    list->bytes -= span - 24;
                    list->count -= 2;
                    off += 24;
                    continue;
                }
            }
        }
        off += sizes[0];
    }
}

bool compare_primitive_lists(const PRIM_LIST_HEADER* a, const PRIM_LIST_HEADER* b) {
    if (!a || !b)
        return a == b;
    if (a->count != b->count || a->summary != b->summary || a->bytes != b->bytes)
        return false;
    // Records of equal heads and sizes compare by their bodies; an arc compares by its width
    // and its geometry (centre, ends, radius), which are exactly its stored words.
    return std::memcmp(first_primitive(a), first_primitive(b), a->bytes) == 0;
}

bool validate_primitives(const PRIM_LIST_HEADER* list) {
    return for_each_primitive_fn(list, [](const PRIM_TYPE* rec) {
        return rec->type != k_prim_rect || (rec->body()[0] > 0 && rec->body()[1] > 0);
    });
}

CString macro_summary_text(const S_HEADER* header) {
    const char* kind = header->list.summary == 1   ? "paint only"
                       : header->list.summary == 0 ? "paint+scratch"
                                                   : "scratch only";
    CString s;
    s.Format("primitives=%d, %s", static_cast<int>(header->list.count), kind);
    return s;
}

bool is_valid_macro_name(const char* name) {
    if (!name || !*name || name[0] == '<')
        return false;
    return std::strpbrk(name, "*?") == nullptr;
}

PrimListBuffer::PrimListBuffer() {
    clear();
}

void PrimListBuffer::clear() {
    words_.assign(3, 0);
    used_ = 0;
    count_ = dark_ = clear_ = 0;
    header()->summary = 1;
}

PRIM_TYPE* PrimListBuffer::append(uint8_t polarity, uint8_t type, int body_words,
                                  uint16_t vertices) {
    const size_t at = words_.size();
    words_.resize(at + 1 + body_words, 0);
    PRIM_TYPE* rec = reinterpret_cast<PRIM_TYPE*>(&words_[at]);
    rec->polarity = polarity;
    rec->type = type;
    rec->vertices = vertices;
    used_ += 4 * (1 + body_words);
    note_record(polarity, type);
    return rec;
}

void PrimListBuffer::append_record(const PRIM_TYPE* record) {
    const uint32_t n = record->size();
    if (n < 4)
        return;
    const size_t at = words_.size();
    words_.resize(at + n / 4);
    std::memcpy(&words_[at], record, n);
    used_ += n;
    note_record(record->polarity, record->type);
}

void PrimListBuffer::note_record(uint8_t polarity, uint8_t type) {
    // Counted as the records come, so that a list of n records costs n steps, not n * n.
    ++count_;
    if (type != k_prim_filler)
        (polarity ? dark_ : clear_)++;
    write_header();
}

void PrimListBuffer::write_header() {
    PRIM_LIST_HEADER* h = header();
    h->bytes = used_;
    h->count = count_;
    h->summary = clear_ == 0 ? 1 : (dark_ == 0 ? -1 : 0);
}

void PrimListBuffer::append_circle(uint8_t pol, int32_t d, int32_t cx, int32_t cy) {
    int32_t* b = append(pol, k_prim_circle, 3)->body();
    b[0] = d;
    b[1] = cx;
    b[2] = cy;
}

void PrimListBuffer::append_rect(uint8_t pol, int32_t w, int32_t h, int32_t cx, int32_t cy) {
    int32_t* b = append(pol, k_prim_rect, 4)->body();
    b[0] = w;
    b[1] = h;
    b[2] = cx;
    b[3] = cy;
}

void PrimListBuffer::append_line(uint8_t pol, uint8_t type, int32_t w, int32_t x1, int32_t y1,
                                 int32_t x2, int32_t y2) {
    int32_t* b = append(pol, type, 5)->body();
    b[0] = w;
    b[1] = x1;
    b[2] = y1;
    b[3] = x2;
    b[4] = y2;
}

void PrimListBuffer::append_ring(uint8_t pol, int32_t outer, int32_t inner, int32_t cx,
                                 int32_t cy) {
    int32_t* b = append(pol, k_prim_ring, 4)->body();
    b[0] = outer;
    b[1] = inner;
    b[2] = cx;
    b[3] = cy;
}

void PrimListBuffer::append_outline(uint8_t pol, const std::vector<lPOINT>& v) {
    const int n = static_cast<int>(v.size());
    if (v.size() > k_max_outline_record_vertices) {
        // The outline record counts its vertices in 16 bits; a longer outline becomes a
        // polygon-set record of one ring, which holds the same shape.
        append_polyset(pol, lPOLYGROUP(lPOLY(v.data(), n)));
        return;
    }
    int32_t* b = append(pol, k_prim_outline, 2 * n, static_cast<uint16_t>(n))->body();
    for (int i = 0; i < n; ++i) {
        b[2 * i] = v[i].x;
        b[2 * i + 1] = v[i].y;
    }
}

void PrimListBuffer::finish() {
    // The records are whole by construction; the header is recounted from them only when a
    // caller changed records in place.
    uint32_t count = 0, dark = 0, clear = 0;
    PRIM_LIST_HEADER* h = header();
    h->bytes = used_;
    h->count = 0xFFFFFFFFu; // walk by bytes while counting
    for_each_primitive_fn(h, [&](const PRIM_TYPE* rec) {
        ++count;
        if (rec->type == k_prim_filler)
            return true;
        (rec->polarity ? dark : clear)++;
        return true;
    });
    count_ = count;
    dark_ = dark;
    clear_ = clear;
    write_header();
}

void init_circle_record(PRIM_TYPE* rec, int32_t diameter) {
    rec->polarity = 1;
    rec->type = k_prim_circle;
    rec->vertices = 0;
    rec->body()[0] = diameter;
    rec->body()[1] = rec->body()[2] = 0;
}

void init_outline4_record(PRIM_TYPE* rec) {
    rec->polarity = 1;
    rec->type = k_prim_outline;
    rec->vertices = 4;
    std::fill(rec->body(), rec->body() + 8, 0);
}

void init_ring_record(PRIM_TYPE* rec, int32_t outer, int32_t inner) {
    rec->polarity = 1;
    rec->type = k_prim_ring;
    rec->vertices = 0;
    int32_t* b = rec->body();
    b[0] = outer;
    b[1] = inner;
    b[2] = b[3] = 0;
}

void init_rect_record(PRIM_TYPE* rec) {
    rec->polarity = 1;
    rec->type = k_prim_rect;
    rec->vertices = 0;
    std::fill(rec->body(), rec->body() + 4, 0);
}

void diamond_outline(PRIM_TYPE* rec, int32_t x) {
    init_outline4_record(rec);
    std::vector<lPOINT> v;
    add_outline_vertices(k_shape_diamond, x, v);
    for (int i = 0; i < 4; ++i) {
        rec->body()[2 * i] = v[i].x;
        rec->body()[2 * i + 1] = v[i].y;
    }
}

void octagon_outline(PRIM_TYPE* rec, int32_t x) {
    rec->polarity = 1;
    rec->type = k_prim_outline;
    rec->vertices = 8;
    std::vector<lPOINT> v;
    add_outline_vertices(k_shape_octagon, x, v);
    for (int i = 0; i < 8; ++i) {
        rec->body()[2 * i] = v[i].x;
        rec->body()[2 * i + 1] = v[i].y;
    }
}

void add_outline_vertices(int shape, int32_t x, std::vector<lPOINT>& out) {
    if (shape == k_shape_diamond) {
        const int32_t h = x / 2;
        out.insert(out.end(), {{x - h, 0}, {0, -h}, {-h, 0}, {0, x - h}});
    } else if (shape == k_shape_octagon) {
        const int32_t a = round_to_int(x / 2.414213562373095);
        const int32_t p = (a + 1) / 2, q = (x + 1) / 2;
        out.insert(out.end(),
                   {{p, q}, {q, p}, {q, -p}, {p, -q}, {-p, -q}, {-q, -p}, {-q, p}, {-p, q}});
    }
}

namespace {

// Copies a design of the start-up tables into a buffer.
void load_design(PrimListBuffer& b, const std::vector<uint8_t>& bytes) {
    b.clear();
    if (bytes.size() < sizeof(PRIM_LIST_HEADER))
        return;
    // The tables are byte vectors; the records are copied out through an aligned buffer.
    std::vector<uint32_t> words((bytes.size() + 3) / 4);
    std::copy(bytes.begin(), bytes.end(), reinterpret_cast<uint8_t*>(words.data()));
    const auto* list = reinterpret_cast<const PRIM_LIST_HEADER*>(words.data());
    for_each_primitive_fn(list, [&](const PRIM_TYPE* rec) {
        b.append_record(rec);
        return true;
    });
}

void question_mark_design(PrimListBuffer& b) {
    load_design(b, aperture_templates::placeholder_design());
}

// The fixed target designs at size 10000; the arrow of types 12 to 14 is the arrow of type 11
// turned by quarter turns.
void target_design(PrimListBuffer& b, int type) {
    const bool arrow = type >= 11 && type <= 14;
    load_design(b, aperture_templates::target_design(arrow ? 11 : type));
    if (!arrow || type == 11)
        return;
    PRIM_LIST_HEADER* list = b.header();
    uint8_t* base = reinterpret_cast<uint8_t*>(first_primitive(list));
    for (uint32_t off = 0; off < list->bytes;) {
        PRIM_TYPE* rec = reinterpret_cast<PRIM_TYPE*>(base + off);
        const uint32_t n = rec->size();
        if (n == 0)
            break;
        int32_t* w = rec->body();
        for (int q = 11; q < type; ++q) {
            if (rec->type == k_prim_outline)
                for (int i = 0; i < rec->vertices; ++i)
                    w[2 * i] = -std::exchange(w[2 * i + 1], w[2 * i]);
            else if (rec->type == k_prim_rect) {
                std::swap(w[0], w[1]);
                w[2] = -std::exchange(w[3], w[2]);
            }
        }
        off += n;
    }
}

void scale_list(PRIM_LIST_HEADER* list, double factor) {
    uint8_t* base = reinterpret_cast<uint8_t*>(first_primitive(list));
    uint32_t off = 0;
    while (off < list->bytes) {
        PRIM_TYPE* rec = reinterpret_cast<PRIM_TYPE*>(base + off);
        const uint32_t n = bounded_size(rec, list->bytes - off);
        if (!n)
            break;
        rec->scale(factor);
        off += n;
    }
    compact_primitive_list(list);
}

PrimListBuffer& shared_work_buffer() {
    static PrimListBuffer buffer;
    return buffer;
}

} // namespace

const PRIM_LIST_HEADER* scaled_question_mark(int32_t size) {
    PrimListBuffer& b = shared_work_buffer();
    question_mark_design(b);
    const double f = size / 10000.0;
    if (f != 0 && f != 1)
        scale_list(b.header(), f);
    return b.header();
}

void placeholder_design(PrimListBuffer& b) {
    b.clear();
    b.append_rect(1, 10000, 10000, 0, 0);
    const int32_t pts[5][2] = {{-2500, -2500}, {-2500, 2500}, {0, 0}, {2500, 2500}, {2500, -2500}};
    for (int i = 0; i < 4; ++i)
        b.append_line(0, k_prim_line_round, 690, pts[i][0], pts[i][1], pts[i + 1][0],
                      pts[i + 1][1]);
}

void scale_primitive_list(PRIM_LIST_HEADER* list, double factor) {
    scale_list(list, factor);
}

const PRIM_LIST_HEADER* target_primitive_list(int type, int32_t size) {
    if (type < 0 || type > 14)
        type = 6;
    static PrimListBuffer computed;
    PrimListBuffer& b = computed;
    if (type >= 2 && type <= 5) {
        // Computed at the aperture's size, not scaled. Types 2 and 3 show the clear squares
        // of types 4 and 5 at their own size.
        b.clear();
        b.append_circle(1, size, 0, 0);
        const int32_t s = size / 4 + 5;
        const bool diagonal_up = type == 2 || type == 4;
        if (diagonal_up) {
            b.append_rect(0, 2 * s, 2 * s, s, s);
            b.append_rect(0, 2 * s, 2 * s, -s, -s);
        } else {
            b.append_rect(0, 2 * s, 2 * s, -s, s);
            b.append_rect(0, 2 * s, 2 * s, s, -s);
        }
        if ((type == 2 || type == 3) && size - 8000 >= 1) {
            const int32_t r = (size - 8000) / 2;
            int32_t* a = b.append(1, k_prim_arc2, 9)->body();
            a[0] = 8000;
            a[1] = r; // start relative to the centre
            a[2] = 0;
            a[3] = r; // end: the same point, a full circle
            a[4] = 0;
            a[5] = 0;
            a[6] = 0;
            a[7] = r;
            a[8] = 31;
        } else if (type == 2 || type == 3) {
            // Too small for the stroke: the circle alone.
            b.clear();
            b.append_circle(1, size, 0, 0);
        }
        return b.header();
    }
    if (type == 8) {
        b.clear();
        std::vector<lPOINT> outer, inner;
        add_outline_vertices(k_shape_diamond, size, outer);
        add_outline_vertices(k_shape_diamond, 3 * size / 4, inner);
        b.append_outline(1, outer);
        b.append_outline(0, inner);
        return b.header();
    }
    PrimListBuffer& w = shared_work_buffer();
    target_design(w, type);
    const double f = size / 10000.0;
    if (f != 0 && f != 1)
        scale_list(w.header(), f);
    return w.header();
}

void PrimListBuffer::append_polyset(uint8_t polarity, const lPOLYGROUP& group) {
    int words = 1; // the ring count
    int rings = 0;
    for (const lPOLY* p = group.polygons; p; p = p->next) {
        words += static_cast<int>(k_ring_header_words) + p->used;
        ++rings;
    }
    PRIM_TYPE* rec = append(polarity, k_prim_polyset, words);
    int32_t* w = rec->body();
    w[0] = rings;
    int32_t* at = w + 1;
    for (const lPOLY* p = group.polygons; p; p = p->next) {
        // The stored header keeps no pointers: next and the array pointer are written as 0.
        const int32_t head[k_ring_header_words] = {0,
                                                   p->used,
                                                   p->used,
                                                   p->count,
                                                   0,
                                                   static_cast<int32_t>(p->flags & ~POLY_NOT_OWNED),
                                                   p->box.xmin,
                                                   p->box.ymin,
                                                   p->box.xmax,
                                                   p->box.ymax,
                                                   0};
        std::memcpy(at, head, sizeof head);
        std::memcpy(at + k_ring_header_words, p->coords, sizeof(int32_t) * p->used);
        at += k_ring_header_words + p->used;
    }
}

lARC primitive_arc(const PRIM_TYPE& record) {
    const int32_t* b = record.body();
    lARC arc;
    arc.start = {b[1], b[2]};
    arc.end = {b[3], b[4]};
    arc.centre = {b[5], b[6]};
    arc.radius = b[7];
    arc.update_quadrants();
    return arc;
}

std::unique_ptr<lPOLYGROUP> PRIM_TYPE::to_poly_group() const {
    const int32_t* b = body();
    if (type == k_prim_outline || type == k_prim_outline2) {
        std::vector<lPOINT> v;
        for (int i = 0; i < vertices; ++i)
            v.push_back({b[2 * i], b[2 * i + 1]});
        return std::make_unique<lPOLYGROUP>(lPOLY(v.data(), static_cast<int>(v.size())));
    }
    if (type != k_prim_polyset)
        return nullptr;
    auto group = std::make_unique<lPOLYGROUP>();
    const uint32_t rings = static_cast<uint32_t>(b[0]);
    const int32_t* at = b + 1;
    lPOLY* last = nullptr;
    for (uint32_t r = 0; r < rings; ++r) {
        const int32_t used = at[1];
        auto poly = std::make_unique<lPOLY>();
        poly->set_coords_checked(at + k_ring_header_words, used, "polygon-set primitive");
        lPOLY* raw = poly.release();
        if (last)
            last->next = raw;
        else
            group->polygons = raw;
        last = raw;
        at += k_ring_header_words + used;
    }
    return group;
}
