#include "platform/ui/run_modal.h"

#include <QDialog>

std::function<void(QDialog&)> g_modal_driver;

int run_modal(QDialog& dialog) {
    if (!g_modal_driver)
        return dialog.exec();
    dialog.setResult(QDialog::Rejected);
    // The driver may open further dialogs from this one; each goes through run_modal again.
    const std::function<void(QDialog&)> driver = g_modal_driver;
    driver(dialog);
    return dialog.result();
}
