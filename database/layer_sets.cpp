/*
 * Turns texts, type codes, number lists and predicates into layer sets or ranges, words such sets
 * for messages, and walks over layers. The init functions empty the set before they set bits, so
 * its earlier content is lost. Many results depend on shared state: the layer descriptors, the
 * highest layers of tables 0 and 1, ALL_LAYERS_MODE and the current layer. A LAYER_ITER takes its
 * end from that state in init, and its next methods then move the cursor up to that end.
 */
#include "database/layer_sets.h"

#include "database/ELEMENT_TABLE.h"
#include "database/LYDESC.h"
#include "database/db_services.h"
#include "database/kind_actions.h"
#include "database/via_span.h"
#include "foundation/DC_RANGE.h"
#include "foundation/messages.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <strings.h>

namespace {

bool span_is_valid(const LAYER_RANGE& span) {
    return span.first >= 0 && span.last != INT32_MIN && span.first <= span.last;
}

} // namespace

bool is_all_prefix(const char* text) {
    if (!text)
        return false;
    CString t(text);
    t.Trim();
    // An empty or blank text passes too, because comparing zero characters finds no difference.
    // The length limit rejects longer words such as "Allx".
    return t.GetLength() <= 3 && strncasecmp(t, "All", static_cast<size_t>(t.GetLength())) == 0;
}

int highest_layer_in_use() {
    return std::max(ELEMENT_TABLES[0].highest_layer, ELEMENT_TABLES[1].highest_layer);
}

bool parse_layer_range(LAYER_RANGE& range, const char* text) {
    if (!text)
        return false;
    if (is_all_prefix(text)) {
        // The upper end is the highest layer at the time of the call, so the range does not follow
        // layers that are filled later.
        range = {1, highest_layer_in_use()};
        return true;
    }
    DC_RANGE r;
    if (!r.parse(text) || r.first < 0 || r.first > r.last || r.last > 255)
        return false;
    range = {r.first, r.last};
    return true;
}

LAYER_RANGE layer_range_from_text(const char* text) {
    LAYER_RANGE range;
    if (!parse_layer_range(range, text))
        return LAYER_RANGE();
    return range;
}

LAYER_RANGE all_layers_range() {
    return {1, highest_layer_in_use()};
}

// Without a copper layer the first loop runs past the end and the result is empty: with 4 as the
// highest layer it is {5, 4}. Callers must allow for first > last.
LAYER_RANGE copper_layers_range() {
    LAYER_RANGE r = all_layers_range();
    while (r.first <= r.last && !is_copper_layer(r.first))
        ++r.first;
    while (r.last >= r.first && !is_copper_layer(r.last))
        --r.last;
    return r;
}

bool check_layer_number(int n) {
    if (n >= 1 && n <= 255)
        return true;
    report_error(158, n);
    return false;
}

void add_range(LAYER_CHOOSER_BASE& set, const LAYER_RANGE& range) {
    // The limits are clamped to the 256 bits of a set, so a wider range is cut and one with first
    // > last adds nothing.
    for (int l = std::max(range.first, 0); l <= std::min(range.last, 255); ++l)
        set.set(l, true);
}

void init_from_text(LAYER_CHOOSER_BASE& set, const char* text) {
    const int base = set.base;
    set.init_from_range(LAYER_RANGE(), base);
    if (!text)
        return;
    if (is_all_prefix(text)) {
        // Here "All" fills every bit, whereas parse_layer_range would stop at the highest layer in
        // use. That is why the prefix is tested before any item is parsed.
        set.init_from_range({0, 255}, base);
    } else {
        const CString all(text);
        int pos = 0;
        for (;;) {
            const int comma = all.Find(',', pos);
            const CString item = comma < 0 ? all.Mid(pos) : all.Mid(pos, comma - pos);
            LAYER_RANGE range;
            // A bad item spoils the whole set, so that a typing error never acts on a guess.
            if (is_all_prefix(item) || !parse_layer_range(range, item)) {
                set.init_from_range(LAYER_RANGE(), base);
                return;
            }
            add_range(set, range);
            if (comma < 0)
                break;
            pos = comma + 1;
        }
    }
    // Base 0 has no layer 0, but both "All" and an item such as "0-3" set that bit. With base -1
    // it stays, because 0 is a board layer number.
    if (base == 0)
        set.set(0, false);
}

void init_from_types(LAYER_CHOOSER_BASE& set, int type, ...) {
    std::vector<uint8_t> types;
    va_list args;
    va_start(args, type);
    // The closing -1 is the only end mark, so a call without it would read beyond its arguments. A
    // first argument of -1 gives an empty set.
    for (int t = type; t != -1; t = va_arg(args, int))
        types.push_back(static_cast<uint8_t>(t));
    va_end(args);
    init_from_type_list(set, types);
}

void init_from_type_list(LAYER_CHOOSER_BASE& set, const std::vector<uint8_t>& types) {
    set.init_from_range(LAYER_RANGE(), 0);
    for (int l = 1; l <= 255; ++l)
        if (std::find(types.begin(), types.end(), LAYER_DESCRIPTORS[l].type) != types.end())
            set.set(l, true);
}

void init_from_numbers(LAYER_CHOOSER_BASE& set, const std::vector<int>& numbers) {
    set.init_from_range(LAYER_RANGE(), 0);
    // Zero and negative numbers are skipped, and a repeated number changes nothing.
    for (int n : numbers)
        if (n >= 1)
            set.set(n, true);
}

void init_from_board_layer_set(LAYER_CHOOSER_BASE& set, const LAYER_CHOOSER_BASE& board_layers) {
    set.init_from_range(LAYER_RANGE(), 0);
    for (int l = 1; l <= 255; ++l)
        if (board_layers.contains(LAYER_DESCRIPTORS[l].bnum))
            set.set(l, true);
}

// Layers that share a board layer number fall on the same bit, so the result can count fewer
// members than the source set.
void init_board_layers_of(LAYER_CHOOSER_BASE& set, const LAYER_CHOOSER_BASE& layers) {
    set.init_from_range(LAYER_RANGE(), -1);
    for (int l = 1; l <= 255; ++l)
        if (layers.contains(l))
            set.set(LAYER_DESCRIPTORS[l].bnum, true);
}

void init_board_layers_where(LAYER_CHOOSER_BASE& set, bool (*predicate)(int layer)) {
    set.init_from_range(LAYER_RANGE(), -1);
    for (int l = 1; l <= 255; ++l)
        if (predicate(l))
            set.set(LAYER_DESCRIPTORS[l].bnum, true);
}

LAYER_CHOOSER_BASE all_board_layers() {
    LAYER_CHOOSER_BASE set;
    // The predicate accepts every layer, so descriptors of layers without data contribute their
    // numbers too.
    init_board_layers_where(set, [](int) { return true; });
    return set;
}

LAYER_CHOOSER_BASE selected_layers() {
    LAYER_CHOOSER_BASE set;
    set.init_from_range(LAYER_RANGE(), 0);
    const ELEMENT_TABLE& selected = ELEMENT_TABLES[1];
    for (int l = 1; l <= selected.highest_layer; ++l)
        if (selected.layers[l].is_shown())
            set.set(l, true);
    return set;
}

LAYER_CHOOSER_BASE via_layers_at_board_layer(int extra, int b) {
    LAYER_CHOOSER_BASE set;
    set.init_from_range(LAYER_RANGE(), 0);
    // The extra layer goes in untested: it need not be a via layer, be visible or hold data.
    if (extra > 0)
        set.set(extra, true);
    for (int l = 1; l <= 255; ++l) {
        const LYDESC& d = LAYER_DESCRIPTORS[l];
        if (!d.is_via() || !is_layer_active_with_data(l))
            continue;
        const LAYER_RANGE span = layer_via_span(d);
        // For b = 3 a span of 2 to 5 counts. A via layer without a valid span counts only with
        // board layer number 2 or 4, directly beside b.
        if (span_is_valid(span) ? (span.first <= b && b <= span.last)
                                : (d.bnum == b - 1 || d.bnum == b + 1))
            set.set(l, true);
    }
    return set;
}

std::vector<int> via_layers_from_outer_copper(bool upper) {
    std::vector<int> layers;
    int copper = 0;
    // Zero can stand for "not found yet" because layers start at 1; the loop ends at the first
    // match, so later layers of that type have no effect.
    for (int l = 1; l <= 255 && !copper; ++l)
        if (LAYER_DESCRIPTORS[l].type == (upper ? k_lt_cpu : k_lt_cpl))
            copper = l;
    if (!copper)
        return layers;
    const int bnum = LAYER_DESCRIPTORS[copper].bnum;
    for (int l = 1; l <= 255; ++l) {
        const LAYER_RANGE span = layer_via_span(LAYER_DESCRIPTORS[l]);
        // Only the span decides here; unlike in via_layers_at_board_layer, neither visibility nor
        // data is tested.
        if (span_is_valid(span) && (upper ? span.first : span.last) == bnum)
            layers.push_back(l);
    }
    return layers;
}

int find_or_add_named_layer(const char* name, int start) {
    for (int l = 1; l <= 254; ++l) {
        if (LAYER_DESCRIPTORS[l].name == name) {
            set_layer_flags(l, true, LAYER_VISIBLE);
            return l;
        }
    }
    // A layer counts as free by its lack of data alone, so one that already has a name but no data
    // can be taken and renamed.
    const int l = first_free_layer(start);
    if (l == 0) {
        // Naming a layer that holds data would merge the new data into it.
        show_error("No free layer for \"%s\": every layer from %d to 255 holds data", name,
                   std::clamp(start, 1, 255));
        return 0;
    }
    LYDESC& d = LAYER_DESCRIPTORS[l];
    d.assign_name(name);
    d.type = k_lt_oth;
    // The bit is added with OR, so the other state flags of the reused layer survive.
    d.state |= LAYER_VISIBLE;
    return l;
}

CString describe(const LAYER_CHOOSER_BASE& set, bool capital) {
    const int n = set.count();
    if (n == 0)
        return capital ? "No layers" : "no layers";
    CString text = capital ? "Layer" : "layer";
    // The plural follows the number of members, not of ranges: "1-3" is one range but three
    // layers.
    if (n >= 2)
        text += "s";
    return text + " " + set.to_text();
}

CString describe_capitalised(const LAYER_CHOOSER_BASE& set) {
    return describe(set, true);
}

CString describe_board_layers(const LAYER_CHOOSER_BASE& set, bool capital) {
    CString text = capital ? "Board layer" : "board layer";
    if (set.count() >= 2)
        text += "s";
    return text + " " + set.to_text();
}

int mark_picked(const LAYER_CHOOSER_BASE& set) {
    set_layer_flags_from_set(LAYER_PICKED, set);
    return set.count();
}

int count_layers_where(bool (*predicate)(int layer)) {
    int n = 0;
    for (int l = 255; l >= 1; --l)
        if (predicate(l))
            ++n;
    return n;
}

int layer_of_board_layer(int b) {
    for (int l = 1; l <= 255; ++l)
        if (LAYER_DESCRIPTORS[l].bnum == b)
            return l;
    return 0;
}

// The bounds are type codes and both are included; the lowest layer number wins, not the lowest
// type.
int first_layer_of_types(int lo, int hi) {
    const int last = highest_layer_in_use();
    for (int l = 1; l <= last; ++l) {
        const int t = LAYER_DESCRIPTORS[l].type;
        if (t >= lo && t <= hi && is_layer_active_with_data(l))
            return l;
    }
    return 0;
}

bool first_layer_of_types_out(int lo, int hi, int* layer) {
    *layer = first_layer_of_types(lo, hi);
    return *layer != 0;
}

int first_free_layer(int start) {
    // A start beyond the last layer still asks about layer 255.
    for (int l = std::clamp(start, 1, 255); l <= 255; ++l)
        if (!layer_has_data(l))
            return l;
    return 0;
}

void for_each_layer_desc(const std::function<void(int layer, LYDESC& desc)>& fn) {
    for (int l = 1; l <= 255; ++l)
        fn(l, LAYER_DESCRIPTORS[l]);
}

bool is_current_active_layer(int layer) {
    return layer == g_db_services.current_layer() && layer_desc(layer).is_visible();
}

bool is_operation_layer(int layer) {
    // The range test stands first so that a number outside 1 to 255 never indexes the descriptors.
    return layer >= 1 && layer <= 255 && LAYER_DESCRIPTORS[layer].is_visible() &&
           (ALL_LAYERS_MODE || layer == g_db_services.current_layer());
}

// In all-layers mode the range is trimmed to the first and last visible layers. With 6 as the
// highest layer and 2, 3 and 5 visible it becomes {2, 5}; hidden layer 4 is still inside, so users
// of the range must test each layer.
int init_operation_layer_range() {
    if (!ALL_LAYERS_MODE) {
        const int current = g_db_services.current_layer();
        g_op_layer_range = {current, current};
        return current;
    }
    // At least 1, so empty tables still give a range of one layer. If no layer is visible, first
    // stays equal to last and the range names a hidden layer.
    int last = std::max(1, highest_layer_in_use());
    int first = last;
    for (int l = 1; l <= last; ++l) {
        if (LAYER_DESCRIPTORS[l].is_visible()) {
            first = l;
            break;
        }
    }
    while (last > first && !LAYER_DESCRIPTORS[last].is_visible())
        --last;
    g_op_layer_range = {first, last};
    return last;
}

void LAYER_ITER::init(int table) {
    if (!ALL_LAYERS_MODE) {
        last = g_db_services.current_layer();
        // One step below the end, so that the next call tests exactly the current layer and the
        // one after it finds nothing.
        current = last - 1;
        return;
    }
    last = table == 4 ? highest_layer_in_use() : ELEMENT_TABLES[table].highest_layer;
    current = 0;
}

// The cursor moves before the test, so a found layer is not visited twice. After a false result
// current equals last without having matched, so it must not be used as a find; further calls stay
// false until init runs again.
bool LAYER_ITER::next_where(bool (*predicate)(int layer)) {
    while (current < last) {
        ++current;
        if (predicate(current))
            return true;
    }
    return false;
}

bool LAYER_ITER::next_active() {
    return next_where([](int l) { return layer_desc(l).is_visible(); });
}
bool LAYER_ITER::next_with_data() {
    return next_where(layer_has_data);
}
bool LAYER_ITER::next_active_with_data() {
    return next_where(is_layer_active_with_data);
}
bool LAYER_ITER::next_picked() {
    return next_where(is_layer_picked);
}
bool LAYER_ITER::next_in_board_layer() {
    return next_where(
        [](int l) { return is_in_current_board_layer(l) && is_layer_active_with_data(l); });
}

int LAYER_ITER::next_operation_layer(bool scoped) {
    // The scoped form does not ask for data, so empty layers can be returned. The unscoped form
    // ignores the mode in its test, but the limits set by init still apply.
    return next_where(scoped ? is_operation_layer : is_layer_active_with_data) ? current : 0;
}

int count_bits_in_byte(uint8_t byte) {
    int n = 0;
    // Each round clears the lowest set bit, so the loop runs once per set bit: 0xB0 becomes 0xA0,
    // 0x80 and 0, which gives 3.
    for (; byte; byte &= static_cast<uint8_t>(byte - 1))
        ++n;
    return n;
}
