#include "fabrication/ui/fill_pages.h"

#include "app/dialogs/CPropertySheet.h"
#include "app/modal_dialogs.h"
#include "database/DCODE_TABLE.h"
#include "database/LAYER_CHOOSER_BASE.h"
#include "database/LYDESC.h"
#include "database/db_lengths.h"
#include "database/dialog_validators.h"
#include "fabrication/area_fill.h"
#include "fabrication/tool_layers.h"
#include "fabrication/ui/CToolLayers.h"
#include "foundation/coord_text.h"
#include "foundation/number_text.h"
#include "foundation/units.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

void fill_round_decimal_combo(QComboBox* combo, int index) {
    const int first = METRIC_UNITS ? 1 : 2;
    for (int k = 0; k < 5; ++k)
        combo->addItem(QString::number(first + k));
    combo->setCurrentIndex(std::clamp(index, 0, 4));
}

QLineEdit* db_length_edit(int32_t value, QWidget* parent) {
    return new QLineEdit(QString::fromLatin1(format_db_length(value).GetString()), parent);
}

bool exchange_dcode_field(DATA_EXCHANGE& dx, int id, const QLineEdit* edit) {
    if (!dx.ok())
        return false;
    const std::string text = edit->text().trimmed().toStdString();
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || end == text.c_str() || *end != '\0')
        return dx.fail(id, "Please enter an integer.");
    return ddv_dcode_number(&dx, id, int(std::max(-1L, std::min(v, 1000000L))));
}

bool exchange_real(DATA_EXCHANGE& dx, int id, const CString& text, double& out) {
    char* end = nullptr;
    const std::string s = text.GetString();
    out = std::strtod(s.c_str(), &end);
    if (s.empty() || *end != '\0' || !std::isfinite(out)) {
        CString message;
        message.Format("%s is not a valid number", s.c_str());
        return dx.fail(id, message);
    }
    return true;
}

namespace {

CString text_of(const QLineEdit* e) {
    return CString(e->text().trimmed().toStdString());
}

QLineEdit* edit_of(const CPropertyPage& page, int id) {
    return static_cast<QLineEdit*>(page.field(id));
}

} // namespace

CDCodePage::CDCodePage(int32_t* dcode, int32_t* size)
    : CPropertyPage("D Code", 366), dcode_(dcode), size_(size) {
    auto* form = new QFormLayout(this);
    form->addRow("&D Code:", add(k_id_dcode, new QLineEdit(QString::number(*dcode), this)));
    form->addRow("D Code &size:", add(k_id_size, db_length_edit(*size, this)));
}

bool CDCodePage::DoDataExchange(DATA_EXCHANGE& dx) {
    if (!dx.saving)
        return true;
    bool ok = false;
    const int n = edit_of(*this, k_id_dcode)->text().trimmed().toInt(&ok);
    if (!ddv_dcode_number(&dx, k_id_dcode, ok ? n : 0))
        return false;
    const CString size = text_of(edit_of(*this, k_id_size));
    if (!ddv_length(&dx, k_id_size, size))
        return false;
    typed_dcode_ = n;
    typed_size_ = parse_length(size);
    return true;
}

void CDCodePage::OnOK() {
    *dcode_ = typed_dcode_;
    *size_ = typed_size_;
}

CFillGeneralPage::CFillGeneralPage() : CPropertyPage("General", 381) {
    auto* form = new QFormLayout(this);
    form->addRow("&Angle:", add(k_id_angle, new QLineEdit(QString::number(g_fill_setup.angle), this)));
    form->addRow("Polygon &clearance:",
                 add(k_id_clearance, db_length_edit(g_fill_setup.polygon_clearance, this)));
    form->addRow("S&hortest fill trace:",
                 add(k_id_shortest, db_length_edit(g_fill_setup.shortest, this)));
}

bool CFillGeneralPage::DoDataExchange(DATA_EXCHANGE& dx) {
    if (!dx.saving)
        return true;
    const CString clearance = text_of(edit_of(*this, k_id_clearance));
    const CString shortest = text_of(edit_of(*this, k_id_shortest));
    if (!exchange_real(dx, k_id_angle, text_of(edit_of(*this, k_id_angle)), angle_) ||
        !ddv_coordinate(&dx, k_id_clearance, clearance) ||
        !ddv_dimension(&dx, k_id_shortest, shortest))
        return false;
    clearance_ = parse_length(clearance);
    shortest_ = parse_length(shortest);
    return true;
}

void CFillGeneralPage::OnOK() {
    g_fill_setup.angle = normalised_fill_angle(angle_);
    g_fill_setup.polygon_clearance = clearance_;
    g_fill_setup.shortest = shortest_;
}

CPolyCircuitPage::CPolyCircuitPage(const char* verb) : CPropertyPage("Circuit", 367) {
    auto* layout = new QVBoxLayout(this);
    over_ = add(k_id_over, new QRadioButton(QString("%1 &over elements").arg(verb), this));
    auto* around = add(k_id_around, new QRadioButton(QString("%1 &around elements").arg(verb), this));
    auto* group = new QButtonGroup(this);
    group->addButton(over_);
    group->addButton(around);
    ((g_fill_setup.flags & k_fill_over_elements) ? over_ : around)->setChecked(true);
    layout->addWidget(over_);
    layout->addWidget(around);
    auto* form = new QFormLayout;
    form->addRow("Element &clearance:",
                 add(k_id_clearance, db_length_edit(g_fill_setup.element_clearance, this)));
    layout->addLayout(form);
    layout->addStretch();
}

bool CPolyCircuitPage::DoDataExchange(DATA_EXCHANGE& dx) {
    if (!dx.saving)
        return true;
    const CString clearance = text_of(edit_of(*this, k_id_clearance));
    if (!ddv_coordinate(&dx, k_id_clearance, clearance))
        return false;
    clearance_ = parse_length(clearance);
    return true;
}

void CPolyCircuitPage::OnOK() {
    g_fill_setup.flags = over_->isChecked() ? uint16_t(g_fill_setup.flags | k_fill_over_elements)
                                            : uint16_t(g_fill_setup.flags & ~k_fill_over_elements);
    g_fill_setup.element_clearance = clearance_;
}

CSolidFillPage::CSolidFillPage() : CPropertyPage("Overlap", 369) {
    auto* layout = new QVBoxLayout(this);
    variable_ = add(k_id_variable, new QRadioButton("&Variable overlap", this));
    auto* set = add(k_id_set, new QRadioButton("&Set overlap:", this));
    auto* group = new QButtonGroup(this);
    group->addButton(variable_);
    group->addButton(set);
    ((g_fill_setup.flags & k_fill_variable_overlap) ? variable_ : set)->setChecked(true);
    layout->addWidget(variable_);
    layout->addWidget(set);
    layout->addWidget(add(k_id_overlap, db_length_edit(g_fill_setup.overlap, this)));
    layout->addStretch();
}

bool CSolidFillPage::DoDataExchange(DATA_EXCHANGE& dx) {
    if (!dx.saving)
        return true;
    const CString overlap = text_of(edit_of(*this, k_id_overlap));
    if (!ddv_coordinate(&dx, k_id_overlap, overlap))
        return false;
    overlap_ = parse_length(overlap);
    return true;
}

void CSolidFillPage::OnOK() {
    g_fill_setup.flags = variable_->isChecked()
                             ? uint16_t(g_fill_setup.flags | k_fill_variable_overlap)
                             : uint16_t(g_fill_setup.flags & ~k_fill_variable_overlap);
    g_fill_setup.overlap = overlap_;
}

CFillCrosshatchPage::CFillCrosshatchPage(bool crosshatched) : CPropertyPage("Hatch", 371) {
    auto* form = new QFormLayout(this);
    form->addRow("&Spacing:", add(k_id_spacing, db_length_edit(g_fill_setup.hatch_spacing, this)));
    auto* angle = add(k_id_angle,
                      new QLineEdit(QString::number(g_fill_setup.crosshatch_angle), this));
    form->addRow("Crosshatch &angle:", angle);
    angle->setEnabled(crosshatched);
}

bool CFillCrosshatchPage::DoDataExchange(DATA_EXCHANGE& dx) {
    if (!dx.saving)
        return true;
    const CString spacing = text_of(edit_of(*this, k_id_spacing));
    if (!ddv_length(&dx, k_id_spacing, spacing) ||
        !exchange_real(dx, k_id_angle, text_of(edit_of(*this, k_id_angle)), angle_))
        return false;
    spacing_ = parse_length(spacing);
    return true;
}

void CFillCrosshatchPage::OnOK() {
    g_fill_setup.hatch_spacing = spacing_;
    g_fill_setup.crosshatch_angle = normalised_fill_angle(angle_);
}

bool fill_polygons_command(QWidget* parent, int method) {
    static LAYER_CHOOSER_BASE remembered;
    int32_t dcode = g_fill_setup.dcode;
    const int slot = dcode_slot_of(dcode);
    int32_t size = slot < k_dcode_slots ? g_dcode_table.entries[slot].aperture.x
                             : int32_t(std::lround(10 * g_db_units_per_mil));
    uint8_t flags = uint8_t(g_fill_setup.flags & 0xFF);
    CPropertySheet sheet(parent, "Fill Polygons");
    sheet.add_page(new CToolLayers(0, &remembered, 2, &flags, uint8_t(k_fill_clear_first), nullptr));
    sheet.add_page(new CFillGeneralPage);
    sheet.add_page(new CDCodePage(&dcode, &size));
    sheet.add_page(new CPolyCircuitPage("Fill"));
    if (method == 0)
        sheet.add_page(new CSolidFillPage);
    else
        sheet.add_page(new CFillCrosshatchPage(method == 3));
    if (run_modal(sheet) != QDialog::Accepted)
        return false;
    g_fill_setup.flags = uint16_t((g_fill_setup.flags & 0xFF00) | flags);
    g_fill_setup.dcode = dcode;
    LAYER_CHOOSER_BASE sources;
    sources.init_from_predicate(is_layer_picked, 0);
    return fill_polygons(method, sources, (flags & k_fill_clear_first) != 0, dcode, size);
}
