/*
 * Builds a box tree over the limit frames and answers whether a point or box touches one, a point
 * being queried as a box of zero size.
 */
#include "database/LIMITS_INDEX.h"

#include "database/LIMITS_ARRAY.h"

void LIMITS_INDEX::build(const std::vector<LIMITS>& frames) {
    tree_.reset();
    if (frames.empty())
        return;
    lRECT bounds;
    for (const LIMITS& f : frames)
        bounds.include(f.box());
    auto tree = std::make_unique<BOX_TREE>();
    tree->init(bounds, uint32_t(frames.size()));
    for (const LIMITS& f : frames) {
        BOX_TREE_ENTRY e;
        e.box = f.box();
        tree->insert(e);
    }
    // Stored only when complete, so an exception during the inserts leaves the index without a
    // tree.
    tree_ = std::move(tree);
}

bool LIMITS_INDEX::hits_point(const lPOINT& p) const {
    return hits_box(lRECT(p.x, p.y, p.x, p.y));
}

bool LIMITS_INDEX::hits_box(lRECT box) const {
    if (!tree_)
        return false;
    box.normalize();
    return tree_->any_entry([](BOX_TREE_ENTRY&) { return true; }, box);
}
