/*
 * Shows the sheet for clipping silkscreen and runs the chosen method once it is accepted.
 * run_clip_silkscreen_sheet loads the stored options into one local set of values, which the
 * options page and CSilkPage edit through pointers. After acceptance it copies them back to
 * g_silk_clip and the settings, and then starts the clipping. The copy must come first, as the
 * clipping functions are handed just the two layer numbers.
 */
#include "analyses/ui/CClipSilkscreenSheet.h"

#include "analyses/ui/length_field.h"

#include "analyses/silkscreen/silkscreen_clipping.h"
#include "app/dialogs/CPropertySheet.h"
#include "app/modal_dialogs.h"
#include "database/ELEMENT_TABLE.h"
#include "database/LYDESC.h"
#include "database/dialog_validators.h"
#include "editing/tool_layers.h"
#include "fabrication/ui/CToolLayers.h"
#include "fabrication/ui/CToolOptions.h"
#include "fabrication/ui/fill_pages.h"
#include "foundation/coord_text.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

CString typed(const QLineEdit* edit) {
    return CString(edit->text().trimmed().toStdString().c_str());
}

// The first active layer with data typed as a silkscreen layer (7 or 8), else the lowest active
// layer with data.
int proposed_silk_layer() {
    for (int l = 1; l <= 255; ++l)
        if (is_layer_active_with_data(l) &&
            (LAYER_DESCRIPTORS[l].type == 7 || LAYER_DESCRIPTORS[l].type == 8))
            return l;
    for (int l = 1; l <= 255; ++l)
        if (is_layer_active_with_data(l))
            return l;
    // With no active layer holding data, layer 1 is still offered, so the page gets a valid
    // number.
    return 1;
}

} // namespace

CSilkPage::CSilkPage(SILK_SHEET_VALUES* values) : CPropertyPage("Parameters", 364), values_(values) {
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    clearance_ = add(k_id_clearance, db_length_edit(values->clearance, this));
    shorter_ = add(k_id_shorter, db_length_edit(values->shorter_than, this));
    form->addRow("&Clearance:", clearance_);
    form->addRow("Delete clipped traces &shorter than:", shorter_);
    layout->addLayout(form);
    auto* method = new QGroupBox(this);
    auto* method_layout = new QVBoxLayout(method);
    auto* scratches =
        add(k_id_scratches, new QRadioButton("Correct by &inserting scratches", method));
    clipping_ = add(k_id_clipping, new QRadioButton("Correct by clipping traces", method));
    method_layout->addWidget(scratches);
    method_layout->addWidget(clipping_);
    note_ = new QLabel("(NOTE: this method only handles straight traces and standard D Code shapes)",
                       method);
    method_layout->addWidget(note_);
    delete_ = add_check(k_id_delete, "&Delete original traces", method_layout,
                        values->flags & k_silk_delete_original);
    layout->addWidget(method);
    (values->method == 1 ? clipping_ : scratches)->setChecked(true);
    // Connected after the initial choice is set, and a start with scratches would not toggle this
    // button anyway; the direct call below therefore sets the first enabled state.
    connect(clipping_, &QRadioButton::toggled, this, [this] { follow_method(); });
    follow_method();
    layout->addStretch();
}

void CSilkPage::follow_method() {
    note_->setEnabled(clipping_->isChecked());
    delete_->setEnabled(clipping_->isChecked());
}

bool CSilkPage::DoDataExchange(DATA_EXCHANGE& dx) {
    // Nothing to do on loading, because the constructor has already filled the fields.
    if (!dx.saving)
        return true;
    // Stops at the first bad length, so the second field is checked only once the clearance is
    // good.
    return exchange_dimension_text(dx, k_id_clearance, typed(clearance_)) &&
           exchange_dimension_text(dx, k_id_shorter, typed(shorter_));
}

// The lengths are parsed without a check here, which relies on DoDataExchange having accepted the
// same texts.
void CSilkPage::OnOK() {
    values_->clearance = parse_length(typed(clearance_));
    values_->shorter_than = parse_length(typed(shorter_));
    values_->method = clipping_->isChecked() ? 1 : 0;
    // Replaces the delete bit alone, because the frame and milestone bits of the options page
    // share this byte. The check is stored even while disabled, so the choice survives a run with
    // scratches.
    values_->flags = with_bits(values_->flags, k_silk_delete_original, delete_->isChecked());
}

bool run_clip_silkscreen_sheet(QWidget* parent, const std::function<bool()>& save_milestone) {
    using namespace settings_field;
    // Declared before the sheet, so it outlives the pages that point into it.
    SILK_SHEET_VALUES values;
    values.clearance = g_silk_clip.clearance;
    values.shorter_than = g_silk_clip.delete_shorter_than;
    values.method = g_app_settings.get(silk_clip_method);
    values.flags = g_app_settings.get(silk_clip_flags);
    CPropertySheet sheet(parent, "Clip Silkscreen");
    auto* layers = new CToolLayers(proposed_silk_layer(), nullptr, 7, nullptr, 0, "Silkscreen Layer:");
    sheet.add_page(layers);
    auto* options = new CToolOptions(&values.flags, 0, k_silk_frame_only, k_silk_milestone);
    sheet.add_page(options);
    sheet.add_page(new CSilkPage(&values));
    // Leaving here drops the local values; g_silk_clip and the two settings stay as they were.
    if (run_modal(sheet) != QDialog::Accepted)
        return false;
    // Comes before the clipping, so a milestone saved here holds the layer as it was.
    options->Apply(save_milestone);
    g_silk_clip.clearance = values.clearance;
    g_silk_clip.delete_shorter_than = values.shorter_than;
    g_app_settings.set(silk_clip_method, values.method);
    g_app_settings.set(silk_clip_flags, values.flags);
    // One silkscreen layer is handled per run: the first of those the page returns.
    const int silk = layers->layers().first();
    if (values.method == 1)
        clip_silkscreen_traces(g_padmaster_layer, silk);
    else
        clip_silkscreen_scratches(g_padmaster_layer, silk);
    // True means that the sheet was accepted; the outcome of the clipping is not passed on.
    return true;
}
