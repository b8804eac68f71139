/*
 * Registers a start handler for the clip-and-replace tool, which asks for a D code and keeps the
 * answer in g_clip_pad_dcode.
 */
#include "app/clip_tool_shell.h"

#include "app/modal_dialogs.h"
#include "database/DCODE_TABLE.h"
#include "layers_dcodes/ui/CChooseDCode.h"
#include "view/clip_tools.h"
#include "view/tool_state.h"

#include <QDialog>

namespace {

// The start of Clip And Replace asks the replacing pad's D code; cancelled, the tool ends.
void clip_replace_start(TOOL_STATE&) {
    // A kept code of 25 is offered again; a value below 10 counts as none, and a free number is
    // proposed.
    int number = g_clip_pad_dcode >= 10 ? g_clip_pad_dcode : next_free_dcode_number(10);
    CChooseDCode dialog(&number, "D Code For Pad", false,
                        "The clipped area is replaced by a rectangular pad; its D code is "
                        "this one or, when this one holds another aperture, the next free "
                        "one.");
    if (run_modal(dialog) != QDialog::Accepted) {
        select_tool(0, 0);
        return;
    }
    // Written only on OK, so cancelling keeps the former code.
    g_clip_pad_dcode = number;
}

} // namespace

void install_clip_tool_start() {
    register_tool_start(tool_id::clip_replace, clip_replace_start);
}
