/*
 * Gathers the soldermask choices in one SOLDER_SHEET_VALUES, filled before the pages are built and
 * shared by them through pointers. Each page's constructor shows its part; the pages with typed
 * fields check them in DoDataExchange, and OnOK writes the part back. After OK,
 * run_generate_soldermask_sheet applies the options page, stores the values in the settings and
 * g_soldermask, and starts the generation. On Cancel it returns before storing anything.
 */
#include "analyses/ui/CSoldermaskSheet.h"

#include "analyses/ui/length_field.h"

#include "analyses/soldermask/soldermask_generation.h"
#include "app/dialogs/CPropertySheet.h"
#include "app/modal_dialogs.h"
#include "database/ELEMENT_TABLE.h"
#include "database/dialog_validators.h"
#include "fabrication/ui/CToolOptions.h"
#include "fabrication/ui/fill_pages.h"
#include "foundation/coord_text.h"
#include "foundation/XString.h"
#include "layers_dcodes/ui/CLayersCombo.h"
#include "view/VIEW_OVERLAYS.h"
#include "view/selection_state.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cstdlib>
#include <string>

namespace {

// Blanks around the entry are dropped, so the checks and the later parsing see the same text; a
// blank field gives an empty string.
CString typed(const QLineEdit* edit) {
    return CString(edit->text().trimmed().toStdString().c_str());
}

QString qtext(const CString& s) {
    return QString::fromLatin1(s.GetString());
}

} // namespace

CSolderLayersPage::CSolderLayersPage(SOLDER_SHEET_VALUES* values)
    : CPropertyPage("Layer Selection", 361), values_(values) {
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    padmaster_ = add(k_id_padmaster, new CLayersCombo(this, 2));
    soldermask_ = add(k_id_soldermask, new CLayersCombo(this, 2));
    // The padmaster list offers only active layers that hold data, whereas the soldermask list
    // below takes all layers, so the result can go to a layer that is still empty.
    LAYER_CHOOSER_BASE with_data;
    with_data.init_from_predicate(is_layer_active_with_data, 0);
    padmaster_->set_selected(values->padmaster);
    padmaster_->FillFromSet(with_data);
    soldermask_->set_selected(values->soldermask);
    soldermask_->FillFromSet(LAYER_CHOOSER_BASE::all_layers());
    form->addRow("&Padmaster Layer:", padmaster_);
    form->addRow("&Soldermask Layer:", soldermask_);
    layout->addLayout(form);
    clear_ = add_check(k_id_clear, "&Clear Soldermask Layer First", layout,
                       values->flags & k_mask_clear_first);
    layout->addStretch();
}

void CSolderLayersPage::OnOK() {
    values_->padmaster = padmaster_->selected_layer();
    values_->soldermask = soldermask_->selected_layer();
    // The flags byte is shared with the other pages and the shared options page, so this page
    // passes the present flags through with its own mask instead of assigning a fresh value.
    values_->flags = with_bits(values_->flags, k_mask_clear_first, clear_->isChecked());
}

CSolderOptionsPage::CSolderOptionsPage(SOLDER_SHEET_VALUES* values)
    : CPropertyPage("D Codes", 362), values_(values) {
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    round_ = add(k_id_round, new QComboBox(this));
    fill_round_decimal_combo(round_, values->round_index);
    form->addRow("&Round size to decimal:", round_);
    layout->addLayout(form);
    auto* group = new QGroupBox(this);
    auto* group_layout = new QVBoxLayout(group);
    // Only the "Create new" button is kept as a member: both buttons sit in one group and exclude
    // each other, so its state alone tells which is chosen.
    auto* existing =
        add(k_id_existing, new QRadioButton("Use &existing D Codes within tolerance", group));
    make_new_ = add(k_id_new, new QRadioButton("&Create new D Codes", group));
    group_layout->addWidget(existing);
    group_layout->addWidget(make_new_);
    ((values->flags & k_mask_new_dcodes) ? make_new_ : existing)->setChecked(true);
    layout->addWidget(group);
    auto* more = new QFormLayout;
    tolerance_ = add(k_id_tolerance, db_length_edit(values->tolerance, this));
    first_ = add(k_id_first_dcode, new QLineEdit(QString::number(values->first_new_dcode), this));
    radius_ = add(k_id_radius, new QLineEdit(qtext(values->corner_radius.to_text()), this));
    more->addRow("&Tolerance:", tolerance_);
    more->addRow("&First new D Code:", first_);
    more->addRow("Rounded corner radius:", radius_);
    layout->addLayout(more);
    layout->addStretch();
}

// The fields are checked in order and the first failure ends the check, so a bad tolerance is
// reported before a bad D code or radius. Nothing is stored here.
bool CSolderOptionsPage::DoDataExchange(DATA_EXCHANGE& dx) {
    if (!dx.saving)
        return true;
    if (!exchange_dimension_text(dx, k_id_tolerance, typed(tolerance_)) ||
        !exchange_dcode_field(dx, k_id_first_dcode, first_))
        return false;
    const VALUE_WITH_UNITS radius{typed(radius_)};
    // A negative radius in any unit is handed to the validator as the plain text -1, and the
    // validator's result becomes the page's.
    if (radius.to_db_size() < 0)
        return ddv_dimension(&dx, k_id_radius, CString("-1"));
    return exchange_dimension_text(dx, k_id_radius, typed(radius_));
}

void CSolderOptionsPage::OnOK() {
    values_->round_index = uint8_t(round_->currentIndex());
    values_->flags = with_bits(values_->flags, k_mask_new_dcodes, make_new_->isChecked());
    values_->tolerance = parse_length(typed(tolerance_));
    // strtol reads decimal digits up to the first other character, so "120" gives 120 and an empty
    // text would give 0; exchange_dcode_field has the text first when the page is saved.
    values_->first_new_dcode = int32_t(std::strtol(typed(first_).GetString(), nullptr, 10));
    // The radius is kept as a value with its unit, unlike the tolerance, which is stored as a
    // plain length.
    values_->corner_radius = VALUE_WITH_UNITS(typed(radius_));
}

CSolderSwellPage::CSolderSwellPage(SOLDER_SHEET_VALUES* values)
    : CPropertyPage("Swell", 363), values_(values) {
    auto* layout = new QVBoxLayout(this);
    auto* by = new QGroupBox(this);
    auto* by_layout = new QFormLayout(by);
    auto* by_percentage = add(k_id_by_percentage, new QRadioButton("By &Percentage:", by));
    by_amount_ = add(k_id_by_amount, new QRadioButton("By &Fixed Amount:", by));
    percentage_ =
        add(k_id_percentage, new QLineEdit(qtext(real_to_text(values->percentage)), by));
    amount_ = add(k_id_amount, db_length_edit(values->amount, by));
    by_layout->addRow(by_percentage, percentage_);
    by_layout->addRow(by_amount_, amount_);
    (values->mode == 1 ? by_amount_ : by_percentage)->setChecked(true);
    layout->addWidget(by);
    auto* method = new QGroupBox("Percentage method", this);
    auto* method_layout = new QVBoxLayout(method);
    // The order is the method number that is stored, from 0 for "Grow XY by max dimension" to 4
    // for "Scale area".
    const char* const names[5] = {"Grow &XY by max dimension", "Grow XY &independently",
                                  "&Scale XY", "&Grow area by same amount on X and Y",
                                  "Scale &area"};
    for (int i = 0; i < 5; ++i) {
        // The ids run from 1440 to 1444 and k_id_heat is 1445, so a sixth method would need the
        // later ids moved.
        methods_[i] = add(k_id_method + i, new QRadioButton(names[i], method));
        method_layout->addWidget(methods_[i]);
    }
    // A stored method above 4, such as 7, falls back to 1, "Grow XY independently", which keeps
    // the index inside methods_.
    methods_[values->method <= 4 ? values->method : 1]->setChecked(true);
    layout->addWidget(method);
    heat_ = add_check(k_id_heat, "Do &Heat Reliefs also", layout,
                      values->flags & k_mask_heat_reliefs);
    traces_ = add_check(k_id_traces, "Do &traces also", layout, values->flags & k_mask_traces);
    layout->addStretch();
}

bool CSolderSwellPage::DoDataExchange(DATA_EXCHANGE& dx) {
    if (!dx.saving)
        return true;
    double p = 0;
    if (!exchange_real(dx, k_id_percentage, typed(percentage_), p))
        return false;
    // Both ends are allowed: 0.001 and 1000 pass, 0 and 1000.5 fail. Written as a negated range,
    // the test also turns away a NaN, for which both comparisons are false. The percentage is
    // checked even when the fixed amount is chosen.
    if (!(p >= 0.001 && p <= 1000.0))
        return dx.fail(k_id_percentage, "Please enter a number between 0.001 and 1000.");
    return exchange_dimension_text(dx, k_id_amount, typed(amount_));
}

void CSolderSwellPage::OnOK() {
    values_->mode = by_amount_->isChecked() ? 1 : 0;
    values_->percentage = std::strtod(typed(percentage_).GetString(), nullptr);
    values_->amount = parse_length(typed(amount_));
    // The method applies only to the percentage mode. With the fixed amount chosen, the earlier
    // method stays in the values and is stored again unchanged, while the percentage and the
    // amount are both taken in either mode.
    if (values_->mode == 0)
        for (int i = 0; i < 5; ++i)
            if (methods_[i]->isChecked())
                values_->method = uint8_t(i);
    values_->flags = with_bits(values_->flags, k_mask_heat_reliefs, heat_->isChecked());
    values_->flags = with_bits(values_->flags, k_mask_traces, traces_->isChecked());
}

bool run_generate_soldermask_sheet(QWidget* parent, const std::function<bool()>& save_milestone) {
    using namespace settings_field;
    // Declared before the sheet so that it outlives the pages that point to it.
    SOLDER_SHEET_VALUES values;
    values.padmaster = proposed_soldermask_padmaster(g_selection_state.layer);
    // The proposal depends on the padmaster just chosen, so the two lines must stay in this order.
    values.soldermask = proposed_soldermask_layer(values.padmaster);
    values.flags = g_app_settings.get(soldermask_flags);
    values.round_index = g_app_settings.get(soldermask_round_index);
    values.tolerance = g_app_settings.get(soldermask_tolerance);
    values.first_new_dcode = g_soldermask.first_new_dcode;
    values.corner_radius = g_soldermask.corner_radius;
    // A negative unit is replaced by a radius of 0 database units before the D Codes page turns
    // the radius into text.
    if (values.corner_radius.unit < 0)
        values.corner_radius.set_db(0);
    values.mode = g_app_settings.get(soldermask_swell_mode);
    values.method = g_app_settings.get(soldermask_method);
    values.percentage = g_soldermask.percentage;
    values.amount = g_app_settings.get(soldermask_fixed_amount);
    CPropertySheet sheet(parent, "Generate Soldermask");
    sheet.add_page(new CSolderLayersPage(&values));
    auto* options = new CToolOptions(&values.flags, k_mask_current_dcode, k_mask_frame_only,
                                     k_mask_milestone);
    sheet.add_page(options);
    sheet.add_page(new CSolderOptionsPage(&values));
    sheet.add_page(new CSolderSwellPage(&values));
    if (run_modal(sheet) != QDialog::Accepted)
        return false;
    // Runs before the flags are stored, while the sheet and its pages still exist.
    options->Apply(save_milestone);
    g_app_settings.set(soldermask_flags, values.flags);
    g_app_settings.set(soldermask_round_index, values.round_index);
    g_app_settings.set(soldermask_tolerance, values.tolerance);
    g_app_settings.set(soldermask_swell_mode, values.mode);
    g_app_settings.set(soldermask_method, values.method);
    g_app_settings.set(soldermask_fixed_amount, values.amount);
    // These three values live in g_soldermask and not in the settings, so the next sheet reads
    // them from there.
    g_soldermask.first_new_dcode = values.first_new_dcode;
    g_soldermask.corner_radius = values.corner_radius;
    g_soldermask.percentage = values.percentage;
    // The call passes only the two layers, so the other choices have to be stored before it.
    generate_soldermask(values.padmaster, values.soldermask);
    return true;
}
