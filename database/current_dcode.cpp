#include "database/current_dcode.h"

#include "database/DCODE_TABLE.h"
#include "database/DCODE_TRANSCODER.h"
#include "database/aperture_text.h"
#include "database/db_services.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"

namespace {

// The current D code's entry with the aperture normalised and checked; null (reported) when
// either fails.
DIX_DESC* prepare(const APERTURE& aperture, APERTURE& work) {
    DIX_DESC* entry = get_or_create_dcode_rec(g_active_dcode.number);
    if (!entry)
        return nullptr;
    work = aperture;
    work.normalize_square_round();
    if (!check_aperture(work, entry->number, true))
        return nullptr;
    return entry;
}

// The first D code in number order, other than `except`, that has the aperture; undefined
// apertures match nothing (they say nothing of the shape).
DIX_DESC* matching_dcode(const APERTURE& aperture, double tolerance, const DIX_DESC* except) {
    if (aperture.shape == k_shape_undefined)
        return nullptr;
    DcodeIter it;
    dcode_iter_seek(it, 0);
    while (dcode_iter_next(it))
        if (it.entry != except && !it.entry->transcode_link &&
            it.entry->aperture.same_as(aperture, tolerance))
            return it.entry;
    return nullptr;
}

} // namespace

void store_dcode_aperture(DIX_DESC& entry, const APERTURE& aperture) {
    entry.set_aperture(aperture);
    if (entry.is_used())
        g_view_dirty = 1;
}

bool set_current_dcode_aperture(const APERTURE& aperture, bool during_import, int match_mode) {
    APERTURE work;
    DIX_DESC* entry = prepare(aperture, work);
    if (!entry)
        return false;
    int slot = g_dcode_table.slot_of(entry);
    if (during_import) {
        // Elements already queued were drawn with the old aperture and must keep it.
        g_db_services.flush_import_queue();
        if (work.shape != k_shape_undefined &&
            !get_dcode_slot_for(&slot, work, match_mode, entry->number, false))
            return false;
    } else {
        store_dcode_aperture(*entry, work);
    }
    g_active_dcode.slot = slot;
    return true;
}

bool set_current_dcode_aperture(const APERTURE& aperture, const IMPORT_DCODE_DEFINITION& import) {
    APERTURE work;
    DIX_DESC* entry = prepare(aperture, work);
    if (!entry)
        return false;
    g_db_services.flush_import_queue();
    const int32_t number = entry->number;
    const int own_slot = g_dcode_table.slot_of(entry);
    const bool free_for_file =
        entry->aperture.shape == k_shape_undefined ||
        (!entry->is_used() && !g_dcode_transcoder.slot_taken_by_other(own_slot, number));
    DIX_DESC* target = entry;
    if (entry->aperture.shape != k_shape_undefined &&
        entry->aperture.same_as(work, import.tolerance_percent)) {
        // The job's D code already has this aperture: the file draws with it.
    } else if (free_for_file) {
        // Nothing drawn with the old aperture: it may change.
        entry->set_aperture(work);
    } else if (import.auto_transcode) {
        target = matching_dcode(work, import.tolerance_percent, entry);
        if (!target) {
            const int free_number = next_free_dcode_number(100);
            if (free_number == 0) {
                report_error(7);
                return false;
            }
            target = get_or_create_dcode_rec(free_number);
            if (!target)
                return false;
            target->set_aperture(work);
            ++g_dcodes_changed;
        }
    } else if (!redefine_dcode(number, work)) {
        return false;
    }
    const int slot = g_dcode_table.slot_of(target);
    g_dcode_transcoder.assign(number, slot, target->number);
    g_active_dcode.slot = slot;
    return true;
}
