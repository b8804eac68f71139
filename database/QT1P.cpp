/*
 * Stores points with an attached element in a quadtree and finds the one closest to a query
 * position. insert() descends from the full bounds, creating quadrants as needed, and puts the
 * record into the list of the node where the descent ends; remove() follows the same route back to
 * it. closest() places the query and the best hit in members that the recursive search() reads and
 * updates, so one tree can run just one query at a time.
 */
#include "database/QT1P.h"

#include "geometry/lARC.h"

#include <algorithm>
#include <cmath>

namespace {

// The quadrant of a point around the box's midpoint, and the quadrant's own box.
int quadrant_in(const lRECT& box, int32_t x, int32_t y, lRECT* sub) {
    const lPOINT mid = mid_point(box.min_corner(), box.max_corner());
    // A point on the midpoint goes left and down, matching the sub-boxes: x from 0 to 10 splits
    // into 0 to 5 and 6 to 10. Quadrants are numbered clockwise from the upper right, 0 to 3.
    const bool right = x > mid.x, upper = y > mid.y;
    if (sub) {
        *sub = box;
        (right ? sub->xmin : sub->xmax) = right ? mid.x + 1 : mid.x;
        (upper ? sub->ymin : sub->ymax) = upper ? mid.y + 1 : mid.y;
    }
    if (upper)
        return right ? 0 : 3;
    return right ? 1 : 2;
}

bool larger_than_point(const lRECT& box) {
    return box.xmin < box.xmax || box.ymin < box.ymax;
}

uint32_t point_distance(int32_t qx, int32_t qy, int32_t x, int32_t y) {
    // 64-bit differences, because two int32_t coordinates can lie up to 4294967295 apart.
    int64_t dx = int64_t(x) - qx, dy = int64_t(y) - qy;
    if (dy == 0)
        return static_cast<uint32_t>(std::min<int64_t>(std::llabs(dx), UINT32_MAX));
    if (dx == 0)
        return static_cast<uint32_t>(std::min<int64_t>(std::llabs(dy), UINT32_MAX));
    // Rounded to the nearest integer: offsets 2 and 2 give 2.83 and so 3. Offsets along one axis
    // were returned exactly above.
    double d = std::sqrt(double(dx) * double(dx) + double(dy) * double(dy)) + 0.5;
    return d >= double(UINT32_MAX) ? UINT32_MAX : static_cast<uint32_t>(d);
}

uint32_t max_distance(int32_t qx, int32_t qy, int32_t x, int32_t y) {
    const int64_t d = std::max(std::llabs(int64_t(x) - qx), std::llabs(int64_t(y) - qy));
    return static_cast<uint32_t>(std::min<int64_t>(d, UINT32_MAX));
}

// max(|dx|, |dy|) from the point to the box (0 inside).
uint32_t max_box_distance(const lRECT& box, int32_t x, int32_t y) {
    // For a box from 0 to 10 on both axes, the point (13, -2) gives dx 3 and dy 2, so the result
    // is 3.
    const int64_t dx = x < box.xmin ? int64_t(box.xmin) - x : x > box.xmax ? int64_t(x) - box.xmax : 0;
    const int64_t dy = y < box.ymin ? int64_t(box.ymin) - y : y > box.ymax ? int64_t(y) - box.ymax : 0;
    return static_cast<uint32_t>(std::min<int64_t>(std::max(dx, dy), UINT32_MAX));
}

} // namespace

QT1P<DBP>::NODE::~NODE() {
    // Frees this node's own records; child nodes follow through their unique_ptr.
    for (RECORD* r = first; r;) {
        RECORD* next = r->next;
        delete r;
        r = next;
    }
}

QT1P<DBP>::QT1P() = default;
QT1P<DBP>::~QT1P() = default;

QT1P<DBP>::RECORD* QT1P<DBP>::insert(const DBP& element, int32_t x, int32_t y) {
    // The point has to lie within bounds_, because search() skips nodes by their boxes.
    lRECT box = bounds_;
    if (!root_) {
        root_ = std::make_unique<NODE>();
        root_->box = box;
    }
    NODE* node = root_.get();
    // Descent stops at depth_ levels or at a box of a single point, which cannot be divided
    // further.
    for (int level = 0; level < depth_ && larger_than_point(box); ++level) {
        lRECT sub;
        int q = quadrant_in(box, x, y, &sub);
        box = sub;
        if (!node->children)
            node->children = std::make_unique<std::array<std::unique_ptr<NODE>, 4>>();
        std::unique_ptr<NODE>& child = (*node->children)[static_cast<size_t>(q)];
        if (!child) {
            child = std::make_unique<NODE>();
            child->box = box;
        }
        node = child.get();
    }
    // The record goes to the head of the list; when the list was empty it becomes the last one
    // too.
    auto* r = new RECORD{element, x, y, node->first, nullptr};
    (node->first ? node->first->prev : node->last) = r;
    node->first = r;
    ++node->count;
    return r;
}

bool QT1P<DBP>::remove_from(NODE* node, const RECORD& record, int level) {
    // Has to take the same turns as insert(), so it uses the same quadrant rule on the stored
    // boxes.
    if (node->children && level < depth_) {
        int q = quadrant_in(node->box, record.x, record.y, nullptr);
        std::unique_ptr<NODE>& child = (*node->children)[static_cast<size_t>(q)];
        if (!child || !remove_from(child.get(), record, level + 1))
            return false;
        // Free children that became empty, and the child array when all four are gone.
        if (!child->children && !child->first)
            child.reset();
        bool any = false;
        for (const auto& c : *node->children)
            any |= c != nullptr;
        // With its array gone, this node may be empty as well, and the caller one level up then
        // frees it. The chain collapses upwards, but the root node stays.
        if (!any)
            node->children.reset();
        return true;
    }
    for (RECORD* r = node->first; r; r = r->next) {
        // Position, element and order must all agree, since several records can share one
        // position.
        if (r->x != record.x || r->y != record.y || !(r->element == record.element) ||
            r->order != record.order)
            continue;
        (r->prev ? r->prev->next : node->first) = r->next;
        (r->next ? r->next->prev : node->last) = r->prev;
        --node->count;
        // Otherwise best_ would keep pointing at the freed record after an earlier query.
        if (best_ == r)
            best_ = nullptr;
        delete r;
        return true;
    }
    return false;
}

bool QT1P<DBP>::remove(const RECORD& record) {
    if (!root_)
        return false;
    const RECORD copy = record; // the record itself is freed on the way
    return remove_from(root_.get(), copy, 0);
}

// True when an exact hit ended the search.
bool QT1P<DBP>::search(NODE* node, const FILTER& filter) {
    // Boxes at exactly the best distance are searched too, so that the tie-break of equal
    // distances does not depend on how the points fell into quadrants.
    const uint32_t box_distance = max_metric_
                                      ? max_box_distance(node->box, query_x_, query_y_)
                                      : node->box.distance_to_point(query_x_, query_y_);
    if (box_distance > best_distance_)
        return false;
    for (RECORD* r = node->first; r; r = r->next) {
        uint32_t d = max_metric_ ? max_distance(query_x_, query_y_, r->x, r->y)
                                 : point_distance(query_x_, query_y_, r->x, r->y);
        if (d > best_distance_)
            continue;
        // The filter runs after the distance test, so it sees only records that could still win;
        // an empty filter accepts everything.
        if (filter && !filter(*r, d))
            continue;
        if (d == best_distance_ && best_ && ties_by_order_) {
            // Among equally distant records the lowest order wins, whatever the visiting sequence.
            if (r->order >= best_->order)
                continue;
        } else if (d == best_distance_ && best_) {
            // Otherwise direction from the query decides: a higher sine sign wins, so from (0,0)
            // the point (0,5) beats (5,0). With the same nonzero sign the earlier hit stays; when
            // both are horizontal, the lower cosine sign loses.
            uint32_t a_new = pseudo_angle(r->x - query_x_, r->y - query_y_);
            uint32_t a_best = pseudo_angle(best_->x - query_x_, best_->y - query_y_);
            int s_new = pseudo_angle_sin_sign(a_new), s_best = pseudo_angle_sin_sign(a_best);
            if (s_new < s_best || (s_new == s_best && s_new != 0))
                continue;
            if (s_new == 0 && s_best == 0 &&
                pseudo_angle_cos_sign(a_new) < pseudo_angle_cos_sign(a_best))
                continue;
        }
        best_ = r;
        best_distance_ = d;
        // Nothing can beat distance 0 here, but with ties_by_order_ another record at the same
        // position may have a lower order, so the search goes on.
        if (d == 0 && !ties_by_order_)
            return true;
    }
    if (node->children) {
        // The query's own quadrant comes first, since a near hit there shrinks best_distance_ and
        // lets the others be skipped. For q = 3 the order is 3, 0, 1, 2.
        int q = quadrant_in(node->box, query_x_, query_y_, nullptr);
        for (int k = 0; k < 4; ++k) {
            NODE* child = (*node->children)[static_cast<size_t>((q + k) % 4)].get();
            if (child && search(child, filter))
                return true;
        }
    }
    return false;
}

uint32_t QT1P<DBP>::closest(int32_t x, int32_t y, uint32_t max_distance, const FILTER& filter) {
    query_x_ = x;
    query_y_ = y;
    best_ = nullptr;
    // The limit is inclusive: a record at exactly max_distance is still accepted.
    best_distance_ = max_distance;
    if (root_)
        search(root_.get(), filter);
    // Without a hit this is max_distance itself; a null best_ tells that apart from a hit at the
    // limit.
    return best_distance_;
}
