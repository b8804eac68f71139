#include "app/dialog_commands.h"

#include "app/CommandRouter.h"
#include "app/dialogs/CUndoMemoryDlg.h"
#include "app/dialogs/CUnitsAndResolutionDialog.h"
#include "app/dialogs/picker_dialogs.h"
#include "database/undo_recording.h"
#include "platform/ui/QtMessageSink.h"

#include <list>

namespace {

bool undo_limit_exceeded_dialog() {
    return run_undo_memory_dialog(true);
}

} // namespace

void register_dialog_commands(CommandRouter& router, QWidget* frame) {
    router.add(CommandRouter::Frame, k_cmd_max_undo_memory, [] { run_undo_memory_dialog(false); });
    router.add(CommandRouter::Frame, k_cmd_units, [frame] { run_units_command(frame); });
    g_undo_limit_exceeded_dialog = undo_limit_exceeded_dialog;
}

void unregister_dialog_commands() {
    if (g_undo_limit_exceeded_dialog == undo_limit_exceeded_dialog)
        g_undo_limit_exceeded_dialog = nullptr;
}

void install_list_chooser(QtMessageSink& sink) {
    sink.set_chooser([](const CString& caption, const std::vector<CString>& choices) {
        return choose_from_list(caption, std::list<CString>(choices.begin(), choices.end()));
    });
}
