/*
 * Computes the areas of layers as polygon chains and writes the results of boolean operations back
 * into a layer. layer_area collects outlines per sublayer number from both element tables and
 * resolves paint and scratch through a polarity stack; most operations combine two such chains and
 * pass the result to replace_layer_with_polygons. layer_and works on single elements instead and
 * deletes just those that do not lie wholly inside the other layer. The polygon work comes before
 * the undo step opens, so an abort thrown during it finds the layers unchanged.
 */
#include "layers_dcodes/layer_booleans.h"

#include "database/ELEMENT_TABLE.h"
#include "database/LAYER_DATA.h"
#include "database/LYDESC.h"
#include "database/db_services.h"
#include "database/element_counts.h"
#include "database/element_engine.h"
#include "database/element_insert.h"
#include "database/element_items.h"
#include "database/element_walks.h"
#include "database/layer_sets.h"
#include "database/selection_moves.h"
#include "database/undo_recording.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/progress.h"
#include "polyops/element_outlines.h"
#include "polyops/layer_outline_stacks.h"
#include "polysets/GRP_QT.h"
#include "polysets/POLARITY_STACK.h"
#include "polysets/group_intersections.h"
#include "polysets/pkPOLY.h"
#include "polysets/regroup_chain.h"

#include <map>
#include <memory>
#include <unordered_set>
#include <vector>

namespace {

// Context that walk_regions passes on as a void pointer; chain must point at the chain of the
// sublayer about to be walked before each walk starts.
struct AREA_WALK {
    ELEMENT_OUTLINER outliner;
    lPOLYGROUP_CHAIN* chain = nullptr;
};

// Blocks add nothing themselves. Outlines come from leaf groups, shifted by the CURRENT_SR_OFFSET
// that holds at the time of the call.
bool add_region_outlines(REGION* region, void* context) {
    auto& walk = *static_cast<AREA_WALK*>(context);
    if (!region->is_leaf())
        return true;
    throw_if_user_abort();
    const lPOINT offset{CURRENT_SR_OFFSET.x, CURRENT_SR_OFFSET.y};
    for (ITEM_LINK* item = region->first_item(); item; item = item->next)
        walk.outliner.add_item(*region, item, offset, *walk.chain);
    return true;
}

// The groups of layer a that the element engine visits (shown tables, visible leaf groups).
template <typename FN> void for_each_visited_group(int layer, FN&& fn) {
    // Elements of a hidden table, layer part or group are not handed to fn, so layer_and neither
    // deletes nor clips them.
    for (int t = 0; t < 2; ++t) {
        ELEMENT_TABLE& table = ELEMENT_TABLES[t];
        if (!table.is_shown() || !table.layers[layer].is_shown())
            continue;
        for (SUBLAYER* s = table.layers[layer].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                if (r->is_leaf() && r->is_visible())
                    fn(*r);
    }
}

// Tests no visibility, so hidden elements count too.
int element_count(int layer) {
    int n = 0;
    for (int t = 0; t < 2; ++t)
        for (SUBLAYER* s = ELEMENT_TABLES[t].layers[layer].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                    ++n;
    return n;
}

bool layer_has_blocks(int layer) {
    for (int t = 0; t < 2; ++t)
        for (SUBLAYER* s = ELEMENT_TABLES[t].layers[layer].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                if (!r->is_leaf())
                    return true;
    return false;
}

// The sublayer numbers of a layer in both tables, ascending.
std::vector<int32_t> sublayer_numbers(int layer) {
    // The map merges equal numbers of the two tables and sorts them: 1 and 2 in one table with 2
    // and 3 in the other give 1, 2, 3. Parts without groups are left out and so do not count
    // towards the limits that the callers set.
    std::map<int32_t, bool> numbers;
    for (int t = 0; t < 2; ++t)
        for (SUBLAYER* s = ELEMENT_TABLES[t].layers[layer].head; s; s = s->next)
            if (s->first)
                numbers[s->number] = true;
    std::vector<int32_t> out;
    for (const auto& [n, unused] : numbers) {
        (void)unused;
        out.push_back(n);
    }
    return out;
}

// The polygons of a chain as unselected pending polygons of layer a, sublayer 1 (the chain is
// taken); the number stored.
int store_pending(lPOLYGROUP_CHAIN& chain, int a) {
    // Emptied groups are dropped first, and a chain with nothing left stores nothing. The head is
    // nulled before the hand-over so that the chain no longer holds groups that now belong to the
    // pending store.
    chain.remove_empty();
    if (chain.is_empty())
        return 0;
    lPOLYGROUP* head = chain.head;
    chain.head = nullptr;
    return store_polygons_pending(head, a, 1);
}

int commit_layer_result() {
    const int n = commit_pending(true, false);
    if (n > 0)
        g_db_services.mark_data_changed();
    return n;
}

void require_layer(int layer) {
    if (!check_layer_number(layer))
        throw KRV_EXCEPTION("");
}

} // namespace

void unite_chains(lPOLYGROUP_CHAIN& into, lPOLYGROUP_CHAIN& more) {
    if (more.is_empty())
        return;
    // The groups change owner by pointer, so more has to let go of them before the joined chain is
    // regrouped.
    into.splice_front(more.head);
    more.head = nullptr;
    regroup_chain_scoped(into);
}

lPOLYGROUP_CHAIN layer_area(int layer) {
    require_layer(layer);
    // Keyed by sublayer number, so unselected and selected elements of the same number share one
    // chain, and the map's ascending order is the order in which the stack receives them.
    std::map<int32_t, lPOLYGROUP_CHAIN> sublayers;
    AREA_WALK walk;
    // add_region_outlines reads this global, so a value left from another walk would shift the
    // outlines. It goes back to zero after the walk too.
    CURRENT_SR_OFFSET = SR_OFFSET{};
    for (int t = 0; t < 2; ++t)
        for (SUBLAYER* s = ELEMENT_TABLES[t].layers[layer].head; s; s = s->next) {
            // Entries of a std::map keep their address while others are added, so the pointer
            // stays good during the walk.
            walk.chain = &sublayers[s->number];
            walk_regions(s, false, true, SR_EXPAND, add_region_outlines, &walk);
        }
    CURRENT_SR_OFFSET = SR_OFFSET{};
    POLARITY_STACK stack;
    // Odd numbers are paint and even ones scratch: parts 1, 2, 3 lay paint, cut into it, and lay
    // paint again.
    for (auto& [number, chain] : sublayers)
        stack.add_groups(chain, (number & 1) != 0);
    if (stack.empty())
        return {};
    return merge_polarity_stack(stack);
}

namespace {

// Inside an open undo step: layer a's elements deleted with undo, the chain stored pending.
int replace_layer_elements(int a, lPOLYGROUP_CHAIN& chain) {
    for (int t = 0; t < 2; ++t)
        ELEMENT_TABLES[t].layers[a].delete_elements(true);
    refresh_highest_layers(3);
    g_view_dirty = 1;
    return store_pending(chain, a);
}

} // namespace

// The chain is emptied by the call. The result counts the polygons stored, not the elements
// deleted.
int replace_layer_with_polygons(int a, lPOLYGROUP_CHAIN& chain) {
    require_layer(a);
    UndoStepScope step;
    const int n = replace_layer_elements(a, chain);
    commit_layer_result();
    return n;
}

bool scratch_holes_convertible(int layer) {
    if (layer < 1 || layer > 255 || !layer_has_data(layer))
        return false;
    const std::vector<int32_t> numbers = sublayer_numbers(layer);
    // Parts 1 or 1, 2, 3 pass; 2, 3 fails because it starts with scratch, and 1, 2, 3, 4 because
    // of its length.
    return !numbers.empty() && numbers.size() < 4 && (numbers.front() & 1) != 0;
}

bool layer_has_scratch_holes(int layer) {
    return scratch_holes_convertible(layer) && sublayer_numbers(layer).size() > 1;
}

int scratch_holes_to_polygons(const std::vector<int>& layers) {
    // Every area is complete before anything changes: an error or an abort leaves the job.
    std::vector<std::pair<int, lPOLYGROUP_CHAIN>> results;
    {
        POLY_OP_SCOPE scope;
        for (const int l : layers) {
            if (!scratch_holes_convertible(l))
                continue;
            show_progress("Scratch holes in layer %d", l);
            results.emplace_back(l, layer_area(l));
        }
    }
    int changed = 0;
    if (!results.empty()) {
        UndoStepScope step;
        for (auto& [l, chain] : results) {
            replace_layer_elements(l, chain);
            // A layer counts as changed even when its area came out empty and no polygon was
            // stored.
            ++changed;
        }
        commit_layer_result();
    }
    if (changed > 0)
        show_status("%s changed", count_noun_text(changed, "layer", true).GetString());
    else
        show_status("No changes");
    return changed;
}

bool intersect_layers(int a, int b) {
    require_layer(a);
    require_layer(b);
    if (a == b)
        throw_error("Layer numbers to intersect must be distinct");
    lPOLYGROUP_CHAIN other = layer_area(b);
    if (other.is_empty())
        throw_error("There is no data to intersect");
    lPOLYGROUP_CHAIN result = layer_area(a);
    if (result.is_empty())
        throw_error("There is no data to intersect");
    intersect_chain_with_chain(result, other);
    // Has to be counted before the replacement deletes the elements; used for the status text
    // alone.
    const int replaced = element_count(a);
    const int made = replace_layer_with_polygons(a, result);
    show_status("%s replaced with %s in layer %d",
                count_noun_text(replaced, "element", false).GetString(),
                count_noun_text(made, "polygon", false).GetString(), a);
    return true;
}

// An empty layer a is allowed and ends up with b's area. Equal numbers or a layer b without area
// return 0 before anything is touched.
int layer_or(int a, int b) {
    require_layer(a);
    require_layer(b);
    if (a == b)
        return 0;
    lPOLYGROUP_CHAIN other = layer_area(b);
    if (other.is_empty())
        return 0;
    lPOLYGROUP_CHAIN result = layer_area(a);
    unite_chains(result, other);
    return replace_layer_with_polygons(a, result);
}

int layer_minus(int a, int b) {
    require_layer(a);
    require_layer(b);
    lPOLYGROUP_CHAIN result = layer_area(a);
    if (result.is_empty())
        return 0;
    if (a == b) {
        // A layer minus itself has no area left, so an empty chain is passed: the elements are
        // deleted and nothing is stored.
        lPOLYGROUP_CHAIN none;
        return replace_layer_with_polygons(a, none);
    }
    lPOLYGROUP_CHAIN other = layer_area(b);
    if (other.is_empty())
        return 0;
    subtract_chains(result, other, false);
    return replace_layer_with_polygons(a, result);
}

int layer_and(int a, int b) {
    require_layer(a);
    require_layer(b);
    if (layer_desc(a).is_negative())
        throw_error("Can't intersect negative layer %d", a);
    const std::vector<int32_t> numbers = sublayer_numbers(a);
    if (numbers.size() >= 4)
        throw_error("Can't intersect. Source layer %d has too many paint/scratch sublayers", a);
    // Elements are judged one by one further down, which needs a single paint part; with more
    // parts the area would depend on how they overlap in order.
    if (numbers.size() >= 2) {
        const bool paint_first = (numbers.front() & 1) != 0;
        if (paint_first)
            throw_error("Can't intersect. Try first running \"Edit > Paint And Scratch > Scratch "
                        "Holes To Polygons\" on source layer %d",
                        a);
        throw_error("Can't intersect. Source layer %d starts with scratch elements", a);
    }
    // A single part can still be scratch: number 2 alone is refused here.
    if (!numbers.empty() && (numbers.front() & 1) == 0)
        throw_error("Can't intersect. Source layer %d starts with scratch elements", a);
    if (layer_has_blocks(a))
        throw_error("Can't intersect. Source layer %d holds text or step-and-repeat blocks: "
                    "ungroup them first",
                    a);
    // Equal numbers go through the refusals above first and then change nothing.
    if (a == b)
        return 0;
    // A layer b without area is no error here, unlike in intersect_layers: there are no cutters,
    // no element tests as inside, and each visited element of a that has an outline is deleted.
    lPOLYGROUP_CHAIN other = layer_area(b);
    // b's groups indexed once, for the interaction tests of a's elements.
    std::vector<std::unique_ptr<pkPOLY>> cutters;
    // Each cutter owns a copy of its group, because the chain itself is needed again for the
    // clipping at the end.
    for (const lPOLYGROUP* g = other.head; g; g = g->next)
        cutters.push_back(std::make_unique<pkPOLY>(std::make_unique<lPOLYGROUP>(*g)));
    // Read first: which elements of a lie wholly inside b, which cross its border.
    std::unordered_set<const ITEM_LINK*> replaced;
    lPOLYGROUP_CHAIN clip;
    ELEMENT_OUTLINER outliner;
    for_each_visited_group(a, [&](REGION& r) {
        for (ITEM_LINK* item = r.first_item(); item; item = item->next) {
            throw_if_user_abort();
            lPOLYGROUP_CHAIN outline;
            // An element that yields no outline is passed over and stays in the layer.
            if (outliner.add_item(r, item, lPOINT{0, 0}, outline) == 0)
                continue;
            // An element may have several outline groups. It stays only if each lies inside some
            // single group of b; one crossing group settles the matter and ends the loop.
            bool inside_all = true, crossing = false;
            for (const lPOLYGROUP* g = outline.head; g && !crossing; g = g->next) {
                lRECT box;
                poly_chain_bbox(box, g->polygons);
                bool inside = false;
                pkPOLY probe(std::make_unique<lPOLYGROUP>(*g));
                for (auto& c : cutters) {
                    lRECT cbox;
                    poly_chain_bbox(cbox, c->group->polygons);
                    // Disjoint boxes rule out contact, which saves the exact interaction test.
                    if (cbox.is_disjoint(box))
                        continue;
                    const INTERACTION_RESULT i = probe.interaction(*c);
                    if (i == INTERACTION_FIRST_INSIDE) {
                        inside = true;
                        break;
                    }
                    // Any result other than inside or apart counts as crossing.
                    if (i != INTERACTION_APART) {
                        crossing = true;
                        break;
                    }
                }
                inside_all &= inside;
            }
            if (inside_all && !crossing)
                continue;
            // Elements outside b and elements crossing its border are both deleted; only the
            // crossing ones leave their outline in clip, to come back cut.
            replaced.insert(item);
            if (crossing)
                clip.append_copy(outline);
        }
    });
    if (replaced.empty())
        return 0;
    if (!clip.is_empty() && !other.is_empty())
        intersect_chain_with_chain(clip, other);
    else
        clip.clear();
    UndoStepScope step;
    const LAYER_CHOOSER_BASE only_a = LAYER_CHOOSER_BASE::range_of(a, a);
    // The walk's current item is looked up by address in the set gathered above, so nothing may
    // free or move elements between the two passes.
    const bool ok = process_two_tables_guarded(0, only_a, ELEMENT_VISITOR{}, [&] {
        return replaced.count(g_walk_cursor.item) != 0 ? ACT_DELETE : ACT_KEEP;
    });
    if (!ok)
        return 0;
    store_pending(clip, a);
    const int n = commit_layer_result();
    // When the commit gives no count, the number of replaced elements is returned, so a run that
    // only deletes does not read as no change.
    return n > 0 ? n : int(replaced.size());
}
