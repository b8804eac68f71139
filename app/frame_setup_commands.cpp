/*
 * Finds the box of the visible data in a set of layers, moves the cursor to its middle, and lets
 * the frame be set from dialogs, from the data or from a stored default. The search goes from
 * element tables through layers and sublayers into nested regions, adding each qualifying item to
 * one shared box. The command handlers at the end join these operations to the dialogs and the
 * settings, and ask for a redraw where the frame may have changed.
 */
#include "app/frame_setup_commands.h"

#include "app/dialogs/frame_dialogs.h"
#include "app/modal_dialogs.h"
#include "database/DBP.h"
#include "database/ELEMENT_TABLE.h"
#include "database/LAYER_DATA.h"
#include "database/LYDESC.h"
#include "database/REGION.h"
#include "database/TEXT_BLOCK.h"
#include "database/db_services.h"
#include "database/element_walks.h"
#include "database/layer_operations.h"
#include "foundation/APP_SETTINGS.h"
#include "foundation/messages.h"
#include "view/RenderState.h"
#include "view/VIEW_OVERLAYS.h"
#include "view/selection_engine.h"
#include "view/view_window_ops.h"

#include <QDialog>

#include <vector>

namespace {

// Adds the boxes of the visible elements of a list that meet (or lie inside) the frame, each
// placed copy of a step-and-repeat block moved by its offset.
void include_list(const LIST_HOLDER* holder, const lPOINT& offset, const lRECT& frame,
                  bool inside_only, lRECT& box) {
    for (const REGION* r = holder->first; r; r = r->next) {
        if (r->kind == KIND_SR) {
            // Offsets add up through nested blocks: a copy at 100,0 holding an inner copy at 0,50
            // places its elements at 100,50. The block itself is not drawn data, so only its
            // contents reach the box.
            if (const SR_BLOCK* b = r->sr_block())
                for (const lPOINT& copy : copy_offsets(*b))
                    include_list(b, lPOINT(offset.x + copy.x, offset.y + copy.y), frame,
                                 inside_only, box);
            continue;
        }
        if (r->kind == KIND_TEXT) {
            if (const TEXT_BLOCK* t = r->text_block())
                include_list(t, offset, frame, inside_only, box);
            continue;
        }
        // Visibility is tested on leaves only; blocks and texts are always entered, and their
        // inner regions decide for themselves.
        if (!r->is_leaf() || !r->is_visible())
            continue;
        for (ITEM_LINK* item = r->first_item(); item; item = item->next) {
            // The box is moved to the placed copy before the comparison, as the frame is in job
            // coordinates. The cast is there for DBP, which takes a non-const region, though only
            // the extent is read here.
            const lRECT e = DBP{const_cast<REGION*>(r), item}.extent(true).offset_by(offset);
            // An inverted extent means there is nothing to measure; including it could distort the
            // result.
            if (e.is_inverted())
                continue;
            if (inside_only ? e.is_inside(frame) : !e.is_disjoint(frame))
                box.include(e);
        }
    }
}

} // namespace

lPOINT center_of_data(const LAYER_CHOOSER_BASE& layers, const lRECT& frame, bool inside_only,
                      bool skip_scratch) {
    // Starts out inverted, which stands for empty; if no element is included it stays so, and the
    // frame is used below.
    lRECT box;
    for (int t = 0; t < 2; ++t) {
        const ELEMENT_TABLE& table = ELEMENT_TABLES[t];
        // Layer numbers start at 1 and stop at 255, even if the table reports a higher one.
        for (int l = 1; l <= table.highest_layer && l <= 255; ++l) {
            if (!layers.contains(l) || !LAYER_DESCRIPTORS[l].is_visible())
                continue;
            for (const SUBLAYER* s = table.layers[l].head; s; s = s->next)
                if (!(skip_scratch && s->is_scratch()))
                    include_list(s, lPOINT(0, 0), frame, inside_only, box);
        }
    }
    const lRECT& from = box.is_inverted() ? frame : box;
    // The sum is made in 64 bits, since two large coordinates could overflow 32. Halving drops the
    // fraction toward zero: 10 and 25 give 17, -10 and 5 give -2.
    return lPOINT(int32_t((int64_t(from.xmin) + from.xmax) / 2),
                  int32_t((int64_t(from.ymin) + from.ymax) / 2));
}

bool move_cursor_to_center_of_framed_data() {
    const lRECT frame = job_frame();
    // Only a frame that is a single point is refused; one with no width but some height can still
    // touch data.
    if (frame.xmin == frame.xmax && frame.ymin == frame.ymax) {
        show_error("Frame is null. Please create a non-null frame around elements");
        return false;
    }
    const lPOINT c = center_of_data(operation_layer_set(), frame, false, false);
    center_on(c.x, c.y, true);
    return true;
}

bool surround_all_data() {
    return surround_data_with_margins(g_app_settings.get(settings_field::frame_margin_x),
                                      g_app_settings.get(settings_field::frame_margin_y));
}

bool surround_data_with_margins(int32_t margin_x, int32_t margin_y) {
    // Bit 2 set means drawing at zero width, so apertures then add nothing to the frame.
    const bool grow = (g_view_display_flags & 2) == 0;
    const bool skip_scratch = g_app_settings.get(settings_field::frame_include_scratch) == 0;
    // selection_frame sets the frame itself, so the redraw waits for its success.
    if (!selection_frame(operation_layer_set(), margin_x, margin_y, grow, skip_scratch)) {
        report_error(144);
        return false;
    }
    g_db_services.redraw_view();
    return true;
}

void register_frame_setup_commands(CommandRouter& router) {
    using T = CommandRouter;
    router.add(T::Frame, 32816, [] {
        CFrameDataDlg dialog;
        // The margins and the scratch switch are read from the settings after the dialog closes,
        // so values it stores on acceptance already count.
        if (run_modal(dialog) == QDialog::Accepted)
            surround_all_data();
    });
    router.add(T::Frame, 33106, [] {
        CSetupFrameCorners dialog;
        if (run_modal(dialog) == QDialog::Accepted)
            g_db_services.redraw_view();
    });
    router.add(T::Frame, 33729, [] {
        CPolyWFMethodDlg dialog;
        run_modal(dialog);
    });
    router.add(T::Frame, 32903, [] { move_cursor_to_center_of_framed_data(); });
    // Make Default: the frame a new job starts with becomes this job's frame.
    router.add(T::Frame, 33240, [] {
        const lRECT f = job_frame();
        g_app_settings.set(settings_field::stored_frame,
                           StoredRect{f.xmin, f.ymin, f.xmax, f.ymax});
        show_status_text("Done");
    });
    // From Default: back to the frame a new job starts with (the built-in one while none was
    // made the default).
    router.add(T::Frame, 33576, [] {
        StoredRect f = g_app_settings.get(settings_field::stored_frame);
        // A stored frame without positive width and height counts as not set, so making a null
        // frame the default leads back to the built-in one.
        if (f.x2 <= f.x1 || f.y2 <= f.y1)
            f = g_app_settings.default_job_frame();
        set_frame_rect(lRECT(f.x1, f.y1, f.x2, f.y2));
        g_db_services.redraw_view();
    });
}
