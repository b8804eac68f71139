#pragma once
// lPOLYGROUP: a shape with holes: one outline lPOLY followed, through lPOLY::next, by its holes.
// Groups chain through `next` into an lPOLYGROUP_CHAIN (geometry/lPOLYGROUP_CHAIN.h).
//
// Ownership: a group owns its polygon chain (freed by its destructor) unless the caller hands
// it over first; groups are made with new and freed with delete or free_poly_group_chain.
// Operations that take a polygon "into" a group take ownership and cut the polygon's next link;
// copies are deep. A group is empty when its outline is missing or degenerate.

#include "geometry/lPOLY.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>

struct CHORD_PARAMS;

class lPOLYGROUP {
public:
    lPOLYGROUP* next = nullptr;
    lPOLY* polygons = nullptr; // the outline; the holes follow it
    // Bits 6 to 31: a signed polygon id (-1 none); bits 0 to 5: flags of the polygon-set code.
    int32_t tag = -64;

    lPOLYGROUP() = default;
    // A copy of the polygon becomes the outline.
    explicit lPOLYGROUP(const lPOLY& outline);
    // Deep copy of the polygons, same tag, next null.
    lPOLYGROUP(const lPOLYGROUP& other);
    lPOLYGROUP& operator=(const lPOLYGROUP&) = delete;
    ~lPOLYGROUP();

    void assign_copy(const lPOLYGROUP& other);
    // A new node holding the same polygon pointer and tag: exactly one of the two may free it.
    static lPOLYGROUP* share(const lPOLYGROUP& group);

    lPOLY* outline() const { return polygons; }
    lPOLY* holes() const { return polygons ? polygons->next : nullptr; }
    // These three require an outline.
    lPOLY* take_first_hole();
    lPOLY* detach_holes();
    void free_holes();
    // Inserts copies of this group's holes right after the other group's outline, each at the
    // front (so they end in reverse order).
    void copy_holes_into(lPOLYGROUP& other) const;
    // Links a hole right after the outline; a group without an outline takes it as outline.
    void add_hole(lPOLY* hole);

    lPOINT bbox_center() const;
    bool is_empty() const;
    bool has_arcs() const;
    void remove_holes_if(const std::function<bool(lPOLY*)>& pred);
    // Removes the degenerate holes and every hole that repeats an earlier kept hole within
    // max(tolerance, 5): boxes and every vertex and edge midpoint of each within that of the
    // other's boundary (polysets/regroup_chain.cpp).
    void remove_duplicate_holes(uint32_t tolerance);
    // Frees everything when the outline is degenerate, else the degenerate holes.
    void remove_degenerate_holes();
    void remove_degenerate_holes_only();

    bool normalize(int mode, int level);
    // The edge-chain clean-up of the group (polysets/lPOLY_clean.cpp; not the normalisation
    // above): oriented with holes clockwise, the outline cleaned with the mode and its arc
    // radii repaired, the holes cleaned with mode 1. A degenerate outline frees all the
    // group's polygons; degenerate holes are removed. True when anything changed.
    bool clean(uint32_t mode, uint32_t size);
    // Repair (geometry/lPOLY_repair.cpp): the outline repaired with touch points protected and
    // its arc radii mended; a collapsed outline frees all polygons; holes repaired and the
    // degenerate ones removed. True when anything changed.
    bool repair();
    // Each polygon cleaned with its own touch points protected, one pass at level 1.
    bool normalize_protected();
    void scale(double factor);
    // Through the current coordinate transform (nothing for the identity), then cleaned.
    void transform(bool keep_orientation);
    void apply_mirror_transform();
    void mirror(bool negate_x);
    void rotate_quarter_turns(int n);
    // About the origin, every polygon rebuilt edge by edge and cleaned (polyops/
    // poly_transforms.cpp); nothing for 0, NaN or a whole number of turns.
    void rotate(double degrees);
    // Every polygon through the current transform, then the degenerate holes removed.
    void apply_transform(bool keep_orientation);
    // Outline to the opposite of `holes_clockwise`, holes to it; true for an empty group.
    bool orient(bool holes_clockwise);
    void translate(lPOINT offset);
    void translate_back(lPOINT offset) { translate(-offset); }

    bool equals(const lPOLYGROUP& other) const;
    size_t memory_size() const;
    bool is_circle(int32_t* arc_record = nullptr) const;
    bool is_axis_rectangle() const;

    // Net area (outline counter-clockwise, holes clockwise); the box area for an open outline.
    double area() const;
    double perimeter() const;
    // Inside or on the outline and not strictly inside any hole.
    bool contains_point(int32_t x, int32_t y) const;
    // A point inside the group: the middle of the outline's box when it lies strictly inside
    // the outline and in no hole (nor on one); else the first outline vertex corner 10 units,
    // then 2 units, inside that does so; else the outline's first vertex
    // (polyops/inner_points.cpp).
    lPOINT inner_point() const;
    // The rounded distance from the nearest outline or hole edge (NO_DISTANCE without edges).
    uint32_t distance_to_point(int32_t x, int32_t y) const;
    bool arcs_to_chords(const CHORD_PARAMS& params);
    // lPOLY::round_corners on every polygon; when anything changed the group is oriented and
    // normalised (polyops/corner_fillets.cpp).
    bool round_corners(bool by_radius, int32_t value);
    // The group's area lies within 5% of the area of the circle whose radius is the smaller
    // half size of the outline box (of `box_source` when given).
    // The group's edges (holes included) meet each other other than where consecutive edges join
    // (polysets/edge_contacts.cpp); see lPOLY::has_crossings.
    bool has_crossings(bool vertex_contact) const;
    static bool is_round(const lPOLYGROUP& group, const lPOLYGROUP* box_source = nullptr);
};

// A new group (tag -64) taking the polygon as its outline.
lPOLYGROUP* new_poly_group(lPOLY* outline);
bool group_is_empty(const lPOLYGROUP* group);

// Polygon chains.
lPOLY* copy_poly_chain(const lPOLY* head);
// Union of the polygons' boxes (empty box for none); returns the number of polygons.
int poly_chain_bbox(lRECT& box, const lPOLY* head);
size_t poly_chain_memory_size(const lPOLY* head);
lRECT poly_list_bbox(const std::list<lPOLY*>& polys);
void rotate_poly_list(const std::list<lPOLY*>& polys, double radians);

// Group chains (heads of lPOLYGROUP nodes linked through next).
void free_poly_group_chain(lPOLYGROUP* head);
lPOLYGROUP* copy_poly_group_chain(const lPOLYGROUP* head);
// Frees the group nodes only (their polygons belong to someone else).
void free_group_nodes(lPOLYGROUP* head);
int group_chain_polygon_count(const lPOLYGROUP* head);
int group_chain_bbox(lRECT& box, const lPOLYGROUP* head);
int group_list_polygon_count(const std::list<lPOLYGROUP*>& list);
// Empties a list of owned group pointers, freeing every group.
void free_poly_group_list(std::list<lPOLYGROUP*>& list);

// A range of integers; the empty range is {0x7FFFFFFF, 0x80000000}.
struct INT_RANGE {
    int32_t min = INT32_MAX;
    int32_t max = INT32_MIN;

    void include(int32_t v);
    void intersect(const INT_RANGE& other);
    bool is_empty() const { return min > max; }
};
