/*
 * Takes back the newest recorded step and, through ROLLBACK_STEP, lets an operation be undone when
 * it does not succeed. An undo first gives D codes and tools their old state, then deletes what
 * the step made by finding live equals of its after images in tables 0 and 1. The before images
 * then move into table 3 and are committed, and the step's payload (layer offsets, descriptors and
 * the like) is applied after that. D codes the step created go last, once their elements are gone.
 * The before images are used up on the way, so a step can be taken back once.
 */
#include "database/undo_execution.h"

#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/EL_COUNTER.h"
#include "database/EL_PLACE.h"
#include "database/EL_PROP.h"
#include "database/LAYER_CHOOSER_BASE.h"
#include "database/LYDESC.h"
#include "database/TEXT_BLOCK.h"
#include "database/TOOL_TABLE.h"
#include "database/db_services.h"
#include "database/element_counts.h"
#include "database/element_insert.h"
#include "database/element_walks.h"
#include "database/layer_operations.h"
#include "database/layer_sets.h"
#include "database/prop_list_compare.h"
#include "database/same_text_block.h"
#include "database/selection_moves.h"
#include "database/sr_blocks.h"
#include "database/undo_order.h"
#include "database/undo_recording.h"
#include "database/undo_slot_moves.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"

#include <cstring>
#include <iterator>
#include <new>
#include <set>

// Callbacks for payloads that need work done elsewhere. Each is tested before its call, so a
// payload whose callback is not set ends in "Undo failed" and not in a call through an empty
// function.
UndoPayloadActions g_undo_payload_actions;

namespace {

// The saved copy describes exactly this element: same geometry, net word and properties.
bool same_element(int kind, const ITEM_LINK* saved, ITEM_LINK* live) {
    if (!items_equal(kind, saved, live))
        return false;
    auto* s = const_cast<ITEM_LINK*>(saved);
    // A net word counts as equal when neither element has one or both hold the same value; one
    // present and one absent is a difference.
    const int32_t* ns = item_net_word(kind, s);
    const int32_t* nl = item_net_word(kind, live);
    if ((ns == nullptr) != (nl == nullptr) || (ns && *ns != *nl))
        return false;
    const PROP_LIST* ps = item_props(kind, s);
    const PROP_LIST* pl = item_props(kind, live);
    // Properties can tell two elements apart only when both sides have a list; with a list on one
    // side only, the geometry and the net word decide.
    return !ps || !pl || prop_lists_equal(*ps, *pl);
}

// Unlinks one live element equal to the saved item at {layer, sublayer}, looking in the
// unselected table and then the selected one; its group is returned (null when none).
REGION* unlink_equal(int layer, int number, int kind, int slot, const ITEM_LINK* saved) {
    for (int t = 0; t < 2; ++t) {
        SUBLAYER* s = find_sublayer_at(EL_PLACE{t, layer, number});
        // The lookup's result is used only when it really carries the wanted number.
        if (!SUBLAYER::matches_number(s, number))
            continue;
        for (REGION* r = s->first; r; r = r->next) {
            if (!r->matches(kind, slot))
                continue;
            // The walk starts at the link embedded in the group and looks one item ahead, so the
            // first item is unlinked in the same way as a later one.
            for (ITEM_LINK* link = &r->items; link->next; link = link->next) {
                if (same_element(kind, saved, link->next)) {
                    ITEM_LINK* found = link->next;
                    // One call removes one item, so of several identical elements as many go as
                    // the saved image lists. The group's count and extent are left stale here;
                    // delete_after_images corrects them from the number of removals.
                    link->next = found->next;
                    free_item(kind, found);
                    return r;
                }
            }
        }
    }
    return nullptr;
}

// Frees the top-level groups of a layer's sublayers (both tables) that hold no item.
void remove_empty_groups(int layer) {
    for (int t = 0; t < 2; ++t)
        for (SUBLAYER* s = ELEMENT_TABLES[t].layers[layer].head; s;) {
            SUBLAYER* next = s->next;
            for (REGION* r = s->first; r;) {
                // The successor is read first, because the call below may free the group.
                REGION* after = r->next;
                delete_region_if_empty(r);
                r = after;
            }
            s = next;
        }
}

// With keep_empty, a group the deletion empties stays linked (its counts lowered): the step's
// order, restored after the commit, fills it again or frees it, so that a group that holds
// elements before the step and after the undo stays the same object.
int delete_after_images(int layer, SUBLAYER& saved, bool keep_empty) {
    // Counts the elements really removed, not those in the saved image: an element that no longer
    // has a live equal adds nothing.
    int deleted = 0;
    for (REGION* r = saved.first; r; r = r->next) {
        if (r->is_leaf()) {
            // The elements of one saved group may now lie in several live groups, for example some
            // still unselected and others selected. With 3 found in group A and 2 in group B the
            // map holds A:3 and B:2, and `deleted` grows by 5. No group is freed while the map is
            // being filled, so its pointers hold until the second loop.
            std::map<REGION*, int> touched; // ordered by address
            for (const ITEM_LINK* i = r->first_item(); i; i = i->next)
                if (REGION* live = unlink_equal(layer, saved.number, r->kind, r->slot, i))
                    ++touched[live];
            for (auto& [live, n] : touched) {
                deleted += n;
                // The counter must be bound to the group before its count is lowered.
                g_el_counter.bind(live);
                if (keep_empty) {
                    g_el_counter.add(-n);
                    live->recompute_extent();
                } else {
                    delete_region(live, n);
                }
            }
            continue;
        }
        // Blocks go as a whole, not item by item: for each saved block the first live match is
        // deleted, and `done` stops the search from going on to the selected table.
        bool done = false;
        for (int t = 0; t < 2 && !done; ++t) {
            SUBLAYER* s = find_sublayer_at(EL_PLACE{t, layer, saved.number});
            if (!SUBLAYER::matches_number(s, saved.number))
                continue;
            for (REGION* live = s->first; live; live = live->next) {
                // A step-and-repeat block is known by its id alone, whatever its grid is now. A
                // text must have the same slot and the same text block.
                const bool match = r->kind == KIND_SR
                                       ? live->kind == KIND_SR &&
                                             live->sr_block()->block_id == r->sr_block()->block_id
                                       : live->kind == KIND_TEXT && live->slot == r->slot &&
                                             same_text_block(*live->text_block(), *r->text_block());
                if (match) {
                    // Counted before the deletion, which frees the group; the loop must also end
                    // there, as `live` can no longer be followed.
                    deleted += region_element_count(live);
                    delete_region_whole(live);
                    done = true;
                    break;
                }
            }
        }
    }
    return deleted;
}

// The slot through which a saved element gets back the D code (and aperture) it had.
int restored_slot(const UNDO_NODE& node, int slot) {
    // Values outside the D code slots pass through unchanged.
    if (slot < 0 || slot >= k_no_dcode_slot)
        return slot;
    DIX_DESC& e = g_dcode_table.entries[slot];
    // Without a recorded D code the slot itself is still right. Its entry only needs a number if
    // it has lost its own, since the elements coming back will use it.
    auto it = node.slot_dcodes.find(slot);
    if (it == node.slot_dcodes.end()) {
        if (e.number == 0)
            if (const int number = next_free_dcode_number(10))
                index_insert(number, &e);
        return slot;
    }
    const UndoDcode& saved = it->second;
    if (e.number == saved.number && e.aperture.same_as(saved.aperture, 0))
        return slot;
    // The slot no longer holds what the element had. If the saved number still stands for the same
    // aperture in another entry, the element simply moves to that entry.
    const DIX_DESC* holder = find_dcode(saved.number);
    if (holder && holder->aperture.same_as(saved.aperture, 0))
        return g_dcode_table.slot_of(holder);
    // The saved number is taken again if it is free. If it now belongs to a different aperture,
    // that D code stays as it is and the element gets another number. Example: the saved element
    // had D12 and D12 has since been given another shape; the old aperture comes back under a free
    // number, looked for from 10, and other users of D12 keep the new shape.
    const int number = holder ? next_free_dcode_number(10) : saved.number;
    if (!number)
        return slot;
    // An entry without a number can be filled again in place, which keeps the slot. An entry in
    // use must not be overwritten, so the aperture goes into a separate entry below and its slot
    // is returned.
    if (e.number == 0) {
        index_insert(number, &e);
        e.aperture.copy_from(saved.aperture, false, number);
        return slot;
    }
    DIX_DESC* fresh = get_or_create_dcode_rec(number);
    if (!fresh)
        return slot;
    fresh->aperture.copy_from(saved.aperture, false, number);
    return g_dcode_table.slot_of(fresh);
}

// Corrects the slots of a saved list in place, going down into nested blocks. Only the kinds
// tested here have their slot treated as a D code; others keep theirs. A null holder ends the
// recursion.
void restore_slots(const UNDO_NODE& node, LIST_HOLDER* holder) {
    for (REGION* r = holder ? holder->first : nullptr; r; r = r->next) {
        if (r->kind <= KIND_ARC || r->kind == KIND_TEXT)
            r->slot = restored_slot(node, r->slot);
        if (r->is_block())
            restore_slots(node, r->block_holder());
    }
}

// Moves the saved groups into table 3, the table of restored elements waiting for the commit. The
// groups are handed over, not copied, so the node's image is empty afterwards.
void restore_before_images(const UNDO_NODE& node, int layer, SUBLAYER& saved) {
    // The slots must be final before the uses are counted, or the counts would go to the wrong D
    // codes.
    restore_slots(node, &saved);
    update_list_use_counts(&saved, false);
    const EL_PLACE place{3, layer, saved.number};
    while (REGION* r = saved.first) {
        // The list head moves on first, because the group's own `next` is overwritten when it is
        // linked elsewhere.
        saved.first = r->next;
        r->next = nullptr;
        if (r->is_leaf()) {
            // Items join the pending group of the same kind and slot, and the emptied saved group
            // is freed.
            REGION* to = place.add_region(r->kind, r->slot);
            merge_region_items(to, r);
            free_region(r);
        } else {
            ELEMENT_TABLE& table = ELEMENT_TABLES[3];
            SUBLAYER* s = table.layers[layer].get_sublayer(saved.number);
            // A block is relinked as it is, so its holder must be turned from the saved sublayer
            // to the live one. Blocks go in at the head and so come out in reverse;
            // undo_order_restore puts the order right for steps that recorded one.
            r->holder = s;
            r->next = s->first;
            s->first = r;
            table.raise_highest(layer);
        }
    }
}

// Reads a plain value from the payload bytes. The copy avoids any demand on alignment, and a
// payload too short for the value yields a zeroed one.
template <class T> T payload_as(const UNDO_NODE& node, size_t offset = 0) {
    T value{};
    if (node.payload.size() >= offset + sizeof(T))
        std::memcpy(&value, node.payload.data() + offset, sizeof(T));
    return value;
}

// A layer set takes 36 bytes: 4 for the base and 32 for the bits. A second set therefore starts at
// offset 36 and whatever follows two sets at 72. A payload that is too short gives a default set.
LAYER_CHOOSER_BASE payload_set(const UNDO_NODE& node, size_t offset) {
    LAYER_CHOOSER_BASE set;
    if (node.payload.size() >= offset + 36) {
        std::memcpy(&set.base, node.payload.data() + offset, 4);
        std::memcpy(set.bits, node.payload.data() + offset + 4, 32);
    }
    return set;
}

// A layer change recorded with its element images (undo_layer_payloads.h): the images gave the
// layers back already, the descriptor image after the sets (at `offset`) gives back their
// descriptors. False for a payload of the sets alone.
bool restore_layer_change(const UNDO_NODE& node, size_t offset) {
    // A payload that ends exactly at `offset` holds the sets alone, hence the test for less or
    // equal.
    if (node.payload.size() <= offset || (node.before.empty() && node.after.empty()))
        return false;
    return restore_layer_descriptors_image(
        std::vector<uint8_t>(node.payload.begin() + std::ptrdiff_t(offset), node.payload.end()));
}

// "2-3, 6-8": the ranges a separation made, from their first and their last layers.
CString separated_ranges_text(const LAYER_CHOOSER_BASE& starts, const LAYER_CHOOSER_BASE& ends) {
    CString text;
    std::vector<int> first = starts.to_vector(), last = ends.to_vector();
    // The first entry of one set pairs with the first of the other: starts {2, 6} and ends {3, 8}
    // give "Layers 2-3, 6-8". A start without an end is left out, and a range of one layer shows
    // one number.
    for (size_t i = 0; i < first.size() && i < last.size(); ++i) {
        if (!text.IsEmpty())
            text += ", ";
        CString range;
        if (first[i] == last[i])
            range.Format("%d", first[i]);
        else
            range.Format("%d-%d", first[i], last[i]);
        text += range;
    }
    return text.IsEmpty() ? CString("Layers") : "Layers " + text;
}

// Defines the saved D codes again and stops at the first that cannot be defined; the returned
// count covers those before it and appears later in the status text.
int restore_dcodes(const UNDO_NODE& node) {
    int n = 0;
    for (const UndoDcode& d : node.payload_dcodes) {
        if (!define_dcode(d.aperture, d.number))
            break;
        ++n;
    }
    g_view_dirty = 1;
    return n;
}

// The tools and D codes the step changed or deleted get back what they were, before the
// elements come back, so that each finds its own aperture under its own number.
void restore_changed_tables(const UNDO_NODE& node) {
    if (node.tools) {
        // The tool arrays are replaced as a whole. The chains built on them are renewed only in
        // remove_created_dcodes, after the elements are back.
        std::copy(std::begin(node.tools->diameters), std::end(node.tools->diameters),
                  std::begin(g_tool_table.diameters));
        std::copy(std::begin(node.tools->types), std::end(node.tools->types),
                  std::begin(g_tool_table.types));
        std::copy(std::begin(node.tools->type_defaulted), std::end(node.tools->type_defaulted),
                  std::begin(g_tool_table.type_defaulted));
        std::copy(std::begin(node.tools->params), std::end(node.tools->params),
                  std::begin(g_tool_table.params));
    }
    for (const UndoDcode& d : node.changed_dcodes) {
        DIX_DESC* e = get_or_create_dcode_rec(d.number);
        // An aperture that is already right is not copied over.
        if (e && !(e->aperture.shape == d.aperture.shape && e->aperture.same_as(d.aperture, 0)))
            e->aperture.copy_from(d.aperture, false, d.number);
    }
    if (node.has_table_changes())
        g_view_dirty = 1;
}

// The D codes the step defined go again once nothing uses them; drill apertures take their
// tools' diameters again.
void remove_created_dcodes(const UNDO_NODE& node) {
    for (int32_t number : node.created_dcodes) {
        DIX_DESC* e = find_dcode(number);
        if (e && !e->is_used())
            remove_dcode(e);
    }
    if (node.tools)
        g_tool_table.rebuild_chains();
}

// Applies the part of a step that is not held as element images and returns the sentence for the
// status line. It runs after the commit, so it works on the restored elements too. Payload types
// without a case of their own just report completion.
CString restore_payload(const UNDO_NODE& node, int dcodes_restored) {
    const UndoPayloadActions& a = g_undo_payload_actions;
    const CString done = "Undo completed";
    const CString failed = "Undo failed";
    switch (node.payload_type) {
    case k_undo_layer_offsets: {
        int moved = 0;
        for (int l = 1; l <= 255; ++l) {
            // The payload is an array of 8-byte points indexed by layer, so the offset of layer 3
            // is at byte 24; entry 0 is not read.
            const lPOINT offset = payload_as<lPOINT>(node, static_cast<size_t>(l) * 8);
            // This value marks a layer that is to be left alone.
            if (offset.x == INT32_MAX || offset.x == -INT32_MAX)
                continue;
            for (ELEMENT_TABLE& table : ELEMENT_TABLES)
                table.layers[l].translate(-offset);
            ++moved;
        }
        g_view_dirty = 1;
        return count_found_text(moved, "layer", "moved back");
    }
    case k_undo_layer_swap:
        return a.swap_layers &&
                       a.swap_layers(payload_as<int32_t>(node), payload_as<int32_t>(node, 4))
                   ? done
                   : failed;
    case k_undo_sr_created: {
        // A block made from the selection goes back to its one image: the elements as they were
        // (replacing it by all its copies would keep the grid as loose elements).
        const int32_t id = payload_as<int32_t>(node);
        // The call is repeated until it reports that nothing with this id is left to take apart.
        while (explode_sr_blocks(id, true, true)) {
        }
        g_view_dirty = 1;
        return "Step-and-repeat undone";
    }
    case k_undo_sr_params: {
        const auto rec = payload_as<UndoSrParamsRecord>(node);
        bool found = false;
        SR_BLOCK* last = nullptr;
        // Tables 2 and 3 need no search, as the commit has already run. Each block with the id is
        // changed, and the last one found supplies the text of the message.
        for (int t = 0; t < 2; ++t) {
            ELEMENT_TABLE& table = ELEMENT_TABLES[t];
            for (int l = 1; l <= table.highest_layer; ++l)
                for (SUBLAYER* s = table.layers[l].head; s; s = s->next)
                    for (REGION* r = s->first; r; r = r->next) {
                        SR_BLOCK* sr = r->sr_block();
                        if (!sr || sr->block_id != rec.block_id)
                            continue;
                        // The uses are taken out while the block still has its present grid and
                        // added again under the restored one; changing the grid in between keeps
                        // both sums in step with the block.
                        update_region_use_counts(r, true);
                        sr->nx = rec.nx;
                        sr->ny = rec.ny;
                        sr->dx = rec.dx;
                        sr->dy = rec.dy;
                        // A change that gave the blocks a new id gives them the old one back.
                        if (rec.params_block_id > 0)
                            sr->block_id = rec.params_block_id;
                        update_region_use_counts(r, false);
                        found = true;
                        last = sr;
                    }
        }
        g_view_dirty = 1;
        return found ? format_string("Step-and-repeat restored to %s",
                                     sr_block_display_text(*last).GetString())
                     : failed;
    }
    case k_undo_absolute_origin:
        return a.move_absolute_origin && a.move_absolute_origin(payload_as<int32_t>(node),
                                                                payload_as<int32_t>(node, 4))
                   ? done
                   : failed;
    case k_undo_layer_flags: {
        LAYER_FLAGS_SNAPSHOT snapshot;
        // The copy is bounded by the smaller of the two sizes, so neither buffer is overrun.
        std::memcpy(snapshot.bytes, node.payload.data(),
                    std::min(node.payload.size(), sizeof snapshot.bytes));
        snapshot.restore();
        return done;
    }
    case k_undo_dcodes:
        // The work was done before the elements came back; only the report is left.
        return count_found_text(dcodes_restored, "D Code", "restored");
    case k_undo_combined: {
        g_view_dirty = 1;
        const LAYER_CHOOSER_BASE set = payload_set(node, 0);
        // With element images the separation is already undone and only the descriptors are
        // missing; the callback serves steps that recorded the layer set alone.
        if (!restore_layer_change(node, 36) && !(a.separate_layers && a.separate_layers(set)))
            return failed;
        return describe(set, true) + " re-separated";
    }
    case k_undo_separated: {
        g_view_dirty = 1;
        CString text;
        // The descriptor image follows two sets here, hence 72. Without it the callback does the
        // work and supplies the text itself.
        if (restore_layer_change(node, 72))
            text = separated_ranges_text(payload_set(node, 0), payload_set(node, 36));
        else if (!a.recombine_layers ||
                 !a.recombine_layers(payload_set(node, 0), payload_set(node, 36), &text))
            return failed;
        return text + " re-combined";
    }
    case k_undo_layer_drag: {
        const int32_t first = payload_as<int32_t>(node);
        const int32_t second = payload_as<int32_t>(node, 4);
        if (!a.move_layer_in_bar || !a.move_layer_in_bar(first, second))
            return failed;
        // The message names the way back: a payload of 2 and 5 reads "Moved back: L5 -> L2".
        return format_string("Moved back: L%d -> L%d", second, first);
    }
    case k_undo_descriptors:
        g_view_dirty = 1;
        return restore_layer_descriptors_image(node.payload) ? done : failed;
    case k_undo_element_order:
        g_view_dirty = 1;
        return a.restore_order && a.restore_order(node.payload) ? CString("Element order restored")
                                                                : failed;
    case k_undo_made_positive: {
        g_view_dirty = 1;
        const LAYER_CHOOSER_BASE set = payload_set(node, 0);
        if (!restore_layer_change(node, 36) &&
            !(a.make_layers_negative && a.make_layers_negative(set)))
            return failed;
        return describe(set, true) + " restored to negative";
    }
    default:
        return done;
    }
}

} // namespace

// True means that a step was taken off the list, false that there was none. A payload that could
// not be applied still returns true and shows in the message.
bool undo_last_step(CString* message_out) {
    if (g_undo.nodes.empty())
        return false;
    show_progress("%s", "Undoing");
    const size_t index = g_undo.nodes.size() - 1;
    UNDO_NODE& node = *g_undo.nodes[index];
    // Nothing records while a step is taken back.
    UndoRecordingPause pause;
    CString message;
    try {
        g_target_table = 3;
        // Saved D codes are defined first, so that the restored elements find their apertures.
        int dcodes_restored = 0;
        if (node.payload_type == k_undo_dcodes)
            dcodes_restored = restore_dcodes(node);
        restore_changed_tables(node);
        // Groups the step moved to another D code go back before the saved images do.
        const int moved_back = undo_slot_moves_back(&node);
        if (moved_back)
            g_view_dirty = 1;
        if (node.has_layer_data()) {
            // Null for a step without a recorded order. With one, groups emptied by the deletion
            // are kept, so that undo_order_restore can put elements back into the same objects.
            const UNDO_ORDER* order = find_undo_order(&node);
            int deleted = 0;
            // Deleting searches tables 0 and 1 while restoring fills table 3, so an element just
            // brought back cannot be mistaken for one to delete.
            for (LAYER_DATA& data : node.after.layers())
                for (SUBLAYER* s = data.head; s; s = s->next)
                    deleted += delete_after_images(data.layer, *s, order != nullptr);
            for (LAYER_DATA& data : node.before.layers())
                for (SUBLAYER* s = data.head; s; s = s->next)
                    restore_before_images(node, data.layer, *s);
            // Anything deleted calls for a full redraw; if the step only removed elements, drawing
            // the ones that come back is enough.
            if (deleted)
                g_view_dirty = 1;
            else
                // As they are committed below: table 2 unselected, table 3 (the restored
                // elements) selected.
                g_db_services.draw_pending_elements(false);
            const int restored = commit_pending_plain();
            // Every element back in its group and place, as the step found them; groups the
            // deletion emptied and nothing filled again go.
            if (order) {
                undo_order_restore(*order);
                for (LAYER_DATA& data : node.after.layers())
                    remove_empty_groups(data.layer);
            }
            // Restored elements take precedence in the message: undoing a change to 4 elements
            // deletes 4 and restores 4, but only the restored ones are reported. "Undone" is for
            // steps that only added.
            message = restored ? count_found_text(restored, "element", "restored")
                               : count_found_text(deleted, "element", "undone");
        }
        if (moved_back) {
            if (!message.IsEmpty())
                message += ". ";
            message += count_found_text(moved_back, "element", "moved back");
        }
        // A negative type means that the step has no payload.
        if (node.payload_type >= 0) {
            if (!message.IsEmpty())
                message += ". ";
            message += restore_payload(node, dcodes_restored);
        }
        // Must come after the deletion: as long as the step's elements exist, its D codes count as
        // used and would stay.
        remove_created_dcodes(node);
        if (message.IsEmpty() && node.has_table_changes())
            message = "D Codes and tools restored";
        show_status("%s", message.GetString());
    } catch (const std::bad_alloc&) {
        g_view_dirty = 1;
    }
    remove_empty_sublayers_all();
    refresh_highest_layers(0xF);
    // The node is still needed here; removing it below ends the life of the `node` reference.
    undo_order_keep_homes(&node);
    undo_remove_node(index);
    if (message_out)
        *message_out = message;
    return true;
}

// Opens a step of its own for one run and notes how many steps existed before, which finish uses
// to tell whether this one was kept.
ROLLBACK_STEP::ROLLBACK_STEP() : limit_(undo_memory_limit()), steps_before_(g_undo.nodes.size()) {
    // A limit of 0 means that undo is switched off. It is raised for the length of the run, as
    // there would otherwise be nothing to roll back with; the destructor sets the user's limit
    // again.
    if (limit_ == 0)
        set_undo_memory_limit(k_undo_memory_ceiling);
    undo_step(true);
    can_roll_back_ = undo_is_recording();
}

// A run left without a call to finish, for instance through an exception, counts as failed and is
// rolled back. The limit is reset last, because the rollback needs the recorded step.
ROLLBACK_STEP::~ROLLBACK_STEP() {
    if (open_)
        finish(false);
    set_undo_memory_limit(limit_);
}

bool ROLLBACK_STEP::finish(bool succeeded) {
    // A later call changes nothing and hands back its argument.
    if (!open_)
        return succeeded;
    // Cleared before any work, so that an exception during the rollback does not make the
    // destructor start it again.
    open_ = false;
    undo_step(false);
    // With 5 steps before the run, a list of 6 means that this run's step was kept, at index 5. It
    // is then the newest, so undo_last_step takes back exactly this one.
    const bool kept = g_undo.nodes.size() == steps_before_ + 1;
    if (succeeded) {
        // Undo was off for the user: the run's step is not kept.
        if (limit_ == 0 && kept)
            undo_remove_node(steps_before_);
        return true;
    }
    // A recording step that kept nothing changed nothing.
    if (can_roll_back_ && (!kept || undo_last_step()))
        return true;
    // Reached only when the constructor found that nothing was being recorded, so there is no step
    // to take back and the user has to be told.
    show_error_text("Operation was aborted, but some shapes may have\nalready been processed. "
                    "Please revert to a known good\nstate of the database.");
    return false;
}
