/*
 * Builds the rows and the starting selection of the layer pickers from layer sets and the layer
 * descriptors, and reads back a typed combo entry. The row builders return plain data with one
 * selected flag per row. Two functions also write through their arguments: layer_select_rows
 * narrows the candidate set to what it selected, and layer_combo_items corrects the selected layer
 * to one that is listed.
 */
#include "layers_dcodes/layer_pickers.h"

#include "database/ELEMENT_TABLE.h"
#include "database/LYDESC.h"
#include "database/layer_names.h"
#include "database/layer_types.h"

#include <cctype>
#include <cstdlib>

CString layer_select_row_text(int layer) {
    const LYDESC& d = LAYER_DESCRIPTORS[layer];
    return format_string("%2d) B%d (%s) %s", layer, int(d.bnum),
                         layer_type_abbrev(d.type).GetString(), layer_name(layer).GetString());
}

std::vector<LAYER_PICKER_ROW> layer_select_rows(LAYER_CHOOSER_BASE* candidates, int single,
                                                int excluded, const LAYER_CHOOSER_BASE* preselect) {
    // The rows are built first, because *candidates is overwritten with the selection before
    // returning. With candidates 2, 3 and 5, single 4 selects row 2 and leaves the set {2}; single
    // 0 with excluded 3 leaves {2, 5}.
    std::vector<LAYER_PICKER_ROW> rows;
    candidates->for_each([&](int l) {
        if (l >= 1 && l <= 255)
            rows.push_back({l, layer_select_row_text(l), false});
    });
    LAYER_CHOOSER_BASE chosen;
    if (single != 0) {
        // Points into rows, which must not grow while it is in use.
        LAYER_PICKER_ROW* hit = nullptr;
        for (LAYER_PICKER_ROW& r : rows)
            if (r.layer == single)
                hit = &r;
        if (!hit && !rows.empty())
            hit = &rows.front();
        if (hit) {
            hit->selected = true;
            chosen.set(hit->layer, true);
        }
        *candidates = chosen;
        return rows;
    }
    // A preselect set that shares no layer with the candidates is ignored, since it would leave
    // every row unselected.
    const bool use_preselect = preselect && preselect->intersects(*candidates);
    for (LAYER_PICKER_ROW& r : rows) {
        r.selected = use_preselect ? preselect->contains(r.layer) : r.layer != excluded;
        chosen.set(r.layer, r.selected);
    }
    *candidates = chosen;
    return rows;
}

std::vector<LAYER_PICKER_ROW> board_layer_rows(const LAYER_CHOOSER_BASE& chosen) {
    // Indexed by board layer number; 0 marks a number without a layer, which works because layers
    // count from 1. Layers without data count as well.
    int first_layer[256] = {};
    for (int l = 1; l <= 255; ++l) {
        const int b = LAYER_DESCRIPTORS[l].bnum;
        if (first_layer[b] == 0)
            first_layer[b] = l;
    }
    std::vector<LAYER_PICKER_ROW> rows;
    for (int b = 0; b <= 255; ++b)
        if (first_layer[b] != 0)
            rows.push_back(
                {b, format_string("%d) %s", b, layer_type_and_name(first_layer[b]).GetString()),
                 chosen.contains(b)});
    return rows;
}

std::vector<LAYER_PICKER_ROW> layer_list_rows(const LAYER_CHOOSER_BASE& set, int which, int mode) {
    std::vector<LAYER_PICKER_ROW> rows;
    if (which == 0) {
        for (int l = 1; l <= 255; ++l)
            rows.push_back({l, format_layer_map_entry(l, mode), set.contains(l)});
        return rows;
    }
    set.for_each([&](int l) {
        if (l >= 1 && l <= 255)
            rows.push_back({l, format_layer_map_entry(l, mode), l == which});
    });
    return rows;
}

bool is_pickable_drill_layer(int layer) {
    // Checked before the layer number is used as an index.
    if (layer < 1 || layer > 255)
        return false;
    const LYDESC& d = LAYER_DESCRIPTORS[layer];
    return d.is_visible() && layer_has_data(layer) && is_drill_type(d.type);
}

std::vector<LAYER_PICKER_ROW> drill_layer_rows() {
    std::vector<LAYER_PICKER_ROW> rows;
    // rows.empty() is evaluated before the row is added, so it is true for the first row alone.
    for (int l = 1; l <= 255; ++l)
        if (is_pickable_drill_layer(l))
            rows.push_back({l, format_layer_map_entry(l, 2), rows.empty()});
    return rows;
}

int layer_combo_items(const LAYER_CHOOSER_BASE& set, bool with_layer0, int* selected,
                      std::vector<int>* layers) {
    layers->clear();
    for (int l = with_layer0 ? 0 : 1; l <= 255; ++l)
        if (set.contains(l))
            layers->push_back(l);
    if (layers->empty())
        layers->push_back(1);
    // With layers 3 and 7 listed, *selected 7 gives index 1, while *selected 5 becomes 3 with
    // index 0.
    for (size_t i = 0; i < layers->size(); ++i)
        if ((*layers)[i] == *selected)
            return int(i);
    *selected = layers->front();
    return 0;
}

bool read_layer_entry(const char* text, bool with_layer0, int* layer) {
    if (!text)
        return false;
    while (*text == ' ' || *text == '\t')
        ++text;
    if (with_layer0 && CString(text).Left(4).CompareNoCase("Same") == 0) {
        *layer = 0;
        return true;
    }
    // Refuses a sign, which strtol would accept. The cast is needed because isdigit is undefined
    // for negative char values.
    if (!std::isdigit(static_cast<unsigned char>(*text)))
        return false;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    while (*end == ' ' || *end == '\t')
        ++end;
    // A bare number, or the number of a listed entry ("12) name").
    if (*end != '\0' && *end != ')')
        return false;
    // An overlong number fails here too, as strtol returns the largest long for it. *layer is left
    // alone on failure.
    if (value < (with_layer0 ? 0 : 1) || value > 255)
        return false;
    *layer = int(value);
    return true;
}
