// Services shared by the quote form's measurement, query, layer, editing and rout verbs: the
// threshold reader, element and layer texts, the progress scope, per-layer answers, commits with
// a count, layer-state changes and the finding lines.

#include "automation/quote_data.h"

#include "database/DBP.h"
#include "database/ELEMENT_TABLE.h"
#include "database/LYDESC.h"
#include "database/REGION.h"
#include "database/element_counts.h"
#include "database/layer_names.h"
#include "database/selection_moves.h"
#include "database/sr_blocks.h"
#include "editing/text_commands.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/progress.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "polysets/GRP_QT.h"

#include <cmath>

// Reads the error length first and the warning length second, the order in which the checks'
// arguments are given. Equal lengths are accepted; an error length of 0 or 1, or a warning length
// below the error length, throws.
LENGTH_RANGE next_length_range() {
    const int32_t error = next_nonneg_length();
    const int32_t warning = next_nonneg_length();
    if (!(warning >= error && error > 1))
        throw_error("Bad or missing arguments");
    LENGTH_RANGE range;
    // Lengths from 21 up are lowered by 2 and smaller ones kept: 100 and 150 become 98 and 148,
    // while 20 stays 20. The check above keeps both results positive, so the unsigned casts lose
    // nothing.
    range.error = uint32_t(error >= 21 ? error - 2 : error);
    range.warning = uint32_t(warning >= 21 ? warning - 2 : warning);
    return range;
}

CString layer_name_or_default(int layer) {
    const CString& name = layer_desc(layer).name;
    if (!name.IsEmpty())
        return name;
    CString text;
    text.Format("Layer%d", layer);
    return text;
}

CString element_text(const DBP& element) {
    // Must come first, as the region is dereferenced next.
    if (element.empty())
        return "?";
    const int kind = element.region->effective_kind();
    static const char* const k_names[] = {"Pad",  "Trace",     "Arc", "Polygon",
                                          "Path", "Component", "S&R", "Text"};
    CString text = kind >= 0 && kind < 8 ? k_names[kind] : "?";
    text += ", ";
    // The word comes from the region's effective kind but the coordinates from the element's own
    // kind, so the two can differ.
    switch (element.kind()) {
    case KIND_PAD: {
        const lPOINT p = element.reference_point_offset();
        text += format_xy(p.x, p.y);
        break;
    }
    case KIND_TRACE:
    case KIND_ARC: {
        const END_PTS s = element.segment_offset();
        text += format_xy(s.p1.x, s.p1.y) + ", " + format_xy(s.p2.x, s.p2.y);
        break;
    }
    default:
        text += format_box(element.extent(false));
        break;
    }
    return text;
}

int count_layer_set_elements(const LAYER_CHOOSER_BASE& layers, int limit) {
    return count_elements_limited(3, layers, limit);
}

VERB_PROGRESS::VERB_PROGRESS(const LAYER_CHOOSER_BASE& layers, int threshold) {
    // Decided before the scope is made, which takes the flag. Reaching the threshold is enough: at
    // 1000, a count of 1000 shows the dialog and 999 does not.
    with_dialog_ = count_layer_set_elements(layers, threshold) >= threshold;
    scope_ = std::make_unique<PROGRESS_SCOPE>("Please Wait --- Computing", with_dialog_, true);
}

// Defined here because destroying the owned PROGRESS_SCOPE needs its full type.
VERB_PROGRESS::~VERB_PROGRESS() = default;

// Call this before reporting a layer's findings, since append_finding takes the layer number from
// quote. The format receives one string, the layer's name or number; null leaves the progress
// prefix alone.
void start_layer(int layer, const char* progress_format) {
    if (quote)
        quote->set_current_layer(layer);
    if (progress_format)
        progress_set_prefix(progress_format, layer_name_or_number(layer).GetString());
}

int commit_with_count(const char* verb) {
    const int count = commit_pending_swapped(false, true, false);
    if (verb)
        report_operation_count(count, nullptr, verb);
    return count;
}

// Any count but zero marks the layer polygons stale, yet only a positive one answers true.
bool commit_and_mark(const char* verb) {
    const int count = commit_with_count(verb);
    if (count != 0)
        g_layer_polygons_stale = 1;
    return count > 0;
}

void refresh_layer_display() {
    if (g_quote_hooks.refresh_layers)
        g_quote_hooks.refresh_layers();
    else if (g_quote_hooks.redraw_view)
        g_quote_hooks.redraw_view();
}

// Other state bits are kept: state 5 with mask 2 becomes 7 when on, and with mask 4 becomes 1 when
// off. The display is refreshed once, after the loop, and only if some layer changed.
bool set_layers_state(const LAYER_CHOOSER_BASE& layers, uint8_t mask, bool on) {
    bool changed = false;
    for (int layer = 1; layer <= 255; ++layer) {
        if (!layers.contains(layer))
            continue;
        LYDESC& desc = layer_desc(layer);
        const uint8_t state = on ? uint8_t(desc.state | mask) : uint8_t(desc.state & ~mask);
        if (state != desc.state) {
            desc.state = state;
            changed = true;
        }
    }
    if (changed)
        refresh_layer_display();
    return changed;
}

void append_layer_answers(const LAYER_CHOOSER_BASE& layers,
                          const std::function<CString(int layer)>& text_of) {
    // The text is passed as an argument, not as the format, so a percent sign in it is harmless.
    for (int layer = 1; layer <= 255; ++layer)
        if (layers.contains(layer))
            append_answer("%d, %s\n", layer, text_of(layer).GetString());
}

bool append_point_answer(bool error, const lPOINT& p) {
    // Both coordinates at the largest int32 value mean there is no point; nothing is written and
    // the answer is true.
    if (p.x == 0x7FFFFFFF && p.y == 0x7FFFFFFF)
        return true;
    lRECT box;
    box.xmin = box.xmax = p.x;
    box.ymin = box.ymax = p.y;
    return append_box_answer(error, box);
}

bool append_point_warning(const lPOINT& p) {
    return append_point_answer(false, p);
}

CString place_text(const END_PTS& place) {
    // Only p1.x is tested, for the extreme value of either sign that marks an unset place.
    if (place.p1.x == 2147483647 || place.p1.x == -2147483647)
        return "0,0,0,0";
    return format_xy(place.p1.x, place.p1.y) + ", " + format_xy(place.p2.x, place.p2.y);
}

// Only counted lines can return false, by passing on the result of append_counted_answer. Without
// a quote the layer is written as 0.
bool append_finding(bool error, bool counted, const END_PTS& place) {
    const char* word = error ? "Error" : "Warning";
    const int layer = quote ? quote->current_layer : 0;
    if (counted)
        return append_counted_answer("%s, %d, %s\n", word, layer, place_text(place).GetString());
    append_answer("%s, %d, %s\n", word, layer, place_text(place).GetString());
    return true;
}

// The layer must be set before the polygons are fetched, and the tree built after them.
void layer_copper(GRP_QT& set, int layer) {
    set.layer = uint32_t(layer);
    get_layer_polygons(set);
    set.build_tree();
}

LAYER_SELECTION_SCOPE::LAYER_SELECTION_SCOPE(const LAYER_CHOOSER_BASE& layers) : layers_(layers) {
    select_all(false);
    move_layers(layers_, 1, 0, false, false);
}

// Mirrors the constructor's move_layers call with the two numbers swapped, so change both
// together. The selection held before the scope is not restored.
LAYER_SELECTION_SCOPE::~LAYER_SELECTION_SCOPE() {
    move_layers(layers_, 0, 1, false, false);
}

void flatten_layer_blocks(const LAYER_CHOOSER_BASE& layers) {
    bool any = false;
    for (int layer = 1; layer <= 255; ++layer)
        if (layers.contains(layer))
            while (explode_sr_blocks_in_layer(layer, 0, false, false))
                any = true;
    if (any)
        g_layer_polygons_stale = 1;
    if (!any_text_blocks(0, false))
        return;
    // Must stay a named variable: its destructor has to run after ungroup_selected_text, which
    // works on the selection.
    LAYER_SELECTION_SCOPE selected(layers);
    int strokes = 0;
    ungroup_selected_text(strokes);
}
