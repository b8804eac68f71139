#include "view/extraction_trees.h"

#include "foundation/round_to_int.h"
#include "foundation/units.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "polysets/unite_group_chain.h"

namespace {

constexpr int32_t k_extraction_tag = -64;

int32_t union_tolerance() {
    return round_to_int(g_db_units_per_mil / 100);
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
        unite_group_chain(united, 0, 1, 0, union_tolerance());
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
        unite_group_chain(shapes, 0, 1, 0, union_tolerance());
        while (lPOLYGROUP* group = shapes.pop_front()) {
            consumer(std::unique_ptr<lPOLYGROUP>(group));
            ++total;
        }
    }
    for (int child = 3; child >= 0; --child)
        total += groups_from_extraction_tree(node->children[child].get(), consumer);
    return total;
}
