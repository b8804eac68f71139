/*
 * Registers one document command whose text travels from the bar's box to the dialog, on to the
 * shared selection state, and back into the box.
 */
#include "app/custom_property_commands.h"

#include "app/dialogs/CCustPropDlg.h"
#include "app/document_services.h"
#include "foundation/messages.h"
#include "view/selection_state.h"

#include <QComboBox>
#include <QWidget>

void register_custom_property_commands(CommandRouter& router, std::function<QWidget*()> frame) {
    router.add(CommandRouter::Document, 1864, [frame] {
        QWidget* window = frame();
        auto* box = window ? window->findChild<QComboBox*>("control1865") : nullptr;
        // Without a window or box the dialog still opens, with an empty text.
        CString text = box ? CString(box->currentText().trimmed().toStdString()) : CString();
        if (text == "?")
            text.Empty();
        if (run_custom_property_dialog(text, 6, window)) {
            if (!g_selection_state.set_current_property(text.GetString(), true))
                show_status("'%s' is not a custom property", text.GetString());
            // The box is refilled from the selection state, not from the dialog's answer.
            if (box)
                box->setEditText(
                    QString::fromUtf8(g_selection_state.property_text(false).GetString()));
        }
        set_view_focus();
    });
}
