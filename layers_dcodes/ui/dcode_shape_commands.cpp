/*
 * Carries out the shape commands by way of one shared scratch value, g_working_aperture. A command
 * fetches the entry of the selected D code, fills the scratch from it, changes it directly or
 * through edit_aperture_dimensions, and stores it back under an undo step. Filling, editing and
 * storing happen inside editing(), which ends the session afterwards, so nothing may rely on the
 * scratch once it returns. The views are told of a change last.
 */
#include "layers_dcodes/ui/dcode_shape_commands.h"

#include "app/dialogs/numeric_dialogs.h"
#include "database/DCODE_TABLE.h"
#include "database/db_services.h"
#include "database/undo_recording.h"
#include "foundation/exceptions.h"
#include "layers_dcodes/aperture_shapes.h"
#include "layers_dcodes/ui/aperture_editor.h"
#include "view/selection_state.h"

namespace {

// May give null, so the commands test the result before they use it.
DIX_DESC* current_entry() {
    return get_or_create_dcode_rec(g_selection_state.dcode());
}

// Both services are optional hooks; one that is not set is skipped.
void dcodes_changed() {
    if (g_db_services.mark_data_changed)
        g_db_services.mark_data_changed();
    if (g_db_services.redraw_view)
        g_db_services.redraw_view();
}

// Stores the working aperture into the entry as one undo step.
void store_working_aperture(DIX_DESC& entry) {
    // The entry is recorded before the store overwrites it, so that undo has the former values.
    UndoStepScope undo;
    undo_record_dcode(entry.number);
    g_edited_dcode = &entry;
    store_edited_aperture(g_working_aperture);
}

// Runs fn and leaves the working aperture undefined on every path.
template <class F> void editing(F&& fn) {
    // The destructor does the ending, so an early return or an exception inside fn ends the
    // session too.
    struct End {
        ~End() { end_aperture_editing(); }
    } end;
    fn();
}

} // namespace

// Looks the entry up instead of creating it, so asking for the shape adds nothing to the table.
int current_dcode_shape() {
    const DIX_DESC* e = find_dcode(g_selection_state.dcode());
    return e ? e->aperture.shape : k_shape_none;
}

void set_current_dcode_shape(unsigned command) {
    const int shape = shape_of_command(command);
    if (shape == k_shape_none)
        return;
    DIX_DESC* entry = current_entry();
    if (!entry)
        return;
    editing([&] {
        // Blanking is a toggle on a copy of the present aperture, so it needs no dimension dialog.
        if (shape == k_shape_blanked) {
            g_working_aperture = entry->aperture;
            g_working_aperture.toggle_blank();
            store_working_aperture(*entry);
            return;
        }
        g_working_aperture.reshape_from(shape, *entry);
        if (edit_aperture_dimensions(true, entry))
            store_working_aperture(*entry);
    });
    dcodes_changed();
}

void edit_current_dcode_dimensions() {
    DIX_DESC* entry = current_entry();
    if (!entry)
        return;
    editing([&] {
        g_working_aperture = entry->aperture;
        if (edit_aperture_dimensions(true, entry)) {
            store_working_aperture(*entry);
            dcodes_changed();
        }
    });
}

void edit_current_dcode_angle() {
    DIX_DESC* entry = current_entry();
    if (!entry)
        return;
    // The angle is asked on a local copy before the session starts; Cancel leaves both entry and
    // scratch alone.
    double angle = entry->aperture.rotation;
    if (!prompt_angle(&angle))
        return;
    editing([&] {
        g_working_aperture = entry->aperture;
        g_working_aperture.set_rotation(angle);
        store_working_aperture(*entry);
    });
    dcodes_changed();
}
