/*
 * Grows a set of elements outward from the one nearest the cursor, through touching boundaries,
 * then selects or deselects the set. select_touching_at_cursor picks the start and gathers the
 * candidates of its layer, and collect_touching_elements does the growth with a queue. For each
 * queued element a box tree narrows the candidates by extent, and outlines built on demand give
 * the exact answer.
 */
#include "view/touching_elements.h"

#include "database/ELEMENT_TABLE.h"
#include "database/REGION.h"
#include "database/element_walks.h"
#include "database/kind_actions.h"
#include "foundation/messages.h"
#include "geometry/BOX_TREE.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "polyops/element_outlines.h"
#include "polysets/pkPOLY.h"
#include "view/closest_search.h"
#include "view/view_window_ops.h"

#include <deque>
#include <memory>

namespace {

// The element's outline groups, each indexed as it comes (oriented, as the search needs no
// particular sense).
std::vector<std::unique_ptr<pkPOLY>> indexed_outline(ELEMENT_OUTLINER& outliner, const DBP& e) {
    lPOLYGROUP_CHAIN chain;
    outliner.add_item(*e.region, e.item, lPOINT(0, 0), chain);
    std::vector<std::unique_ptr<pkPOLY>> out;
    // Each group is unlinked from the chain before the unique_ptr takes it, so the chain no longer
    // reaches a group that has another owner.
    while (lPOLYGROUP* g = chain.head) {
        chain.head = g->next;
        g->next = nullptr;
        std::unique_ptr<lPOLYGROUP> owned(g);
        if (owned->is_empty())
            continue;
        auto p = std::make_unique<pkPOLY>(std::move(owned));
        p->build_index();
        if (p->group)
            out.push_back(std::move(p));
    }
    return out;
}

bool any_boundaries_meet(std::vector<std::unique_ptr<pkPOLY>>& a,
                         std::vector<std::unique_ptr<pkPOLY>>& b) {
    for (auto& x : a)
        for (auto& y : b)
            if (x->boundaries_meet(*y))
                return true;
    return false;
}

} // namespace

void collect_touching_elements(std::vector<DBP>& elements, const DBP& start) {
    ELEMENT_OUTLINER outliner;
    std::vector<DBP> candidates;
    // The candidates move to a local vector, which leaves `elements` empty for the results. The
    // tree entries point into this vector, so it must not be resized while the tree is in use.
    candidates.swap(elements);
    BOX_TREE tree;
    lRECT bounds;
    for (const DBP& c : candidates)
        bounds.include(c.extent(true));
    tree.init(bounds, uint32_t(candidates.size()));
    for (size_t i = 0; i < candidates.size(); ++i) {
        BOX_TREE_ENTRY e;
        e.item = &candidates[i];
        e.box = candidates[i].extent(true);
        tree.insert(e);
    }
    std::deque<DBP> queue{start};
    while (!queue.empty()) {
        const DBP e = queue.front();
        queue.pop_front();
        auto outline = indexed_outline(outliner, e);
        if (outline.empty())
            continue;
        std::vector<DBP> found;
        // Returning true drops the entry from the tree. With A touching B and B touching C, the
        // pass for A removes A and B, and the later pass for B removes C.
        tree.remove_if(
            [&](BOX_TREE_ENTRY& entry) {
                const DBP& candidate = *static_cast<const DBP*>(entry.item);
                auto other = indexed_outline(outliner, candidate);
                // Without outline the candidate can never be found: it leaves the tree.
                if (other.empty())
                    return true;
                // A candidate that misses this element may still touch a later one, so it stays in
                // the tree.
                if (!any_boundaries_meet(outline, other))
                    return false;
                found.push_back(candidate);
                return true;
            },
            e.extent(true));
        for (const DBP& f : found) {
            elements.push_back(f);
            queue.push_back(f);
        }
    }
}

int select_touching_at_cursor(int mode) {
    // Table 0 holds the unselected elements and table 1 the selected ones; the pick and the
    // candidate walk must use the same table.
    const int table = mode < 0 ? 1 : 0;
    find_closest_element(view_cursor(), 0xFFFFFFFFu, table, false, 0);
    DBP start;
    for (const CLOSEST_CANDIDATE& c : g_closest_candidates)
        if (c.element.kind() <= KIND_POLYGON) {
            start = c.element;
            break;
        }
    g_closest_candidates.clear();
    std::vector<DBP> elements;
    if (!start.empty()) {
        const int layer = region_layer(start.region);
        // The callback captures nothing, so the target vector reaches it through the context
        // pointer and the current element through g_walk_cursor.
        layer_walk_items(
            ELEMENT_TABLES[table].layers[layer],
            [](void* context) {
                if (g_walk_cursor.kind() <= KIND_POLYGON)
                    static_cast<std::vector<DBP>*>(context)->push_back(g_walk_cursor);
                return true;
            },
            &elements);
        collect_touching_elements(elements, start);
    }
    if (elements.empty()) {
        show_status_text("Could not find connected elements");
        return 0;
    }
    DBP_COLLECTION collection;
    collection.items = elements;
    return change_selection_of_collection(collection, mode < 0 ? -1 : 1, true);
}
