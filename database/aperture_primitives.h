#pragma once
// Primitive lists: the stored form of custom (macro) apertures and the uniform description of
// every standard shape. A list is a 12-byte header {bytes; count; summary} followed by PRIM_TYPE
// records packed without padding (every record is a multiple of 4 bytes). A custom aperture's
// definition is an S_HEADER (56 bytes, the list header at its end) followed by the records; the
// job file stores it byte for byte, little-endian. All values are i32 database units.
//
// Lists of standard shapes are built in process-wide buffers reused on every request: a returned
// list is valid until the next request for the same kind of shape and is never owned by the
// caller. User-interface thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "database/APERTURE.h"
#include "foundation/geometry_types.h"

struct PRIM_LIST_HEADER {
    uint32_t bytes;
    uint32_t count;
    int8_t summary; // 1 no clear record (also empty), -1 all clear, 0 both
    uint8_t pad[3];
};
static_assert(sizeof(PRIM_LIST_HEADER) == 12);

struct S_HEADER {
    uint32_t zero;
    uint8_t mode;
    uint8_t zero2;
    uint16_t pad;
    uint32_t size;
    char name[32];
    PRIM_LIST_HEADER list;

    uint8_t* records() { return reinterpret_cast<uint8_t*>(this) + sizeof(S_HEADER); }
    const uint8_t* records() const {
        return reinterpret_cast<const uint8_t*>(this) + sizeof(S_HEADER);
    }
    uint32_t total_bytes() const { return sizeof(S_HEADER) + list.bytes; }
};
static_assert(sizeof(S_HEADER) == 56);

enum PrimKind : uint8_t {
    k_prim_circle = 1,
    k_prim_rect = 2,
    k_prim_line_square = 3,
    k_prim_line_round = 4,
    k_prim_ring = 5,
    k_prim_outline = 6,
    k_prim_outline2 = 7,
    k_prim_arc = 8,
    k_prim_arc2 = 9,
    k_prim_polyset = 10,
    k_prim_filler = 11,
};

// The 4-byte head of a record; the body words follow it directly. Records are only ever
// accessed in place inside 4-aligned buffers.
class lPOLYGROUP;

struct PRIM_TYPE {
    uint8_t polarity; // 1 dark, 0 clear
    uint8_t type;
    uint16_t vertices; // outlines only

    int32_t* body() { return reinterpret_cast<int32_t*>(this) + 1; }
    const int32_t* body() const { return reinterpret_cast<const int32_t*>(this) + 1; }
    // Byte size by type; 0 for an unknown type, which ends every list walk.
    uint32_t size() const;
    // A copy in a buffer of its own.
    std::vector<uint32_t> copy() const;

    void scale(double factor);
    void translate(int32_t dx, int32_t dy);
    // Through the current coordinate transform.
    void transform();
    void init_line();
    // A new group for an outline (one polygon) or a polygon set (one polygon per ring); null
    // for other types. A ring that is no well-made vertex array throws KRV_EXCEPTION.
    std::unique_ptr<lPOLYGROUP> to_poly_group() const;
};

// The first record of a list and the cursor step: the size of the record at the cursor, the
// cursor moved past it (0 and unmoved for an unknown type).
inline PRIM_TYPE* first_primitive(PRIM_LIST_HEADER* list) {
    return reinterpret_cast<PRIM_TYPE*>(reinterpret_cast<uint8_t*>(list) + sizeof(*list));
}
inline const PRIM_TYPE* first_primitive(const PRIM_LIST_HEADER* list) {
    return reinterpret_cast<const PRIM_TYPE*>(reinterpret_cast<const uint8_t*>(list) +
                                              sizeof(*list));
}
uint32_t next_primitive(const PRIM_TYPE*& cursor);

// Visits every record of a well-formed list; walking stops at an unknown type or at the list's
// byte count, whichever comes first (no read past the list).
using PrimCallback = bool (*)(const PRIM_TYPE*, const PRIM_LIST_HEADER*, void*);
bool for_each_primitive(const PRIM_LIST_HEADER* list, PrimCallback fn, void* argument);
template <class F> bool for_each_primitive_fn(const PRIM_LIST_HEADER* list, F&& fn);

bool compact_primitive_list(PRIM_LIST_HEADER* list);
void merge_round_lines(PRIM_LIST_HEADER* list);
bool compare_primitive_lists(const PRIM_LIST_HEADER* a, const PRIM_LIST_HEADER* b);
bool validate_primitives(const PRIM_LIST_HEADER* list);
// Checks that a list's records are all known and exactly fill its byte count (outside data).
bool primitive_list_well_formed(const PRIM_LIST_HEADER* list, uint32_t available_bytes);
CString macro_summary_text(const S_HEADER* header);
bool is_valid_macro_name(const char* name);

void primitive_bounding_box(const PRIM_TYPE* record, lRECT& box);
void dark_bounding_box(const PRIM_LIST_HEADER* list, lRECT& box);
void all_bounding_box(const PRIM_LIST_HEADER* list, lRECT& box);

// Record builders (into a caller's buffer of at least the record's size).
void init_circle_record(PRIM_TYPE* record, int32_t diameter);
void init_outline4_record(PRIM_TYPE* record);
void init_ring_record(PRIM_TYPE* record, int32_t outer, int32_t inner);
void init_rect_record(PRIM_TYPE* record);
void diamond_outline(PRIM_TYPE* record, int32_t x);
void octagon_outline(PRIM_TYPE* record, int32_t x);
// Vertices of the diamond (shape 8) or octagon (16) of size x; other codes add nothing.
void add_outline_vertices(int shape, int32_t x, std::vector<lPOINT>& out);

// The list of a target of a type (0..14, others as 6) and size.
const PRIM_LIST_HEADER* target_primitive_list(int type, int32_t size);

// The question-mark design scaled to a size (in the shared work buffer).
const PRIM_LIST_HEADER* scaled_question_mark(int32_t size);
// Scales every record of a list (sizes rounded half away from zero) and compacts it.
void scale_primitive_list(PRIM_LIST_HEADER* list, double factor);

// The most vertices an outline record holds (its count is 16 bits wide).
inline constexpr size_t k_max_outline_record_vertices = 65535;

// Byte builder for primitive lists; records are appended whole. An outline of more than
// k_max_outline_record_vertices vertices is stored as a polygon-set record of one ring.
class PrimListBuffer {
public:
    PrimListBuffer();
    PRIM_LIST_HEADER* header() { return reinterpret_cast<PRIM_LIST_HEADER*>(words_.data()); }
    void clear();
    // Appends a record of `type` with `body_words` zeroed body words; returns it (valid until
    // the next append).
    PRIM_TYPE* append(uint8_t polarity, uint8_t type, int body_words, uint16_t vertices = 0);
    void append_record(const PRIM_TYPE* record);
    void append_circle(uint8_t polarity, int32_t d, int32_t cx, int32_t cy);
    void append_rect(uint8_t polarity, int32_t w, int32_t h, int32_t cx, int32_t cy);
    void append_line(uint8_t polarity, uint8_t type, int32_t w, int32_t x1, int32_t y1, int32_t x2,
                     int32_t y2);
    void append_ring(uint8_t polarity, int32_t outer, int32_t inner, int32_t cx, int32_t cy);
    void append_outline(uint8_t polarity, const std::vector<lPOINT>& vertices);
    // A polygon-set record of the group's polygons (outline first, then the holes).
    void append_polyset(uint8_t polarity, const lPOLYGROUP& group);
    // Recomputes bytes, count and summary from the records (only needed after records were
    // changed in place; every append keeps the header up to date).
    void finish();
    // The number of records appended.
    uint32_t count() const { return count_; }

private:
    void note_record(uint8_t polarity, uint8_t type);
    void write_header();

    std::vector<uint32_t> words_;
    uint32_t used_ = 0; // bytes after the header
    uint32_t count_ = 0, dark_ = 0, clear_ = 0;
};

// A custom aperture's primitives turned about the origin, or mirrored in X (x := -x) or Y.
bool rotate_custom_aperture(APERTURE& aperture, double degrees);
bool mirror_custom_aperture(APERTURE& aperture, bool mirror_x);

// The placeholder design of custom apertures (a letter M on a square), at size 10000.
void placeholder_design(PrimListBuffer& buffer);

template <class F> bool for_each_primitive_fn(const PRIM_LIST_HEADER* list, F&& fn) {
    if (!list)
        return true;
    const uint8_t* base = reinterpret_cast<const uint8_t*>(first_primitive(list));
    uint32_t offset = 0;
    for (uint32_t i = 0; i < list->count && offset < list->bytes; ++i) {
        const PRIM_TYPE* rec = reinterpret_cast<const PRIM_TYPE*>(base + offset);
        const uint32_t n = rec->size();
        if (n == 0 || offset + n > list->bytes)
            return false;
        if (!fn(rec))
            return false;
        offset += n;
    }
    return true;
}
