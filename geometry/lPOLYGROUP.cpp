/*
 * Implements a group as one singly linked polygon chain whose first node is the outline, so
 * whole-shape operations are a single walk over the chain while hole operations start at the
 * second node. Edits that can collapse geometry (scaling, transforming, normalising) finish by
 * pruning degenerate polygons, and losing the outline drops the holes with it. The free functions
 * apply the same walks to bare polygon chains, to chains of groups and to lists. Copies are built
 * completely before anything old is released, and a failed copy frees its partial chain.
 */
#include "geometry/lPOLYGROUP.h"

#include "geometry/transform.h"

#include <cmath>

namespace {

constexpr double PI = 3.14159265358979323846;

} // namespace

lPOLYGROUP::lPOLYGROUP(const lPOLY& outline) : polygons(new lPOLY(outline)) {}

lPOLYGROUP::lPOLYGROUP(const lPOLYGROUP& other)
    : polygons(copy_poly_chain(other.polygons)), tag(other.tag) {}

// Frees the polygons but does not follow the group's next link, so deleting the head of a group
// chain leaves the other groups to the caller.
lPOLYGROUP::~lPOLYGROUP() {
    free_poly_chain(polygons);
}

void lPOLYGROUP::assign_copy(const lPOLYGROUP& other) {
    if (this == &other)
        return;
    // Copied before any member changes: if an allocation throws, this group keeps its old
    // polygons, tag and link.
    lPOLY* fresh = copy_poly_chain(other.polygons);
    // The group leaves whatever chain it was in, so a caller must already hold the following node.
    // Self-assignment returns earlier and keeps the link.
    next = nullptr;
    tag = other.tag;
    free_poly_chain(polygons);
    polygons = fresh;
}

lPOLYGROUP* lPOLYGROUP::share(const lPOLYGROUP& group) {
    auto* g = new lPOLYGROUP;
    g->polygons = group.polygons;
    g->tag = group.tag;
    return g;
}

lPOLY* lPOLYGROUP::take_first_hole() {
    lPOLY* h = polygons->next;
    if (h) {
        polygons->next = h->next;
        // With its link cut, the hole can be freed or inserted elsewhere without dragging the
        // remaining holes along.
        h->next = nullptr;
    }
    return h;
}

lPOLY* lPOLYGROUP::detach_holes() {
    // The holes stay linked to one another, and the caller receives the whole chain to free or
    // reuse; null when there are none.
    lPOLY* h = polygons->next;
    polygons->next = nullptr;
    return h;
}

void lPOLYGROUP::free_holes() {
    free_poly_chain(detach_holes());
}

void lPOLYGROUP::copy_holes_into(lPOLYGROUP& other) const {
    if (!polygons || !other.polygons)
        return;
    // Each copy goes in front of the previous one: holes A, B copied into a group holding C give
    // B, A, C.
    for (const lPOLY* h = polygons->next; h; h = h->next)
        push_poly_copy(other.polygons->next, *h);
}

void lPOLYGROUP::add_hole(lPOLY* hole) {
    if (!hole)
        return;
    if (!polygons) {
        hole->next = nullptr;
        polygons = hole;
        return;
    }
    polygons->insert_after(hole);
}

lPOINT lPOLYGROUP::bbox_center() const {
    return mid_point(polygons->box.min_corner(), polygons->box.max_corner());
}

bool lPOLYGROUP::is_empty() const {
    return !polygons || polygons->is_degenerate();
}

bool group_is_empty(const lPOLYGROUP* group) {
    return !group || group->is_empty();
}

bool lPOLYGROUP::has_arcs() const {
    for (const lPOLY* p = polygons; p; p = p->next)
        if (p->has_arcs())
            return true;
    return false;
}

void lPOLYGROUP::remove_holes_if(const std::function<bool(lPOLY*)>& pred) {
    if (!polygons)
        return;
    // Starting at the outline means the predicate never sees it and the head pointer never
    // changes.
    lPOLY* prev = polygons;
    while (lPOLY* h = prev->next) {
        if (pred(h)) {
            // prev stays put after a removal, so the next pass tests the hole that moved up and
            // adjacent matches are all removed.
            prev->next = h->next;
            delete h;
        } else {
            prev = h;
        }
    }
}

void lPOLYGROUP::remove_degenerate_holes() {
    if (!polygons)
        return;
    if (polygons->is_degenerate()) {
        free_poly_chain(polygons);
        // Cleared so that the destructor does not free the same chain again.
        polygons = nullptr;
        return;
    }
    remove_degenerate_holes_only();
}

void lPOLYGROUP::remove_degenerate_holes_only() {
    remove_holes_if([](lPOLY* h) { return h->is_degenerate(); });
}

bool lPOLYGROUP::normalize(int mode, int level) {
    bool changed = false;
    // The compound assignment does not short-circuit, so every polygon is normalised even after
    // one has reported a change.
    for (lPOLY* p = polygons; p; p = p->next)
        changed |= p->normalize(mode, level);
    if (changed)
        remove_degenerate_holes();
    return changed;
}

bool lPOLYGROUP::normalize_protected() {
    return normalize(2, 1);
}

void lPOLYGROUP::scale(double factor) {
    for (lPOLY* p = polygons; p; p = p->next)
        p->scale(factor);
    // Scaling down can collapse polygons; if the outline itself collapses, the group ends up with
    // no polygons at all.
    remove_degenerate_holes();
}

void lPOLYGROUP::transform(bool keep_orientation) {
    if (is_identity_transform())
        return;
    for (lPOLY* p = polygons; p; p = p->next) {
        p->transform(keep_orientation);
        p->normalize(6, 3);
    }
    remove_degenerate_holes();
}

void lPOLYGROUP::apply_mirror_transform() {
    for (lPOLY* p = polygons; p; p = p->next)
        p->apply_mirror_transform();
}

void lPOLYGROUP::mirror(bool negate_x) {
    TRANSFORM_STATE saved;
    // Must come before the polygon pass, which takes no argument: the choice of axis reaches it
    // through current_rotation.
    current_rotation.set_mirror_and_apply(negate_x);
    apply_mirror_transform();
}

void lPOLYGROUP::rotate_quarter_turns(int n) {
    for (lPOLY* p = polygons; p; p = p->next)
        p->rotate_quarter_turns(n);
}

bool lPOLYGROUP::orient(bool holes_clockwise) {
    if (is_empty())
        return true;
    bool result = polygons->orient(!holes_clockwise);
    for (lPOLY* h = polygons->next; h; h = h->next)
        result = h->orient(holes_clockwise);
    return result;
}

void lPOLYGROUP::translate(lPOINT offset) {
    for (lPOLY* p = polygons; p; p = p->next)
        p->translate(offset);
}

// Compares polygons pairwise in chain order, so the same holes in another order make groups
// unequal. Tags are ignored, and two groups without polygons are equal.
bool lPOLYGROUP::equals(const lPOLYGROUP& other) const {
    const lPOLY *a = polygons, *b = other.polygons;
    for (; a && b; a = a->next, b = b->next)
        if (!(*a == *b))
            return false;
    // Both chains must end together; a group with one extra hole differs.
    return !a && !b;
}

size_t poly_chain_memory_size(const lPOLY* head) {
    size_t n = 0;
    for (const lPOLY* p = head; p; p = p->next)
        n += sizeof(lPOLY) + 4 * size_t(p->used);
    return n;
}

size_t lPOLYGROUP::memory_size() const {
    return sizeof(lPOLYGROUP) + poly_chain_memory_size(polygons);
}

bool lPOLYGROUP::is_circle(int32_t* arc_record) const {
    return polygons && !polygons->next && polygons->is_circle(arc_record);
}

bool lPOLYGROUP::is_axis_rectangle() const {
    return polygons && !polygons->next && polygons->is_axis_rectangle();
}

double lPOLYGROUP::area() const {
    if (is_empty())
        return 0.0;
    if (polygons->is_open())
        return double(polygons->box.width()) * double(polygons->box.height());
    // Orienting and centring modify polygons, so they run on a deep copy and this group stays
    // untouched.
    lPOLYGROUP copy(*this);
    // Opposite directions give holes the opposite sign, so a plain sum subtracts them: a 100 by
    // 100 outline with a 10 by 10 hole gives 10000 - 100 = 9900.
    copy.orient(true);
    double sum = 0.0;
    for (lPOLY* p = copy.polygons; p; p = p->next) {
        // Centring each polygon keeps the cross products small.
        p->translate(-mid_point(p->box.min_corner(), p->box.max_corner()));
        sum += p->area();
    }
    return sum;
}

double lPOLYGROUP::perimeter() const {
    double sum = 0.0;
    for (const lPOLY* p = polygons; p; p = p->next)
        sum += p->perimeter();
    return sum;
}

bool lPOLYGROUP::contains_point(int32_t x, int32_t y) const {
    if (!polygons || !polygons->contains_point(x, y))
        return false;
    // The strict test keeps a hole's edge in the group: with a hole spanning 40 to 60 both ways,
    // (40, 50) is contained and (50, 50) is not.
    for (const lPOLY* h = polygons->next; h; h = h->next)
        if (h->strictly_contains_point(x, y))
            return false;
    return true;
}

bool lPOLYGROUP::is_round(const lPOLYGROUP& group, const lPOLYGROUP* box_source) {
    const lPOLYGROUP& src = box_source ? *box_source : group;
    if (!src.polygons)
        return false;
    const lRECT& b = src.polygons->box;
    lPOINT half = mid_point(b.min_corner(), b.max_corner()) - b.min_corner();
    double r = double(std::min(uint32_t(half.x), uint32_t(half.y)));
    // Guards the division below against a box with no extent in one direction.
    if (r == 0.0)
        return false;
    // A 100 by 100 square has r = 50 and a ratio of 10000 / 7854, about 1.27, so it is not round.
    double ratio = group.area() / (PI * r * r);
    return ratio >= 0.95 && ratio <= 1.05;
}

lPOLYGROUP* new_poly_group(lPOLY* outline) {
    auto* g = new lPOLYGROUP;
    // Only the first polygon is taken; a caller passing a longer chain must keep its own pointer
    // to the rest.
    if (outline)
        outline->next = nullptr;
    g->polygons = outline;
    return g;
}

lPOLY* copy_poly_chain(const lPOLY* head) {
    lPOLY* first = nullptr;
    lPOLY** tail = &first;
    try {
        for (const lPOLY* p = head; p; p = p->next) {
            *tail = new lPOLY(*p);
            tail = &(*tail)->next;
        }
    } catch (...) {
        free_poly_chain(first);
        throw;
    }
    return first;
}

int poly_chain_bbox(lRECT& box, const lPOLY* head) {
    box = lRECT::empty();
    int n = 0;
    for (const lPOLY* p = head; p; p = p->next, ++n)
        box.include(p->box);
    return n;
}

lRECT poly_list_bbox(const std::list<lPOLY*>& polys) {
    lRECT box;
    for (const lPOLY* p : polys)
        box.include(p->box);
    return box;
}

void free_poly_group_chain(lPOLYGROUP* head) {
    while (head) {
        lPOLYGROUP* n = head->next;
        delete head;
        head = n;
    }
}

lPOLYGROUP* copy_poly_group_chain(const lPOLYGROUP* head) {
    lPOLYGROUP* first = nullptr;
    lPOLYGROUP** tail = &first;
    try {
        for (const lPOLYGROUP* g = head; g; g = g->next) {
            *tail = new lPOLYGROUP(*g);
            // The copy constructor leaves next null, so the new chain is terminated after every
            // step and the handler can free it at any point.
            tail = &(*tail)->next;
        }
    } catch (...) {
        free_poly_group_chain(first);
        throw;
    }
    return first;
}

void free_group_nodes(lPOLYGROUP* head) {
    while (head) {
        lPOLYGROUP* n = head->next;
        // Detaching the polygons first keeps the destructor from freeing them.
        head->polygons = nullptr;
        delete head;
        head = n;
    }
}

int group_chain_polygon_count(const lPOLYGROUP* head) {
    int n = 0;
    for (const lPOLYGROUP* g = head; g; g = g->next)
        for (const lPOLY* p = g->polygons; p; p = p->next)
            ++n;
    return n;
}

int group_chain_bbox(lRECT& box, const lPOLYGROUP* head) {
    box = lRECT::empty();
    int n = 0;
    // Groups without polygons still count in the result but add nothing to the box. Only outlines
    // are measured, not holes.
    for (const lPOLYGROUP* g = head; g; g = g->next, ++n)
        if (g->polygons)
            box.include(g->polygons->box);
    return n;
}

int group_list_polygon_count(const std::list<lPOLYGROUP*>& list) {
    int n = 0;
    for (const lPOLYGROUP* g : list)
        for (const lPOLY* p = g->polygons; p; p = p->next)
            ++n;
    return n;
}

void free_poly_group_list(std::list<lPOLYGROUP*>& list) {
    while (!list.empty()) {
        delete list.front();
        list.pop_front();
    }
}

// The two tests are independent because the first value put into an empty range must set both
// ends: including 5 gives {5, 5}.
void INT_RANGE::include(int32_t v) {
    if (v < min)
        min = v;
    if (v > max)
        max = v;
}

void INT_RANGE::intersect(const INT_RANGE& o) {
    // Ranges sharing just an end still intersect: {0, 5} with {5, 9} gives {5, 5}. Disjoint ranges
    // reset to the empty range.
    if (o.min <= max && o.max >= min) {
        min = std::max(min, o.min);
        max = std::min(max, o.max);
    } else {
        *this = INT_RANGE{};
    }
}

void rotate_poly_list(const std::list<lPOLY*>& polys, double radians) {
    // lPOLY::rotate is given degrees, so PI / 2 radians is passed as 90.
    for (lPOLY* p : polys)
        p->rotate(radians * 180.0 / PI);
}
