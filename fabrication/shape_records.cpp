/*
 * Gathers points of database elements into tables that are sorted and then searched by binary
 * search. A table is framed by two sentinel records whose x values lie outside the real ones,
 * which lets range searches return neighbours without special cases at the ends. The order of use
 * is begin, append, end, sort, then find or a range query. The collecting functions walk the
 * database with one action per element kind and fill the shared g_candidate_table, so a new
 * collection discards the previous one.
 */
#include "fabrication/shape_records.h"

#include "database/element_items.h"
#include "database/kind_actions.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"

#include <algorithm>

uint8_t g_frame_only = 0;
SHAPE_REC_TABLE g_candidate_table;
SHAPE_REC_TABLE g_shape_tables[3];
// collect_pads takes entry 0 as the slot whose pads it gathers.
int32_t g_current_slot[2] = {0, 0};

namespace {

// Compares instead of subtracting, since a difference can overflow: -2000000000 minus 2000000000
// doesn't fit in 32 bits.
template <class T> int three_way(T a, T b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

int compare_handles(const DBP& a, const DBP& b) {
    // Handles compare by address: a total order that groups the records of one element.
    const auto ia = reinterpret_cast<uintptr_t>(a.item);
    const auto ib = reinterpret_cast<uintptr_t>(b.item);
    if (int c = three_way(ia, ib))
        return c;
    return three_way(reinterpret_cast<uintptr_t>(a.region), reinterpret_cast<uintptr_t>(b.region));
}

SHAPE_REC sentinel(int32_t x) {
    SHAPE_REC r;
    r.p1 = {x, 0};
    return r;
}

// Records at or beyond a sentinel's x would break the framing, so sort drops them along with
// invalid points.
bool outside_sentinels(const SHAPE_REC& r) {
    return r.p1.is_invalid() || r.p1.x <= k_leading_sentinel_x ||
           r.p1.x >= k_trailing_sentinel_x;
}

} // namespace

int compare_points(const SHAPE_REC& a, const SHAPE_REC& b) {
    if (int c = three_way(a.p1.x, b.p1.x))
        return c;
    return three_way(a.p1.y, b.p1.y);
}

// The link breaks ties, so records of one element at the same point end up next to each other.
int compare_points_then_link(const SHAPE_REC& a, const SHAPE_REC& b) {
    if (int c = compare_points(a, b))
        return c;
    return compare_handles(a.link, b.link);
}

// A table sorted this way is not in x order and must not be given to candidates_in_x_range.
int compare_y_then_x(const SHAPE_REC& a, const SHAPE_REC& b) {
    if (int c = three_way(a.p1.y, b.p1.y))
        return c;
    return three_way(a.p1.x, b.p1.x);
}

int compare_links(const SHAPE_REC& a, const SHAPE_REC& b) {
    return compare_handles(a.link, b.link);
}

int SHAPE_REC_TABLE::begin() {
    // Swapping with an empty vector gives the memory back, which clear() would not do.
    std::vector<SHAPE_REC>().swap(records_);
    records_.push_back(sentinel(k_leading_sentinel_x));
    return 0;
}

int SHAPE_REC_TABLE::end() {
    records_.push_back(sentinel(k_trailing_sentinel_x));
    return count();
}

int SHAPE_REC_TABLE::count() const {
    // Takes off both sentinels, so the number is right only after end(): before it, a leading
    // sentinel and three records count as 2.
    return records_.size() >= 2 ? static_cast<int>(records_.size()) - 2 : 0;
}

int SHAPE_REC_TABLE::truncate_after(const SHAPE_REC* record) {
    // The index comes from pointer arithmetic, so record must point into this table's current
    // storage. A record at index 3 keeps four entries, the leading sentinel included.
    const size_t keep = static_cast<size_t>(record - records_.data()) + 1;
    if (keep < records_.size())
        records_.resize(keep);
    return static_cast<int>(records_.size()) - 2;
}

int SHAPE_REC_TABLE::compact(uint8_t minimum_state) {
    if (records_.size() < 2)
        return 0;
    // Index 0, the leading sentinel, stays. Writing never overtakes reading, so survivors move
    // down in place and keep their order: states 0, 2, 1 with a minimum of 1 leave two records,
    // and the trailing sentinel is written after them.
    size_t out = 1;
    for (size_t i = 1; i + 1 < records_.size(); ++i)
        if (records_[i].state >= minimum_state)
            records_[out++] = records_[i];
    records_[out++] = sentinel(k_trailing_sentinel_x);
    records_.resize(out);
    return count();
}

void SHAPE_REC_TABLE::sort(SHAPE_REC_COMPARE compare) {
    // Stored even if there is nothing to sort, because find must search with the order the table
    // was sorted by.
    compare_ = compare;
    if (records_.size() < 3)
        return;
    auto first = records_.begin() + 1;
    auto last = records_.end() - 1;
    last = std::remove_if(first, last, outside_sentinels);
    records_.erase(last, records_.end() - 1);
    // The iterators are taken afresh because erase invalidated the old ones. The sentinels stay
    // out of the sorted range; ordering by y first could otherwise move them inward, as their y is
    // 0.
    std::sort(records_.begin() + 1, records_.end() - 1,
              [compare](const SHAPE_REC& a, const SHAPE_REC& b) { return compare(a, b) < 0; });
}

SHAPE_REC* SHAPE_REC_TABLE::find(const SHAPE_REC& key) {
    if (!compare_ || records_.size() < 3)
        return nullptr;
    auto first = records_.begin() + 1;
    auto last = records_.end() - 1;
    // Finds the first of several equal records. The pointer returned goes stale once the table
    // grows or is rebuilt.
    auto it = std::lower_bound(first, last, key, [this](const SHAPE_REC& a, const SHAPE_REC& b) {
        return compare_(a, b) < 0;
    });
    return it != last && compare_(*it, key) == 0 ? &*it : nullptr;
}

void SHAPE_REC_TABLE::free() {
    std::vector<SHAPE_REC>().swap(records_);
}

// Both ends are exclusive, and the table must be in x order with its sentinels present. For x
// values 10, 20, 20, 30 and the range 20 to 25 it returns the records at 10 and 30, with the two
// matches between them; if nothing matches, the two are adjacent.
std::pair<SHAPE_REC*, SHAPE_REC*> candidates_in_x_range(SHAPE_REC_TABLE& table, int32_t lo,
                                                        int32_t hi) {
    SHAPE_REC* first = table.data();
    SHAPE_REC* last = first + table.stored() - 1; // the trailing sentinel
    // The first real record with x > hi (the trailing sentinel when none).
    SHAPE_REC* after = std::upper_bound(first + 1, last, hi,
                                        [](int32_t v, const SHAPE_REC& r) { return v < r.p1.x; });
    // The last record below it with x < lo (the leading sentinel when none).
    SHAPE_REC* ge_lo = std::lower_bound(first + 1, after, lo,
                                        [](const SHAPE_REC& r, int32_t v) { return r.p1.x < v; });
    SHAPE_REC* before = ge_lo - 1;
    return {before, after};
}

std::pair<SHAPE_REC*, SHAPE_REC*> candidates_in_x_range(int32_t lo, int32_t hi) {
    return candidates_in_x_range(g_candidate_table, lo, hi);
}

void for_each_candidate(const std::function<void(SHAPE_REC&)>& function) {
    // Written as i + 1 < stored because stored() - 1 would wrap round on a freed, unsigned-sized
    // table.
    for (size_t i = 1; i + 1 < g_candidate_table.stored(); ++i)
        function(g_candidate_table[i]);
}

void sort_candidates() {
    g_candidate_table.sort(compare_points_then_link);
}

// Builds a record for the element under the walk cursor without appending it. Kinds other than pad
// and trace get the link but keep the default points.
SHAPE_REC make_element_rec() {
    SHAPE_REC r;
    r.link = g_walk_cursor;
    const int kind = g_walk_cursor.kind();
    if (kind == KIND_PAD) {
        r.p1 = g_walk_cursor.reference_point_offset();
    } else if (kind == KIND_TRACE) {
        const END_PTS s = g_walk_cursor.segment_offset();
        r.p1 = s.p1;
        r.p2 = s.p2;
    }
    return r;
}

namespace {

ACT_V append_pad_action() {
    SHAPE_REC r;
    r.p1 = r.p2 = g_walk_cursor.reference_point_offset();
    r.link = g_walk_cursor;
    g_candidate_table.append(r);
    return ACT_KEEP;
}

// The actions take no arguments, so the callbacks reach them through this pointer, which is set
// for the length of one walk.
const ELEMENT_REC_CALLBACKS* g_rec_callbacks = nullptr;

template <int KIND> ACT_V call_rec_callback() {
    const ELEMENT_REC_CALLBACKS& c = *g_rec_callbacks;
    const std::function<void()>& f = KIND == KIND_PAD     ? c.pad
                                      : KIND == KIND_TRACE ? c.trace
                                      : KIND == KIND_ARC   ? c.arc
                                                           : c.polygon;
    // A callback left empty means that kind is walked over without effect.
    if (f)
        f();
    return ACT_KEEP;
}

} // namespace

void abort_shape_operation(int code) {
    throw ABORT_JUMP(code);
}

bool collect_pads(bool collect) {
    if (!collect) {
        g_candidate_table.free();
        return false;
    }
    const bool saved_mode = ALL_DCODES_MODE;
    ALL_DCODES_MODE = true;
    g_candidate_table.begin();
    KIND_ACTIONS actions;
    actions.action[KIND_PAD] = append_pad_action;
    // Copied before the walk, so the filter keeps to one slot even if the global changes
    // meanwhile.
    const int32_t slot = g_current_slot[0];
    bool walked = false;
    try {
        walked = run_with_element_filter(g_frame_only != 0, actions,
                                         [slot](REGION* r) { return r->slot == slot; }, 0);
    } catch (...) {
        // The mode is global, so it is restored on the exception path as well as after a normal
        // walk.
        ALL_DCODES_MODE = saved_mode;
        throw;
    }
    ALL_DCODES_MODE = saved_mode;
    if (!walked)
        abort_operation(g_last_error_code ? g_last_error_code : -1);
    const int n = g_candidate_table.end();
    if (n > 0)
        g_candidate_table.sort(compare_points_then_link);
    // Counted again because sort may have dropped records with invalid or out-of-range points, so
    // n above 0 doesn't ensure that any are left.
    return g_candidate_table.count() > 0;
}

// Here the callbacks do the appending, and the result is left unsorted; sort the table before
// using find or a range query.
int collect_element_recs(bool frame_only, const ELEMENT_REC_CALLBACKS& callbacks,
                         const std::function<bool(REGION*)>& filter) {
    g_candidate_table.begin();
    KIND_ACTIONS actions;
    actions.action[KIND_PAD] = call_rec_callback<KIND_PAD>;
    actions.action[KIND_TRACE] = call_rec_callback<KIND_TRACE>;
    actions.action[KIND_ARC] = call_rec_callback<KIND_ARC>;
    actions.action[KIND_POLYGON] = call_rec_callback<KIND_POLYGON>;
    // The previous pointer is put back afterwards, also on an exception, so it doesn't go on
    // referring to the caller's callbacks.
    const ELEMENT_REC_CALLBACKS* saved = g_rec_callbacks;
    g_rec_callbacks = &callbacks;
    bool walked = false;
    try {
        walked = run_with_element_filter(frame_only, actions,
                                         filter ? filter : [](REGION*) { return true; }, 0);
    } catch (...) {
        g_rec_callbacks = saved;
        throw;
    }
    g_rec_callbacks = saved;
    if (!walked)
        abort_operation(g_last_error_code ? g_last_error_code : -1);
    return g_candidate_table.end();
}
