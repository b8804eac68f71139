/*
 * Converts step-and-repeat parameters to and from text, and replaces repetition blocks in the
 * layer lists by the copies they stand for. Exploding works down from all layers to the shown
 * records of one layer and then to the sublayer lists of one record, where the copies are built
 * detached and spliced in at the block's place. Blocks nested in the copies stay blocks; when all
 * copies are made, they get fresh ids from the shared g_block_id_counter.
 */
#include "database/sr_blocks.h"

#include "database/ELEMENT_TABLE.h"
#include "database/EL_COUNTER.h"
#include "database/db_lengths.h"
#include "database/element_insert.h"
#include "database/layer_operations.h"
#include "database/layer_sets.h"
#include "database/undo_recording.h"
#include "foundation/BUSY_GUARD.h"
#include "foundation/StringUtil.h"
#include "foundation/coord_text.h"

#include <cstdlib>
#include <new>

int32_t g_block_id_counter = 0;

namespace {

// Gives every block nested in a list a fresh id.
void renew_block_ids(LIST_HOLDER* holder) {
    // An SR_BLOCK is itself a list holder, so the recursion reaches blocks at any depth; a null
    // holder counts as an empty list.
    for (REGION* r = holder ? holder->first : nullptr; r; r = r->next) {
        if (SR_BLOCK* sr = r->sr_block()) {
            sr->block_id = next_block_id();
            renew_block_ids(sr);
        }
    }
}

// The copies of a block's nested list, each moved by its offset, in one detached list.
REGION* copy_block_contents(const SR_BLOCK& block, const SR_PARAMS& reps, bool renew_ids) {
    REGION* first = nullptr;
    // Both loops run downwards because each copy is put in front of the list so far. For 2 X 2 the
    // copies are made as (1,1), (1,0), (0,1), (0,0), and the list then starts with (0,0), the one
    // that is not moved.
    for (int ix = reps.nx - 1; ix >= 0; --ix) {
        for (int iy = reps.ny - 1; iy >= 0; --iy) {
            LIST_HOLDER copy;
            copy_region_list(&copy, &block);
            translate_list(&copy, lPOINT(reps.dx * ix, reps.dy * iy));
            // Without fresh ids the copies of a nested block would share one id, and exploding
            // that id would take them all.
            if (renew_ids)
                renew_block_ids(&copy);
            if (!copy.first)
                continue;
            REGION* tail = copy.first;
            while (tail->next)
                tail = tail->next;
            tail->next = first;
            first = copy.first;
        }
    }
    return first;
}

} // namespace

SR_PARAMS sr_params_from_text(const char* text) {
    SR_PARAMS p;
    const std::vector<CString> fields = StringUtil::Split(CString(text ? text : ""), '\t');
    if (fields.size() != 3) {
        p.nx = -1;
        return p;
    }
    p.nx = std::atoi(fields[0]);
    p.ny = std::atoi(fields[1]);
    const lPOINT step = parse_point_with_unit(fields[2]);
    if (step.is_invalid()) {
        p.nx = -1;
        return p;
    }
    // The text carries no id, so block_id stays 0.
    p.dx = step.x;
    p.dy = step.y;
    return p;
}

CString sr_params_to_text(const SR_PARAMS& params) {
    return format_string("%d\t%d\t%s", params.nx, params.ny,
                         point_to_text(params.dx, params.dy, " ", true).GetString());
}

CString sr_params_display_text(const SR_PARAMS& params) {
    return format_string("%d X %d, %s, %s", params.nx, params.ny,
                         format_db_length(params.dx).GetString(),
                         format_db_length(params.dy).GetString());
}

SR_PARAMS sr_params_of(const SR_BLOCK& block) {
    // The values follow the field order of SR_PARAMS; reordering the fields there breaks this
    // line.
    return {block.nx, block.ny, block.dx, block.dy, block.block_id};
}

CString sr_block_display_text(const SR_BLOCK& block) {
    return format_string("%s ID=%d", sr_params_display_text(sr_params_of(block)).GetString(),
                         block.block_id);
}

void grow_rect_by_sr(const SR_PARAMS& params, lRECT& box) {
    // The first copy is already in the box, so the growth is one step less than the count: nx = 3
    // with dx = 100 raises xmax by 200, and dx = -100 lowers xmin by 200. The product is taken in
    // 64 bits.
    const int64_t ex = int64_t(params.nx - 1) * params.dx;
    const int64_t ey = int64_t(params.ny - 1) * params.dy;
    if (ex < 0)
        box.xmin = static_cast<int32_t>(box.xmin + ex);
    else
        box.xmax = static_cast<int32_t>(box.xmax + ex);
    if (ey < 0)
        box.ymin = static_cast<int32_t>(box.ymin + ey);
    else
        box.ymax = static_cast<int32_t>(box.ymax + ey);
}

SR_BLOCK* create_sr_block(LIST_HOLDER* list, const SR_PARAMS& params) {
    auto* region = new REGION(KIND_SR, NO_SLOT);
    auto* sr = new SR_BLOCK;
    sr->nx = params.nx;
    sr->ny = params.ny;
    sr->dx = params.dx;
    sr->dy = params.dy;
    sr->block_id = params.block_id;
    region->set_block(sr);
    region->holder = list;
    region->next = list->first;
    list->first = region;
    return sr;
}

int32_t next_block_id() {
    // The limit is tested before adding, since signed overflow is undefined. The check below lifts
    // a negative counter, so ids start at 1 and 0 stays free to mean any block when exploding.
    g_block_id_counter = g_block_id_counter == INT32_MAX ? 1 : g_block_id_counter + 1;
    if (g_block_id_counter < 1)
        g_block_id_counter = 1;
    return g_block_id_counter;
}

bool explode_sr_blocks_in_layer_data(LAYER_DATA& layer, int32_t block_id, bool first_copy_only,
                                     bool no_undo) {
    bool found = false;
    for (SUBLAYER* s = layer.head; s; s = s->next) {
        REGION* prev = nullptr;
        // The loop has no step of its own, because r may be freed in the body; prev is the last
        // region that stays before r, or null at the head.
        for (REGION* r = s->first; r;) {
            SR_BLOCK* sr = r->sr_block();
            if (!sr || (block_id != 0 && sr->block_id != block_id)) {
                prev = r;
                r = r->next;
                continue;
            }
            found = true;
            // Recorded while the block is still whole and linked.
            if (!no_undo)
                undo_record_region(r, 1);
            const bool several = int64_t(sr->nx) * sr->ny > 1;
            // Use counts change only when copies are lost: a 3 X 2 block cut down to its first
            // copy goes from six copies to one, while a full explosion leaves the totals as they
            // are.
            const bool recount = first_copy_only && several;
            if (recount)
                update_region_use_counts(r, true);
            // One repetition with a zero step yields just the unmoved first copy.
            const SR_PARAMS reps = first_copy_only ? SR_PARAMS{1, 1, 0, 0, 0} : sr_params_of(*sr);
            REGION* copies = copy_block_contents(*sr, reps, !first_copy_only);

            // The copies take the block's place in the list.
            REGION* after = r->next;
            REGION* tail = nullptr;
            for (REGION* c = copies; c; c = c->next) {
                c->holder = s;
                tail = c;
            }
            if (tail)
                tail->next = after;
            else
                copies = after;
            (prev ? prev->next : s->first) = copies;
            // Cut off first, so that the region being freed no longer points into the list that
            // stays.
            r->next = nullptr;
            free_region(r);
            // The copies now run on into the rest of the list, so the loop stops at after, not at
            // null. For an empty block copies equals after and nothing is visited.
            for (REGION* c = copies; c != after; c = c->next) {
                if (!no_undo)
                    undo_record_region(c, 0);
                if (recount)
                    update_region_use_counts(c, false);
            }
            // Going on behind the copies leaves their nested blocks unexploded: one call takes off
            // one level. With no copies prev stays as it was.
            prev = tail ? tail : prev;
            r = after;
        }
    }
    return found;
}

bool explode_sr_blocks_in_layer(int layer, int32_t block_id, bool first_copy_only, bool no_undo) {
    if (layer < 1 || layer > 255)
        return false;
    bool found = false;
    for (ELEMENT_TABLE& table : ELEMENT_TABLES)
        if (table.layers[layer].is_shown())
            found |= explode_sr_blocks_in_layer_data(table.layers[layer], block_id, first_copy_only,
                                                     no_undo);
    return found;
}

bool explode_sr_blocks(int32_t block_id, bool first_copy_only, bool no_undo) {
    BUSY_GUARD busy(1);
    bool found = false;
    try {
        for (int layer = highest_layer_in_use(); layer >= 1; --layer)
            found |= explode_sr_blocks_in_layer(layer, block_id, first_copy_only, no_undo);
    } catch (const std::bad_alloc& e) {
        // Layers finished before the failure stay exploded, and found still tells of them.
        report_database_exception(&e, 0);
    }
    return found;
}
