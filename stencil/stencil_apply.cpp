// Applying stencil models: the drivers, the current model and the scripting member.
#include "stencil/stencil_apply.h"

#include "components/pad_patterns.h"
#include "database/DBP.h"
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/ELEMENT_VALUE.h"
#include "database/REGION.h"
#include "database/db_services.h"
#include "database/element_counts.h"
#include "database/element_engine.h"
#include "database/element_insert.h"
#include "database/element_walks.h"
#include "database/selection_moves.h"
#include "database/undo_recording.h"
#include "editing/edge_to_edge.h"
#include "foundation/BUSY_GUARD.h"
#include "foundation/coord_text.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/number_text.h"
#include "stencil/stencil_windows.h"

#include <cstdlib>

// Owns the model kept for reuse. It is replaced only after an application that stored something,
// and emptied by clear_current_stencil_model.
std::unique_ptr<STENCIL_MODEL> g_current_stencil_model;

namespace {

// Pad groups whose apertures were stored by the running application.
int g_groups_stored = 0;

// One application: a long operation and one undo step; whatever is left in the pending tables
// at the end is emptied.
class STENCIL_EDIT {
public:
    // Both values are read by finish_stencil_operation, so a leftover error code would discard the
    // new work and a leftover count would be reported again.
    STENCIL_EDIT() : busy_(1) {
        g_last_error_code = 0;
        g_groups_stored = 0;
    }
    // The body runs before the members are destroyed, so the pending tables are emptied while the
    // undo step is still open. After a commit this only removes what was left behind.
    ~STENCIL_EDIT() { clear_pending_tables(); }
    STENCIL_EDIT(const STENCIL_EDIT&) = delete;
    STENCIL_EDIT& operator=(const STENCIL_EDIT&) = delete;

private:
    BUSY_GUARD busy_;
    UndoStepScope step_;
};

int pattern_mode(int kind) {
    return kind == STENCIL_COMPONENT ? 1 : kind == STENCIL_WINDOWS ? 2 : 0;
}

// New elements go to the pending unselected table of the layer, on top.
void target_pending_layer(int layer) {
    g_target_table = 2;
    g_element_value.table = 2;
    g_element_value.layer = layer;
    g_element_value.sublayer = -1;
}

// Stores one placed copy of the pattern chain; counts the group when anything was stored.
void store_group(const STENCIL_MODEL& model, lPOLYGROUP_CHAIN& placed) {
    // The number of polygons is only tested, not added: a placed copy that yields four polygons
    // still counts as one group.
    if (add_stencil_polygons(model, placed, nullptr) > 0)
        ++g_groups_stored;
}

void clear_current_model_hook() {
    clear_current_stencil_model();
}

// A new job drops the current model: its landings name pads of the old job.
const bool k_clear_hook_registered = (register_clear_hook(&clear_current_model_hook), true);

} // namespace

int add_stencil_polygons(const STENCIL_MODEL& model, lPOLYGROUP_CHAIN& chain,
                         const PROP_LIST* props) {
    // Rounding changes the caller's polygons in place, so it has to come before they are handed
    // over.
    if (model.options.radius != 0)
        for (lPOLYGROUP* g = chain.head; g; g = g->next)
            g->round_corners(true, model.options.radius);
    CURRENT_ELEMENT_SAVER saver;
    // The polygons are detached first, so the caller's chain no longer holds them when it is
    // destroyed; it is empty after this call.
    lPOLYGROUP* head = chain.head;
    chain.head = nullptr;
    return add_polygons_with_props(head, props);
}

// Ends an application: either everything pending is dropped and -1 returned, or it is made
// permanent and reported. The error code is tested first so that a partly failed run commits
// nothing.
int finish_stencil_operation(const STENCIL_MODEL& model) {
    if (g_last_error_code != 0) {
        clear_pending_tables();
        return -1;
    }
    if (model.kind != STENCIL_WINDOWS) {
        // The groups converted are counted as they are stored: a pattern can give more or
        // fewer polygons than it has landings (split apertures, one piece per pair).
        commit_pending_redraw(false, true, false);
        const int n = g_groups_stored;
        report_operation_count(n, "component", "converted");
        return n;
    }
    // For this kind the result is the number of polygons, not of pads; the pad count appears only
    // in the message.
    const int n = move_table(0, 3, true, true);
    if (n == 0) {
        show_status("No pads were converted");
        return 0;
    }
    report_operation_count(g_op_count, "pad", temp_format("replaced with %d polygons", n));
    g_db_services.mark_data_changed();
    g_db_services.redraw_view();
    return n;
}

int STENCIL_MODEL::apply() {
    // Declared outside the try block, so its cleanup runs after the commit as well as after a
    // caught exception or a refused selection.
    STENCIL_EDIT edit;
    int result = -1;
    try {
        if (!confirm_selection_without_sr())
            return -1;
        pattern.mode = pattern_mode(kind);
        if (kind == STENCIL_WINDOWS) {
            // The shape is read while the pads are still selected, before they are split.
            take_shape_from_selection();
            split_into_windows(*this);
        } else {
            // The order matters: capturing fills the pattern from the selection, the apertures are
            // built from that pattern, and the origin tells where the result belongs.
            const PATTERN_ORIGIN origin = capture_selection(pattern);
            build_apertures();
            target_pending_layer(origin.layer);
            // A copy is placed, so the model's own pattern stays in its local frame and can be
            // placed again on matches.
            lPOLYGROUP_CHAIN placed(pattern.pattern_chain);
            // The copy is turned while it still lies around the local origin; after the move, the
            // turn would also swing it away from its anchor.
            placed.rotate(origin.angle, false);
            placed.translate(origin.anchor);
            store_group(*this, placed);
            // The original pads are deleted only if storing raised no error; otherwise they stay
            // and finish_stencil_operation discards the new polygons.
            if (g_last_error_code == 0)
                element_table(1).layers[origin.layer].delete_elements(true);
            // The captured pads are gone: the landings no longer name them.
            for (LANDING& landing : pattern.landings)
                landing.element = nullptr;
        }
        result = finish_stencil_operation(*this);
    } catch (...) {
        report_current_exception();
        result = -1;
    }
    return result;
}

// Only fills the pending tables; the caller must follow with finish_stencil_operation, as
// apply_current_model does.
void STENCIL_MODEL::apply_to_matches() {
    if (kind == STENCIL_WINDOWS) {
        pattern.mode = 2;
        split_into_windows(*this);
        return;
    }
    // Without landings nothing can be matched (and nothing be counted).
    if (pattern.landings.empty())
        stencil_syntax_error("the model has no landings");
    pattern.mode = pattern_mode(kind);
    // The layers are listed before any matching, because the matching deletes selected elements
    // from the very table scanned here.
    std::vector<int> layers;
    const ELEMENT_TABLE& selected = element_table(1);
    for (int layer = 1; layer <= selected.highest_layer; ++layer)
        if (selected.layers[layer].is_shown())
            layers.push_back(layer);
    for (int layer : layers) {
        build_apertures();
        find_similar(
            pattern, layer,
            [&](lPOINT anchor, double angle) {
                lPOLYGROUP_CHAIN placed(pattern.pattern_chain);
                placed.translate(anchor);
                placed.rotate(angle, false);
                target_pending_layer(layer);
                store_group(*this, placed);
            },
            SIMILAR_DELETE_SELECTED);
    }
}

// Opens no undo step and has no pending cleanup of its own; StencilFromModel surrounds it with a
// STENCIL_EDIT. The counters are reset here too, so the result does not depend on such a wrapper.
int apply_current_model(STENCIL_MODEL& model) {
    g_last_error_code = 0;
    g_groups_stored = 0;
    try {
        if (!confirm_selection_without_sr())
            return -1;
        model.apply_to_matches();
        return finish_stencil_operation(model);
    } catch (...) {
        report_current_exception();
        return -1;
    }
}

bool generate_from_settings(int kind, int dcode) {
    auto model = std::make_unique<STENCIL_MODEL>(kind);
    model->dcode = dcode;
    // Zero stored groups count as failure just like -1, and the previous current model then stays
    // in place.
    if (model->apply() < 1)
        return false;
    g_current_stencil_model = std::move(model);
    return true;
}

bool generate_custom_pair(int dcode) {
    return generate_from_settings(STENCIL_CUSTOM_PAIR, dcode);
}

void clear_current_stencil_model() {
    g_current_stencil_model.reset();
}

void STENCIL_MODEL::take_shape_from_selection() {
    DBP items[2];
    // Room for two items lets a single selected item be told from several. Anything but exactly
    // one pad with a known aperture leaves the shape empty, which same_model_shape never matches.
    const int count = get_two_selected_items(items);
    if (count == 1 && items[0].region && items[0].region->kind == KIND_PAD) {
        if (const APERTURE* aperture = aperture_of_slot(items[0].region->slot)) {
            model_shape = model_shape_text(*aperture);
            return;
        }
    }
    model_shape.Empty();
}

// The layout of one letter, one space and then the size is a contract with same_model_shape, which
// compares the first character and parses from the third.
CString model_shape_text(const APERTURE& aperture) {
    const lPOINT size = aperture.get_size(false);
    CString text;
    text.Format("%c %s", shape_letter(aperture.shape),
                point_to_text(size.x, size.y, " ", true).GetString());
    return text;
}

bool same_model_shape(const CString& a, const CString& b) {
    // An empty shape equals nothing, not even another empty one. Different letters end the
    // comparison before any size is parsed.
    if (a.IsEmpty() || b.IsEmpty() || a[0] != b[0])
        return false;
    const lPOINT pa = parse_point_with_unit(a.GetLength() > 2 ? a.GetString() + 2 : "");
    const lPOINT pb = parse_point_with_unit(b.GetLength() > 2 ? b.GetString() + 2 : "");
    // Widening to 64 bits keeps the absolute value defined for the lowest 32-bit number, which has
    // no positive 32-bit counterpart.
    if (std::abs(int64_t(pa.x)) == 0x7FFFFFFF || std::abs(int64_t(pb.x)) == 0x7FFFFFFF)
        throw_error("Invalid dimensions");
    // Sizes are compared within the landing tolerance, so small rounding differences in the text
    // do not separate equal shapes.
    return pa.is_near(pb, landing_tolerance());
}

int StencilFromModel(const char* stencil_description) {
    try {
        STENCIL_MODEL model;
        // The text is parsed before the edit begins, so a bad description is reported without
        // opening an undo step. The model is local, and the current model stays as it was.
        model.from_text(stencil_description);
        STENCIL_EDIT edit;
        return apply_current_model(model);
    } catch (...) {
        report_current_exception();
        return -1;
    }
}
