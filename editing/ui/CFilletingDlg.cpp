#include "editing/ui/CFilletingDlg.h"

#include "app/dialogs/CPropertySheet.h"
#include "app/modal_dialogs.h"
#include "database/dialog_validators.h"
#include "editing/tool_layers.h"
#include "fabrication/filleting.h"
#include "fabrication/ui/CToolLayers.h"
#include "fabrication/ui/CToolOptions.h"
#include "fabrication/ui/fill_pages.h"
#include "foundation/XString.h"
#include "foundation/number_text.h"
#include "foundation/units.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cfloat>
#include <cstdio>
#include <cstdlib>

namespace {

QString real_text(double v) {
    return QString::fromLatin1(real_to_text(v).GetString());
}

CString typed(const QLineEdit* edit) {
    return CString(edit->text().trimmed().toStdString());
}

// A real between low and high, checked as the framework checks a bounded real field.
bool exchange_real_range(DATA_EXCHANGE& dx, int id, const QLineEdit* edit, double low,
                         double high, const char* high_text) {
    if (!dx.ok())
        return false;
    const std::string text = edit->text().trimmed().toStdString();
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (text.empty() || end == text.c_str() || *end != '\0')
        return dx.fail(id, "Please enter a number.");
    if (!(v >= low && v <= high)) {
        CString message;
        message.Format("Please enter a number between %s and %s.",
                       real_to_text(low).GetString(), high_text);
        return dx.fail(id, message);
    }
    return true;
}

} // namespace

CFilletPage::CFilletPage(FILLET_SHEET_VALUES* values)
    : CPropertyPage("Fillet Type", 350), values_(values) {
    auto* layout = new QVBoxLayout(this);
    auto* snowman = add(k_id_snowman, new QRadioButton("&Snowman fillet", this));
    teardrop_ = add(k_id_teardrop, new QRadioButton("&Teardrop fillet", this));
    layout->addWidget(snowman);
    layout->addWidget(teardrop_);
    ((values->flags & FILLET_TEARDROP) ? teardrop_ : snowman)->setChecked(true);
    layout->addStretch();
}

void CFilletPage::OnOK() {
    values_->flags = with_bits(values_->flags, FILLET_TEARDROP, teardrop_->isChecked());
    values_->type_set = true;
}

CSnomanPage::CSnomanPage(FILLET_SHEET_VALUES* values)
    : CPropertyPage("Snowman", 351), values_(values) {
    using namespace settings_field;
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    reduction_ = add(k_id_reduction,
                     new QLineEdit(real_text(g_app_settings.get(fillet_reduction_factor)), this));
    form->addRow("Reduction &Factor:", reduction_);
    layout->addLayout(form);
    auto* size = new QGroupBox(this);
    auto* size_layout = new QVBoxLayout(size);
    auto* pad_only = add(k_id_pad_only, new QRadioButton("From Pad Size &Only", size));
    size_layout->addWidget(pad_only);
    size_layout->addWidget(new QLabel("Size = (pad size x reduction factor)", size));
    pad_and_trace_ = add(k_id_pad_and_trace, new QRadioButton("From Pad and Trace &Sizes", size));
    size_layout->addWidget(pad_and_trace_);
    size_layout->addWidget(
        new QLabel("Size = (Pad size - trace width) x\nreduction factor +\ntrace width", size));
    ((values->flags & FILLET_SNOWMAN_PAD_AND_TRACE) ? pad_and_trace_ : pad_only)->setChecked(true);
    layout->addWidget(size);
    auto* centre_form = new QFormLayout;
    centre_ = add(k_id_centre,
                  new QLineEdit(real_text(g_app_settings.get(fillet_centerpoint_factor)), this));
    centre_form->addRow("Snowman &Centerpoint Factor:", centre_);
    layout->addLayout(centre_form);
    layout->addWidget(new QLabel("Centerpoint = factor x pad radius", this));
    auto* dcodes = new QGroupBox("Fillet D Codes", this);
    auto* dcodes_layout = new QVBoxLayout(dcodes);
    auto* existing =
        add(k_id_existing, new QRadioButton("Use &existing D Codes within Tolerance", dcodes));
    make_new_ = add(k_id_new, new QRadioButton("Create &new D Codes", dcodes));
    dcodes_layout->addWidget(existing);
    dcodes_layout->addWidget(make_new_);
    ((values->flags & FILLET_SNOWMAN_NEW_DCODES) ? make_new_ : existing)->setChecked(true);
    auto* dcode_form = new QFormLayout;
    first_ = add(k_id_first_dcode,
                 new QLineEdit(QString::number(g_app_settings.get(fillet_first_dcode)), dcodes));
    tolerance_ = add(k_id_tolerance,
                     new QLineEdit(real_text(g_app_settings.get(fillet_dcode_tolerance)), dcodes));
    dcode_form->addRow("F&irst New D Code:", first_);
    dcode_form->addRow("&Tolerance:", tolerance_);
    dcodes_layout->addLayout(dcode_form);
    layout->addWidget(dcodes);
    auto* round_form = new QFormLayout;
    round_ = add(k_id_round, new QComboBox(this));
    fill_round_decimal_combo(round_, g_app_settings.get(fillet_round_index));
    round_form->addRow("Round Size to &Decimal:", round_);
    layout->addLayout(round_form);
    layout->addStretch();
}

bool CSnomanPage::DoDataExchange(DATA_EXCHANGE& dx) {
    if (!dx.saving)
        return true;
    char largest[32];
    std::snprintf(largest, sizeof largest, "%.10g", DBL_MAX);
    return exchange_real_range(dx, k_id_reduction, reduction_, 0, 1, "1") &&
           exchange_real_range(dx, k_id_centre, centre_, 0, DBL_MAX, largest) &&
           exchange_dcode_field(dx, k_id_first_dcode, first_) &&
           exchange_real_range(dx, k_id_tolerance, tolerance_, 0, 1, "1");
}

void CSnomanPage::OnOK() {
    values_->reduction = std::strtod(reduction_->text().trimmed().toStdString().c_str(), nullptr);
    values_->centre = std::strtod(centre_->text().trimmed().toStdString().c_str(), nullptr);
    values_->flags =
        with_bits(values_->flags, FILLET_SNOWMAN_PAD_AND_TRACE, pad_and_trace_->isChecked());
    values_->flags = with_bits(values_->flags, FILLET_SNOWMAN_NEW_DCODES, make_new_->isChecked());
    values_->snowman_first_dcode = first_->text().trimmed().toInt();
    values_->tolerance = std::strtod(tolerance_->text().trimmed().toStdString().c_str(), nullptr);
    values_->round_index = round_->currentIndex();
    values_->snowman_set = true;
}

CTeardropPage::CTeardropPage(FILLET_SHEET_VALUES* values)
    : CPropertyPage("Teardrop", 352), values_(values) {
    using namespace settings_field;
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    endpoint_ = add(k_id_endpoint,
                    new QLineEdit(real_text(g_app_settings.get(fillet_endpoint_factor)), this));
    form->addRow("Teardrop &Endpoint Factor:", endpoint_);
    layout->addLayout(form);
    layout->addWidget(new QLabel("Endpoint = Factor x Pad Radius", this));
    auto* first_form = new QFormLayout;
    first_ = add(k_id_first_dcode,
                 new QLineEdit(QString::number(g_app_settings.get(fillet_first_dcode)), this));
    first_form->addRow("F&irst New D Code:", first_);
    layout->addLayout(first_form);
    auto* dcode = new QGroupBox("Teardrop D Code", this);
    auto* dcode_layout = new QVBoxLayout(dcode);
    auto* trace = add(k_id_trace_dcode, new QRadioButton("Use Incoming &Trace D Code", dcode));
    make_new_ = add(k_id_new, new QRadioButton("Create &new D Code", dcode));
    dcode_layout->addWidget(trace);
    dcode_layout->addWidget(make_new_);
    ((values->flags & FILLET_TEARDROP_NEW_DCODE) ? make_new_ : trace)->setChecked(true);
    layout->addWidget(dcode);
    layout->addStretch();
}

bool CTeardropPage::DoDataExchange(DATA_EXCHANGE& dx) {
    if (!dx.saving)
        return true;
    if (!exchange_dcode_field(dx, k_id_first_dcode, first_))
        return false;
    const double factor = parse_real(typed(endpoint_));
    return ddv_value(&dx, k_id_endpoint, factor, factor > 1.0, nullptr, "greater than 1");
}

void CTeardropPage::OnOK() {
    values_->endpoint = parse_real(typed(endpoint_));
    values_->teardrop_first_dcode = first_->text().trimmed().toInt();
    values_->flags = with_bits(values_->flags, FILLET_TEARDROP_NEW_DCODE, make_new_->isChecked());
    values_->teardrop_set = true;
}

void store_fillet_sheet_values(const FILLET_SHEET_VALUES& v) {
    using namespace settings_field;
    uint8_t flags = g_app_settings.get(fillet_flags);
    const auto take = [&](uint8_t mask) { flags = uint8_t((flags & ~mask) | (v.flags & mask)); };
    // The options and layer pages' bits are in v.flags already.
    take(FILLET_CLEAR_DESTINATION | FILLET_IN_FRAME | FILLET_CURRENT_DCODE | FILLET_MILESTONE);
    if (v.type_set)
        take(FILLET_TEARDROP);
    const bool teardrop = (flags & FILLET_TEARDROP) != 0;
    // Both pages show the first new D code: the chosen type's page is written last and wins.
    const auto snowman = [&] {
        if (!v.snowman_set)
            return;
        g_app_settings.set(fillet_reduction_factor, v.reduction);
        g_app_settings.set(fillet_centerpoint_factor, v.centre);
        take(FILLET_SNOWMAN_PAD_AND_TRACE | FILLET_SNOWMAN_NEW_DCODES);
        g_app_settings.set(fillet_first_dcode, v.snowman_first_dcode);
        g_app_settings.set(fillet_dcode_tolerance, v.tolerance);
        g_app_settings.set(fillet_round_index, uint8_t(v.round_index));
    };
    const auto teardrop_page = [&] {
        if (!v.teardrop_set)
            return;
        g_app_settings.set(fillet_endpoint_factor, v.endpoint);
        g_app_settings.set(fillet_first_dcode, v.teardrop_first_dcode);
        take(FILLET_TEARDROP_NEW_DCODE);
    };
    if (teardrop) {
        snowman();
        teardrop_page();
    } else {
        teardrop_page();
        snowman();
    }
    g_app_settings.set(fillet_flags, flags);
}

bool run_filleting_sheet(QWidget* parent, const std::function<bool()>& save_milestone) {
    FILLET_SHEET_VALUES values;
    values.flags = g_app_settings.get(settings_field::fillet_flags);
    CPropertySheet sheet(parent, "Filleting");
    auto* options = new CToolOptions(&values.flags, FILLET_CURRENT_DCODE, FILLET_IN_FRAME,
                                     FILLET_MILESTONE);
    sheet.add_page(new CToolLayers(0, &g_fillet_layers, 0, &values.flags,
                                   FILLET_CLEAR_DESTINATION, nullptr));
    sheet.add_page(options);
    sheet.add_page(new CFilletPage(&values));
    sheet.add_page(new CSnomanPage(&values));
    sheet.add_page(new CTeardropPage(&values));
    if (run_modal(sheet) != QDialog::Accepted)
        return false;
    options->Apply(save_milestone);
    store_fillet_sheet_values(values);
    run_filleting(g_destination_layer);
    return true;
}
