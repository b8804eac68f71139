#include "database/import_take_back.h"

#include "database/ELEMENT_TABLE.h"
#include "database/db_services.h"
#include "database/element_engine.h"
#include "database/element_items.h"
#include "database/job_snapshot.h"
#include "database/region_translate.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"

namespace {

// The innermost live scope: scopes live on the stack of the user-interface thread.
IMPORT_SCOPE* g_innermost_scope = nullptr;
// IMPORT_TAKE_BACK_OFF of this thread: how many live, and whether a take-back was skipped.
thread_local int t_take_back_off = 0;
thread_local bool t_take_back_skipped = false;

template <class F> void for_each_group(F&& f) {
    // The selected table too: some readers put what they read there (DXF lines of no width).
    for (int table_id = 0; table_id <= 1; ++table_id) {
        ELEMENT_TABLE& table = ELEMENT_TABLES[table_id];
        for (int l = 1; l <= table.highest_layer && l <= 255; ++l)
            for (SUBLAYER* s = table.layers[l].head; s; s = s->next)
                for (REGION* r = s->first; r; r = r->next)
                    f(r);
    }
}

} // namespace

IMPORT_SCOPE::IMPORT_SCOPE() : outer_(g_innermost_scope) {
    g_innermost_scope = this;
    if (!outer_ && t_take_back_off == 0)
        snapshot_ = std::make_unique<JOB_SNAPSHOT>("", "the failed import", "the failed import");
}

IMPORT_SCOPE::~IMPORT_SCOPE() {
    // Runs while an exception may be passing: nothing may leave.
    try {
        if (state_ == State::open)
            take_back();
    } catch (...) {
    }
    if (snapshot_)
        snapshot_->keep(); // put back above, or kept: its own destructor does nothing more
    g_innermost_scope = outer_;
}

bool IMPORT_SCOPE::saved() const {
    return !snapshot_ || snapshot_->saved();
}

bool IMPORT_SCOPE::keep_if(bool ok) {
    if (state_ != State::open)
        return state_ == State::kept;
    if (!ok || inner_failed_) {
        take_back();
        return false;
    }
    state_ = State::kept;
    if (snapshot_)
        snapshot_->keep();
    return true;
}

void IMPORT_SCOPE::take_back() {
    if (state_ != State::open)
        return;
    state_ = State::taken_back;
    clear_pending_tables();
    if (outer_) {
        outer_->inner_failed_ = true;
        return;
    }
    if (!snapshot_) {
        // Copied nothing (IMPORT_TAKE_BACK_OFF): the caller throws the whole read away.
        t_take_back_skipped = true;
        return;
    }
    if (!snapshot_->saved())
        return;
    // The reload shows its progress on the status line: the reason the import ended stays.
    const CString status = g_status_text;
    snapshot_->restore();
    if (!status.IsEmpty() && g_status_text != status)
        show_status_text(status.GetString());
    g_view_dirty = 1;
    if (g_db_services.notify_data_changed)
        g_db_services.notify_data_changed();
}

IMPORT_TAKE_BACK_OFF::IMPORT_TAKE_BACK_OFF() {
    if (t_take_back_off++ == 0)
        t_take_back_skipped = false;
}

IMPORT_TAKE_BACK_OFF::~IMPORT_TAKE_BACK_OFF() {
    --t_take_back_off;
}

bool IMPORT_TAKE_BACK_OFF::skipped() {
    return t_take_back_skipped;
}

IMPORT_ADDED_MARK::IMPORT_ADDED_MARK() : restores_(job_restore_count()) {
    for_each_group([this](REGION* r) {
        known_.insert(r);
        if (r->is_leaf())
            for (const ITEM_LINK* i = r->items.next; i; i = i->next)
                known_.insert(i);
    });
}

bool IMPORT_ADDED_MARK::void_now() const {
    return job_restore_count() != restores_;
}

bool IMPORT_ADDED_MARK::move_added(lPOINT offset) {
    if ((offset.x == 0 && offset.y == 0) || void_now())
        return true;
    // The box of what was added, checked before anything moves.
    lRECT added;
    for_each_group([&](REGION* r) {
        if (!known_.count(r)) {
            added.include(r->extent(false, false));
        } else if (r->is_leaf()) {
            for (const ITEM_LINK* i = r->items.next; i; i = i->next)
                if (!known_.count(i))
                    added.include(item_extent(r->kind, i));
        }
    });
    if (added.is_inverted())
        return true;
    const auto outside = [](int64_t v) { return v < -MAX_VALID_COORD || v > MAX_VALID_COORD; };
    if (outside(int64_t(added.xmin) + offset.x) || outside(int64_t(added.xmax) + offset.x) ||
        outside(int64_t(added.ymin) + offset.y) || outside(int64_t(added.ymax) + offset.y)) {
        show_error("The imported data moved by (%d, %d) would leave the coordinate range", offset.x,
                   offset.y);
        return false;
    }
    for_each_group([&](REGION* r) {
        if (!known_.count(r)) {
            translate_region(r, offset);
        } else if (r->is_leaf()) {
            bool moved = false;
            for (ITEM_LINK* i = r->items.next; i; i = i->next)
                if (!known_.count(i)) {
                    translate_item(r->kind, i, offset);
                    moved = true;
                }
            if (moved)
                r->recompute_extent();
        }
    });
    g_view_dirty = 1;
    return true;
}
