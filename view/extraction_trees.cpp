#include "view/extraction_trees.h"

#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "polysets/boolean_engine.h"
#include "polysets/regroup_chain.h"

namespace {

constexpr int32_t k_extraction_tag = -64;

// The chain's groups replaced by the groups of their united area, each contour read as it would
// be filled: a group whose rings cross or touch goes through the self-clean first. Outlines
// counter-clockwise, holes clockwise, arcs kept, every group tagged as extracted.
void unite_as_filled(lPOLYGROUP_CHAIN& chain) {
    lPOLYGROUP_CHAIN simple;
    while (lPOLYGROUP* g = chain.pop_front()) {
        std::unique_ptr<lPOLYGROUP> owned(g);
        if (owned->has_crossings(true))
            clean_group_as_filled(*owned, simple);
        else
            simple.push_front(owned.release());
    }
    regroup_chain(simple, true);
    for (lPOLYGROUP* g = simple.head; g; g = g->next)
        g->tag = k_extraction_tag;
    chain = std::move(simple);
}

} // namespace

std::unique_ptr<lPOLY> polygon_from_chain(const EXTRACTED_CONTOUR& contour) {
    if (contour.points.size() < 3)
        return nullptr;
    auto poly =
        std::make_unique<lPOLY>(contour.points.data(), static_cast<int>(contour.points.size()));
    poly->recount();
    poly->normalize(4, 3);
    if (poly->is_degenerate())
        return nullptr;
    return poly;
}

void groups_from_chains(const std::vector<EXTRACTED_CONTOUR>& contours, lPOLYGROUP_CHAIN& result,
                        lPOLYGROUP_CHAIN* islands) {
    for (const EXTRACTED_CONTOUR& contour : contours) {
        std::unique_ptr<lPOLY> poly = polygon_from_chain(contour);
        if (!poly)
            continue;
        auto group = std::make_unique<lPOLYGROUP>();
        group->tag = k_extraction_tag;
        group->add_hole(poly.release());
        lPOLYGROUP_CHAIN united(group.release());
        unite_as_filled(united);
        if (!islands) {
            // Every outline is kept: each contour adds its own area.
            while (lPOLYGROUP* g = united.pop_front())
                result.push_back(g);
            continue;
        }
        while (lPOLYGROUP* g = united.pop_front()) {
            std::unique_ptr<lPOLYGROUP> hole_area(g);
            while (hole_area->holes()) {
                auto island = std::make_unique<lPOLYGROUP>();
                island->tag = k_extraction_tag;
                island->add_hole(hole_area->take_first_hole());
                islands->push_front(island.release());
            }
            // What is left is the outline of the hole: a hole of the result's first group.
            if (result.head && result.head->outline() && hole_area->polygons) {
                lPOLY* hole = hole_area->polygons;
                hole_area->polygons = nullptr;
                result.head->add_hole(hole);
            }
        }
    }
}

int groups_from_extraction_tree(const EXTRACTION_NODE* node,
                                const std::function<void(std::unique_ptr<lPOLYGROUP>)>& consumer) {
    if (!node)
        return 0;
    int total = 0;
    for (const EXTRACTED_ITEM& item : node->items) {
        lPOLYGROUP_CHAIN shapes;
        groups_from_chains(item.outlines, shapes, nullptr);
        if (shapes.is_empty())
            continue;
        lPOLYGROUP_CHAIN islands;
        groups_from_chains(item.holes, shapes, &islands);
        shapes.splice_front(islands.head);
        islands.head = nullptr;
        unite_as_filled(shapes);
        while (lPOLYGROUP* group = shapes.pop_front()) {
            consumer(std::unique_ptr<lPOLYGROUP>(group));
            ++total;
        }
    }
    for (int child = 3; child >= 0; --child)
        total += groups_from_extraction_tree(node->children[child].get(), consumer);
    return total;
}
