/*
 * Reads how paint and scratch parts alternate within layers, and moves those parts between layers.
 * Separating and combining both begin as a plan: part moves, layers to vacate and a full set of
 * new descriptors, worked out while the live tables keep their old state. restack then carries out
 * the plan as one undo step by way of the pending tables. The separate and combine commands call
 * deselect_all before planning, because parts are looked up in tables 0 and 1 alone. A part's
 * polarity is the parity of its number, inverted by the layer's Scratch bit, so code that changes
 * one must account for the other.
 */
#include "layers_dcodes/polarity_layers.h"

#include "database/ELEMENT_TABLE.h"
#include "database/LYDESC.h"
#include "database/UNDO_NODE.h"
#include "database/db_lengths.h"
#include "database/db_services.h"
#include "database/element_engine.h"
#include "database/element_insert.h"
#include "database/layer_operations.h"
#include "database/layer_sets.h"
#include "database/selection_moves.h"
#include "database/undo_layer_payloads.h"
#include "database/undo_recording.h"
#include "foundation/BUSY_GUARD.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "layers_dcodes/layer_data_ops.h"

#include <algorithm>
#include <array>
#include <map>

namespace {

// The parts of a layer by number, tables 0 and 1 together.
std::map<int, std::vector<SUBLAYER*>> layer_parts(int layer) {
    // The map keeps part numbers ascending, which callers rely on to meet the polarity runs in
    // order. Sublayers without groups are skipped, so an empty map means the layer has nothing to
    // move.
    std::map<int, std::vector<SUBLAYER*>> parts;
    for (int t = 0; t < 2; ++t)
        for (SUBLAYER* s = ELEMENT_TABLES[t].layers[layer].head; s; s = s->next)
            if (s->first)
                parts[s->number].push_back(s);
    return parts;
}

// Appends the groups of `from` to the end of `into`'s list (the caller unlinks `from`).
void merge_part_into(SUBLAYER& into, SUBLAYER& from) {
    REGION** tail = &into.first;
    while (*tail)
        tail = &(*tail)->next;
    // Each group points back at its part; without this they would still name the part that is
    // about to be unlinked.
    for (REGION* r = from.first; r; r = r->next)
        r->holder = &into;
    *tail = from.first;
    // The groups now hang on the other list, so this part must no longer reach them when it is
    // unlinked.
    from.first = nullptr;
}

// Looks at raw parity only. A caller that needs the effective polarity compares the result with
// the layer's Scratch bit, as combine_ranges does.
bool is_scratch_number(int number) {
    return (number & 1) == 0;
}

// Where each part of a layer goes: (layer, part number) by table and sublayer.
struct PART_MOVE {
    SUBLAYER* part;
    // The table the part comes from, 0 or 1; restack adds 2 to address the matching pending table.
    int table;
    int layer;
    int number;
};

// Moves the planned parts in one undo step with the descriptors given to every layer 1 to 255;
// every layer a part leaves is recorded and emptied, every destination is such a layer or empty.
// The step's payload is the change (kind and sets, undo_layer_payloads.h) with the descriptors.
void restack(const std::vector<PART_MOVE>& moves, const std::vector<int>& sources,
             const std::array<LYDESC, 256>& descriptors, int kind, const LAYER_CHOOSER_BASE& first,
             const LAYER_CHOOSER_BASE* second = nullptr) {
    UndoStepScope step;
    // Recorded before anything moves, while LAYER_DESCRIPTORS still holds the values that Undo has
    // to bring back.
    undo_record_layer_change(kind, first, second);
    for (const int s : sources)
        for (int t = 0; t < 2; ++t)
            if (ELEMENT_TABLES[t].layers[s].has_data())
                undo_record_layer(&ELEMENT_TABLES[t].layers[s], 1);
    // Parts wait in the pending tables because a destination may itself be a layer still to be
    // vacated: when 3 goes to 4 and 4 goes to 5, a direct move would mix the two.
    for (const PART_MOVE& m : moves)
        move_region_list(ELEMENT_TABLES[m.table + 2].layers[m.layer].get_sublayer(m.number), m.part,
                         true);
    for (int l = 1; l <= 255; ++l)
        LAYER_DESCRIPTORS[l] = descriptors[static_cast<size_t>(l)];
    refresh_highest_layers(15);
    commit_pending_swapped(false, true, false);
    refresh_highest_layers(3);
    g_view_dirty = 1;
    g_db_services.mark_data_changed();
}

std::array<LYDESC, 256> current_descriptors() {
    std::array<LYDESC, 256> d;
    for (int l = 0; l < 256; ++l)
        d[static_cast<size_t>(l)] = LAYER_DESCRIPTORS[l];
    return d;
}

// reset_layer_desc works on the live entry, so that entry is saved, reset, copied and put back.
// The caller gets the defaults while the live table ends up unchanged.
LYDESC default_descriptor(int layer) {
    const LYDESC keep = LAYER_DESCRIPTORS[layer];
    reset_layer_desc(layer);
    LYDESC d = LAYER_DESCRIPTORS[layer];
    LAYER_DESCRIPTORS[layer] = keep;
    return d;
}

// Separates the layers of the set; false (nothing changed) when there is no room. The ranges
// of the layers split receive their places.
bool separate_layers(const LAYER_CHOOSER_BASE& set, std::vector<LAYER_RANGE>* ranges) {
    const int high = highest_layer_in_use();
    // Places needed so far: one for every layer, empty ones too, plus one for each switch of a
    // layer in the set. With a highest layer of 3 and two switches in layer 2 it runs 1, 4, 5.
    int running = 0;
    for (int l = 1; l <= high; ++l) {
        // Counting also fuses equal-numbered parts within a list. Doing this for the whole set
        // here means the counts in the planning loop find nothing left to fuse, so no part already
        // collected there gets unlinked.
        running += 1 + (set.contains(l) ? layer_switch_count(l) : 0);
        if (running > 255) {
            report_error(194, l, layer_switch_count(l));
            return false;
        }
    }
    std::vector<PART_MOVE> moves;
    std::vector<int> sources;
    std::vector<LAYER_RANGE> made;
    std::array<LYDESC, 256> descriptors = current_descriptors();
    // The next free destination, never below s. If layer 2 holds parts 1, 2 and 3, they go to
    // layers 2, 3 and 4, and old layer 3 lands on 5.
    int d = 1;
    for (int s = 1; s <= high; ++s, ++d) {
        const auto parts = layer_parts(s);
        // A layer without switches still qualifies when its lowest part is even: it stays one
        // layer, but its part becomes number 1.
        const bool split =
            set.contains(s) && (layer_switch_count(s) > 0 || layer_starts_with_scratch(s));
        if (!split) {
            // Layers below the first split keep their place and need neither a move nor an undo
            // image.
            if (d != s) {
                sources.push_back(s);
                for (const auto& [number, list] : parts)
                    for (SUBLAYER* p : list)
                        moves.push_back({p, p->table_id(), d, number});
                descriptors[static_cast<size_t>(d)] = LAYER_DESCRIPTORS[s];
            }
            continue;
        }
        sources.push_back(s);
        // The first run is renumbered to 1. If it was even, its parity flips, so the Scratch bit
        // is toggled to keep the effective polarity.
        LYDESC copy = LAYER_DESCRIPTORS[s];
        if (layer_starts_with_scratch(s))
            copy.state ^= LAYER_SCRATCH;
        // Index of the current polarity run. Parts 1, 3 and 4 make two runs: 1 and 3 share layer
        // d, and 4 goes to d + 1.
        int k = 0;
        int previous = 0;
        for (const auto& [number, list] : parts) {
            if (previous && is_scratch_number(number) != is_scratch_number(previous))
                ++k;
            previous = number;
            for (SUBLAYER* p : list)
                moves.push_back({p, p->table_id(), d + k, 1});
        }
        for (int j = 0; j <= k; ++j) {
            LYDESC next = copy;
            // Every run carries number 1, so the alternation between neighbouring runs has to move
            // into the Scratch bit.
            if (j & 1)
                next.state ^= LAYER_SCRATCH;
            descriptors[static_cast<size_t>(d + j)] = next;
        }
        if (k > 0)
            made.push_back({d, d + k});
        d += k;
    }
    // Places the layers left behind at the top get their defaults.
    for (int l = d; l <= high; ++l)
        descriptors[static_cast<size_t>(l)] = default_descriptor(l);
    // Leaving here avoids an undo step that changes nothing; this still counts as success.
    if (sources.empty())
        return true;
    // The ranges are kept as two sets whose k-th members pair up, which works because they are
    // made in ascending order without overlap.
    LAYER_CHOOSER_BASE starts, ends;
    for (const LAYER_RANGE& r : made) {
        starts.set(r.first, true);
        ends.set(r.last, true);
    }
    restack(moves, sources, descriptors, k_undo_separated, starts, &ends);
    if (ranges)
        ranges->insert(ranges->end(), made.begin(), made.end());
    return true;
}

// Combines each range into its first layer and closes the gaps above.
void combine_ranges(const std::vector<LAYER_RANGE>& ranges) {
    // The ranges must be ascending and disjoint, since a single index walks them alongside the
    // layers.
    const int high = highest_layer_in_use();
    std::vector<PART_MOVE> moves;
    std::vector<int> sources;
    std::array<LYDESC, 256> descriptors = current_descriptors();
    // How many layers have vanished so far, which is how far down a later layer moves. Combining
    // 2-4 makes it 2, so layer 5 goes to 3.
    int removed = 0;
    size_t next_range = 0;
    for (int l = 1; l <= high; ++l) {
        if (next_range < ranges.size() && l == ranges[next_range].first) {
            const LAYER_RANGE r = ranges[next_range++];
            const int to = r.first - removed;
            // The last part number used in the merged layer, 0 before the first part.
            int top = 0;
            for (int m = r.first; m <= r.last; ++m) {
                sources.push_back(m);
                const bool inverted = (LAYER_DESCRIPTORS[m].state & LAYER_SCRATCH) != 0;
                for (const auto& [number, list] : layer_parts(m)) {
                    // Effective polarity, needed because the merged layer has its Scratch bit
                    // cleared and numbers alone must then tell paint from scratch.
                    const bool scratch = is_scratch_number(number) != inverted;
                    // A part of the same polarity as the last one joins its number; a change takes
                    // the next. Three layers that are paint, scratch, paint give 1, 2, 3. The
                    // second increment serves a merged layer that begins with scratch, which
                    // starts at 2.
                    if (top == 0 || is_scratch_number(top) != scratch) {
                        ++top;
                        if (is_scratch_number(top) != scratch)
                            ++top;
                    }
                    for (SUBLAYER* p : list)
                        moves.push_back({p, p->table_id(), to, top});
                }
            }
            LYDESC merged = LAYER_DESCRIPTORS[r.first];
            merged.state &= static_cast<uint8_t>(~LAYER_SCRATCH);
            descriptors[static_cast<size_t>(to)] = merged;
            removed += r.last - r.first;
            l = r.last;
            continue;
        }
        if (removed) {
            sources.push_back(l);
            for (const auto& [number, list] : layer_parts(l))
                for (SUBLAYER* p : list)
                    moves.push_back({p, p->table_id(), l - removed, number});
            descriptors[static_cast<size_t>(l - removed)] = LAYER_DESCRIPTORS[l];
        }
    }
    // Closing the gaps frees as many places at the top as were removed: with a highest layer of 6
    // and two removed, 5 and 6 return to defaults.
    for (int l = high - removed + 1; l <= high; ++l)
        descriptors[static_cast<size_t>(l)] = default_descriptor(l);
    LAYER_CHOOSER_BASE combined;
    for (const LAYER_RANGE& r : ranges)
        for (int l = r.first; l <= r.last; ++l)
            combined.set(l, true);
    restack(moves, sources, descriptors, k_undo_combined, combined);
}

CString range_text(const LAYER_RANGE& r) {
    CString text;
    if (r.first == r.last)
        text.Format("%d", r.first);
    else
        text.Format("%d-%d", r.first, r.last);
    return text;
}

} // namespace

// Parts 1, 2, 3 give 2 and parts 1, 3 give 0. Building the array can fuse equal-numbered parts, so
// sublayer pointers taken earlier may no longer be in the list.
int layer_switch_count(int layer) {
    if (layer < 1 || layer > 255)
        return 0;
    return SUBL_ARRAY(LAYER_CHOOSER_BASE::range_of(layer, layer), false).count_switches();
}

// Judges the raw number and ignores the Scratch bit, so a layer with the bit set and a lone part 1
// gives false.
bool layer_starts_with_scratch(int layer) {
    if (layer < 1 || layer > 255)
        return false;
    const auto parts = layer_parts(layer);
    return !parts.empty() && is_scratch_number(parts.begin()->first);
}

CString layer_polarity_text(int layer) {
    CString text;
    int letters = 0;
    int previous = 0;
    for (const auto& [number, list] : layer_parts(layer)) {
        if (previous && is_scratch_number(number) == is_scratch_number(previous))
            continue;
        previous = number;
        // Reached only when a twelfth run begins, so exactly eleven runs print without the dots.
        if (letters == 11) {
            text += " ...";
            break;
        }
        if (letters++)
            text += " ";
        text += is_scratch_number(number) ? "S" : "P";
    }
    return text;
}

bool any_layer_needs_separation() {
    for (int l = highest_layer_in_use(); l >= 1; --l)
        if (layer_switch_count(l) > 0 || layer_starts_with_scratch(l))
            return true;
    return false;
}

LAYER_RANGE board_layer_run(int layer, int* inactive) {
    if (inactive)
        *inactive = 0;
    // The pointer also selects the mode: with it the starting layer must be active, without it
    // having data is enough.
    const auto passes = [&](int l) {
        return inactive ? is_layer_active_with_data(l) : layer_has_data(l);
    };
    if (layer < 1 || layer > 255 || !passes(layer))
        return {};
    const LYDESC& d = LAYER_DESCRIPTORS[layer];
    // Compares with the starting layer, not the nearest neighbour, and leaves visibility out so
    // that the loops can report an invisible layer that otherwise fits.
    const auto belongs = [&](int l) {
        return LAYER_DESCRIPTORS[l].bnum == d.bnum && layer_has_data(l) &&
               ((LAYER_DESCRIPTORS[l].state ^ d.state) & LAYER_NEGATIVE) == 0;
    };
    LAYER_RANGE run{layer, layer};
    while (run.first > 1 && belongs(run.first - 1)) {
        if (inactive && !LAYER_DESCRIPTORS[run.first - 1].is_visible()) {
            *inactive = run.first - 1;
            break;
        }
        --run.first;
    }
    while (run.last < 255 && belongs(run.last + 1)) {
        if (inactive && !LAYER_DESCRIPTORS[run.last + 1].is_visible()) {
            // The lower neighbour was stored first and wins when both ends stop at an invisible
            // layer.
            if (*inactive == 0)
                *inactive = run.last + 1;
            break;
        }
        ++run.last;
    }
    return run;
}

bool has_combinable_layers() {
    for (int l = highest_layer_in_use(); l >= 2; --l)
        if (is_layer_active_with_data(l) && is_layer_active_with_data(l - 1) &&
            LAYER_DESCRIPTORS[l].bnum == LAYER_DESCRIPTORS[l - 1].bnum)
            return true;
    return false;
}

CString layer_ranges_text(const std::vector<LAYER_RANGE>& ranges) {
    CString text;
    for (const LAYER_RANGE& r : ranges) {
        if (!text.IsEmpty())
            text += ", ";
        text += range_text(r);
    }
    return text;
}

int separate_one_layer(int layer) {
    if (layer < 1 || layer > 255)
        return -1;
    BUSY_GUARD busy(1);
    deselect_all();
    std::vector<LAYER_RANGE> ranges;
    if (!separate_layers(LAYER_CHOOSER_BASE::range_of(layer, layer), &ranges))
        return -1;
    if (!ranges.empty()) {
        show_status("Layer %d separated into %s", layer, range_text(ranges.front()).GetString());
        // Only one layer was in the set, so the front range is the whole result: 2 to 4 returns 3.
        return ranges.front().last - ranges.front().first + 1;
    }
    // The descriptor is read after restack, so the bit already describes the renumbered part.
    show_status("Normalized layer %d. It is now a %s layer.", layer,
                (LAYER_DESCRIPTORS[layer].state & LAYER_SCRATCH) ? "scratch" : "paint");
    return 1;
}

int separate_all_layers() {
    BUSY_GUARD busy(1);
    deselect_all();
    const int high = highest_layer_in_use();
    LAYER_CHOOSER_BASE set;
    int total = 0;
    for (int l = 1; l <= high; ++l)
        if (const int n = layer_switch_count(l); n > 0) {
            set.set(l, true);
            total += n;
        }
    // Each switch costs one more layer: highest layer 250 with 6 switches would need 256. Testing
    // the total first gives this message instead of the per-layer one in separate_layers.
    if (high + total > 255) {
        report_error(149, 255);
        return -1;
    }
    if (!separate_layers(set, nullptr))
        return -1;
    CString what = describe(set, false);
    what.MakeLower();
    show_status("Separated %s", what.GetString());
    return set.count();
}

int combine_at_layer(int layer) {
    int inactive = 0;
    const LAYER_RANGE run = board_layer_run(layer, &inactive);
    if (run.empty() || run.last == run.first)
        return -1;
    // The layer named here lies just outside the run; the question comes before anything is
    // changed.
    if (inactive && !ask_continue("Layer %d is invisible and will not be combined", inactive))
        return -1;
    BUSY_GUARD busy(1);
    deselect_all();
    combine_ranges({run});
    show_status("Layers %s combined into layer %d", range_text(run).GetString(), run.first);
    return run.last - run.first + 1;
}

int combine_all_board_layers() {
    BUSY_GUARD busy(1);
    deselect_all();
    std::vector<LAYER_RANGE> ranges;
    const int high = highest_layer_in_use();
    for (int l = 1; l < high; ++l) {
        // Passing null leaves visibility out, so invisible layers are combined too and no question
        // is asked.
        const LAYER_RANGE run = board_layer_run(l, nullptr);
        if (!run.empty() && run.last > run.first) {
            ranges.push_back(run);
            // Skipping to the end of the run keeps the ranges ascending and disjoint, as
            // combine_ranges requires.
            l = run.last;
        }
    }
    if (ranges.empty())
        return 0;
    combine_ranges(ranges);
    show_status("Combined: %s", layer_ranges_text(ranges).GetString());
    return static_cast<int>(ranges.size());
}

int expose_scratch(int layer) {
    if (layer < 1 || layer > 255)
        return 0;
    clear_pending_tables();
    const SUBLAYER* first = ELEMENT_TABLES[0].layers[layer].head;
    if (!first || (first->number & 1) != 0)
        return 0;
    // Starts inverted so that the first real extent replaces it; if no group has one it stays
    // inverted and nothing is added.
    lRECT box(INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN);
    for (const REGION* r = first->first; r; r = r->next) {
        const lRECT e = r->extent(true, false);
        if (e.is_inverted())
            continue;
        box = lRECT(std::min(box.xmin, e.xmin), std::min(box.ymin, e.ymin),
                    std::max(box.xmax, e.xmax), std::max(box.ymax, e.ymax));
    }
    if (box.is_inverted())
        return 0;
    // The sums are made in 64 bits and then clamped, so growing a box near the coordinate limit
    // cannot overflow.
    const int64_t grow = to_db_units(10.0);
    const auto clamp = [](int64_t v) {
        return int32_t(std::clamp<int64_t>(v, -1000000000, 1000000000));
    };
    const lRECT paint(clamp(box.xmin - grow), clamp(box.ymin - grow), clamp(box.xmax + grow),
                      clamp(box.ymax + grow));
    // Nothing has been committed yet, so a refusal here leaves no undo step behind.
    if (store_polygons_pending(new lPOLYGROUP(lPOLY(paint)), layer, 1) == 0)
        return 0;
    undo_step(true);
    commit_pending_to(false, true, false);
    undo_step(false);
    g_view_dirty = 1;
    g_db_services.mark_data_changed();
    show_status("Exposed layer %d", layer);
    return 1;
}

SUBL_ARRAY::SUBL_ARRAY(const LAYER_CHOOSER_BASE& set, bool active_only) {
    for (int t = 0; t < 2; ++t) {
        if (active_only && !is_table_shown(t))
            continue;
        for (int layer = 1; layer <= 255; ++layer) {
            if (!set.contains(layer) ||
                !(active_only ? is_layer_active_with_data(layer) : layer_has_data(layer)))
                continue;
            LAYER_DATA& data = ELEMENT_TABLES[t].layers[layer];
            // Parts of one number in one list become one part.
            for (SUBLAYER* s = data.head; s && s->next;) {
                SUBLAYER* next = s->next;
                if (next->number != s->number) {
                    s = next;
                    continue;
                }
                // s stays where it is after a merge, so three or more neighbours with one number
                // all end up in it. This has to finish before pointers are collected below, or
                // parts_ would keep unlinked parts.
                merge_part_into(*s, *next);
                data.unlink_sublayer(next);
            }
            for (SUBLAYER* s = data.head; s; s = s->next)
                parts_.push_back(s);
        }
    }
    // Table 0 was collected first, and the stable sort keeps its part ahead of table 1's when
    // layer and number are equal.
    std::stable_sort(parts_.begin(), parts_.end(), [](const SUBLAYER* a, const SUBLAYER* b) {
        const int la = a->layer(), lb = b->layer();
        return la != lb ? la < lb : a->number < b->number;
    });
}

int SUBL_ARRAY::count_switches() const {
    int switches = 0;
    for (size_t i = 1; i < parts_.size(); ++i)
        if ((parts_[i - 1]->number ^ parts_[i]->number) & 1)
            ++switches;
    return switches;
}

bool next_range(LAYER_RANGE& cursor, const LAYER_RANGE_SET& ranges) {
    // An untouched cursor starts the search from 0; later calls go on from the end of the previous
    // range.
    int first = cursor.first == INT32_MAX ? 0 : cursor.last;
    if (!ranges.starts.next(first))
        return false;
    // Starting one below lets a one-layer range find its end at first itself. With starts 2, 6 and
    // ends 3, 8 the cursor becomes 2-3, then 6-8.
    int last = first - 1;
    if (!ranges.ends.next(last))
        last = first;
    cursor = {first, last};
    return true;
}

CString layer_ranges_text(const LAYER_RANGE_SET& ranges) {
    std::vector<LAYER_RANGE> list;
    LAYER_RANGE cursor;
    while (next_range(cursor, ranges))
        list.push_back(cursor);
    return layer_ranges_text(list);
}

int first_empty_layer_from(int layer) {
    const int high = highest_layer_in_use();
    for (int l = std::max(layer, 1); l < high; ++l)
        if (!layer_has_data(l))
            return l;
    return 0;
}

// Parts 1, 3, 4, 6 become 1 and 4: the earlier part keeps its number and absorbs the next. Only
// neighbours in this one list are compared.
bool merge_adjacent_same_parity(LAYER_DATA& layer) {
    bool merged = false;
    for (SUBLAYER* s = layer.head; s && s->next;) {
        SUBLAYER* next = s->next;
        if ((s->number ^ next->number) & 1) {
            s = next;
            continue;
        }
        merge_part_into(*s, *next);
        layer.unlink_sublayer(next);
        merged = true;
    }
    return merged;
}

void shift_layer_sublayers(int delta, int layer) {
    if (layer < 0 || layer > 255)
        return;
    for (int t = 0; t < 2; ++t)
        ELEMENT_TABLES[t].layers[layer].renumber_sublayers(delta);
}

// Parts 2, 3 with the bit clear become 1, 2 with it set, still scratch then paint. Both changes
// must happen together, as either one alone would swap the two polarities.
void flip_layer_polarity_numbering(int layer) {
    if (layer < 1 || layer > 255)
        return;
    shift_layer_sublayers(-1, layer);
    LAYER_DESCRIPTORS[layer].state ^= LAYER_SCRATCH;
}
