/*
 * Moves, copies, swaps, deletes and combines the contents of whole layers and edits their
 * descriptors. Elements live in tables 0 and 1, each with a pending partner two places higher:
 * transfers, replicas, combinations and permutations fill the pending tables and then commit them,
 * while swaps and shifts work on tables 0 and 1 directly. A layer's descriptor and element counts
 * have to follow its data, so low-level helpers are kept apart from the entry points that open
 * undo steps, mark the data changed and set g_view_dirty. Windows are reached only through
 * g_layer_ui_hooks and g_db_services.
 */
#include "layers_dcodes/layer_data_ops.h"

#include "database/ELEMENT_TABLE.h"
#include "database/EL_COUNTER.h"
#include "database/EL_PLACE.h"
#include "database/LYDESC.h"
#include "database/db_services.h"
#include "database/element_counts.h"
#include "database/element_items.h"
#include "database/layer_sets.h"
#include "database/selection_moves.h"
#include "database/undo_execution.h"
#include "database/undo_recording.h"
#include "foundation/BUSY_GUARD.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>
#include <vector>

namespace {

bool is_layer_number(int layer) {
    return layer >= 1 && layer <= 255;
}

void data_changed() {
    g_db_services.mark_data_changed();
}

bool has_committed_data(int layer) {
    return ELEMENT_TABLES[0].layers[layer].has_data() || ELEMENT_TABLES[1].layers[layer].has_data();
}

// The sublayers themselves stay in place and only the list ends and counts change hands, so each
// owner pointer must be turned to its new record afterwards.
void swap_layer_records(LAYER_DATA& a, LAYER_DATA& b) {
    std::swap(a.head, b.head);
    std::swap(a.tail, b.tail);
    std::swap(a.count, b.count);
    for (LAYER_DATA* l : {&a, &b})
        for (SUBLAYER* s = l->head; s; s = s->next)
            s->owner = l;
}

// Records the layer's elements as removed, renumbers its sublayers by delta and moves them into
// the pending partner's part of the destination layer (counts follow the layer).
void stage_layer(int table, int source, int destination, int delta) {
    LAYER_DATA& from = ELEMENT_TABLES[table].layers[source];
    if (!from.has_data())
        return;
    // The undo image is taken while the elements still have their old layer and sublayer numbers;
    // renumbering first would record the wrong state. Table 0 goes to table 2 and 1 to 3, so
    // source and destination may be the same layer, as in normalise_against_below.
    undo_record_layer(&from, 1);
    from.renumber_sublayers(delta);
    ELEMENT_TABLES[table + 2].layers[destination].move_from(from, false, false);
    g_view_dirty = 1;
}

// Moves a layer's data of tables 0 and 1 onto an empty destination with undo images on both
// sides, and its counts with it.
void move_layer_elements(int destination, int source) {
    for (int t = 0; t < 2; ++t) {
        LAYER_DATA& from = ELEMENT_TABLES[t].layers[source];
        if (!from.has_data())
            continue;
        // The source is recorded before the move and the destination after it: one image holds
        // what undo must bring back, the other what it must take away.
        undo_record_layer(&from, 1);
        LAYER_DATA& to = ELEMENT_TABLES[t].layers[destination];
        to.move_from(from, false, false);
        undo_record_layer(&to, 0);
    }
}

int smallest_first_sublayer(int layer) {
    // Zero stands for nothing found yet and is also the answer when neither table has a numbered
    // part. Heads 3 and 2 give 2.
    int low = 0;
    for (int t = 0; t < 2; ++t)
        if (const SUBLAYER* s = ELEMENT_TABLES[t].layers[layer].head; s && s->number != 0)
            low = low == 0 ? s->number : std::min(low, s->number);
    return low;
}

// The colour is left out, so the destination keeps its own.
void take_descriptor_of(int destination, int source) {
    LYDESC& d = LAYER_DESCRIPTORS[destination];
    const LYDESC& s = LAYER_DESCRIPTORS[source];
    d.name = s.name;
    d.state = s.state;
    d.bnum = s.bnum;
    d.type = s.type;
}

bool scratch_differs(int a, int b) {
    return ((LAYER_DESCRIPTORS[a].state ^ LAYER_DESCRIPTORS[b].state) & LAYER_SCRATCH) != 0;
}

// The XOR leaves the bits in which the two states differ, and the mask drops those without a say
// in polarity, such as visibility.
bool polarity_differs(int a, int b) {
    return ((LAYER_DESCRIPTORS[a].state ^ LAYER_DESCRIPTORS[b].state) &
            (LAYER_NEGATIVE | LAYER_SCRATCH)) != 0;
}

// Returns true only if the layer was hidden before, so the caller knows whether the view needs
// drawing again.
bool make_visible(int layer) {
    LYDESC& d = LAYER_DESCRIPTORS[layer];
    if (d.is_visible())
        return false;
    d.state |= LAYER_VISIBLE;
    return true;
}

bool swap_and_keep_colours(int a, int b) {
    if (!swap_layer_contents(a, b))
        return false;
    // swap_layer_contents has exchanged the whole descriptors; swapping the colours back leaves
    // each colour with its layer number.
    std::swap(LAYER_DESCRIPTORS[a].colour, LAYER_DESCRIPTORS[b].colour);
    refresh_highest_layers(3);
    show_status("Swapped layer %d with layer %d", a, b);
    g_view_dirty = 1;
    return true;
}

bool transfer_or_replicate(int mode, int source, const LAYER_CHOOSER_BASE& destination, int target,
                           bool no_commit) {
    if (!has_committed_data(source))
        return false;
    // Sublayer numbers are read against the layer's Scratch bit. When the bits of source and
    // target differ, a shift by one turns odd into even and so compensates for it.
    const int flip = layer_has_data(target) && scratch_differs(source, target) ? 1 : 0;
    if (mode == LAYER_REPLICATE) {
        // Name, state, board number and type are copied only to a single destination that is empty
        // and unnamed; otherwise the destinations keep theirs.
        if (destination.count() == 1 && !layer_has_data(target) &&
            LAYER_DESCRIPTORS[target].name.IsEmpty()) {
            undo_record_layer_descriptors();
            take_descriptor_of(target, source);
        }
        destination.for_each([&](int layer) {
            if (layer == source || !is_layer_number(layer))
                return;
            for (int t = 0; t < 2; ++t) {
                LAYER_DATA& pending = ELEMENT_TABLES[t + 2].layers[layer];
                pending.copy_from(ELEMENT_TABLES[t].layers[source]);
                pending.renumber_sublayers(flip);
            }
        });
    } else {
        // Undo gives the names and descriptors back with the elements.
        undo_record_layer_descriptors();
        // Has to run before the source's name is cleared below, because it copies that name. A
        // target that already holds data keeps its own descriptor.
        if (!layer_has_data(target))
            take_descriptor_of(target, source);
        LAYER_DESCRIPTORS[source].name = "";
        const int top = highest_sublayer_number(target);
        const int low = smallest_first_sublayer(source);
        // On an empty target the parts start at 1 or 2 with their parity kept: low 3 or 4 gives
        // delta -2, hence 1 or 2. Otherwise they go on top of what is there, again with parity
        // kept: top 3 with low 1 gives 2, so the first part lands on 3; top 3 with low 2 gives 1 +
        // 1, so it lands on 4. flip then adds its one.
        int delta;
        if (top == 0)
            delta = (low & 1) ? 1 - low : 2 - low;
        else
            delta = top - low + (((low ^ top) & 1) ? 1 : 0) + flip;
        for (int t = 0; t < 2; ++t)
            stage_layer(t, source, target, delta);
        refresh_highest_layers(15);
    }
    // Returns with the elements still in the pending tables, so the caller has to commit them;
    // nothing is reported or marked as changed yet.
    if (no_commit)
        return true;
    const int n = commit_pending_swapped(false, true, mode == LAYER_REPLICATE);
    CString verb;
    verb.Format("%s (from layer %d)", mode == LAYER_REPLICATE ? "replicated" : "transferred",
                source);
    report_operation_count(n, "element", verb.GetString());
    if (n <= 0)
        return false;
    data_changed();
    return true;
}

bool kind_matches(const REGION* r, int kind) {
    return r->is_leaf() && (r->kind == kind || (kind == KIND_TRACE && r->kind == KIND_ARC));
}

// Whether a list holds a group of the kind, inside step-and-repeat blocks too.
bool list_holds_kind(const LIST_HOLDER* holder, int kind) {
    for (const REGION* r = holder ? holder->first : nullptr; r; r = r->next)
        if (kind_matches(r, kind) || (r->kind == KIND_SR && list_holds_kind(r->sr_block(), kind)))
            return true;
    return false;
}

// Unlinks and frees the groups of the kind from a list, entering step-and-repeat blocks (a
// block left empty goes too); use counts follow. With record (a sublayer's own list) each
// group is saved for undo, and a block that keeps some groups is saved whole before and as
// changed after, so that undo puts the whole block back. Returns the elements deleted.
int remove_kind_from_list(LIST_HOLDER* holder, int kind, bool record) {
    int n = 0;
    // link is the address of the pointer that leads to r, so the first group and later ones are
    // unlinked alike. It advances only past a group that stays; after a removal it already leads
    // to the next one.
    REGION** link = &holder->first;
    while (REGION* r = *link) {
        // A block without a matching group inside fails both tests and is passed over, with no
        // undo image.
        const bool block = r->kind == KIND_SR && list_holds_kind(r->sr_block(), kind);
        if (!block && !kind_matches(r, kind)) {
            link = &r->next;
            continue;
        }
        if (record)
            undo_record_region(r, 1);
        if (block) {
            // The inner list is edited without recording, because the image of the whole block
            // taken above already covers its groups.
            n += remove_kind_from_list(r->sr_block(), kind, false);
            if (r->sr_block()->first) {
                // The block has lost some of its contents, so its extent must be worked out anew
                // before the second image is taken.
                r->recompute_extent();
                if (record)
                    undo_record_region(r, 0);
                link = &r->next;
                continue;
            }
        } else {
            // Both calls read the group and therefore come before it is freed. An emptied block
            // skips them, as the recursion has already counted its groups.
            n += region_element_count(r);
            update_region_use_counts(r, true);
        }
        *link = r->next;
        // Cut loose first, so that the freed group no longer leads to groups that stay in the
        // list.
        r->next = nullptr;
        free_region(r);
    }
    return n;
}

// Deletes the groups of one kind (traces take arcs too) from a layer part, inside its
// step-and-repeat blocks too, with undo images.
int delete_kind(LAYER_DATA& layer, int kind) {
    int n = 0;
    for (SUBLAYER* s = layer.head; s; s = s->next)
        n += remove_kind_from_list(s, kind, true);
    // Done after the loop, which still needs the next pointer of each sublayer.
    layer.remove_empty_sublayers();
    return n;
}

} // namespace

// Exchanges elements, counts and whole descriptors. It records no undo, refreshes no highest layer
// and leaves g_view_dirty alone, so the callers see to that. Equal or invalid numbers change
// nothing and return false.
bool swap_layer_contents(int a, int b) {
    if (a == b || !is_layer_number(a) || !is_layer_number(b))
        return false;
    for (int t = 0; t < 2; ++t)
        swap_layer_records(ELEMENT_TABLES[t].layers[a], ELEMENT_TABLES[t].layers[b]);
    std::swap(g_layer_element_counts[a], g_layer_element_counts[b]);
    std::swap(LAYER_DESCRIPTORS[a], LAYER_DESCRIPTORS[b]);
    return true;
}

bool swap_layers(int a, int b) {
    return swap_and_keep_colours(a, b);
}

// Swapping and transferring use only the first layer of the destination set; replicating fills the
// whole set. no_commit has no effect on a swap, which never goes through the pending tables.
bool MoveLayerData(int mode, int source, const LAYER_CHOOSER_BASE& destination, bool no_commit) {
    const int target = destination.first();
    if (!is_layer_number(source) || target <= 0 || !is_layer_number(target))
        return false;
    // The single | makes sure both calls run; with || the target would stay hidden whenever the
    // source had just been shown.
    if (make_visible(source) | make_visible(target))
        g_view_dirty = 1;
    UndoStepScope step;
    if (mode == LAYER_SWAP) {
        if (!swap_and_keep_colours(source, target))
            return false;
        // A swap undoes itself, so the pair of numbers is enough for undo and no element images
        // are needed.
        const int32_t pair[2] = {source, target};
        undo_record_payload(k_undo_layer_swap, pair);
        data_changed();
        return true;
    }
    return transfer_or_replicate(mode, source, destination, target, no_commit);
}

bool layer_move_copy_swap(int mode, int source, int target) {
    if (!check_layer_number(source) || !check_layer_number(target))
        return false;
    const bool done = MoveLayerData(mode, source, LAYER_CHOOSER_BASE::range_of(target, target),
                                    false);
    g_db_services.redraw_view();
    return done;
}

bool replicate_layer(int destination, int source) {
    return MoveLayerData(LAYER_REPLICATE, source,
                         LAYER_CHOOSER_BASE::range_of(destination, destination), false);
}

// Carries the descriptor and the counts but no elements, and overwrites those of the destination.
// relocate_layer is the counterpart that takes the elements along.
void move_layer_descriptor(int destination, int source) {
    if (destination == source || !is_layer_number(destination) || !is_layer_number(source))
        return;
    LAYER_DESCRIPTORS[destination] = LAYER_DESCRIPTORS[source];
    g_layer_element_counts[destination] = g_layer_element_counts[source];
    g_layer_element_counts[source].clear();
    reset_layer_desc(source);
}

// The destination must hold no data, which shift_layer_block checks beforehand; its descriptor is
// overwritten.
void relocate_layer(int destination, int source) {
    if (destination == source || !is_layer_number(destination) || !is_layer_number(source))
        return;
    // The element moves carry the counts from layer to layer.
    move_layer_elements(destination, source);
    LAYER_DESCRIPTORS[destination] = LAYER_DESCRIPTORS[source];
    reset_layer_desc(source);
}

bool shift_layer_block(int first, int last, int delta) {
    if (last < first || delta == 0)
        return true;
    // Testing both ends is enough, since the layers between them lie in range as well.
    if (!is_layer_number(first + delta) || !is_layer_number(last + delta) ||
        !is_layer_number(first) || !is_layer_number(last))
        return false;
    // Targets outside the block must be empty, so that nothing is merged or lost.
    for (int l = first + delta; l <= last + delta; ++l)
        if ((l < first || l > last) && layer_has_data(l))
            return false;
    // Each target must be vacated before something arrives. Shifting 3 to 5 up by one moves 5 to 6
    // first, then 4 to 5, then 3 to 4; shifting down starts at the low end for the same reason.
    if (delta > 0)
        for (int l = last; l >= first; --l)
            relocate_layer(l + delta, l);
    else
        for (int l = first; l <= last; ++l)
            relocate_layer(l + delta, l);
    refresh_highest_layers(3);
    return true;
}

bool move_loaded_block(int layer, int delta) {
    if (delta == 0)
        return true;
    if (!is_layer_number(layer))
        return false;
    // The block is the given layer plus the unbroken run of layers with data directly above it.
    int last = layer;
    while (last < 255 && layer_has_data(last + 1))
        ++last;
    if (delta > 0) {
        // The limit is tested before the table is read: with last 254 and delta 2, layer 255 must
        // be empty and 256 then ends the attempt.
        for (int l = last + 1; l <= last + delta; ++l)
            if (l > 255 || layer_has_data(l))
                return false;
    } else {
        for (int l = layer + delta; l < layer; ++l)
            if (l < 1 || layer_has_data(l))
                return false;
    }
    {
        UndoStepScope step;
        // shift_layer_block records the elements but not the descriptors, so these have to be
        // saved before it runs.
        undo_record_layer_descriptors();
        if (!shift_layer_block(layer, last, delta))
            return false;
    }
    data_changed();
    g_view_dirty = 1;
    report_operation_count(last - layer + 1, "layer", "moved");
    return true;
}

// Returns the number of elements deleted over all layers of the set; the view and the data are
// marked only if that is above zero.
int DeleteLayerData(const LAYER_CHOOSER_BASE& set, int kind, bool keep_name, bool report) {
    BUSY_GUARD busy(1);
    UndoStepScope step;
    int n = 0;
    set.for_each([&](int layer) {
        if (!is_layer_number(layer))
            return;
        for (int t = 0; t < 2; ++t) {
            LAYER_DATA& part = ELEMENT_TABLES[t].layers[layer];
            if (kind == k_delete_everything)
                n += part.delete_elements(true);
            else
                n += delete_kind(part, kind);
        }
        // The name goes only once the layer is empty, so deleting one kind leaves the name on a
        // layer that still holds others.
        if (!keep_name && !layer_has_data(layer) && !LAYER_DESCRIPTORS[layer].name.IsEmpty()) {
            undo_record_layer_descriptors();
            LAYER_DESCRIPTORS[layer].name = "";
        }
    });
    refresh_highest_layers(3);
    if (n > 0) {
        g_view_dirty = 1;
        data_changed();
    }
    if (report) {
        CString what = set.count() > 1 ? "Layers " : "Layer ";
        what += set.ranges_text();
        show_status("%s: %s", what.GetString(),
                    count_found_text(n, "element", "deleted").GetString());
    }
    return n;
}

int delete_layers_data(const LAYER_CHOOSER_BASE& set, bool keep_name) {
    return DeleteLayerData(set, k_delete_everything, keep_name, false);
}

int delete_layer_data(int layer) {
    return delete_layers_data(LAYER_CHOOSER_BASE::range_of(layer, layer), true);
}

namespace {

// Throws the polarity mismatch of the first layer of the set that cannot join its first layer.
void check_combinable(const LAYER_CHOOSER_BASE& set) {
    const int first = set.first();
    // set.next advances l, so the comparison starts with the second layer of the set and the first
    // serves as the reference.
    for (int l = first; set.next(l) && l <= 255;)
        if (polarity_differs(l, first))
            throw_error("Layer %d cannot be combined into layer %d.\nThey have different "
                        "polarities.",
                        l, first);
}

// Combines a checked set inside the caller's undo step.
int combine_checked(const LAYER_CHOOSER_BASE& set) {
    const int first = set.first();
    int combined = 1;
    for (int l = first; set.next(l) && l <= 255;) {
        // With delta 0 the parts keep their numbers, so parts of equal number from different
        // layers meet in the first one. That is why their polarity must agree.
        for (int t = 0; t < 2; ++t)
            stage_layer(t, l, first, 0);
        ++combined;
    }
    refresh_highest_layers(15);
    if (commit_pending_swapped(false, true, false) > 0)
        data_changed();
    return combined;
}

} // namespace

int combine_layers_into_first(const LAYER_CHOOSER_BASE& set) {
    if (!is_layer_number(set.first()))
        return 0;
    // All or nothing: every layer is checked before the first one moves.
    check_combinable(set);
    UndoStepScope step;
    return combine_checked(set);
}

bool delete_current_layer(int kind) {
    const int layer = g_db_services.current_layer();
    if (!is_layer_number(layer) || !layer_has_data(layer)) {
        show_status("The current layer %d has no data to delete", layer);
        return false;
    }
    DeleteLayerData(LAYER_CHOOSER_BASE::range_of(layer, layer), kind, true, true);
    return true;
}

int combine_by_board_layer() {
    std::vector<LAYER_CHOOSER_BASE> groups;
    int layers = 0;
    // Starts at 0, so layers with board number 0 form a group like the others.
    for (int b = 0; b <= 255; ++b) {
        LAYER_CHOOSER_BASE group;
        for (int l = 1; l <= 255; ++l)
            if (LAYER_DESCRIPTORS[l].bnum == b && is_layer_active_with_data(l))
                group.set(l, true);
        // A lone layer needs no combining. Groups of two and three layers are reported as 5
        // combined, 2 resulting.
        if (group.count() >= 2) {
            groups.push_back(group);
            layers += group.count();
        }
    }
    if (groups.empty()) {
        show_info("There were no layers that could be combined");
        return 0;
    }
    // A loop of its own, so that a mismatch in a later group throws before an earlier group has
    // been combined.
    for (const LAYER_CHOOSER_BASE& group : groups)
        check_combinable(group);
    {
        BUSY_GUARD busy(1);
        UndoStepScope step;
        for (const LAYER_CHOOSER_BASE& group : groups)
            combine_checked(group);
    }
    g_view_dirty = 1;
    show_status("%d layers combined, %d resulting", layers, static_cast<int>(groups.size()));
    return static_cast<int>(groups.size());
}

bool set_layer_colour(int layer, int colour) {
    if (!is_layer_number(layer))
        return false;
    // Out-of-range colours wrap instead of being refused: 0 becomes 15 and 16 becomes 1, so
    // stepping by one goes round in either direction.
    if (colour < 1)
        colour = 15;
    else if (colour > 15)
        colour = 1;
    LYDESC& d = LAYER_DESCRIPTORS[layer];
    if (d.colour == colour)
        return false;
    d.colour = static_cast<int8_t>(colour);
    if (is_layer_active_with_data(layer))
        g_view_dirty = 1;
    data_changed();
    refresh_layer_row(layer);
    return true;
}

bool rename_layer(int layer, const char* name) {
    if (!is_layer_number(layer) || !name)
        return false;
    LYDESC& d = LAYER_DESCRIPTORS[layer];
    if (std::strcmp(d.name.GetString(), name) == 0)
        return false;
    d.set_name(name);
    data_changed();
    refresh_layer_row(layer);
    return true;
}

namespace {

// A layer joining the board layer of the layer below whose parts would start with scratch
// (its first part even) is renumbered down one, so that it draws the same inside the stack: its
// Scratch bit flips and it takes the Negative bit of the layer below. With staged, the parts go
// through the pending tables with undo images (the caller commits inside its undo step).
void normalise_against_below(int layer, int board_layer, bool staged) {
    LYDESC& d = LAYER_DESCRIPTORS[layer];
    const int low = smallest_first_sublayer(layer);
    if (layer <= 1 || LAYER_DESCRIPTORS[layer - 1].bnum != board_layer || low == 0 || (low & 1))
        return;
    // Both tables shift together, which keeps their parts in step: 2 and 3 become 1 and 2.
    for (int t = 0; t < 2; ++t) {
        if (staged)
            stage_layer(t, layer, layer, -1);
        else
            ELEMENT_TABLES[t].layers[layer].renumber_sublayers(-1);
    }
    d.state ^= LAYER_SCRATCH;
    d.state = static_cast<uint8_t>((d.state & ~LAYER_NEGATIVE) |
                                   (LAYER_DESCRIPTORS[layer - 1].state & LAYER_NEGATIVE));
}

} // namespace

bool set_board_layer(int layer, int board_layer) {
    if (!is_layer_number(layer) || board_layer < 0 || board_layer > 255)
        return false;
    LYDESC& d = LAYER_DESCRIPTORS[layer];
    if (d.bnum == board_layer)
        return false;
    // The new number is set first and the parts are then compared with the layer below. The
    // renumbering here works in place, without the pending tables.
    d.bnum = static_cast<uint8_t>(board_layer);
    normalise_against_below(layer, board_layer, false);
    g_view_dirty = 1;
    data_changed();
    refresh_layer_row(layer);
    return true;
}

int renumber_board_layers() {
    int changed = 0;
    {
        UndoStepScope step;
        // Runs downwards so that layer l - 1 still has its old board number when l is normalised.
        // Going upwards it would already hold l - 1 and could never match l.
        for (int l = 255; l >= 1; --l) {
            if (LAYER_DESCRIPTORS[l].bnum == l)
                continue;
            // True for the first change only, so the descriptors are saved once, before any of
            // them is altered.
            if (changed++ == 0)
                undo_record_layer_descriptors();
            LAYER_DESCRIPTORS[l].bnum = static_cast<uint8_t>(l);
            normalise_against_below(l, l, true);
            refresh_layer_row(l);
        }
        if (changed) {
            refresh_highest_layers(15);
            commit_pending_swapped(false, true, false);
        }
    }
    if (changed) {
        g_view_dirty = 1;
        data_changed();
    }
    return changed;
}

// new_of_old[l] is the new place of layer l; 0 or l itself means that it stays. All checks throw
// before the undo step opens, and no place may be the target of two layers.
int permute_layers(const std::array<uint8_t, 256>& new_of_old, const LAYER_CHOOSER_BASE& reset) {
    std::vector<int> moved;
    std::array<bool, 256> filled{};
    for (int l = 1; l <= 255; ++l) {
        const int to = new_of_old[static_cast<size_t>(l)];
        if (to == 0 || to == l)
            continue;
        if (!is_layer_number(to) || filled[static_cast<size_t>(to)])
            throw_error("Layer %d cannot move to layer %d", l, to);
        filled[static_cast<size_t>(to)] = true;
        moved.push_back(l);
    }
    // A destination that is not itself moved away must be empty, so that nothing is merged.
    for (const int l : moved) {
        // With 1 to 2 and 2 to 1 both places are vacated, so data on them is no obstacle. With 1
        // to 2 alone, layer 2 stays where it is and must be empty.
        const int to = new_of_old[static_cast<size_t>(l)];
        const int away = new_of_old[static_cast<size_t>(to)];
        if ((away == 0 || away == to) && layer_has_data(to))
            throw_error("Layer %d cannot move to layer %d: it holds data", l, to);
    }
    if (moved.empty())
        return 0;
    {
        UndoStepScope step;
        undo_record_layer_descriptors();
        // A copy is needed because the descriptors are overwritten in place: when 1 and 2 change
        // places, the second assignment would otherwise read what the first has just written.
        std::vector<LYDESC> before(LAYER_DESCRIPTORS, LAYER_DESCRIPTORS + 256);
        // Resetting all moved layers first leaves a clean descriptor on each vacated place that no
        // other layer takes over.
        for (const int l : moved)
            reset_layer_desc(l);
        reset.for_each([&](int l) {
            if (is_layer_number(l) && !layer_has_data(l))
                reset_layer_desc(l);
        });
        for (const int l : moved) {
            const int to = new_of_old[static_cast<size_t>(l)];
            LAYER_DESCRIPTORS[to] = before[static_cast<size_t>(l)];
            // Collecting in the pending tables lets a layer go to a place whose own data has yet
            // to leave.
            for (int t = 0; t < 2; ++t)
                stage_layer(t, l, to, 0);
        }
        refresh_highest_layers(15);
        commit_pending_swapped(false, true, false);
        refresh_highest_layers(3);
    }
    g_view_dirty = 1;
    data_changed();
    return static_cast<int>(moved.size());
}

bool change_layer_type(int layer, int type) {
    if (!is_layer_number(layer) || LAYER_DESCRIPTORS[layer].type == type)
        return false;
    set_layer_type(layer, type);
    data_changed();
    refresh_layer_row(layer);
    return true;
}

// A positive mode shows every layer, zero hides every layer, and a negative one reverses each.
int set_all_layers_visible(int mode) {
    int changed = 0;
    for (int l = 1; l <= 255; ++l) {
        LYDESC& d = LAYER_DESCRIPTORS[l];
        const bool on = mode > 0 ? true : mode == 0 ? false : !d.is_visible();
        if (on != d.is_visible()) {
            d.state ^= LAYER_VISIBLE;
            ++changed;
        }
    }
    if (changed) {
        g_view_dirty = 1;
        clear_status();
    }
    return changed;
}

// Each hook may be empty and is tested before its call, so the functions here also work with no
// window attached.
LAYER_UI_HOOKS g_layer_ui_hooks;

void layer_states_changed() {
    if (g_layer_ui_hooks.layer_states_changed)
        g_layer_ui_hooks.layer_states_changed();
}

void RefreshLayersUi() {
    if (g_layer_ui_hooks.refresh_layer_bar)
        g_layer_ui_hooks.refresh_layer_bar(false);
    for (int l = 1; l <= 255; ++l)
        refresh_layer_row(l);
}

void refresh_layer_row(int layer) {
    if (g_layer_ui_hooks.refresh_layer_row)
        g_layer_ui_hooks.refresh_layer_row(layer);
    if (g_layer_ui_hooks.refresh_table_row)
        g_layer_ui_hooks.refresh_table_row(layer);
}

int set_layer_state_bits(const LAYER_CHOOSER_BASE& set, bool on, unsigned mask, bool refresh) {
    int changed = 0;
    set.for_each([&](int layer) {
        if (!is_layer_number(layer))
            return;
        LYDESC& d = LAYER_DESCRIPTORS[layer];
        const uint8_t state = static_cast<uint8_t>(on ? (d.state | mask) : (d.state & ~mask));
        if (state == d.state)
            return;
        // Counted even if the Scratch bit is given back below, since the layer's parts have then
        // been renumbered.
        ++changed;
        if (mask != LAYER_FILL && layer_has_data(layer))
            g_view_dirty = 1;
        d.state = state;
        // Compares the whole mask, so the special treatment applies only when Scratch is the one
        // bit being set.
        if (mask == LAYER_SCRATCH && (d.state & LAYER_SCRATCH)) {
            if (!refresh && layer > 1 && layer_has_data(layer - 1)) {
                d.colour = LAYER_DESCRIPTORS[layer - 1].colour;
                d.bnum = LAYER_DESCRIPTORS[layer - 1].bnum;
            }
            // A layer that would start with paint drawn as scratch: its parts move down one
            // number instead, so it keeps its look and the bit is given back.
            const int low = smallest_first_sublayer(layer);
            if (low != 0 && (low & 1) == 0) {
                for (int t = 0; t < 2; ++t)
                    ELEMENT_TABLES[t].layers[layer].renumber_sublayers(-1);
                d.state ^= LAYER_SCRATCH;
            }
        }
        refresh_layer_row(layer);
    });
    if (changed) {
        // Told once, after the whole set is done, rather than for each layer.
        if (mask & LAYER_VISIBLE)
            layer_states_changed();
        if (mask & (LAYER_NEGATIVE | LAYER_SCRATCH))
            data_changed();
        else
            data_changed();
        if (refresh) {
            // The changed rows were refreshed one by one; the bar only follows the current layer.
            if (g_layer_ui_hooks.refresh_layer_bar)
                g_layer_ui_hooks.refresh_layer_bar(true);
            g_db_services.redraw_view();
        }
    }
    return changed;
}

int set_layers_visibility(const LAYER_CHOOSER_BASE& set, bool keep_unassigned) {
    int changed = 0;
    for (int l = 1; l <= 255; ++l) {
        LYDESC& d = LAYER_DESCRIPTORS[l];
        // The set becomes the visible layers and the rest are hidden. With keep_unassigned, layers
        // with board number 0 are shown as well, even if they were hidden before.
        const bool on = set.contains(l) || (keep_unassigned && d.bnum == 0);
        if (on != d.is_visible()) {
            d.state ^= LAYER_VISIBLE;
            refresh_layer_row(l);
            ++changed;
        }
    }
    if (changed) {
        g_view_dirty = 1;
        clear_status();
        layer_states_changed();
    }
    return changed;
}

int set_layers_active(const LAYER_CHOOSER_BASE& set, bool on, bool include_all) {
    int changed = 0;
    set.for_each([&](int l) {
        if (!is_layer_number(l))
            return;
        LYDESC& d = LAYER_DESCRIPTORS[l];
        // Unlike set_layers_visibility, layers outside the set are left alone. Those inside with
        // board number 0 are passed over unless include_all is given.
        if ((d.bnum == 0 && !include_all) || d.is_visible() == on)
            return;
        d.state ^= LAYER_VISIBLE;
        refresh_layer_row(l);
        ++changed;
    });
    if (changed) {
        g_view_dirty = 1;
        layer_states_changed();
    }
    return changed;
}

int set_board_layer_flags(int board_layer, bool on, unsigned mask) {
    int changed = 0;
    bool data = false;
    for (int l = 1; l <= 255; ++l) {
        LYDESC& d = LAYER_DESCRIPTORS[l];
        // A mask of several bits counts as on as soon as one of them is set.
        if (d.bnum != board_layer || ((d.state & mask) != 0) == on)
            continue;
        set_layer_flags(l, on, mask);
        refresh_layer_row(l);
        // One changed layer with data is enough to mark the view and the job; changes to empty
        // layers mark neither.
        data = data || layer_has_data(l);
        ++changed;
    }
    if (data) {
        g_view_dirty = 1;
        data_changed();
    }
    return changed;
}

bool move_layer(int from, int to) {
    if (from == to || !is_layer_number(from) || !is_layer_number(to))
        return false;
    // Neighbour by neighbour: each swap carries data, counts and the whole descriptor, so the
    // moved layer arrives with its colour and the layers between close up in order.
    const int step = to > from ? 1 : -1;
    // Moving 2 to 5 swaps 2 with 3, 3 with 4 and 4 with 5, which leaves the old 3, 4 and 5 on 2, 3
    // and 4.
    for (int l = from; l != to; l += step)
        swap_layer_contents(l, l + step);
    refresh_highest_layers(3);
    g_view_dirty = 1;
    RefreshLayersUi();
    return true;
}

bool move_layer_with_undo(int from, int to) {
    // to names the layer before which the moved one is dropped, so from itself and from + 1 both
    // mean that it stays where it is.
    if (!is_layer_number(from) || !is_layer_number(to) || to - from == 0 || to - from == 1)
        return false;
    // On the way up the layers passed close up by one, so 2 dropped before 5 ends on 4.
    if (to > from)
        --to;
    {
        BUSY_GUARD busy(1);
        UndoStepScope step;
        const int32_t pair[2] = {from, to};
        // Recorded after the adjustment, so that the pair names the place the layer really ends
        // on, which the way back starts from.
        undo_record_payload(k_undo_layer_drag, pair);
        move_layer(from, to);
    }
    show_status("L%d -> L%d", from, to);
    data_changed();
    return true;
}

void install_layer_data_undo_actions() {
    // Swapping the same pair once more restores data, descriptors and colours, so undo can use the
    // plain swap.
    g_undo_payload_actions.swap_layers = swap_layers;
    // The recorded pair is (from, to) of the move: taking it back moves to onto from.
    g_undo_payload_actions.move_layer_in_bar = [](int from, int to) {
        return move_layer(to, from);
    };
}
