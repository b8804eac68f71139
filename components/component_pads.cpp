#include "components/component_pads.h"

#include "components/COMP_ITEM.h"
#include "components/ComponentInfo.h"
#include "components/component_walks.h"
#include "database/APERTURE.h"
#include "database/DBP.h"
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/LAYER_CHOOSER_BASE.h"
#include "database/LYDESC.h"
#include "database/REGION.h"
#include "database/TOOL_TABLE.h"
#include "database/component_attributes.h"
#include "database/db_services.h"
#include "database/element_counts.h"
#include "database/element_items.h"
#include "database/element_walks.h"
#include "database/layer_sets.h"
#include "database/selection_moves.h"
#include "database/undo_recording.h"
#include "foundation/BUSY_GUARD.h"
#include "foundation/messages.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "polysets/GRP_QT.h"
#include "polysets/simple_pad_queries.h"
#include "view/flash_collection.h"
#include "view/selection_engine.h"
#include "view/selection_state.h"
#include "view/simple_pads.h"
#include "view/view_window_ops.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <unordered_map>
#include <vector>

namespace KRV {

namespace {

LAYER_CHOOSER_BASE active_layers_of_type(int type) {
    LAYER_CHOOSER_BASE set;
    init_from_types(set, type, -1);
    set.keep_if(is_layer_active_with_data);
    return set;
}

} // namespace

int select_pads_of_package(int p) {
    select_all(false);
    const GRP_QT_SCOPE keep_current(g_current_grp_qt);
    // The pin areas of each side's components of the package, as one indexed set per side.
    std::vector<std::unique_ptr<GRP_QT>> sets(2);
    LAYER_CHOOSER_BASE copper[2];
    for (int side = 0; side < 2; ++side) {
        const LAYER_CHOOSER_BASE components =
            active_layers_of_type(side == 0 ? k_lt_cmu : k_lt_cml);
        copper[side] = active_layers_of_type(side == 0 ? k_lt_cpu : k_lt_cpl);
        if (!components.any() || !copper[side].any())
            continue;
        lPOLYGROUP_CHAIN pins;
        for_each_component_item(false, true, &components, [&](const COMPONENT_VISIT& v) {
            if (v.item->package_id() != static_cast<uint32_t>(p))
                return;
            std::unique_ptr<lPOLYGROUP_CHAIN> placed = v.item->component->placed_pins();
            placed->remove_empty();
            if (v.offset.x != 0 || v.offset.y != 0)
                placed->translate(v.offset);
            while (lPOLYGROUP* g = placed->pop_front())
                pins.push_back(g);
        });
        if (pins.is_empty())
            continue;
        lPOLYGROUP* head = pins.head;
        pins.head = nullptr;
        sets[side] = GRP_QT::from_list(head, 1);
    }
    return select_by_predicates(
        1,
        [&](const REGION* r) {
            if (r->kind != KIND_PAD || !r->is_visible())
                return false;
            const int layer = r->layer();
            for (int side = 0; side < 2; ++side)
                if (sets[side] && copper[side].contains(layer))
                    return true;
            return false;
        },
        [&](const DBP& e) {
            const int layer = e.region->layer();
            const lPOINT centre = e.center();
            for (int side = 0; side < 2; ++side)
                if (sets[side] && copper[side].contains(layer) &&
                    sets[side]->find_at_point(centre.x, centre.y) != nullptr)
                    return true;
            return false;
        });
}

namespace {

// The pad records of a layer that are simple pads, and the pad tree over them. A panel of many
// boards is cut into a grid of cells, each with a tree of the pads that meet it, so that no node
// near a tree's root gathers the pads straddling its centre lines across the whole panel; a
// point is looked up in its own cell's tree only (a pad that holds the point meets that cell).
// One board is one cell: the tree and its visiting order as they are.
struct PAD_TREE {
    std::vector<LAYER_PAD> pads;

    explicit PAD_TREE(std::vector<LAYER_PAD> from) { take(std::move(from)); }
    void take(std::vector<LAYER_PAD> from) {
        pads.clear();
        for (LAYER_PAD& p : from)
            if (p.kind != k_simple_pad_none)
                pads.push_back(p);
        build();
    }
    bool empty() const { return pads.empty(); }
    // The first pad that contains the point, or null.
    const LAYER_PAD* find(lPOINT p) {
        if (cells_.empty() || !bounds_.contains(p.x, p.y))
            return nullptr;
        CELL& cell = *cells_[size_t(row(p.y)) * size_t(grid_) + size_t(column(p.x))];
        const long i = first_pad_containing(cell.tree, p);
        return i < 0 ? nullptr : &pads[cell.index[size_t(i)]];
    }

private:
    struct CELL {
        std::vector<SIMPLE_PAD> shapes;
        std::vector<size_t> index; // into pads
        SIMPLE_PAD_QT tree;
    };
    // Pads per cell aimed at (about one board's worth).
    static constexpr double k_pads_per_cell = 4096;

    void build() {
        cells_.clear();
        bounds_ = lRECT::empty();
        for (const LAYER_PAD& p : pads)
            bounds_.include(simple_pad_box(p));
        if (pads.empty())
            return;
        grid_ =
            std::clamp(int(std::lround(std::sqrt(double(pads.size()) / k_pads_per_cell))), 1, 16);
        cells_.resize(size_t(grid_) * size_t(grid_));
        for (auto& cell : cells_)
            cell = std::make_unique<CELL>();
        for (size_t i = 0; i < pads.size(); ++i) {
            const lRECT b = simple_pad_box(pads[i]);
            for (int y = row(b.ymin); y <= row(b.ymax); ++y)
                for (int x = column(b.xmin); x <= column(b.xmax); ++x) {
                    CELL& cell = *cells_[size_t(y) * size_t(grid_) + size_t(x)];
                    cell.shapes.push_back(pads[i]);
                    cell.index.push_back(i);
                }
        }
        // Deep enough for a cell holding many boards' pads as well.
        for (auto& cell : cells_)
            cell->tree.build(cell->shapes, 12);
    }
    // The cell of a coordinate: monotonic, so a box meets every cell between its corners' cells.
    static int cell_of(int32_t v, int32_t low, int32_t high, int n) {
        if (high <= low)
            return 0;
        const int64_t k = (int64_t(v) - low) * n / (int64_t(high) - low + 1);
        return int(std::clamp<int64_t>(k, 0, n - 1));
    }
    int column(int32_t x) const { return cell_of(x, bounds_.xmin, bounds_.xmax, grid_); }
    int row(int32_t y) const { return cell_of(y, bounds_.ymin, bounds_.ymax, grid_); }

    lRECT bounds_;
    int grid_ = 1;
    std::vector<std::unique_ptr<CELL>> cells_;
};

// The pins of a component in pin order with the centre of each pin's placed pad box.
std::vector<PIN_POINT> pin_centres(const ComponentInfo& c, lPOINT offset) {
    std::vector<CString> names = c.pin_names();
    std::unique_ptr<lPOLYGROUP_CHAIN> placed = c.placed_pins();
    // The placed chain lists the last pin first.
    std::vector<const lPOLYGROUP*> groups;
    for (const lPOLYGROUP* g = placed->head; g; g = g->next)
        groups.insert(groups.begin(), g);
    std::vector<PIN_POINT> out;
    for (size_t k = 0; k < groups.size(); ++k) {
        if (!groups[k]->outline())
            continue;
        lRECT box;
        poly_chain_bbox(box, groups[k]->outline());
        if (box.is_inverted())
            continue;
        // The integer midpoint of the box.
        const lPOINT centre{int32_t((int64_t(box.xmin) + box.xmax) / 2) + offset.x,
                            int32_t((int64_t(box.ymin) + box.ymax) / 2) + offset.y};
        out.push_back(PIN_POINT{k < names.size() ? names[k] : CString(), centre});
    }
    return out;
}

// The pin centres of each component item found once, moved to every step-and-repeat copy.
class PIN_CENTRE_CACHE {
public:
    std::vector<PIN_POINT> at(const COMP_ITEM& item, lPOINT offset) {
        auto found = known_.find(&item);
        if (found == known_.end())
            found = known_.emplace(&item, pin_centres(*item.component, lPOINT{0, 0})).first;
        std::vector<PIN_POINT> out = found->second;
        for (PIN_POINT& p : out)
            p.point = lPOINT{p.point.x + offset.x, p.point.y + offset.y};
        return out;
    }

private:
    std::unordered_map<const COMP_ITEM*, std::vector<PIN_POINT>> known_;
};

int first_active_layer_of_type(int type) {
    return active_layers_of_type(type).first();
}

// The pads the running transfer changed, each once, for their after images.
std::vector<DBP> g_transferred_pads;
std::set<const ITEM_LINK*> g_transferred_items;

} // namespace

int transfer_side(int side) {
    const LAYER_CHOOSER_BASE components = active_layers_of_type(k_lt_cmu + side);
    LAYER_CHOOSER_BASE pad_layers;
    init_from_types(pad_layers, k_lt_cpu + side, k_lt_msu + side, k_lt_spu + side, -1);
    pad_layers.keep_if(is_layer_active_with_data);
    if (!components.any() || !pad_layers.any())
        return 0;
    LAYER_CHOOSER_BASE first;
    first.set(components.first(), true);
    // Each component's pins, found once (with every step-and-repeat copy).
    struct PART {
        const ComponentInfo* component;
        std::vector<PIN_POINT> pins;
    };
    std::vector<PART> parts;
    PIN_CENTRE_CACHE centres;
    for_each_component_item(false, true, &first, [&](const COMPONENT_VISIT& v) {
        parts.push_back(PART{v.item->component.get(), centres.at(*v.item, v.offset)});
    });
    int count = 0;
    for (int layer = 0; pad_layers.next(layer);) {
        PAD_TREE pads(collect_layer_pads(layer));
        if (pads.empty())
            continue;
        for (const PART& part : parts) {
            const CString type = part.component->package_name();
            for (const PIN_POINT& pin : part.pins) {
                const LAYER_PAD* pad = pads.find(pin.point);
                if (!pad)
                    continue;
                ++count;
                const DBP element{const_cast<REGION*>(pad->group),
                                  const_cast<PAD_ITEM*>(pad->item)};
                if (g_transferred_items.insert(element.item).second) {
                    undo_record_item(1, element.region, element.item);
                    g_transferred_pads.push_back(element);
                }
                set_component_attributes(element, part.component->refDesignator.GetString(),
                                         pin.name.GetString());
                set_component_type(element, type.GetString());
            }
        }
    }
    return count;
}

int transfer_component_info() {
    int total = 0;
    g_transferred_pads.clear();
    g_transferred_items.clear();
    {
        UndoStepScope step;
        for (int side = 0; side < 2; ++side)
            total += transfer_side(side);
        // The pads as they are now, once each.
        for (const DBP& pad : g_transferred_pads)
            undo_record_item(0, pad.region, pad.item);
    }
    g_transferred_pads.clear();
    g_transferred_items.clear();
    if (total != 0) {
        if (g_db_services.mark_data_changed)
            g_db_services.mark_data_changed();
    }
    show_info("%s", count_found_text(total, "component info", "transferred").GetString());
    return total;
}

namespace {

// The positions of the hits of plated tools on the drill layers (DRI, PTH) of both tables,
// step-and-repeat copies expanded.
std::vector<lPOINT> plated_drill_hits() {
    LAYER_CHOOSER_BASE drills;
    init_from_types(drills, k_lt_dri, k_lt_pth, -1);
    std::vector<lPOINT> hits;
    for (int t = 0; t < 2; ++t)
        for (int layer = 0; drills.next(layer);)
            for (SUBLAYER* s = ELEMENT_TABLES[t].layers[layer].head; s; s = s->next)
                walk_regions(
                    s, false, false, SR_EXPAND,
                    [](REGION* r, void* c) {
                        if (r->kind != KIND_PAD)
                            return true;
                        if (const APERTURE* a = aperture_of_slot(r->slot))
                            if (a->shape == k_shape_drill &&
                                a->effective_tool_type() != k_tool_plated)
                                return true;
                        auto* out = static_cast<std::vector<lPOINT>*>(c);
                        for (const ITEM_LINK* i = r->first_item(); i; i = i->next) {
                            const lPOINT p = static_cast<const PAD_ITEM*>(i)->pos;
                            out->push_back(
                                lPOINT{p.x + CURRENT_SR_OFFSET.x, p.y + CURRENT_SR_OFFSET.y});
                        }
                        return true;
                    },
                    &hits);
    return hits;
}

// The SMD components of one component layer: those of its own groups go into `marked`; the
// copies inside step-and-repeat blocks, which no selection takes out of their block, are
// counted in `in_blocks`.
void mark_smd_components(int component_layer, std::set<const ITEM_LINK*>& marked, int& in_blocks) {
    const int side = layer_desc(component_layer).type - k_lt_cmu;
    std::unique_ptr<PAD_TREE> pads;
    if (const int paste = first_active_layer_of_type(k_lt_spu + side); paste > 0)
        pads = std::make_unique<PAD_TREE>(collect_layer_pads(paste));
    if (!pads || pads->empty()) {
        const int mask = first_active_layer_of_type(k_lt_msu + side);
        if (mask <= 0)
            return;
        pads = std::make_unique<PAD_TREE>(collect_layer_pads(mask));
        if (pads->empty())
            return;
        const std::vector<lPOINT> hits = plated_drill_hits();
        if (!hits.empty()) {
            std::set<size_t> pierced;
            for (const lPOINT& hit : hits)
                if (const LAYER_PAD* pad = pads->find(hit))
                    pierced.insert(size_t(pad - pads->pads.data()));
            std::vector<LAYER_PAD> left;
            for (size_t i = 0; i < pads->pads.size(); ++i)
                if (!pierced.count(i))
                    left.push_back(pads->pads[i]);
            if (left.empty())
                return;
            pads->take(std::move(left));
        }
    }
    LAYER_CHOOSER_BASE layer;
    layer.set(component_layer, true);
    PIN_CENTRE_CACHE centres;
    for_each_component_item(false, true, &layer, [&](const COMPONENT_VISIT& v) {
        const bool top_level = v.region->is_top_level();
        if (top_level && marked.count(v.item))
            return;
        // Each copy of a block is looked at on its own: it has pads of its own under it.
        for (const PIN_POINT& pin : centres.at(*v.item, v.offset))
            if (pads->find(pin.point)) {
                if (top_level)
                    marked.insert(v.item);
                else
                    ++in_blocks;
                return;
            }
    });
}

} // namespace

int select_smd_components() {
    const int layers[2] = {first_active_layer_of_type(k_lt_cmu),
                           first_active_layer_of_type(k_lt_cml)};
    if (layers[0] <= 0 && layers[1] <= 0) {
        show_error("No component layers found (CMU/CML)");
        return -1;
    }
    select_all(false);
    std::set<const ITEM_LINK*> marked;
    int in_blocks = 0;
    for (const int layer : layers)
        if (layer > 0)
            mark_smd_components(layer, marked, in_blocks);
    const int n = select_by_predicates(
        1,
        [&](const REGION* r) {
            return r->kind == KIND_COMPONENT &&
                   (r->layer() == layers[0] || r->layer() == layers[1]);
        },
        [&](const DBP& e) { return marked.count(e.item) != 0; });
    if (n != 0)
        zoom_to_selection();
    else if (in_blocks != 0)
        // The SMD parts are all inside step-and-repeat blocks: say why none was selected.
        show_error("Cannot select inside a step and repeat block");
    if (n != 0 && in_blocks != 0)
        // Some were selected, others lie in blocks: the status line says how many were left.
        show_status("%s; %d inside step and repeat blocks cannot be selected",
                    selection_change_text(1, n, true, false).GetString(), in_blocks);
    return n;
}

} // namespace KRV
