/*
 * Keeps polygon groups in a singly linked list threaded through each group's `next`, with `head`
 * as the sole entry point and the chain as the owner of the nodes. Groups come in by deep copy or
 * by taking over bare pointers, and leave by being unlinked or deleted. Geometry calls walk the
 * list and hand the work to each group. The filtering methods share one removal loop,
 * `remove_if_fn`, and the largest and smallest selections share one area scan.
 */
#include "geometry/lPOLYGROUP_CHAIN.h"

#include "geometry/transform.h"

#include <limits>

lPOLYGROUP_CHAIN::lPOLYGROUP_CHAIN(const lPOLYGROUP_CHAIN& other)
    : head(copy_poly_group_chain(other.head)) {}

lPOLYGROUP_CHAIN::~lPOLYGROUP_CHAIN() {
    free_poly_group_chain(head);
}

// The copy is made before the old groups are freed, so a copy that throws leaves this chain as it
// was.
lPOLYGROUP_CHAIN& lPOLYGROUP_CHAIN::operator=(const lPOLYGROUP_CHAIN& other) {
    if (this == &other)
        return *this;
    lPOLYGROUP* fresh = copy_poly_group_chain(other.head);
    free_poly_group_chain(head);
    head = fresh;
    return *this;
}

// Takes over the other chain's nodes without copying. Clearing `other.head` is what keeps its
// destructor from freeing the same groups again.
lPOLYGROUP_CHAIN& lPOLYGROUP_CHAIN::operator=(lPOLYGROUP_CHAIN&& other) noexcept {
    if (this == &other)
        return *this;
    free_poly_group_chain(head);
    head = other.head;
    other.head = nullptr;
    return *this;
}

void lPOLYGROUP_CHAIN::clear() {
    free_poly_group_chain(head);
    head = nullptr;
}

// The new group is built before `clear`, so `poly` may belong to a group of this very chain.
void lPOLYGROUP_CHAIN::assign_polygon(const lPOLY& poly) {
    auto* g = new lPOLYGROUP(poly);
    clear();
    head = g;
}

void lPOLYGROUP_CHAIN::assign_group(const lPOLYGROUP& group) {
    auto* g = new lPOLYGROUP(group);
    clear();
    head = g;
}

// The new groups land in front of the existing ones, despite the name. Passing the chain itself
// doubles it, since the copy is complete before it is linked in.
void lPOLYGROUP_CHAIN::append_copy(const lPOLYGROUP_CHAIN& other) {
    splice_front(copy_poly_group_chain(other.head));
}

void lPOLYGROUP_CHAIN::take_polygons(std::list<lPOLY*>& list) {
    while (!list.empty()) {
        lPOLY* p = list.front();
        list.pop_front();
        push_front(new_poly_group(p));
    }
}

// The old groups are freed before the list is read, so the listed polygons must not belong to this
// chain.
void lPOLYGROUP_CHAIN::assign_polygons(std::list<lPOLY*>& list) {
    clear();
    take_polygons(list);
}

// `push_front` overwrites each node's `next`, so the nodes must not be linked elsewhere. A list
// g1, g2 gives the chain g2, g1, then the former head. The list is emptied because the chain now
// owns the nodes.
void lPOLYGROUP_CHAIN::push_list_values(std::list<lPOLYGROUP*>& list) {
    for (lPOLYGROUP* g : list)
        push_front(g);
    list.clear();
}

// The pointers are borrowed: the chain stays linked and still owns the groups, unlike with
// `move_to_list`.
std::list<lPOLYGROUP*> lPOLYGROUP_CHAIN::to_list() const {
    std::list<lPOLYGROUP*> out;
    append_to_list(out);
    return out;
}

void lPOLYGROUP_CHAIN::append_to_list(std::list<lPOLYGROUP*>& list) const {
    for (lPOLYGROUP* g = head; g; g = g->next)
        list.push_back(g);
}

void lPOLYGROUP_CHAIN::move_to_list(std::list<lPOLYGROUP*>& list, lPOLYGROUP*& from) {
    while (from) {
        lPOLYGROUP* g = from;
        // Step on before the link is cleared, or the rest of the chain would be lost. `from` ends
        // as null, so a caller that passes a chain's `head` leaves that chain empty.
        from = g->next;
        g->next = nullptr;
        list.push_back(g);
    }
}

void lPOLYGROUP_CHAIN::push_front(lPOLYGROUP* node) {
    if (!node)
        return;
    node->next = head;
    head = node;
}

lPOLYGROUP* lPOLYGROUP_CHAIN::pop_front() {
    lPOLYGROUP* node = head;
    if (node) {
        head = node->next;
        node->next = nullptr;
    }
    return node;
}

// Walks to the end, so the cost grows with the length of the chain. Because the node's `next` is
// kept, a whole run of nodes can be appended in one call.
lPOLYGROUP* lPOLYGROUP_CHAIN::push_back(lPOLYGROUP* node) {
    if (!head) {
        head = node;
        return node;
    }
    lPOLYGROUP* last = head;
    while (last->next)
        last = last->next;
    last->next = node;
    return node;
}

// The spliced nodes keep their order. They must not already be in this chain, as linking the last
// one to `head` would then close a loop.
int lPOLYGROUP_CHAIN::splice_front(lPOLYGROUP* chain) {
    if (!chain)
        return 0;
    int n = 1;
    lPOLYGROUP* last = chain;
    while (last->next) {
        last = last->next;
        ++n;
    }
    last->next = head;
    head = chain;
    return n;
}

int lPOLYGROUP_CHAIN::count() const {
    int n = 0;
    for (const lPOLYGROUP* g = head; g; g = g->next)
        ++n;
    return n;
}

// True for a chain without nodes and also for one that holds only empty groups, so it is not the
// same test as a null `head`.
bool lPOLYGROUP_CHAIN::is_empty() const {
    for (const lPOLYGROUP* g = head; g; g = g->next)
        if (!g->is_empty())
            return false;
    return true;
}

lRECT lPOLYGROUP_CHAIN::get_bbox() const {
    lRECT box;
    group_chain_bbox(box, head);
    return box;
}

std::pair<lRECT, int> lPOLYGROUP_CHAIN::bbox_and_count() const {
    lRECT box;
    int n = group_chain_bbox(box, head);
    return {box, n};
}

bool lPOLYGROUP_CHAIN::all_of(bool (*pred)(const lPOLYGROUP*)) const {
    for (const lPOLYGROUP* g = head; g; g = g->next)
        if (!pred(g))
            return false;
    return true;
}

// `link` is the address of the pointer that leads to the current group, first `head` and then some
// group's `next`. Removing the first group therefore needs no special case. The predicate must not
// unlink or delete groups itself.
void lPOLYGROUP_CHAIN::remove_if_fn(const std::function<bool(lPOLYGROUP*)>& pred) {
    lPOLYGROUP** link = &head;
    while (lPOLYGROUP* g = *link) {
        // The successor is stored in `*link` before the delete, since `g->next` can't be read
        // afterwards. `link` stays put so that the successor is tested next.
        if (pred(g)) {
            *link = g->next;
            delete g;
        } else {
            link = &g->next;
        }
    }
}

void lPOLYGROUP_CHAIN::remove_if(bool (*pred)(lPOLYGROUP*, void*), void* arg) {
    remove_if_fn([&](lPOLYGROUP* g) { return pred(g, arg); });
}

void lPOLYGROUP_CHAIN::remove_empty() {
    remove_if_fn([](lPOLYGROUP* g) { return g->is_empty(); });
}

void lPOLYGROUP_CHAIN::remove_holes_if(const std::function<bool(lPOLY*)>& pred) {
    for (lPOLYGROUP* g = head; g; g = g->next)
        g->remove_holes_if(pred);
}

// Groups left without any polygon after the transform are dropped, so the chain can come out
// shorter or empty.
void lPOLYGROUP_CHAIN::transform(bool keep_orientation) {
    for (lPOLYGROUP* g = head; g; g = g->next)
        g->transform(keep_orientation);
    remove_if_fn([](lPOLYGROUP* g) { return g->polygons == nullptr; });
}

void lPOLYGROUP_CHAIN::mirror(bool negate_x) {
    TRANSFORM_STATE saved;
    // The calls in the loop take no argument, so the mirror is set up in the shared
    // `current_rotation` before the first group is visited.
    current_rotation.set_mirror_and_apply(negate_x);
    for (lPOLYGROUP* g = head; g; g = g->next)
        g->apply_mirror_transform();
}

void lPOLYGROUP_CHAIN::rotate_quarter_turns(int n) {
    for (lPOLYGROUP* g = head; g; g = g->next)
        g->rotate_quarter_turns(n);
}

lPOLYGROUP_CHAIN& lPOLYGROUP_CHAIN::translate(lPOINT offset) {
    if (offset.x == 0 && offset.y == 0)
        return *this;
    for (lPOLYGROUP* g = head; g; g = g->next)
        g->translate(offset);
    return *this;
}

// A box from (0, 0) to (10, 20) has its middle at (5, 10), so every group moves by (-5, -10).
lPOLYGROUP_CHAIN& lPOLYGROUP_CHAIN::center_at_origin() {
    lRECT box = get_bbox();
    return translate(-mid_point(box.min_corner(), box.max_corner()));
}

void lPOLYGROUP_CHAIN::orient(bool holes_clockwise) {
    for (lPOLYGROUP* g = head; g; g = g->next)
        if (!g->is_empty())
            g->orient(holes_clockwise);
}

double lPOLYGROUP_CHAIN::area() const {
    double sum = 0.0;
    for (const lPOLYGROUP* g = head; g; g = g->next)
        sum += g->area();
    return sum;
}

bool lPOLYGROUP_CHAIN::contains_point(lPOINT p) const {
    for (const lPOLYGROUP* g = head; g; g = g->next)
        if (g->contains_point(p.x, p.y))
            return true;
    return false;
}

namespace {

// The first group whose area is strictly better than every earlier one (and than `start`).
lPOLYGROUP* first_best_area(lPOLYGROUP* head, double start, bool largest) {
    // Stays null when no area beats `start`. The strict comparison lets the earliest group win a
    // tie: areas 4, 9, 9 with `largest` pick the second group.
    lPOLYGROUP* best = nullptr;
    double best_area = start;
    for (lPOLYGROUP* g = head; g; g = g->next) {
        double a = g->area();
        if (largest ? a > best_area : a < best_area) {
            best_area = a;
            best = g;
        }
    }
    return best;
}

} // namespace

lPOINT lPOLYGROUP_CHAIN::inner_point() const {
    lRECT box = get_bbox();
    lPOINT m = mid_point(box.min_corner(), box.max_corner());
    // The middle of the box can fall in a hole, in a notch or between groups, hence the test
    // before it is returned.
    if (contains_point(m))
        return m;
    return head->polygons->vertex_point(0);
}

void lPOLYGROUP_CHAIN::keep_largest() {
    if (!head || !head->next)
        return;
    lPOLYGROUP* best = first_best_area(head, 0.0, true);
    // With `best` null no group matches it, so all of them are removed.
    remove_if_fn([best](lPOLYGROUP* g) { return g != best; });
}

// Starting from the largest double lets a group of zero area win. A lone group is kept without
// looking at its area.
void lPOLYGROUP_CHAIN::keep_smallest() {
    if (!head || !head->next)
        return;
    lPOLYGROUP* best = first_best_area(head, std::numeric_limits<double>::max(), false);
    remove_if_fn([best](lPOLYGROUP* g) { return g != best; });
}

lPOLYGROUP* lPOLYGROUP_CHAIN::detach_largest() {
    if (!head)
        return nullptr;
    lPOLYGROUP* best = head->next ? first_best_area(head, 0.0, true) : head;
    if (!best)
        return nullptr;
    lPOLYGROUP** link = &head;
    // `best` came from this chain, so the walk is sure to reach the pointer that leads to it.
    while (*link != best)
        link = &(*link)->next;
    *link = best->next;
    // Cut the tie to the rest of the chain, which still owns those nodes. The caller now owns
    // `best` alone.
    best->next = nullptr;
    return best;
}
