/*
 * Hands out one shared QPrinter by reference and registers the command whose dialog edits it in
 * place, so changes reach later prints.
 */
#include "app/print_setup.h"

#include "app/modal_dialogs.h"

#include <QPageSetupDialog>
#include <QPrinter>

QPrinter& program_printer() {
    static QPrinter printer;
    return printer;
}

void register_print_setup_command(CommandRouter& router, std::function<QWidget*()> parent) {
    router.add(CommandRouter::Application, k_cmd_print_setup, [parent] {
        QPageSetupDialog dialog(&program_printer(), parent ? parent() : nullptr);
        run_modal(dialog);
    });
}
