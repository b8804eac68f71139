#include "app/clip_tool_shell.h"

#include "app/modal_dialogs.h"
#include "database/DCODE_TABLE.h"
#include "editing/edit_tracker_tools.h"
#include "foundation/exceptions.h"
#include "layers_dcodes/ui/CChooseDCode.h"
#include "view/clip_tool_hooks.h"
#include "view/element_clipping.h"

#include <QDialog>

void install_clip_tool_hooks() {
    g_clip_tool_hooks.clip_to_box = [](bool deselect_first, bool inside, bool replace,
                                       const END_PTS& corners, int pad_dcode) {
        int n = -1;
        run_guarded([&] {
            n = replace ? clip_elements_to_box(deselect_first, true, corners, pad_dcode)
                        : clip_elements_to_box_side(deselect_first, inside, corners);
        });
        return n;
    };
    g_clip_tool_hooks.ask_pad_dcode = [](int* dcode) {
        int number = *dcode >= 10 ? *dcode : next_free_dcode_number(10);
        CChooseDCode dialog(&number, "D Code For Pad", false,
                            "The clipped area is replaced by a rectangular pad; its D code is "
                            "this one or, when this one holds another aperture, the next free "
                            "one.");
        if (run_modal(dialog) != QDialog::Accepted)
            return false;
        *dcode = number;
        return true;
    };
    // The click of Break Traces And Clip Polygons breaks the straight trace at the crosshair.
    g_clip_tool_hooks.split_trace_at_cursor = [](bool deselect_first) {
        run_guarded([&] { split_trace_at_cursor(deselect_first); });
    };
}
