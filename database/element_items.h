#pragma once
// The item records of the element kinds and the operations that depend on the kind.
// Items are separate heap records owned by their REGION's singly linked list; every record
// starts with ITEM_LINK, the link to the next item of the same group (null at the end).
// Kinds 0 to 2 are fully described here; polygons (3), routing paths (4) and components (5)
// are handled through ITEM_KIND_OPS entries that their own code installs.

#include "database/PROP_LIST.h"
#include "database/item_pool.h"
#include "foundation/geometry_types.h"
#include "geometry/lARC.h"
#include "geometry/lPOLYGROUP.h"

#include <cstdint>

enum ELEMENT_KIND : uint8_t {
    KIND_PAD = 0,
    KIND_TRACE = 1,
    KIND_ARC = 2,
    KIND_POLYGON = 3,
    KIND_PATH = 4,
    KIND_COMPONENT = 5,
    KIND_SR = 6,
    KIND_TEXT = 7,
    KIND_NONE = 8,
};
extern const char* const g_region_kind_names[9]; // "Pad" ... "?"

// The D code slot that stands for no aperture.
constexpr int32_t NO_SLOT = 10000;

// Net word: net number in the upper 26 bits, six flag bits below; -64 means no net.
constexpr int32_t NET_NONE = -64;
inline bool net_word_has_net(int32_t word) {
    return (word & ~63) != NET_NONE;
}

struct ITEM_LINK {
    ITEM_LINK* next = nullptr;
    // Items live in the item pool (database/item_pool.h), whichever type frees them, in blocks
    // aligned to 8 bytes (every item type asserts that it needs no more).
    static void* operator new(size_t bytes) { return item_pool_allocate_item(bytes); }
    static void operator delete(void* p) noexcept { item_pool_free(p); }
};

struct PAD_ITEM : ITEM_LINK {
    lPOINT pos;
    int32_t net = NET_NONE;
    PROP_LIST props;
};

struct TRACE_ITEM : ITEM_LINK {
    END_PTS seg;
    int32_t net = NET_NONE;
    PROP_LIST props;
};

struct ARC_ITEM : ITEM_LINK {
    lARC arc;
    int32_t net = NET_NONE;
    PROP_LIST props;
};

// A polygon with its holes. The group's own next link stays null (items link through ITEM_LINK);
// its tag word is the item's net word, so `group` goes straight to every group operation.
struct POLY_ITEM : ITEM_LINK {
    lPOLYGROUP group; // owns its polygons
    PROP_LIST props;
};

static_assert(alignof(PAD_ITEM) <= 8 && alignof(TRACE_ITEM) <= 8 && alignof(ARC_ITEM) <= 8 &&
              alignof(POLY_ITEM) <= 8);

// Operations on the items of kinds 4 and 5, installed by the routing-path and component code,
// and the frame tests of kinds 3 to 5, installed by the polygon-set code. An entry left null
// makes the store treat the item as having no such geometry: its box is empty, it cannot be
// copied and it is freed as a bare ITEM_LINK. Polygons (kind 3) are handled here directly.
struct ITEM_KIND_OPS {
    void (*free_item)(ITEM_LINK* item);
    ITEM_LINK* (*copy_item)(const ITEM_LINK* item); // deep copy, next link null
    lRECT (*extent)(const ITEM_LINK* item);
    lPOINT (*reference_point)(const ITEM_LINK* item);
    void (*translate)(ITEM_LINK* item, lPOINT offset);
    bool (*equals)(const ITEM_LINK* a, const ITEM_LINK* b);
    int32_t* (*net_word)(ITEM_LINK* item); // null for kinds without a net word
    PROP_LIST* (*props)(ITEM_LINK* item);
    // Frame tests: some edge of the outline meets the box; the outline meets the segment.
    bool (*edges_meet_rect)(const ITEM_LINK* item, const lRECT& box);
    bool (*meets_segment)(const ITEM_LINK* item, const END_PTS& segment);
    // Through the current coordinate transform; false when the item vanished (the caller frees).
    bool (*transform)(ITEM_LINK* item);
};
extern ITEM_KIND_OPS g_item_kind_ops[3]; // indexed by kind - 3

inline bool box_is_empty(const lRECT& r) {
    return r.is_inverted();
}

// Frees one item of the kind with what it owns and returns its next link.
ITEM_LINK* free_item(int kind, ITEM_LINK* item);
// A deep copy (properties included) with a null next link; null for kinds that cannot be copied.
ITEM_LINK* copy_item(int kind, const ITEM_LINK* item);
// The box of one item (empty when the kind has no geometry here).
lRECT item_extent(int kind, const ITEM_LINK* item);
// Reference point: pad position, the greater trace end, the greater absolute arc end, ...
lPOINT item_reference_point(int kind, const ITEM_LINK* item);
// Moves one item by an offset (arcs move their centre only).
void translate_item(int kind, ITEM_LINK* item, lPOINT offset);
// Geometric equality of two items of the same kind.
bool items_equal(int kind, const ITEM_LINK* a, const ITEM_LINK* b);
// The item's net word, null for components and kinds without one.
int32_t* item_net_word(int kind, ITEM_LINK* item);
PROP_LIST* item_props(int kind, ITEM_LINK* item);
// Applies the current coordinate transform to one item; false when a polygon became empty (the
// caller unlinks and frees it). Components are left as they are.
bool transform_item(int kind, ITEM_LINK* item);
bool transform_item(int kind, ITEM_LINK* item, bool mirrored);
// Whether the current coordinate transform mirrors (turns clockwise into counter-clockwise).
bool transform_mirrors();
