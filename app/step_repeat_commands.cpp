/*
 * Handles the step and repeat commands: making a block from the selection, changing a selected
 * block, breaking blocks up, and applying a recent grid. The two dialog commands read the
 * remembered flags, show the dialog, store the flags on OK and then edit the data. In the code
 * here those flags and the current parameters are the state carried from one command to the next.
 * Every edit runs inside run_guarded and is followed by a repaint of the view.
 */
#include "app/step_repeat_commands.h"

#include "app/CWaitCursor.h"
#include "app/dialogs/CDialogSR.h"
#include "app/document_services.h"
#include "app/edit_commands.h"
#include "app/modal_dialogs.h"
#include "editing/step_repeat.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"

namespace {

void new_step_repeat(QWidget* parent) {
    const uint8_t flags = step_repeat_flags();
    CDialogSR dialog(false, current_sr_params(), flags, parent);
    if (run_modal(dialog) != QDialog::Accepted)
        return;
    // The accessor returns a reference, so this assignment updates the remembered flags. Cancel
    // has already returned and leaves them alone.
    step_repeat_flags() = dialog.flags();
    const SR_PARAMS p = dialog.params();
    run_guarded([&] {
        CWaitCursor wait;
        step_and_repeat_selection(p.nx, p.ny, p.dx, p.dy, dialog.mode(), !dialog.use_blocks());
    });
    invalidate_view();
}

// Change: the dialog shows the gaps of a non-zero mode; OK widens them again by the image box
// measured before the dialog opened.
void change_step_repeat(QWidget* parent) {
    const uint8_t flags = step_repeat_flags();
    lRECT image;
    const SR_BLOCK* block = selected_sr_block(&image, (flags & 2) != 0);
    if (!block)
        return;
    // Copies the values out of the block before the dialog opens; the block pointer is not used
    // after this line.
    SR_PARAMS shown = sr_params_of(*block);
    // An inverted image box counts as size 0, so gap and step are then the same number. The 64-bit
    // type keeps the sums below from overflowing.
    const int64_t w = image.is_inverted() ? 0 : image.width();
    const int64_t h = image.is_inverted() ? 0 : image.height();
    // The size is taken off towards zero, so the sign keeps the direction. With an image 100 wide,
    // a step of 120 is shown as a gap of 20 and a step of -120 as -20. A step of 0 is left as it
    // is.
    if (flags & 1) {
        if (shown.dx != 0)
            shown.dx = int32_t(shown.dx > 0 ? shown.dx - w : shown.dx + w);
        if (shown.dy != 0)
            shown.dy = int32_t(shown.dy > 0 ? shown.dy - h : shown.dy + h);
    }
    CDialogSR dialog(true, shown, flags, parent);
    if (run_modal(dialog) != QDialog::Accepted)
        return;
    // The two low bits come from the dialog and bit 4 keeps its earlier value: old flags 5 and
    // dialog flags 2 give 6.
    step_repeat_flags() = uint8_t((dialog.flags() & 3) | (flags & 4));
    SR_PARAMS p = dialog.params();
    int64_t dx = p.dx, dy = p.dy;
    // The mode is read from the dialog and not from the old flags, because the user may have
    // switched it there.
    if (dialog.mode() != SR_TO_ELEMENTS) {
        dx = sr_step_from_gap(dx, w);
        dy = sr_step_from_gap(dy, h);
    }
    // Must come before the casts to int32_t below. A gap near the 32-bit limit plus the image size
    // can exceed it: 2147483600 plus 100 no longer fits.
    if (dx < INT32_MIN || dx > INT32_MAX || dy < INT32_MIN || dy > INT32_MAX) {
        show_error("The step leaves the coordinate range");
        return;
    }
    current_sr_params() = SR_PARAMS{p.nx, p.ny, int32_t(dx), int32_t(dy), 0};
    run_guarded([&] {
        CWaitCursor wait;
        change_sr_block(p.nx, p.ny, int32_t(dx), int32_t(dy), next_block_id(), -1);
    });
    invalidate_view();
}

void enable_with_sr_block(CCmdUI& ui) {
    ui.Enable(selected_sr_block() != nullptr);
}

} // namespace

void register_step_repeat_commands(CommandRouter& router, std::function<QWidget*()> parent) {
    router.add(
        CommandRouter::Document, 32864, [parent] { new_step_repeat(parent()); },
        [](CCmdUI& ui) { ui.Enable(selection_in_use_and_shown()); });
    router.add(
        CommandRouter::Document, 33170, [parent] { change_step_repeat(parent()); },
        enable_with_sr_block);
    router.add(
        CommandRouter::Document, 33171,
        [] {
            run_guarded([] { ungroup_sr_blocks(-1); });
            invalidate_view();
        },
        enable_with_sr_block);
    router.add(
        CommandRouter::Document, 33173,
        [] {
            run_guarded([] { one_up_sr_blocks(-1); });
            invalidate_view();
        },
        enable_with_sr_block);
    // This row and the next pass 0 where the rows above pass -1, and have no enabling handler, so
    // they do not wait for a selected block.
    router.add(CommandRouter::Document, 33174, [] {
        run_guarded([] { ungroup_sr_blocks(0); });
        invalidate_view();
    });
    router.add(CommandRouter::Document, 33175, [] {
        run_guarded([] { one_up_sr_blocks(0); });
        invalidate_view();
    });
    // Step And Repeat > Recent: the grids last removed with One-up, applied to the selection.
    for (unsigned k = 0; k < k_recent_sr_grid_count; ++k)
        router.add(
            CommandRouter::Frame, k_cmd_recent_sr_first + k,
            [k] {
                run_guarded([k] {
                    CWaitCursor wait;
                    apply_recent_sr_grid(k);
                });
                invalidate_view();
            },
            [k](CCmdUI& ui) {
                // The list may hold fewer grids than there are rows. The size test guards the
                // index, and a row without a grid is disabled and keeps its text.
                const std::vector<CString>& grids = recent_sr_grids();
                ui.Enable(k < grids.size());
                if (k < grids.size()) {
                    // Menu texts stay short: at most 30 characters of the entry.
                    CString text;
                    // Rows count from 1 for the user, so k of 0 gives the text "&1" followed by
                    // the first entry.
                    text.Format("&%u %.30s", k + 1, grids[k].GetString());
                    ui.SetText(text);
                }
            });
}
