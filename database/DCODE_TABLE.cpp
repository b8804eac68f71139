/*
 * Keeps the global table of D codes: fixed slots that hold number, aperture and use counts, and an
 * index of number and slot pairs sorted by number and closed by a terminator. Lookups search the
 * index and then go to the slot, so a slot stays put while index positions shift with each
 * insertion or removal. New D codes go through get_or_create_dcode, which checks the number, takes
 * a free slot and inserts the pair. On top of that, find_or_make_dcode searches for a suitable
 * aperture or defines one, and records the resulting slot as the current one. Failure is mostly
 * signalled by k_no_dcode_slot, whose entry is a sentinel with number 0.
 */
#include "database/DCODE_TABLE.h"
#include "database/dcode_table_batch.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "database/aperture_primitives.h"
#include "database/aperture_text.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"

constinit DCODE_TABLE g_dcode_table;
DcodePair g_active_dcode;
int g_current_dcode_slot = k_no_dcode_slot;
int g_new_element_dcode = k_no_dcode_slot;
int g_fill_dcode_interior = k_no_dcode_slot;
int g_dcodes_changed = 0;

namespace {

DCODE_TABLE& T() {
    return g_dcode_table;
}

// Position of the first pair whose number is at least `number`.
int lower_position(int number) {
    // The search needs the pairs in ascending number order, which index_insert and the removals
    // preserve. The result is count when every number is smaller.
    const DcodeIndexPair* begin = T().index;
    const DcodeIndexPair* end = T().index + T().count;
    return static_cast<int>(
        std::lower_bound(begin, end, number,
                         [](const DcodeIndexPair& p, int n) { return p.number < n; }) -
        begin);
}

// Gives the entry behind k_no_dcode_slot number 0, no uses and the shape k_shape_none, so reading
// it through that slot yields neutral values.
void set_sentinel() {
    DIX_DESC& s = T().entries[k_no_dcode_slot];
    s.number = 0;
    s.flashes = s.traces = s.arcs = 0;
    s.aperture.reset(k_shape_undefined);
    s.aperture.shape = k_shape_none;
}

void remove_pair_at(int pos) {
    DCODE_TABLE& t = T();
    // The copy runs up to and including index[count], so the terminator moves down with the pairs.
    std::copy(t.index + pos + 1, t.index + t.count + 1, t.index + pos);
    --t.count;
}

// A fresh slot: the first whose number is 0; null (and error 7) when all 10000 are taken.
DIX_DESC* allocate_slot(int number) {
    for (int s = 0; s < k_dcode_slots; ++s) {
        DIX_DESC& e = T().entries[s];
        // A slot with number 0 can still be held by a transcode link, so both must be clear.
        // Leftover markers are wiped here because remove_dcode does not touch them.
        if (e.number == 0 && !e.transcode_link) {
            e.markers = 0;
            e.flashes = e.traces = e.arcs = 0;
            e.aperture.reset(k_shape_undefined);
            e.transcode_link = nullptr;
            e.number = number;
            return &e;
        }
    }
    report_error(7);
    return nullptr;
}

bool aperture_same_for_table(const APERTURE& a, const APERTURE& b) {
    if (!a.same_as(b, 0))
        return false;
    // For custom shapes the macro names must match too, ignoring case. A missing macro header on
    // either side counts as different, so the caller copies the aperture again.
    if (a.shape == k_shape_custom) {
        const S_HEADER* ha = a.macro_header();
        const S_HEADER* hb = b.macro_header();
        return ha && hb && CString(ha->name).CompareNoCase(hb->name) == 0;
    }
    return true;
}

} // namespace

// Maps an aperture pointer back to its owning entry by address. A pointer outside the slot array,
// or one inside it that is not exactly an entry's aperture member, gives null.
DIX_DESC* DCODE_TABLE::entry_of_aperture(const APERTURE* a) {
    const auto* base = reinterpret_cast<const uint8_t*>(entries);
    const auto* p = reinterpret_cast<const uint8_t*>(a);
    if (p < base || p >= base + sizeof(entries))
        return nullptr;
    const size_t slot = static_cast<size_t>(p - base) / sizeof(DIX_DESC);
    return &entries[slot].aperture == a ? &entries[slot] : nullptr;
}

void DIX_DESC::set_aperture(const APERTURE& a) {
    // Skipping an equal aperture avoids needless copying; otherwise the copy is made under this
    // entry's own number.
    if (aperture_same_for_table(aperture, a))
        return;
    aperture.copy_from(a, false, number);
}

bool check_dcode_number(int number) {
    if (number >= k_min_dcode_number && number <= k_max_dcode_number)
        return true;
    report_error(18, number);
    return false;
}

int dcode_index_position(int number) {
    const int pos = lower_position(number);
    // A missing number gives count, the terminator's position, so callers must compare with count
    // before using the pair.
    return pos < T().count && T().index[pos].number == number ? pos : T().count;
}

int dcode_slot_of(int number) {
    const int pos = dcode_index_position(number);
    return pos < T().count ? T().index[pos].slot : k_no_dcode_slot;
}

DIX_DESC* find_dcode(int number) {
    const int slot = dcode_slot_of(number);
    return slot == k_no_dcode_slot ? nullptr : &T().entries[slot];
}

APERTURE* find_dcode_aperture(int number) {
    DIX_DESC* e = find_dcode(number);
    return e ? &e->aperture : nullptr;
}

int first_dcode_number() {
    return T().index[0].number;
}

bool dcode_unused(int number) {
    const DIX_DESC* e = find_dcode(number);
    return !e || !e->is_used();
}

bool dcode_has_size(int number) {
    const DIX_DESC* e = find_dcode(number);
    if (!e)
        return false;
    const APERTURE& a = e->aperture;
    if (a.shape == k_shape_blanked || a.shape == k_shape_fill || a.shape == k_shape_undefined)
        return false;
    const lPOINT s = a.get_size(false);
    // The smaller side decides: an aperture with one side 0 has no size.
    return std::min(s.x, s.y) != 0;
}

const APERTURE* aperture_of_slot(int32_t slot) {
    if (slot < 0 || slot >= k_dcode_slots)
        return nullptr;
    // Only the range is checked, so a free slot also gives its aperture, reset to undefined, and
    // not null.
    return &T().entries[slot].aperture;
}

bool dcode_slot_is_blanked(int slot) {
    return slot >= 0 && slot < k_no_dcode_slot &&
           T().entries[slot].aperture.shape == k_shape_blanked;
}

void index_insert(int number, DIX_DESC* entry) {
    DCODE_TABLE& t = T();
    // The slot must be found from the entry's address, since the entry may not be in the index
    // yet.
    const int slot = t.slot_of(entry);
    entry->number = number;
    const int pos = lower_position(number);
    // A number already listed keeps its single pair, which is redirected to the new slot; the
    // index never holds a number twice.
    if (pos < t.count && t.index[pos].number == number) {
        t.index[pos].slot = slot;
        return;
    }
    if (t.count >= k_dcode_slots)
        return;
    // Moves the tail and the terminator up one place, back to front because source and target
    // overlap. For 10, 20 and an insertion of 15 at position 1, the pair of 20 goes to position 2
    // and the terminator to 3.
    std::copy_backward(t.index + pos, t.index + t.count + 1, t.index + t.count + 2);
    t.index[pos] = {number, slot};
    ++t.count;
}

int find_or_add_dcode_slot(int number) {
    const int slot = dcode_slot_of(number);
    if (slot != k_no_dcode_slot)
        return slot;
    DIX_DESC* e = allocate_slot(number);
    if (!e)
        return k_no_dcode_slot;
    // Allocation alone does not make a D code findable; only this insertion does.
    index_insert(number, e);
    return T().slot_of(e);
}

bool get_or_create_dcode(int* slot, int number) {
    if (!check_dcode_number(number))
        return false;
    const int s = find_or_add_dcode_slot(number);
    // The caller's slot is also written when the table is full, then with k_no_dcode_slot; an
    // invalid number leaves it untouched.
    if (slot)
        *slot = s;
    return s != k_no_dcode_slot;
}

DIX_DESC* get_or_create_dcode_rec(int number) {
    int slot;
    return get_or_create_dcode(&slot, number) ? &T().entries[slot] : nullptr;
}

DIX_DESC* allocate_dcode_entry(int number) {
    return allocate_slot(number);
}

bool define_dcode(const APERTURE& aperture, int number) {
    DIX_DESC* e = get_or_create_dcode_rec(number);
    if (!e)
        return false;
    // Defining an identical aperture again succeeds without a copy.
    if (!aperture_same_for_table(e->aperture, aperture))
        e->aperture.copy_from(aperture, false, number);
    return true;
}

bool redefine_dcode(int number, const APERTURE& aperture) {
    DIX_DESC* e = find_dcode(number);
    // The user is asked only when elements use the D code and the aperture really changes. A
    // refusal leaves it as it was; an unknown number is simply created.
    if (e && e->is_used() && !e->aperture.same_as(aperture, 0) && !ask_warning(12, 1, number))
        return false;
    return define_dcode(aperture, number);
}

void remove_dcode(DIX_DESC* e) {
    if (!e)
        return;
    DCODE_TABLE& t = T();
    const int pos = dcode_index_position(e->number);
    // The slot is compared because an entry outside the index can carry the same number as an
    // indexed one; that other pair must stay. The index is handled first, since the number is
    // cleared below.
    if (pos < t.count && t.index[pos].slot == t.slot_of(e))
        remove_pair_at(pos);
    e->flashes = e->traces = e->arcs = 0;
    e->number = 0;
    e->transcode_link = nullptr;
    e->aperture.reset(k_shape_undefined);
}

void remove_dcodes(const std::vector<DIX_DESC*>& entries) {
    DCODE_TABLE& t = T();
    // Marks the slots to drop and compacts the index in one pass, instead of shifting the tail
    // once per removed entry. The kept pairs stay in order.
    std::vector<char> going(k_dcode_slots, 0);
    for (DIX_DESC* e : entries)
        if (e)
            going[t.slot_of(e)] = 1;
    int kept = 0;
    for (int pos = 0; pos < t.count; ++pos)
        if (!going[t.index[pos].slot])
            t.index[kept++] = t.index[pos];
    // Moves the terminator behind the last kept pair; it must be read before count changes.
    t.index[kept] = t.index[t.count];
    t.count = kept;
    for (DIX_DESC* e : entries) {
        if (!e)
            continue;
        e->flashes = e->traces = e->arcs = 0;
        e->number = 0;
        e->transcode_link = nullptr;
        e->aperture.reset(k_shape_undefined);
    }
}

bool free_dcode_if_unused(int slot) {
    if (slot < 0 || slot >= k_no_dcode_slot)
        return false;
    DIX_DESC& e = T().entries[slot];
    if (e.is_used())
        return false;
    // The last remaining D code keeps its number and index pair and only loses its aperture, so
    // freeing slots one by one does not empty the table.
    if (T().count == 1 && T().index[0].slot == slot)
        e.aperture.reset(k_shape_undefined);
    else
        remove_dcode(&e);
    return true;
}

void clear_dcode_table() {
    DCODE_TABLE& t = T();
    set_sentinel();
    for (int pos = t.count - 1; pos >= 0; --pos) {
        DIX_DESC& e = t.entries[t.index[pos].slot];
        e.aperture.reset(k_shape_undefined);
        e.number = 0;
    }
    // Transcoding duplicates are not in the index; free them as well. No element is left to
    // count in any slot, in the index or not.
    for (int s = 0; s < k_dcode_slots; ++s) {
        DIX_DESC& e = t.entries[s];
        e.flashes = e.traces = e.arcs = 0;
        if (e.number || e.transcode_link) {
            e.aperture.reset(k_shape_undefined);
            e.number = 0;
            e.transcode_link = nullptr;
        }
        e.markers = 0;
    }
    t.count = 0;
    t.index[0] = k_dcode_index_terminator;
    // All slots are free now, so D10 lands in slot 0 as a placeholder, the slot that
    // drop_placeholder_dcode looks at.
    define_dcode(APERTURE(), 10);
}

void drop_placeholder_dcode() {
    DCODE_TABLE& t = T();
    DIX_DESC& e = t.entries[0];
    // The placeholder goes only when another D code exists, nothing uses it and it was never given
    // a real shape.
    if (t.count > 1 && e.number && !e.is_used() &&
        (e.aperture.shape == k_shape_undefined || e.aperture.shape == k_shape_none))
        remove_dcode(&e);
}

namespace {

// Removes the listed entries (by number); keep_last stops before the last D code.
int remove_numbers(const std::vector<int>& numbers, bool keep_last, bool only_unused) {
    int removed = 0;
    for (int n : numbers) {
        // Checked before each removal, so one D code survives. With 10, 11 and 12 all listed in
        // that order, 10 and 11 go and 12 stays.
        if (keep_last && T().count <= 1)
            break;
        DIX_DESC* e = find_dcode(n);
        if (!e || (only_unused && e->is_used()))
            continue;
        remove_dcode(e);
        ++removed;
    }
    return removed;
}

// Collects numbers before anything is removed, so that remove_numbers can shift the index without
// disturbing this loop.
std::vector<int> numbers_where(const std::function<bool(const DIX_DESC&)>& pred) {
    std::vector<int> out;
    for (int pos = 0; pos < T().count; ++pos) {
        const DIX_DESC& e = T().entries[T().index[pos].slot];
        if (pred(e))
            out.push_back(e.number);
    }
    return out;
}

} // namespace

int delete_dcodes_by_markers(uint32_t mask, uint32_t value) {
    return remove_numbers(
        numbers_where([&](const DIX_DESC& e) { return ((e.markers & mask) & 0xFF) == value; }),
        true, false);
}

int delete_unused_dcodes_in_set(const std::set<int>& numbers) {
    // Used D codes are passed over, but the last D code is not protected here: the table can
    // become empty.
    return remove_numbers(std::vector<int>(numbers.begin(), numbers.end()), false, true);
}

int delete_unused_dcodes_where(const std::function<bool(const DIX_DESC&)>& predicate) {
    return remove_numbers(numbers_where(predicate), false, true);
}

int keep_only_dcodes_in_set(const std::set<int>& numbers) {
    // Removes D codes outside the set even when they are used. If none is in the set, the one with
    // the highest number remains.
    return remove_numbers(
        numbers_where([&](const DIX_DESC& e) { return numbers.count(e.number) == 0; }), true,
        false);
}

void dcode_iter_seek(DcodeIter& it, int number) {
    int pos = 0;
    while (pos < T().count && T().index[pos].number < number)
        ++pos;
    it.position = pos;
    // No entry is current until the first dcode_iter_next, which takes the pair at this position:
    // the first number not below the request.
    it.entry = nullptr;
}

bool dcode_iter_next(DcodeIter& it) {
    if (it.position < 0 || it.position >= T().count)
        return false;
    it.entry = &T().entries[T().index[it.position].slot];
    // The position already points past the entry handed out, so a loop can simply call again.
    ++it.position;
    return true;
}

bool dcode_iter_next_flagged(DcodeIter& it, uint32_t mask) {
    while (dcode_iter_next(it))
        if (mask == 0 || (it.entry->markers & mask))
            return true;
    return false;
}

bool dcode_iter_next_used(DcodeIter& it) {
    while (dcode_iter_next(it))
        if (it.entry->is_used() && it.entry->aperture.shape != k_shape_blanked)
            return true;
    return false;
}

void dcode_pair_from_slot(DcodePair& pair, int slot) {
    pair.slot = slot;
    pair.number = slot >= 0 && slot <= k_no_dcode_slot ? T().entries[slot].number : 0;
}

void for_each_dcode(const std::function<void(DIX_DESC&)>& fn) {
    // The count is read again after each call: the callback may remove entries.
    for (int pos = 0; pos < T().count; ++pos)
        fn(T().entries[T().index[pos].slot]);
}

void clear_dcode_flags(uint32_t mask) {
    for (auto& e : T().entries)
        e.markers &= ~mask;
}

void clear_all_dcode_flags() {
    // Covers the low 16 marker bits and restarts the count of generated definitions.
    clear_dcode_flags(0xFFFF);
    g_dcodes_changed = 0;
}

int next_free_dcode_number(int request) {
    if (T().count >= k_dcode_slots)
        return 0;
    int n = std::max(request, 10);
    // Walks up while numbers are consecutive: with 10, 11 and 13 in the table, a request of 10
    // gives 12. Requests below 10 start at 10, although lower numbers are valid.
    for (int pos = lower_position(n); pos < T().count && T().index[pos].number == n; ++pos)
        ++n;
    return n <= k_max_dcode_number ? n : 0;
}

int next_free_or_unused_dcode_number(int request) {
    const int n = next_free_dcode_number(request);
    if (n)
        return n;
    // Only reached when no free number was found; the number returned then belongs to an existing
    // D code that the caller may redefine.
    for (int pos = 0; pos < T().count; ++pos) {
        const DIX_DESC& e = T().entries[T().index[pos].slot];
        if (!e.is_used() && !e.transcode_link)
            return e.number;
    }
    return 0;
}

int first_unused_dcode_number_from(int request) {
    int n = std::max(request, 10);
    for (; n < k_max_dcode_number; ++n)
        if (dcode_unused(n))
            return n;
    return k_max_dcode_number;
}

int neighbour_free_dcode_number(int number) {
    const int pos = dcode_index_position(number);
    if (pos >= T().count)
        return next_free_dcode_number(10); // not in the table: the first free number
    // Prefers the number below. In a table of 10, 11 and 15, 15 gives 14, while 11 has 10 directly
    // below and gives 12.
    const bool below_free = pos == 0 ? number > 10 : T().index[pos - 1].number < number - 1;
    if (below_free && number - 1 >= k_min_dcode_number)
        return number - 1;
    // For the last D code, index[pos + 1] is the terminator, which is why it has to be kept up to
    // date.
    if (number + 1 < T().index[pos + 1].number && number + 1 <= k_max_dcode_number)
        return number + 1;
    return next_free_dcode_number(10);
}

DIX_DESC* find_identical_dcode(const APERTURE& aperture, int start, uint32_t mask) {
    DcodeIter it;
    dcode_iter_seek(it, start);
    // Mask 0 accepts every entry. Transcoding duplicates are skipped, and sizes are compared with
    // a tolerance of 0.01, where define_dcode compares with 0.
    while (dcode_iter_next_flagged(it, mask))
        if (!it.entry->transcode_link && it.entry->aperture.same_as(aperture, 0.01))
            return it.entry;
    return nullptr;
}

namespace {

DIX_DESC* find_nearest(const APERTURE& a, int32_t t, bool not_larger) {
    DIX_DESC* best = nullptr;
    int64_t best_d = INT64_MAX;
    // For shapes whose Y value is not a length, Y is left out of the distance.
    const bool y_length = !(shape_flags(a.shape) & k_sf_y_not_length);
    DcodeIter it;
    dcode_iter_seek(it, 0);
    while (dcode_iter_next(it)) {
        DIX_DESC* e = it.entry;
        if (e->transcode_link || e->aperture.shape != a.shape || e->aperture.rotation != a.rotation)
            continue;
        // Differences are taken in 64 bits so that extreme sizes cannot overflow.
        const int64_t dx = int64_t(e->aperture.x) - a.x;
        const int64_t dy = y_length ? int64_t(e->aperture.y) - a.y : 0;
        if (not_larger ? (dx > 0 || dy > 0) : false)
            continue;
        // The larger deviation counts: for 100 x 50, an entry of 103 x 48 is at distance 3. The
        // tolerance applies only without not_larger; with it, any distance is accepted as long as
        // neither side is larger.
        const int64_t d = std::max(std::llabs(dx), std::llabs(dy));
        if (!not_larger && d > t)
            continue;
        // On a tie the later entry in number order wins.
        if (d <= best_d) {
            best_d = d;
            best = e;
        }
        // Nothing can be nearer than 0, so the first exact match wins, unlike other ties.
        if (d == 0)
            break;
    }
    return best;
}

// Takes D code s, or while it is used the next number up, and defines the aperture there.
int define_at_first_unused(const APERTURE& a, int s) {
    int n = std::max(s, k_min_dcode_number);
    // An existing but unused D code is accepted and its aperture overwritten. Past the highest
    // number, get_or_create_dcode refuses and reports error 18.
    while (n <= k_max_dcode_number && !dcode_unused(n))
        ++n;
    int slot;
    if (!get_or_create_dcode(&slot, n))
        return k_no_dcode_slot;
    define_generated_dcode(slot, a);
    return slot;
}

int define_at(const APERTURE& a, int n) {
    int slot;
    // When next_free_dcode_number found nothing it passes 0, which is rejected here as an invalid
    // number.
    if (!get_or_create_dcode(&slot, n))
        return k_no_dcode_slot;
    define_generated_dcode(slot, a);
    return slot;
}

int slot_or_none(const DIX_DESC* e) {
    return e ? T().slot_of(e) : k_no_dcode_slot;
}

} // namespace

int find_or_make_dcode(const APERTURE& a, int mode, int s, int32_t t) {
    int slot = k_no_dcode_slot;
    const DIX_DESC* found = nullptr;
    switch (mode) {
    case 0:
        // Mask 1 limits the search to entries marked by define_generated_dcode, so an identical D
        // code without that mark is not reused.
        found = find_identical_dcode(a, 0, 1);
        slot = found ? slot_or_none(found) : define_at_first_unused(a, s);
        break;
    case 1:
        // Modes 1 and 2 only search; they define nothing and may end with no slot.
        slot = slot_or_none(find_nearest(a, t, false));
        break;
    case 2:
        slot = slot_or_none(find_nearest(a, t, true));
        break;
    case 3:
        found = find_identical_dcode(a, 0, 0);
        // Modes 3 and 5 put a new aperture on a number without an entry, while 4 and 6 may take
        // over an unused D code. Modes 3 and 4 search the whole table, 5 and 6 only from s
        // upwards.
        slot = found ? slot_or_none(found) : define_at(a, next_free_dcode_number(s));
        break;
    case 4:
        found = find_identical_dcode(a, 0, 0);
        slot = found ? slot_or_none(found) : define_at_first_unused(a, s);
        break;
    case 5:
        found = find_identical_dcode(a, s, 0);
        slot = found ? slot_or_none(found) : define_at(a, next_free_dcode_number(s));
        break;
    case 6:
        found = find_identical_dcode(a, s, 0);
        slot = found ? slot_or_none(found) : define_at_first_unused(a, s);
        break;
    case 7:
        // Like mode 1, but defines the aperture when nothing lies within the tolerance.
        found = find_nearest(a, t, false);
        slot = found ? slot_or_none(found) : define_at_first_unused(a, s);
        break;
    case 9: {
        DcodeIter it;
        dcode_iter_seek(it, s);
        // The shape alone decides here; sizes and rotation are ignored.
        while (dcode_iter_next(it))
            if (!it.entry->transcode_link && it.entry->aperture.shape == a.shape) {
                found = it.entry;
                break;
            }
        slot = found ? slot_or_none(found) : define_at(a, next_free_dcode_number(s));
        break;
    }
    default:
        break;
    }
    // Also set after a failed search, so the current slot can become k_no_dcode_slot.
    g_current_dcode_slot = slot;
    return slot;
}

int find_or_make_dcode_for(const APERTURE& aperture, int mode, int start, int32_t tolerance,
                           int32_t snap_step, bool quiet) {
    APERTURE copy(aperture);
    int slot = k_no_dcode_slot;
    bool ok = true;
    // Snapping works on a copy, so the error text below shows the aperture as requested. Mode 9
    // skips it because sizes do not matter there. A snap result of 0 ends the request before any
    // search.
    if (mode != 9 && snap_step != 0 && copy.snap_sizes(snap_step) == 0)
        ok = false;
    if (ok)
        slot = find_or_make_dcode(copy, mode, start, tolerance);
    if (slot == k_no_dcode_slot && !quiet)
        report_error(94, "generate", aperture.columns_text_spaced().GetString());
    return slot;
}

bool get_dcode_slot_for(int* slot, const APERTURE& aperture, int mode, int start, bool quiet) {
    const int s = find_or_make_dcode(aperture, mode, start, 0);
    if (slot)
        *slot = s;
    if (s == k_no_dcode_slot && !quiet)
        report_error(94, "generate", aperture.columns_text_spaced().GetString());
    return s != k_no_dcode_slot;
}

bool get_fill_dcode_slot(int start, int kind, int identifier) {
    APERTURE fill;
    fill.reset(k_shape_fill);
    // A fill has no size, so x and y carry the identifier and the kind instead.
    fill.x = identifier;
    fill.y = kind;
    int slot;
    if (!get_dcode_slot_for(&slot, fill, 5, start, false))
        return false;
    (kind == 2 ? g_fill_dcode_interior : g_new_element_dcode) = slot;
    return true;
}

int get_default_fill_dcode(int start) {
    APERTURE fill;
    fill.reset(k_shape_fill);
    fill.x = 0;
    fill.y = 0;
    int slot = k_no_dcode_slot;
    get_dcode_slot_for(&slot, fill, 5, start, false);
    // Stored even when the request failed; new elements then get k_no_dcode_slot.
    g_new_element_dcode = slot;
    return slot;
}

bool select_aperture_dcode(int mode, const APERTURE& aperture) {
    int slot;
    if (!get_dcode_slot_for(&slot, aperture, mode, 1000, false))
        return false;
    // Number and slot are set together, and only on success; a failure keeps the previous active D
    // code.
    g_active_dcode = {T().entries[slot].number, slot};
    return true;
}

DIX_DESC* select_current_dcode(DcodePair& pair, int number) {
    int slot;
    if (!get_or_create_dcode(&slot, number))
        return nullptr;
    pair = {number, slot};
    return &T().entries[slot];
}

int dcode_for_aperture_or_fail(const APERTURE& aperture, int start, IDcodeMessageSink* sink) {
    const int slot = find_or_make_dcode(aperture, 3, start, 0);
    if (slot != k_no_dcode_slot)
        return slot;
    const CString text = aperture.columns_text_spaced();
    // The lines below use sink, so this path relies on throw_error not returning.
    if (!sink)
        throw_error("Cannot process shape %s", text.GetString());
    CString message;
    message.Format("Cannot process shape %s", text.GetString());
    // The text is passed as an argument, not as the format, so a percent sign in it is printed as
    // it stands.
    sink->message("%s", message.GetString());
    return k_no_dcode_slot;
}

void define_generated_dcode(int slot, const APERTURE& aperture) {
    if (slot < 0 || slot >= k_no_dcode_slot)
        return;
    DIX_DESC& e = T().entries[slot];
    e.set_aperture(aperture);
    // Counts every call with a valid slot, even if the aperture was already equal. The marker set
    // next is what mode 0 of find_or_make_dcode searches for.
    ++g_dcodes_changed;
    e.markers |= 1;
}
