/*
 * Holds the four global element tables and the operations that run over their layers 1 to 255.
 * Clearing, extents and counting stop at the cached highest_layer, so a filled layer above it
 * would be skipped; refresh_highest() recomputes it from the layers' counts. Questions about
 * whether a layer holds data look at all four tables instead.
 */
#include "database/ELEMENT_TABLE.h"

#include "database/EL_COUNTER.h"
#include "database/LAYER_CHOOSER_BASE.h"
#include "database/db_services.h"
#include "database/element_exit.h"
#include "database/selection_moves.h"

ELEMENT_TABLE ELEMENT_TABLES[4] = {ELEMENT_TABLE(0), ELEMENT_TABLE(1), ELEMENT_TABLE(2),
                                   ELEMENT_TABLE(3)};

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool k_frees_for_leak_checks = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
constexpr bool k_frees_for_leak_checks = true;
#else
constexpr bool k_frees_for_leak_checks = false;
#endif
#else
constexpr bool k_frees_for_leak_checks = false;
#endif

bool g_leave_elements_to_exit = false;

// The tables are linked into every program that uses the database; so is this installer.
struct HOOKS_INSTALLER {
    // Runs during static initialisation, after ELEMENT_TABLES, which is defined earlier in this
    // file.
    HOOKS_INSTALLER() { install_database_hooks(); }
} hooks_installer;
} // namespace

ELEMENT_TABLE::ELEMENT_TABLE(int id_) : id(id_) {
    for (int l = 255; l >= 1; --l) {
        layers[l].layer = l;
        layers[l].owner = this;
    }
}

void leave_elements_to_exit() {
    g_leave_elements_to_exit = true;
}

ELEMENT_TABLE::~ELEMENT_TABLE() {
    // Builds with a leak checker ignore the request and still clear the layers, so that elements
    // left behind are not reported as leaks.
    if (g_leave_elements_to_exit && !k_frees_for_leak_checks)
        return;
    for (int l = 255; l >= 1; --l)
        layers[l].clear();
}

ELEMENT_TABLE& ELEMENT_TABLE::next_table() const {
    // The mask wraps round, so table 3 is followed by table 0.
    return ELEMENT_TABLES[(id + 1) & 3];
}

bool ELEMENT_TABLE::is_shown() const {
    return is_table_shown(id);
}

bool is_table_shown(int id) {
    // Odd tables follow the selected bit of the display mask, even ones the unselected bit.
    unsigned bit = (id & 1) ? DISPLAY_SELECTED : DISPLAY_UNSELECTED;
    return id >= 0 && id < 4 && (ELEMENT_DISPLAY_MASK & bit) != 0;
}

bool layer_has_data(int layer) {
    if (layer < 0 || layer > 255)
        return false;
    for (const ELEMENT_TABLE& t : ELEMENT_TABLES)
        if (t.layers[layer].count)
            return true;
    return false;
}

bool is_layer_active_with_data(int layer) {
    return layer_is_visible(layer) && layer_has_data(layer);
}

int ELEMENT_TABLE::find_empty_layer_run(int n) const {
    // Starts above the highest layer of this table and the next, yet tests each candidate in all
    // four tables. With n = 3, both highest layers at 10 and layer 12 filled in another table, 11
    // fails at k = 1, l becomes 12, and the search resumes at 13. Returns 0 when no run is found.
    int l = std::max(highest_layer, next_table().highest_layer);
    for (;;) {
        ++l;
        if (l > 255 - n)
            return 0;
        if (layer_has_data(l))
            continue;
        int k = 1;
        while (k < n && !layer_has_data(l + k))
            ++k;
        if (k == n)
            return l;
        l += k; // continue after the layer in use
    }
}

void ELEMENT_TABLE::refresh_highest() {
    highest_layer = 0;
    for (int l = 255; l >= 1; --l)
        if (layers[l].count) {
            highest_layer = l;
            break;
        }
}

void refresh_highest_layers(unsigned mask) {
    // Bit k selects table k: a mask of 5 refreshes tables 0 and 2.
    for (int k = 0; k < 4; ++k)
        if (mask & (1u << k))
            ELEMENT_TABLES[k].refresh_highest();
}

void ELEMENT_TABLE::clear(bool record_undo) {
    for (int l = highest_layer; l >= 1; --l)
        if (layers[l].count)
            layers[l].delete_elements(record_undo);
    highest_layer = 0;
}

void ELEMENT_TABLE::update_use_counts(bool subtract) {
    // Walks every layer instead of trusting highest_layer, which is only brought up to date
    // afterwards.
    for (int l = 255; l >= 1; --l)
        for (SUBLAYER* s = layers[l].head; s; s = s->next)
            update_list_use_counts(s, subtract);
    refresh_highest();
}

lRECT ELEMENT_TABLE::extent(bool grow, bool visible_only, bool include_scratch) const {
    lRECT r;
    if (visible_only && !is_shown())
        return r;
    for (int l = 1; l <= highest_layer; ++l)
        r.include(layers[l].extent(grow, visible_only, include_scratch));
    return r;
}

lRECT ELEMENT_TABLE::extent(bool grow, bool visible_only, bool include_scratch,
                            const LAYER_CHOOSER_BASE* set) const {
    if (!set)
        return extent(grow, visible_only, include_scratch);
    lRECT r;
    if (visible_only && !is_shown())
        return r;
    for (int l = 1; l <= highest_layer; ++l)
        if (set->contains(l))
            r.include(layers[l].extent(grow, visible_only, include_scratch));
    return r;
}

int ELEMENT_TABLE::count_elements(int limit) const {
    int n = 0;
    for (int l = 1; l <= highest_layer && (limit < 0 || n < limit); ++l)
        n += layers[l].count_elements(limit < 0 ? -1 : limit - n);
    return n;
}
