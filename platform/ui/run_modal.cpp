#include "platform/ui/run_modal.h"

#include "platform/MessageSink.h"

#include <QDialog>

std::function<void(QDialog&)> g_modal_driver;

int run_modal(QDialog& dialog) {
    QString title = dialog.windowTitle();
    if (title.isEmpty())
        title = QString::fromLatin1(dialog.metaObject()->className());
    if (message_sink().refuse_window(CString(title.toLocal8Bit().toStdString()))) {
        dialog.setResult(QDialog::Rejected);
        return QDialog::Rejected;
    }
    if (!g_modal_driver)
        return dialog.exec();
    dialog.setResult(QDialog::Rejected);
    // The driver may open further dialogs from this one; each goes through run_modal again.
    const std::function<void(QDialog&)> driver = g_modal_driver;
    driver(dialog);
    return dialog.result();
}
