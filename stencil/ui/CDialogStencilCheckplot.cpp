/*
 * Lets the user edit the wall thickness and the decimal digits, and keeps them in the application
 * settings. run_stencil_checkplot_options copies the settings into locals, the dialog works on
 * those through pointers, and its exchange step writes them only after both edits have passed. The
 * settings are touched only once the dialog is accepted.
 */
#include "stencil/ui/CDialogStencilCheckplot.h"

#include "app/dialog_exchange.h"
#include "app/modal_dialogs.h"
#include "database/dialog_validators.h"
#include "foundation/APP_SETTINGS.h"
#include "foundation/number_text.h"
#include "stencil/stencil_ratios.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

// Both pointers are read here and written in DoDataExchange, so they must not be null and must
// outlive the dialog.
CDialogStencilCheckplot::CDialogStencilCheckplot(VALUE_WITH_UNITS* thickness, int32_t* decimals,
                                                 QWidget* parent)
    : CExchangeDialog(parent, 2076), thickness_(thickness), decimals_(decimals) {
    setWindowTitle("Stencil Checkplot Options");
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout();
    auto* wall = add(k_id_thickness, new QLineEdit(QString::fromUtf8(thickness->to_text().GetString()), this));
    auto* digits = add(k_id_decimals, new QLineEdit(QString::number(*decimals), this));
    auto* wall_label = new QLabel("Wall Thickness:", this);
    wall_label->setObjectName("control2078");
    auto* digits_label = new QLabel("Deciamal Digits:", this);
    digits_label->setObjectName("control2079");
    form->addRow(wall_label, wall);
    form->addRow(digits_label, digits);
    layout->addLayout(form);
    add_ok_cancel(layout);
}

bool CDialogStencilCheckplot::DoDataExchange(DATA_EXCHANGE& dx) {
    // The constructor has already filled the edits, so loading has nothing to do.
    if (!dx.saving)
        return true;
    const CString wall = CString(edit(k_id_thickness)->text().toUtf8().constData());
    if (!ddv_length(&dx, k_id_thickness, wall))
        return false;
    // Parsed into a local, so that a refused digit count leaves both of the caller's variables as
    // they were.
    int32_t digits = 0;
    if (!exchange_int_field(dx, k_id_decimals, CString(edit(k_id_decimals)->text().toUtf8().constData()),
                            &digits, 0, 3))
        return false;
    *thickness_ = VALUE_WITH_UNITS(wall);
    *decimals_ = digits;
    return true;
}

bool run_stencil_checkplot_options(QWidget* parent) {
    VALUE_WITH_UNITS thickness = g_app_settings.get(settings_field::stencil_wall_thickness);
    int32_t decimals = g_app_settings.get(settings_field::checkplot_decimals);
    CDialogStencilCheckplot dialog(&thickness, &decimals, parent);
    if (run_modal(dialog) != QDialog::Accepted)
        return false;
    g_app_settings.set(settings_field::stencil_wall_thickness, thickness);
    g_app_settings.set(settings_field::checkplot_decimals, decimals);
    return true;
}
