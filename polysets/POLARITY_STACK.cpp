/*
 * Keeps polygon groups in a bottom-to-top list of layers, where an odd layer number means dark
 * (added) and an even one light (subtracted), and finally flattens the list into one set. Groups
 * come in through add_groups, which joins runs of one polarity, or through append_layer, which in
 * large mode first sinks them into older layers. The order of the list carries the meaning,
 * because merge_into replays it from the bottom and a later layer overrides what lies beneath. A
 * layer's tree is dropped before its chain of groups is edited directly.
 */
#include "polysets/POLARITY_STACK.h"

#include "foundation/progress.h"
#include "polysets/regroup_chain.h"

#include <cstdio>

namespace {

bool is_dark(uint32_t number) {
    return (number & 1u) != 0;
}

// A new layer of the number, owning its groups, without disturbing the current polygon set.
std::unique_ptr<GRP_QT> new_layer(uint32_t number) {
    GRP_QT_SCOPE keep(g_current_grp_qt);
    return std::make_unique<GRP_QT>(number, 1);
}

} // namespace

// The probe comes from g_current_pkpoly, so nothing matches while none is published. Any relation
// except INTERACTION_APART counts, containment included.
bool pick_interacting_pkPOLY(GRP_QT_ENTRY& entry) {
    if (!g_current_pkpoly || !entry.group())
        return false;
    entry.ensure_index();
    if (!entry.poly.is_indexed())
        return false;
    return entry.poly.interaction(*g_current_pkpoly) != INTERACTION_APART;
}

uint32_t POLARITY_STACK::top_number() const {
    return layers.empty() ? 0 : layers.back()->layer;
}

void POLARITY_STACK::add_groups(lPOLYGROUP_CHAIN& chain, bool dark) {
    if (chain.is_empty()) {
        chain.clear();
        return;
    }
    // Order does not matter within one polarity, so the groups join the top layer and may overlap
    // others there until the layer is regrouped or normalized.
    if (!layers.empty() && is_dark(top_number()) == dark) {
        GRP_QT& top = *layers.back();
        top.drop_tree();
        top.chain_count += top.groups.splice_front(chain.head);
        chain.head = nullptr;
        return;
    }
    // Light groups at the very bottom have nothing beneath them to erase.
    if (layers.empty() && !dark) {
        chain.clear();
        return;
    }
    // Adding one flips the parity, which is right because the polarity differs from the top here:
    // a light chain over layer 3 becomes layer 4.
    auto layer = new_layer(layers.empty() ? 1u : top_number() + 1);
    layer->groups.head = chain.head;
    chain.head = nullptr;
    layer->recompute_from_chain();
    layers.push_back(std::move(layer));
}

void POLARITY_STACK::append_layer(GRP_QT& set) {
    if (set.is_empty())
        return;
    const uint32_t p = set.layer;
    set.drop_tree();
    if (large && layers.size() >= 2) {
        // The groups sink as deep as they may: below the lowest layer of the other polarity
        // that they touch nothing changes by moving them down, so each group goes into the
        // layer right above the highest such layer it interacts with.
        auto highest_other = layers.end();
        for (auto it = layers.end(); it != layers.begin();) {
            --it;
            if (is_dark((*it)->layer) != is_dark(p)) {
                highest_other = it;
                break;
            }
        }
        auto place_into = [](GRP_QT& target, lPOLYGROUP* g) {
            g->next = nullptr;
            if (target.root)
                target.insert_group(g);
            else
                target.push_group(g);
        };
        // With no layer of the other polarity, order is irrelevant and every group can go to the
        // bottom; the set ends up empty.
        if (highest_other == layers.end()) {
            while (lPOLYGROUP* g = set.groups.pop_front())
                place_into(*layers.front(), g);
            set.recompute_from_chain();
            return;
        }
        GRP_QT* lowest_same = nullptr;
        for (auto& layer : layers)
            if (is_dark(layer->layer) == is_dark(p)) {
                lowest_same = layer.get();
                break;
            }
        lPOLYGROUP_CHAIN kept;
        try {
            while (lPOLYGROUP* g = set.groups.pop_front()) {
                // A group touching no layer of the other polarity may sink to the lowest layer
                // of its own; one touching the top layer stays for the new layer.
                GRP_QT* target = lowest_same;
                // The walk goes down and stops at the first hit. With layers 1, 2, 3 and a set
                // numbered 4, a group touching 3 is kept for the new layer, one touching only 1
                // goes into 2, and one touching neither also goes into 2, the lowest light layer.
                for (auto it = highest_other;; --it) {
                    if (is_dark((*it)->layer) != is_dark(p) &&
                        (*it)->find_interacting(g, pick_interacting_pkPOLY)) {
                        const auto above = std::next(it);
                        target = above == layers.end() ? nullptr : above->get();
                        break;
                    }
                    if (it == layers.begin())
                        break;
                }
                if (target)
                    place_into(*target, g);
                else
                    kept.push_front(g);
            }
        } catch (...) {
            set.groups.splice_front(kept.head);
            kept.head = nullptr;
            set.recompute_from_chain();
            throw;
        }
        set.groups.splice_front(kept.head);
        kept.head = nullptr;
        set.recompute_from_chain();
        if (set.groups.is_empty())
            return;
    }
    auto layer = new_layer(p);
    layer->groups.head = set.groups.head;
    set.groups.head = nullptr;
    set.chain_count = 0;
    layer->recompute_from_chain();
    // With its tree built now, this layer takes later sinking groups by insertion instead of
    // through its chain.
    if (large) {
        if (!box.is_inverted())
            layer->bounds = box;
        layer->build_tree();
    }
    layers.push_back(std::move(layer));
}

// Adds to total and box without resetting them, so a second call would count the layers again.
void POLARITY_STACK::prepare() {
    for (auto& layer : layers) {
        layer->drop_tree();
        regroup_chain(layer->groups, true);
        if (layer->groups.is_empty())
            continue;
        layer->groups.remove_empty();
        for (lPOLYGROUP* g = layer->groups.head; g; g = g->next)
            if (g->polygons)
                g->polygons->flags &= ~uint32_t(POLY_MARK);
        layer->recompute_from_chain();
        total += layer->chain_count;
        box.include(layer->box());
    }
}

void POLARITY_STACK::merge_into(GRP_QT& result) {
    const bool reporting = g_progress_top != nullptr;
    size_t above = layers.size();
    for (auto& layer : layers) {
        --above;
        char detail[32] = "";
        if (above > 0)
            std::snprintf(detail, sizeof detail, " (%d)", int(above));
        if (reporting)
            progress_detail(detail);
        // Uniting first meets the precondition of add_normalized_chain, which moves the chain into
        // an empty result without uniting it again.
        layer->normalize();
        lPOLYGROUP_CHAIN chain = layer->take_chain();
        if (is_dark(layer->layer)) {
            result.add_normalized_chain(chain);
        } else {
            if (reporting)
                progress_detail((CString(" scratch polygons") + detail).GetString());
            result.subtract(chain);
        }
    }
    if (reporting)
        progress_detail("");
    result.drop_tree();
}

void POLARITY_STACK::drop_layer_trees() {
    if (large)
        drop_trees();
}

// The remaining layers keep their numbers, so 1, 2, 3 with an empty 2 becomes 1, 3 and parity
// still gives the polarity.
void POLARITY_STACK::remove_empty_layers() {
    layers.remove_if([](const std::unique_ptr<GRP_QT>& layer) { return layer->is_empty(); });
}

void POLARITY_STACK::build_trees() {
    for (auto& layer : layers) {
        layer->drop_tree();
        layer->recompute_from_chain();
        layer->build_tree();
    }
}

void POLARITY_STACK::drop_trees() {
    for (auto& layer : layers)
        layer->drop_tree();
}
