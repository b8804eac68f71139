/*
 * Changes which layers are visible and builds the texts that describe one layer or the whole job.
 * Handlers that ask for a layer set treat an empty one as Cancel and otherwise pass it on.
 * Visibility lives in LAYER_DESCRIPTORS, while elements are read from both ELEMENT_TABLES, so a
 * layer's parts are merged before polarity changes are counted. The remembering prompt keeps its
 * last texts and mode in three globals, which the next prompt reads back.
 */
#include "app/layer_view_commands.h"

#include "app/CWaitCursor.h"
#include "app/document_services.h"
#include "app/modal_dialogs.h"
#include "database/APERTURE.h"
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/LAYER_DATA.h"
#include "database/LYDESC.h"
#include "database/db_services.h"
#include "database/element_counts.h"
#include "database/element_visits.h"
#include "database/layer_operations.h"
#include "database/layer_sets.h"
#include "database/selection_moves.h"
#include "foundation/coord_text.h"
#include "foundation/messages.h"
#include "foundation/point_text.h"
#include "foundation/units.h"
#include "layers_dcodes/layer_data_ops.h"
#include "layers_dcodes/ui/CLayersChooseDialog.h"
#include "layers_dcodes/ui/CPickLayerDlg.h"
#include "view/element_insertion.h"
#include "view/layer_stepping.h"

#include <QDialog>

#include <algorithm>
#include <tuple>
#include <vector>

CString g_remembered_layer_text;
CString g_remembered_board_layer_text;
bool g_remembered_board_mode = false;

namespace {

LAYER_CHOOSER_BASE one_layer(int layer) {
    return LAYER_CHOOSER_BASE::range_of(layer, layer);
}

int current_layer() {
    // The fallback here is 1, a real layer number, so the prompts still open with a usable preset.
    return g_db_services.current_layer ? g_db_services.current_layer() : 1;
}

// Both tables' parts of a layer in order of their numbers; a number met in both tables
// counts once.
std::vector<bool> part_polarities(int layer) {
    std::vector<std::pair<int32_t, bool>> parts;
    for (int t = 0; t < 2; ++t)
        for (const SUBLAYER* s = ELEMENT_TABLES[t].layers[layer].head; s; s = s->next)
            parts.emplace_back(s->number, s->is_scratch());
    // Pairs sort by number first and then by flag, with false before true. If both tables hold
    // part 5, once as paint and once as scratch, the paint entry comes first and is the one that
    // unique keeps.
    std::sort(parts.begin(), parts.end());
    parts.erase(std::unique(parts.begin(), parts.end(),
                            [](const auto& a, const auto& b) { return a.first == b.first; }),
                parts.end());
    std::vector<bool> scratch;
    for (const auto& p : parts)
        scratch.push_back(p.second);
    return scratch;
}

} // namespace

int toggle_layers_visible(const LAYER_CHOOSER_BASE& set) {
    int changed = 0;
    // Each layer gets its own call because the new value is the opposite of that layer's present
    // state; one call for the whole set could only give all layers the same value.
    set.for_each([&](int l) {
        if (l >= 1 && l <= 255)
            changed += set_layer_state_bits(one_layer(l), !LAYER_DESCRIPTORS[l].is_visible(),
                                            LAYER_VISIBLE, true);
    });
    g_db_services.redraw_view();
    return changed;
}

int make_layers_visible(const LAYER_CHOOSER_BASE& set, bool on) {
    const int changed = set_layers_active(set, on, true);
    // With nothing changed the function stops here, so the job is not reported as modified and the
    // status line keeps its text.
    if (changed == 0)
        return 0;
    notify_data_changed(true, true);
    g_db_services.redraw_view();
    show_status_text(format_string("%d %s turned %s", changed, changed == 1 ? "layer" : "layers",
                                   on ? "ON" : "OFF")
                         .GetString());
    return changed;
}

int show_layers(const LAYER_CHOOSER_BASE& set, bool report) {
    // The silent form stops here without refreshing the layer rows or redrawing, so a caller that
    // passes false has to see to both.
    if (!report)
        return set_layers_visibility(set, false);
    const int changed = set_layers_visibility(set, board0_always_visible());
    RefreshLayersUi();
    g_db_services.redraw_view();
    LAYER_CHOOSER_BASE visible;
    // The status text is built from the resulting state rather than from the requested set,
    // because layers outside the set may have stayed visible.
    for (int l = 1; l <= 255; ++l)
        if (LAYER_DESCRIPTORS[l].is_visible())
            visible.set(l, true);
    show_status_text((describe_capitalised(visible) + " visible").GetString());
    return changed;
}

int show_layers_with_selection() {
    const int changed = set_layers_visibility(layers_with_selection(), false);
    if (changed) {
        RefreshLayersUi();
        g_db_services.redraw_view();
    }
    // The count is reported even when it is 0, although the refresh and redraw are then skipped.
    report_operation_count(changed, "layer", "toggled");
    return changed;
}

bool any_layer_inactive() {
    for (int l = 1; l <= 255; ++l)
        if (!LAYER_DESCRIPTORS[l].is_visible())
            return true;
    return false;
}

LAYER_CHOOSER_BASE chosen_layer_set(const LAYER_CHOICE& choice) {
    if (!choice.use_stored)
        return operation_layer_range_set();
    // Filtering works on a copy, so the stored choice keeps its inactive layers and they count
    // again once they are made visible.
    LAYER_CHOOSER_BASE set = choice.stored;
    set.keep_if([](int l) { return l >= 1 && l <= 255 && LAYER_DESCRIPTORS[l].is_visible(); });
    return set;
}

int polarity_switch_count(int layer) {
    if (layer < 1 || layer > 255)
        return 0;
    const std::vector<bool> parts = part_polarities(layer);
    int n = 0;
    // Compares each part with the one before it. Paint, scratch, scratch, paint gives 2; a layer
    // with no part or a single one gives 0, as the loop body never runs.
    for (size_t i = 1; i < parts.size(); ++i)
        n += parts[i] != parts[i - 1];
    return n;
}

CString polarity_switch_text(int layer) {
    CString text;
    if (layer < 1 || layer > 255)
        return text;
    const std::vector<bool> parts = part_polarities(layer);
    for (size_t i = 0; i < parts.size(); ++i) {
        // A run of equal parts is written once, so paint, scratch, scratch, paint becomes "paint >
        // scratch > paint". A layer with n switches therefore shows n + 1 words.
        if (i > 0 && parts[i] == parts[i - 1])
            continue;
        if (!text.IsEmpty())
            text += " > ";
        text += parts[i] ? "scratch" : "paint";
    }
    return text;
}

CString layer_report(int layer, bool grow) {
    CString text = format_string("Layer %d:", layer);
    if (layer < 1 || layer > 255)
        return text;
    const ELEMENT_COUNTS counts = layer_kind_counts_both(layer, false);
    text += "\n    " + describe_element_counts(counts.n);
    const lRECT box = extent_all_tables(grow, false, true, layer);
    lRECT valid = box;
    // An inverted box would give negative measures, so the size line uses a zeroed copy and reads
    // 0 by 0.
    if (valid.is_inverted())
        valid = lRECT(0, 0, 0, 0);
    text += "\n    size: " + point_to_text(int(valid.width()), int(valid.height()), " by ", true);
    text += "\n    extents: " + box_to_text(box);
    const LYDESC& d = LAYER_DESCRIPTORS[layer];
    // These two words come from the layer's descriptor, whereas the switches below are worked out
    // from the parts themselves.
    text += CString("\n    ") + (d.is_negative() ? "Negative" : "Positive") + ", " +
            ((d.state & LAYER_SCRATCH) ? "Scratch" : "Paint");
    const int switches = polarity_switch_count(layer);
    if (switches != 0)
        text += format_string("\n        %d polarity switches: %s", switches,
                              polarity_switch_text(layer).GetString());
    return text;
}

uint64_t job_memory_estimate() {
    uint64_t bytes = 0;
    for (int t = 0; t < 2; ++t) {
        const ELEMENT_TABLE& table = ELEMENT_TABLES[t];
        // Both limits matter: the table's own highest layer ends the scan early, and 255 keeps the
        // index within the layer numbers used throughout.
        for (int l = 1; l <= table.highest_layer && l <= 255; ++l) {
            if (!table.layers[l].head)
                continue;
            // Added once per table, so a layer with one empty part in each table counts 2 * (20 +
            // 16) = 72 bytes.
            bytes += 20;
            for (const SUBLAYER* s = table.layers[l].head; s; s = s->next) {
                bytes += 16;
                for (const REGION* r = s->first; r; r = r->next)
                    bytes += region_memory_size(r);
            }
        }
    }
    for (int i = 0; i < g_dcode_table.count; ++i) {
        const APERTURE& a = g_dcode_table.entries[g_dcode_table.index[i].slot].aperture;
        // The placeholder D code of a new job has no aperture yet: it defines nothing.
        if (a.shape == k_shape_undefined)
            continue;
        // A negative block size is raised to 0 before the cast; converted directly to an unsigned
        // 64-bit number it would become enormous and spoil the sum.
        bytes += sizeof(APERTURE) + uint64_t(std::max(a.data_block_size(false), 0)) + 32;
    }
    return bytes;
}

CString memory_size_text(uint64_t bytes) {
    constexpr double k = 1024.0;
    // The unit is chosen from the exact byte count, before rounding. 1023 gives "1023 bytes", 1536
    // gives "1.50 KBytes" and 1048575 still gives "1024.00 KBytes".
    if (bytes < 1024)
        return format_string("%u bytes", unsigned(bytes));
    if (double(bytes) < k * k)
        return format_string("%.2f KBytes", double(bytes) / k);
    if (double(bytes) < k * k * k)
        return format_string("%.2f MBytes", double(bytes) / (k * k));
    return format_string("%.2f GBytes", double(bytes) / (k * k * k));
}

CString job_properties_text() {
    ELEMENT_COUNTS counts;
    int layers = 0;
    // Goes over all layers with data, visible or not; visibility matters only for the current
    // layer's report further down.
    for (int l = 1; l <= 255; ++l) {
        if (!layer_has_data(l))
            continue;
        ++layers;
        counts.add(layer_kind_counts_both(l, false));
    }
    CString text =
        describe_element_counts(counts.n) + " in " + count_noun_text(layers, "layer", false) + "\n";
    lRECT box = extent_all_tables(false, false, true, 0);
    if (box.is_inverted())
        box = lRECT(0, 0, 0, 0);
    text += "Size: " + point_to_text(int(box.width()), int(box.height()), " by ", true);
    const int layer = current_layer();
    if (layer >= 1 && layer <= 255 && LAYER_DESCRIPTORS[layer].is_visible() &&
        layer_has_data(layer))
        text += "\n\n" + layer_report(layer, false);
    text += "\n\nInternal database uses " + memory_size_text(job_memory_estimate());
    text += "\n\n" + job_file_title(true);
    return text;
}

namespace {

CString current_layer_text() {
    return format_string("%d", current_layer());
}

// One layer 1 to 255 from the layer picker, preset with the current layer; false on Cancel.
bool choose_one_layer(const char* title, int* layer) {
    // The dialog edits a local value, so the caller's variable stays untouched on Cancel.
    int value = current_layer();
    CPickLayerDlg dialog(title, &value);
    if (run_modal(dialog) != QDialog::Accepted)
        return false;
    *layer = value;
    return true;
}

} // namespace

LAYER_CHOOSER_BASE prompt_layer_set(const char* title, CString text) {
    LAYER_CHOOSER_BASE set;
    init_from_text(set, text.GetString());
    CLayersChooseDialog dialog(title, &set, nullptr, require_some_layer);
    // The layer pickers refuse an empty field: a field cleared by mistake never names every layer.
    dialog.set_empty_names_no_layer(true);
    if (run_modal(dialog) != QDialog::Accepted)
        return LAYER_CHOOSER_BASE();
    // Layer 0 is dropped after OK. Callers only test count() > 0, so a set left empty by this has
    // the same effect as Cancel.
    set.set(0, false);
    return set;
}

LAYER_CHOOSER_BASE choose_layers_remembered(const char* title) {
    // This reference follows the mode in force when the dialog opens and serves only for the
    // preset; the dialog can switch the mode, so the slot to write is picked again afterwards.
    CString& remembered =
        g_remembered_board_mode ? g_remembered_board_layer_text : g_remembered_layer_text;
    LAYER_CHOOSER_BASE set;
    set.base = g_remembered_board_mode ? -1 : 0;
    init_from_text(set, (remembered.IsEmpty() ? current_layer_text() : remembered).GetString());
    bool board = g_remembered_board_mode;
    CLayersChooseDialog dialog(title, &set, &board, require_some_layer);
    dialog.set_empty_names_no_layer(true);
    if (run_modal(dialog) != QDialog::Accepted)
        return LAYER_CHOOSER_BASE();
    // Reached only after OK, so Cancel leaves the mode and both texts as they were. Switching from
    // layers to board layers stores the new text in the board slot and keeps the old layer list.
    g_remembered_board_mode = board;
    (board ? g_remembered_board_layer_text : g_remembered_layer_text) = set.to_text();
    if (!board)
        return set;
    // The set holds board-layer numbers at this point, so it is converted before callers use it as
    // layer numbers.
    LAYER_CHOOSER_BASE layers;
    init_from_board_layer_set(layers, set);
    return layers;
}

void register_layer_view_commands(CommandRouter& router) {
    using T = CommandRouter;
    router.add(T::Document, 33036, [] {
        const LAYER_CHOOSER_BASE set =
            prompt_layer_set("Toggle Visibility Of", current_layer_text());
        if (set.count() > 0)
            toggle_layers_visible(set);
    });
    // The handlers copy title and mode out of the temporary list. The title is a pointer to a
    // string literal, so it remains valid long after the loop has ended.
    for (const auto& [id, title, mode] :
         {std::tuple<unsigned, const char*, int>{33035, "Current Layer", 0},
          {33037, "Only Active And Visible Layer", 2}})
        router.add(T::Document, id, [title, mode] {
            int layer = 0;
            if (choose_one_layer(title, &layer))
                layer_key(layer, mode);
        });
    router.add(T::Document, 33172, [] {
        const LAYER_CHOOSER_BASE set = prompt_layer_set("Make Visible Only", current_layer_text());
        if (set.count() > 0)
            show_layers(set, true);
    });
    for (const auto& [id, on] : {std::pair<unsigned, bool>{33356, true}, {33357, false}})
        router.add(T::Document, id, [on] {
            const LAYER_CHOOSER_BASE set = choose_layers_remembered(
                format_string("Make %s Group Of Layers", on ? "Visible" : "Invisible").GetString());
            if (set.count() > 0)
                make_layers_visible(set, on);
        });
    router.add(
        T::Document, 33223, [] { show_layers_with_selection(); },
        [](CCmdUI& ui) { ui.Enable(!ELEMENT_TABLES[1].empty()); });
    router.add(T::Document, 33540, [] {
        const LAYER_CHOOSER_BASE set = choose_layers_remembered("Select Layers");
        if (set.count() > 0) {
            // Created only after the dialog has closed, so the wait cursor covers the selecting
            // and not the time the user spends choosing.
            const CWaitCursor wait;
            select_layers(set, true);
        }
    });
    router.add(T::Document, 33024, [] {
        CString text;
        {
            const CWaitCursor wait;
            text = job_properties_text();
        }
        // The inner block has ended the wait cursor before the box opens. The text goes through
        // "%s", so a percent sign in it, perhaps from the job's file name, is not read as a
        // format.
        message_box_main("Job properties", "%s", text.GetString());
    });
}
