#pragma once
// lPOLYGROUP_CHAIN: the owning chain of polygon groups in which shapes travel between
// subsystems. It owns every group (and so every polygon) it holds; its destructor frees them.

#include "geometry/lPOLYGROUP.h"

#include <functional>
#include <list>
#include <utility>

class lPOLYGROUP_CHAIN {
public:
    lPOLYGROUP* head = nullptr;

    lPOLYGROUP_CHAIN() = default;
    explicit lPOLYGROUP_CHAIN(lPOLYGROUP* h) : head(h) {}
    lPOLYGROUP_CHAIN(const lPOLYGROUP_CHAIN& other);
    lPOLYGROUP_CHAIN(lPOLYGROUP_CHAIN&& other) noexcept : head(other.head) { other.head = nullptr; }
    ~lPOLYGROUP_CHAIN();
    lPOLYGROUP_CHAIN& operator=(const lPOLYGROUP_CHAIN& other);
    lPOLYGROUP_CHAIN& operator=(lPOLYGROUP_CHAIN&& other) noexcept;

    void clear();
    // Frees the groups, then holds one new group with a copy of the polygon (of the group).
    void assign_polygon(const lPOLY& poly);
    void assign_group(const lPOLYGROUP& group);
    // A deep copy of the other chain is spliced in front.
    void append_copy(const lPOLYGROUP_CHAIN& other);
    // Empties the list from its head; each polygon becomes the outline of a new group pushed at
    // the head (so they end in reverse list order in front of the existing groups).
    void take_polygons(std::list<lPOLY*>& list);
    void assign_polygons(std::list<lPOLY*>& list);
    // Links every listed node at the head, in list order; the chain takes ownership.
    void push_list_values(std::list<lPOLYGROUP*>& list);
    std::list<lPOLYGROUP*> to_list() const;
    void append_to_list(std::list<lPOLYGROUP*>& list) const;
    // Unlinks every node of the chain `from` and appends it to the list, which takes ownership.
    static void move_to_list(std::list<lPOLYGROUP*>& list, lPOLYGROUP*& from);

    // Chain links; a null node is ignored.
    void push_front(lPOLYGROUP* node);
    // Unlinks the first node (its next cleared) and hands it to the caller; null when empty.
    lPOLYGROUP* pop_front();
    // Appends after the last node; the node's own next is kept. Returns the node.
    lPOLYGROUP* push_back(lPOLYGROUP* node);
    // Links a whole chain in front; returns the number of nodes spliced.
    int splice_front(lPOLYGROUP* chain);

    int count() const;
    bool is_empty() const;
    lRECT get_bbox() const;
    std::pair<lRECT, int> bbox_and_count() const;
    bool all_of(bool (*pred)(const lPOLYGROUP*)) const;
    void remove_if(bool (*pred)(lPOLYGROUP*, void*), void* arg);
    void remove_if_fn(const std::function<bool(lPOLYGROUP*)>& pred);
    void remove_empty();
    void remove_holes_if(const std::function<bool(lPOLY*)>& pred);

    void transform(bool keep_orientation);
    void mirror(bool negate_x);
    void rotate_quarter_turns(int n);
    // Every group rotated about the origin; with rotate_boxes the outline's box becomes the box
    // of its former box rotated (geometry/poly_transforms.cpp).
    void rotate(double degrees, bool rotate_boxes);
    lPOLYGROUP_CHAIN& translate(lPOINT offset);
    lPOLYGROUP_CHAIN& translate_back(lPOINT offset) { return translate(-offset); }
    lPOLYGROUP_CHAIN& center_at_origin();
    void orient(bool holes_clockwise);
    // Every group oriented (holes clockwise), every polygon offset edge-wise by `distance`
    // with sharp corners (lPOLY::offset_edgewise), then the groups repaired (polyops/
    // edgewise_offset.cpp).
    void offset_edgewise(int32_t distance);

    double area() const;
    bool contains_point(lPOINT p) const;
    // The least rounded distance from the boundaries of the groups (NO_DISTANCE without edges).
    uint32_t distance_to_point(int32_t x, int32_t y) const;
    // The middle of the chain's box when some group contains it, else the first vertex of the
    // first outline. The chain must not be empty.
    lPOINT inner_point() const;
    // Keeps the first group of strictly largest positive area (fewer than two: nothing);
    // empty when no group has a positive area.
    void keep_largest();
    void keep_smallest();
    // Unlinks and returns the first group of largest positive area (a lone group is returned
    // whatever its area); null when none.
    lPOLYGROUP* detach_largest();
    bool arcs_to_chords(const CHORD_PARAMS& params);

    // Every group replaced by its intersection with the group; groups that miss it disappear
    // (polysets/group_intersections.cpp; real overlaps need the Boolean engine).
    void combine_each_with(const lPOLYGROUP& group);
    // Some group intersects itself (polysets/edge_contacts.cpp).
    bool has_crossings(bool vertex_contact) const;
    // False when the chains' boxes are disjoint; otherwise true when a group of this chain and a
    // group of the other interact: their edges meet, or one lies inside the other
    // (polysets/pkPOLY_interaction.cpp).
    bool interacts_with(const lPOLYGROUP_CHAIN& other) const;
};

// lPOLYGROUP::clean on every group of the chain, then the empty groups removed
// (polysets/lPOLY_clean.cpp). True when anything changed.
bool normalize_group_chain(lPOLYGROUP_CHAIN& chain, uint32_t mode, uint32_t size);
// lPOLYGROUP::repair on every group, then the empty groups removed (geometry/lPOLY_repair.cpp).
// This is the polygon repair of a chain; the group-chain repair that resolves crossing outlines
// is a different operation. True when anything changed.
bool repair_chain_polygons(lPOLYGROUP_CHAIN& chain);
