/*
 * Lets the user set up and start a snap of pads and traces to the padmaster layer.
 * run_snap_to_padmaster_sheet copies the stored flags, hands that copy to the pages, and after an
 * accepted run stores the flags, applies the options and snaps. The tolerance takes another path:
 * the settings page writes it straight to the application settings in OnOK.
 */
#include "editing/ui/CSnapToPadmaster.h"

#include "app/dialogs/CPropertySheet.h"
#include "app/modal_dialogs.h"
#include "database/LYDESC.h"
#include "database/dialog_validators.h"
#include "editing/snapping.h"
#include "editing/tool_layers.h"
#include "fabrication/ui/CToolLayers.h"
#include "fabrication/ui/CToolOptions.h"
#include "foundation/coord_text.h"
#include "foundation/number_text.h"
#include "foundation/units.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

CSnapToPadmaster::CSnapToPadmaster(uint8_t* flags)
    : CPropertyPage("Snap Settings", 325), flags_(flags) {
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    // Dividing by the user unit factor turns the stored tolerance into the unit shown; OnOK goes
    // the other way through parse_length.
    const double tolerance =
        g_app_settings.get(settings_field::snap_tolerance) / g_user_unit_factor;
    tolerance_ =
        add(k_id_tolerance, new QLineEdit(QString::fromLatin1(
                                format_real_trimmed(tolerance, g_user_unit_decimals).GetString())));
    form->addRow("&Snap tolerance:", tolerance_);
    layout->addLayout(form);
    traces_ = add_check(k_id_traces, "Snap &traces in addition to pads", layout,
                        (*flags & SNAP_PM_TRACES) != 0);
    select_ =
        add_check(k_id_select, "S&elect result", layout, (*flags & SNAP_PM_SELECT_RESULT) != 0);
    layout->addStretch();
}

bool CSnapToPadmaster::DoDataExchange(DATA_EXCHANGE& dx) {
    // The constructor has already filled the widgets, so there is nothing to do when the exchange
    // is not saving.
    if (!dx.saving)
        return true;
    return ddv_dimension(&dx, k_id_tolerance, CString(tolerance_->text().trimmed().toStdString()));
}

void CSnapToPadmaster::OnOK() {
    // Parses the same trimmed text that DoDataExchange checks, so a successful check has to come
    // first.
    g_app_settings.set(settings_field::snap_tolerance,
                       parse_length(CString(tolerance_->text().trimmed().toStdString())));
    *flags_ = with_bits(*flags_, SNAP_PM_TRACES, traces_->isChecked());
    *flags_ = with_bits(*flags_, SNAP_PM_SELECT_RESULT, select_->isChecked());
}

LAYER_CHOOSER_BASE g_snap_padmaster_layers;

bool run_snap_to_padmaster_sheet(QWidget* parent, const std::function<bool()>& save_milestone) {
    // The settings page keeps a pointer to this local, so it is declared before the sheet and
    // outlives it. On Cancel the copy is dropped and the stored flags are not written.
    uint8_t flags = snap_padmaster_flags();
    CPropertySheet sheet(parent, "Snap To Padmaster");
    auto* layers = new CToolLayers(0, &g_snap_padmaster_layers, 1, nullptr, 0, nullptr);
    auto* options =
        new CToolOptions(&flags, SNAP_PM_CURRENT_DCODE, SNAP_PM_IN_FRAME, SNAP_PM_MILESTONE);
    sheet.add_page(layers);
    sheet.add_page(options);
    sheet.add_page(new CSnapToPadmaster(&flags));
    if (run_modal(sheet) != QDialog::Accepted)
        return false;
    set_snap_padmaster_flags(flags);
    options->Apply(save_milestone);
    LAYER_CHOOSER_BASE picked;
    // The source layers are gathered through is_layer_picked, not read from
    // g_snap_padmaster_layers, which is handed to the layer page.
    picked.init_from_predicate(is_layer_picked, 0);
    snap_to_padmaster(g_padmaster_layer, picked, flags);
    return true;
}
