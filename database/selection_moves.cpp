/*
 * Moves elements among four tables: 0 holds the unselected, 1 the selected, 2 and 3 the results
 * waiting to be committed. The commit functions funnel into move_pending_tables, which hands the
 * pending tables to move_layers for relinking; they differ in destinations, undo recording and
 * what they mark or redraw. Whole-table moves run up to the source's highest_layer, so that field
 * must be right before the next move starts. The remaining code empties the job and fills the
 * foundation's hooks.
 */
#include "database/selection_moves.h"

#include "database/ELEMENT_TABLE.h"
#include "database/ELEMENT_VALUE.h"
#include "database/EL_COUNTER.h"
#include "database/LYDESC.h"
#include "database/PATH_ITEM.h"
#include "database/db_services.h"
#include "database/element_counts.h"
#include "database/element_engine.h"
#include "database/element_insert.h"
#include "database/element_visits.h"
#include "database/layer_operations.h"
#include "database/undo_order.h"
#include "database/undo_recording.h"
#include "foundation/BUSY_GUARD.h"
#include "foundation/FoundationHooks.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "platform/input_files.h"

#include <new>
#include <vector>

int32_t g_results_unselected = 0;
bool g_keep_layer_settings = false;

namespace {

std::vector<void (*)()>& clear_hooks() {
    // Built on first use, so a hook can be registered during static initialization, before main.
    static std::vector<void (*)()> hooks;
    return hooks;
}

} // namespace

void register_clear_hook(void (*hook)()) {
    clear_hooks().push_back(hook);
}

int move_layers(const LAYER_CHOOSER_BASE& set, int destination, int source, bool record_undo,
                bool by_polarity) {
    ELEMENT_TABLE& dst = ELEMENT_TABLES[destination];
    ELEMENT_TABLE& src = ELEMENT_TABLES[source];
    int n = 0;
    try {
        for (int l = 0; set.next(l);)
            n += dst.layers[l].move_from(src.layers[l], record_undo, by_polarity);
    } catch (const std::bad_alloc& e) {
        report_database_exception(&e, 0);
        // The count is given up, but layers moved before the failure stay moved; the refresh below
        // therefore runs on this path too.
        n = -1;
    }
    dst.refresh_highest();
    src.refresh_highest();
    return n;
}

int move_table(int destination, int source, bool record_undo, bool by_polarity) {
    int highest = ELEMENT_TABLES[source].highest_layer;
    if (highest < 1)
        return 0;
    return move_layers(LAYER_CHOOSER_BASE::range_of(1, highest), destination, source, record_undo,
                       by_polarity);
}

int select_all(bool select) {
    ELEMENT_TABLE& src = ELEMENT_TABLES[select ? 0 : 1];
    ELEMENT_TABLE& dst = ELEMENT_TABLES[select ? 1 : 0];
    if (src.highest_layer == 0)
        return 0;
    int n = 0;
    if (dst.empty()) {
        // Whole layers change hands; the per-layer counters give the number moved.
        int top = std::max(src.highest_layer, dst.highest_layer);
        for (int l = 1; l <= top; ++l)
            if (src.layers[l].count) {
                n += static_cast<int>(g_layer_element_counts[l].total());
                dst.layers[l].append_from(src.layers[l]);
            }
        dst.highest_layer = src.highest_layer;
        src.highest_layer = 0;
    } else {
        n = move_table(dst.id, src.id, false, false);
    }
    // Also true for -1, since some layers may have moved before the failure.
    if (n)
        g_view_dirty = 1;
    // Elements an undo gave back go to their places among the unselected ones.
    if (n > 0 && !select)
        undo_order_settle(0);
    return n;
}

int deselect_all() {
    return select_all(false);
}

int select_layers(const LAYER_CHOOSER_BASE& set, bool report) {
    // An empty set returns before the deselection, so the present selection is kept.
    if (!set.any())
        return -1;
    // The layers are taken from table 0 below, so selected elements have to be returned there
    // first or they would be missed.
    deselect_all();
    for (int l = 0; set.next(l);)
        ELEMENT_TABLES[3].layers[l].move_from(ELEMENT_TABLES[0].layers[l], false, false);
    ELEMENT_TABLES[3].refresh_highest();
    ELEMENT_TABLES[0].refresh_highest();
    return commit_and_report(0, false, report);
}

int deselect_layer(int layer) {
    int n = 0;
    try {
        n = ELEMENT_TABLES[0].layers[layer].move_from(ELEMENT_TABLES[1].layers[layer], false,
                                                      false);
        if (n > 0)
            undo_order_settle(layer);
    } catch (const std::bad_alloc& e) {
        report_database_exception(&e, 0);
    }
    g_view_dirty = 1;
    refresh_highest_layers(3);
    return n;
}

int delete_selected_on_visible_layers() {
    ELEMENT_TABLE& t = ELEMENT_TABLES[1];
    int n = 0;
    for (int l = t.highest_layer; l >= 1; --l)
        if (layer_is_visible(l) && t.layers[l].count)
            n += t.layers[l].delete_elements(true);
    t.refresh_highest();
    return n;
}

namespace {

// Moves the displayed groups of one sublayer into the same-numbered sublayer of `to`, in order;
// the emptied sublayer goes. Returns the elements moved.
int move_displayed_groups(SUBLAYER* from, LAYER_DATA& to) {
    int n = 0;
    SUBLAYER* target = nullptr;
    REGION* tail = nullptr;
    // link points at the pointer that leads to the current group, so unlinking needs no
    // predecessor and no special case for the first group. With A shown, B hidden and C shown, A
    // is cut out, link steps past B, and C is cut out: B stays here while A and C go to the target
    // in that order.
    REGION** link = &from->first;
    while (REGION* r = *link) {
        if (!r->is_visible()) {
            link = &r->next;
            continue;
        }
        *link = r->next;
        // Looked up at the first displayed group, so that a sublayer without one asks `to` for
        // nothing.
        if (!target) {
            target = to.get_sublayer(from->number);
            for (tail = target->first; tail && tail->next; tail = tail->next) {
            }
        }
        r->next = nullptr;
        (tail ? tail->next : target->first) = r;
        tail = r;
        r->holder = target;
        n += region_element_count(r);
    }
    if (!from->first)
        from->layer_data()->unlink_sublayer(from);
    return n;
}

} // namespace

int invert_displayed_selection() {
    int n = 0;
    // Both tables give up their displayed groups to pending ones before anything is put back.
    // Moving straight from 0 to 1 would let the second pass find the same groups and return them.
    // Elements already waiting in tables 2 and 3 would be carried along.
    for (int t = 0; t < 2; ++t) {
        ELEMENT_TABLE& source = ELEMENT_TABLES[t];
        ELEMENT_TABLE& pending = ELEMENT_TABLES[t + 2];
        for (int l = 1; l <= source.highest_layer; ++l) {
            if (!layer_is_visible(l) || !source.layers[l].count)
                continue;
            for (SUBLAYER* s = source.layers[l].head; s;) {
                // Read first, because the call unlinks s when no group is left in it.
                SUBLAYER* next = s->next;
                n += move_displayed_groups(s, pending.layers[l]);
                s = next;
            }
        }
    }
    // move_table reads the source's highest_layer and returns at once when it is below 1, so the
    // pending tables must be refreshed before the two moves.
    refresh_highest_layers(15);
    // The pending selected go back unselected, the pending unselected become the selection.
    move_table(0, 3, false, false);
    move_table(1, 2, false, false);
    if (n)
        g_view_dirty = 1;
    return n;
}

int move_pending_tables(int to2, int to3, bool record_undo, bool renumber) {
    ELEMENT_TABLE& p2 = ELEMENT_TABLES[2];
    ELEMENT_TABLE& p3 = ELEMENT_TABLES[3];
    if (renumber) {
        int top = std::max(p2.highest_layer, p3.highest_layer);
        for (int l = 1; l <= top; ++l) {
            // The last sublayer's number is taken as the highest of its layer. With last numbers 3
            // in table 0 and 5 in table 1, both pending tables are renumbered from 5; with no
            // sublayers in either, from 1.
            int base = 0;
            for (int t = 0; t < 2; ++t)
                if (const SUBLAYER* s = ELEMENT_TABLES[t].layers[l].tail)
                    base = std::max(base, s->number);
            if (base == 0)
                base = 1;
            p2.layers[l].renumber_from(base);
            p3.layers[l].renumber_from(base);
        }
    }
    int n = 0;
    for (auto [pending, destination] : {std::pair{2, to2}, std::pair{3, to3}}) {
        int highest = ELEMENT_TABLES[pending].highest_layer;
        if (highest < 1)
            continue;
        int moved = move_layers(LAYER_CHOOSER_BASE::range_of(1, highest), destination, pending,
                                record_undo, false);
        // When table 2 fails, table 3 is not tried; when table 3 fails, table 2 has already gone
        // to its destination. What was not moved stays pending, and return_pending_elements can
        // bring it back.
        if (moved < 0)
            return -1;
        n += moved;
    }
    return n;
}

int commit_pending_plain() {
    return move_pending_tables(0, 1, false, false);
}

int commit_pending_to(bool select, bool record_undo, bool renumber) {
    // The flag steers table 2 alone; table 3 goes to the selection either way.
    return move_pending_tables(select ? 1 : 0, 1, record_undo, renumber);
}

int commit_pending(bool mark_changed, bool renumber) {
    int n = move_pending_tables(0, 1, true, renumber);
    if (n > 0) {
        g_view_dirty = 1;
        if (mark_changed)
            g_db_services.mark_data_changed();
    }
    return n;
}

int commit_results(bool renumber) {
    if (g_results_unselected)
        return commit_pending(true, renumber);
    // Drawn before the move, while the results are still in the pending tables.
    g_db_services.draw_pending_elements(true);
    int n = move_pending_tables(1, 1, true, renumber);
    if (n > 0) {
        g_db_services.mark_data_changed();
        g_db_services.redraw_view();
    }
    return n;
}

int commit_pending_swapped(bool select, bool record_undo, bool renumber) {
    g_db_services.draw_pending_elements(select);
    // With select, table 2 becomes selected and table 3 unselected; without it, the other way
    // round.
    int n = select ? move_pending_tables(1, 0, record_undo, renumber)
                   : move_pending_tables(0, 1, record_undo, renumber);
    g_db_services.redraw_view();
    return n;
}

int commit_pending_redraw(bool select, bool record_undo, bool renumber) {
    g_db_services.draw_pending_elements(select);
    int n = move_pending_tables(select ? 1 : 0, 1, record_undo, renumber);
    if (n > 0) {
        g_db_services.mark_data_changed();
        g_db_services.redraw_view();
    }
    return n;
}

int commit_pending_selected(bool select) {
    // The step is closed at the end after a failed move too, as -1 causes no early return.
    undo_step(true);
    g_db_services.draw_pending_elements(select);
    int n = move_pending_tables(select ? 1 : 0, 1, true, false);
    if (n > 0) {
        g_db_services.mark_data_changed();
        g_db_services.redraw_view();
    }
    undo_step(false);
    return n;
}

int return_pending_elements() {
    int n = move_pending_tables(0, 1, false, false);
    if (n < 0) {
        // Out of memory even for relinking: dropping is all that is left.
        clear_pending_tables();
    }
    return n;
}

void clear_database(bool quiet, bool keep_layer_settings) {
    BUSY_GUARD busy(1);
    // Clear hooks take no arguments, so a hook that depends on this choice has to read it from the
    // global.
    g_keep_layer_settings = keep_layer_settings;
    if (!quiet)
        show_progress("Clearing database");
    for (int t = 3; t >= 0; --t) {
        ELEMENT_TABLE& table = ELEMENT_TABLES[t];
        for (int l = 255; l >= 1; --l)
            table.layers[l].clear();
        table.highest_layer = 0;
    }
    g_element_value.reset();
    // The cursor may still refer to a group that has just been cleared.
    g_walk_cursor = DBP();
    g_shape_use_count = 0;
    // A cleared job was read from no file.
    forget_input_files();
    zero_layer_element_counts();
    // A cleared job starts with default layer descriptors unless its layer settings are kept.
    if (!keep_layer_settings)
        reset_all_layer_descs();
    // Run after the clearing, so that the hooks meet empty tables and zeroed counts.
    for (void (*hook)() : clear_hooks())
        hook();
    if (!keep_layer_settings)
        g_view_dirty = 1;
    if (!quiet)
        show_progress("%s", "");
}

void install_database_hooks() {
    install_path_item_ops();
    FoundationHooks& hooks = foundation_hooks();
    // The hook's first flag asks for a redraw, whereas the first flag of commit_pending marks the
    // data changed. The wrapper keeps the two apart: it fixes the mark to true and redraws when
    // something was moved.
    hooks.commit_pending = [](bool redraw, bool renumber) {
        int n = commit_pending(true, renumber);
        if (redraw && n > 0)
            g_db_services.redraw_view();
        return n;
    };
    hooks.clear_pending = clear_pending_tables;
    hooks.update_current_block = point_current_block_at_visited_group;
    hooks.report_database_exception = [](CException* e, int code) {
        // Cast to size_t, a negative code such as -1 would become a huge size, so it is passed as
        // 0.
        report_database_exception(e, static_cast<size_t>(code > 0 ? code : 0));
    };
}
