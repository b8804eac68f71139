/*
 * Provides the pages of the polygon fill sheet and the command that runs it. The pages load their
 * controls when constructed, check the texts into private members in DoDataExchange and write to
 * g_fill_setup or the caller's variables in OnOK, so a value must pass its check before it is
 * shared. fill_polygons_command chooses the pages by method, joins the clear bit to the setup,
 * saves the milestone when asked and starts the fill on the picked layers.
 */
#include "fabrication/ui/fill_pages.h"

#include "app/dialogs/CPropertySheet.h"
#include "app/document_services.h"
#include "app/modal_dialogs.h"
#include "database/DCODE_TABLE.h"
#include "database/LAYER_CHOOSER_BASE.h"
#include "database/LYDESC.h"
#include "database/db_lengths.h"
#include "database/dialog_validators.h"
#include "editing/area_fill.h"
#include "editing/tool_layers.h"
#include "fabrication/ui/CToolLayers.h"
#include "foundation/coord_text.h"
#include "foundation/messages.h"
#include "foundation/number_text.h"
#include "foundation/units.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

// The setup keeps the row index and not the number shown, so the same index reads differently by
// unit: index 3 shows 4 in metric and 5 otherwise. The combo must be empty on entry, or the index
// would count from older rows.
void fill_round_decimal_combo(QComboBox* combo, int index) {
    const int first = METRIC_UNITS ? 1 : 2;
    for (int k = 0; k < 5; ++k)
        combo->addItem(QString::number(first + k));
    combo->setCurrentIndex(std::clamp(index, 0, 4));
}

// Shows a length held in database units as text; the pages turn the text back with parse_length
// after checking it.
QLineEdit* db_length_edit(int32_t value, QWidget* parent) {
    return new QLineEdit(QString::fromLatin1(format_db_length(value).GetString()), parent);
}

bool exchange_dcode_field(DATA_EXCHANGE& dx, int id, const QLineEdit* edit) {
    // An exchange that has already failed is left alone, so the first message and its field stand.
    if (!dx.ok())
        return false;
    const std::string text = edit->text().trimmed().toStdString();
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    // The whole text must be a number: "abc" leaves end at the start, and "12x" leaves it on the
    // x.
    if (text.empty() || end == text.c_str() || *end != '\0')
        return dx.fail(id, "Please enter an integer.");
    // Limited before the cast to int, so that a huge number cannot wrap into a valid D code. With
    // a 64-bit long, 4294967306 would be cast to 10; here it becomes 1000000, still far above the
    // highest D code.
    return ddv_dcode_number(&dx, id, int(std::max(-1L, std::min(v, 1000000L))));
}

// Writes `out` even when the text is refused, so a caller may use it only after a true result.
bool exchange_real(DATA_EXCHANGE& dx, int id, const CString& text, double& out) {
    char* end = nullptr;
    const std::string s = text.GetString();
    out = std::strtod(s.c_str(), &end);
    // The empty text needs its own test because strtod leaves end on the terminator there, as
    // after a full number. isfinite refuses "inf" and "nan", which strtod accepts, and an overflow
    // such as "1e999".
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

// The cast is unchecked, so the id must belong to a QLineEdit added to that page.
QLineEdit* edit_of(const CPropertyPage& page, int id) {
    return static_cast<QLineEdit*>(page.field(id));
}

} // namespace

// Both pointers are read here and written in OnOK, so the variables behind them must outlive the
// page.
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
    // Held in members until OnOK, so that passing the check alone does not change the caller's
    // variables.
    typed_dcode_ = n;
    typed_size_ = parse_length(size);
    return true;
}

void CDCodePage::OnOK() {
    *dcode_ = typed_dcode_;
    *size_ = typed_size_;
}

CPolySelPage::CPolySelPage()
    : CPropertyPage("Polygon Selection", 355), values_(polygon_selection_values()),
      milestone_((g_fill_setup.flags & k_fill_milestone) != 0) {
    auto* layout = new QVBoxLayout(this);
    add_check(k_id_frame, "Use Reference &Frame as additional polygon", layout, values_.frame);
    add_check(k_id_select, "&Select polygons", layout, values_.selected);
    // Builds one titled box of exclusive buttons and checks the row whose position equals
    // `checked`; a value outside the rows leaves them all unchecked. It returns the inner column
    // so that more can be put under the buttons, as is done with the gap tolerance.
    auto radios = [this](const char* title, std::initializer_list<std::pair<int, const char*>> rows,
                         int checked, QVBoxLayout* into) {
        auto* box = new QGroupBox(title, this);
        auto* column = new QVBoxLayout(box);
        auto* group = new QButtonGroup(box);
        int k = 0;
        for (const auto& [id, text] : rows) {
            auto* radio = add(id, new QRadioButton(text, box));
            group->addButton(radio);
            column->addWidget(radio);
            radio->setChecked(k++ == checked);
        }
        into->addWidget(box);
        return column;
    };
    QVBoxLayout* gaps = radios("Polygon Gaps",
                               {{k_id_no_gaps, "&Do not close gaps"},
                                {k_id_nearest, "Close to &nearest point in polygon"},
                                {k_id_first, "&Close to first point in polygon"},
                                {k_id_tolerance_gaps, "Close to &maximum tolerance"}},
                               values_.gap_choice, layout);
    gaps->addWidget(add(k_id_tolerance, db_length_edit(values_.tolerance, this)));
    radios("Polygon Nesting",
           {{k_id_no_nesting, "Do not nes&t"},
            {k_id_quick, "Use &quick algorithm (only for simple nesting)"},
            {k_id_exact, "Use &exact algorithm (for complex nesting)"}},
           values_.nesting, layout);
    add_check(k_id_milestone, "Save &Milestone file before operation", layout, milestone_);
    add_check(k_id_duplicates, "&Ignore duplicate edges", layout, values_.ignore_duplicates);
    layout->addStretch();
}

bool CPolySelPage::DoDataExchange(DATA_EXCHANGE& dx) {
    if (!dx.saving)
        return true;
    const CString tolerance = text_of(edit_of(*this, k_id_tolerance));
    // The tolerance must be valid even when another way of closing gaps is chosen.
    if (!ddv_dimension(&dx, k_id_tolerance, tolerance))
        return false;
    auto checked = [this](int id) { return static_cast<QAbstractButton*>(field(id))->isChecked(); };
    POLYGON_SELECTION v;
    v.frame = checked(k_id_frame);
    v.selected = checked(k_id_select);
    v.ignore_duplicates = checked(k_id_duplicates);
    // The position in this array is the stored gap_choice and must match the order of the rows in
    // the constructor: "Close to first point in polygon" is third in both and gives 2.
    const int gap_ids[] = {k_id_no_gaps, k_id_nearest, k_id_first, k_id_tolerance_gaps};
    for (int k = 0; k < 4; ++k)
        if (checked(gap_ids[k]))
            v.gap_choice = k;
    // The numbers follow the row order of the nesting box: 0 none, 1 quick, 2 exact. Quick is also
    // the result if no button is checked.
    v.nesting = checked(k_id_no_nesting) ? 0 : checked(k_id_exact) ? 2 : 1;
    v.tolerance = parse_length(tolerance);
    values_ = v;
    milestone_ = checked(k_id_milestone);
    return true;
}

// The milestone choice is not written here; apply_polygon_selection_milestone does that once the
// sheet is accepted.
void CPolySelPage::OnOK() {
    fill_setup_polygon(values_);
}

// Stores the milestone choice in the setup, then saves if it is set. The result is false only when
// a save was asked for and save_milestone failed; the flag stays set in that case, since it is
// written first.
bool apply_polygon_selection_milestone(const CPolySelPage& page) {
    g_fill_setup.flags = page.milestone() ? uint16_t(g_fill_setup.flags | k_fill_milestone)
                                          : uint16_t(g_fill_setup.flags & ~k_fill_milestone);
    return !page.milestone() || save_milestone();
}

COutlineFillPage::COutlineFillPage() : CPropertyPage("Outline Polygons", 368) {
    auto* layout = new QVBoxLayout(this);
    // This button stands for k_fill_over_elements, the same bit the circuit page uses, so a choice
    // made for one method shows up in the other.
    only_ = add(k_id_only, new QRadioButton("&Outline polygons only", this));
    auto* elements = add(k_id_elements, new QRadioButton("Outline polygons and &elements", this));
    auto* group = new QButtonGroup(this);
    group->addButton(only_);
    group->addButton(elements);
    ((g_fill_setup.flags & k_fill_over_elements) ? only_ : elements)->setChecked(true);
    layout->addWidget(only_);
    layout->addWidget(elements);
    auto* form = new QFormLayout;
    form->addRow("Polygon &clearance:",
                 add(k_id_polygon, db_length_edit(g_fill_setup.polygon_clearance, this)));
    form->addRow("Element c&learance:",
                 add(k_id_element, db_length_edit(g_fill_setup.element_clearance, this)));
    layout->addLayout(form);
    layout->addStretch();
}

bool COutlineFillPage::DoDataExchange(DATA_EXCHANGE& dx) {
    if (!dx.saving)
        return true;
    const CString polygon = text_of(edit_of(*this, k_id_polygon));
    const CString element = text_of(edit_of(*this, k_id_element));
    if (!ddv_coordinate(&dx, k_id_polygon, polygon) || !ddv_coordinate(&dx, k_id_element, element))
        return false;
    polygon_ = parse_length(polygon);
    element_ = parse_length(element);
    return true;
}

void COutlineFillPage::OnOK() {
    // Only the one bit changes; the setup's other flags belong to other pages.
    g_fill_setup.flags = only_->isChecked() ? uint16_t(g_fill_setup.flags | k_fill_over_elements)
                                            : uint16_t(g_fill_setup.flags & ~k_fill_over_elements);
    g_fill_setup.polygon_clearance = polygon_;
    g_fill_setup.element_clearance = element_;
}

CFillGeneralPage::CFillGeneralPage() : CPropertyPage("General", 381) {
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    form->addRow("&Angle:", add(k_id_angle, new QLineEdit(QString::number(g_fill_setup.angle), this)));
    form->addRow("Polygon &clearance:",
                 add(k_id_clearance, db_length_edit(g_fill_setup.polygon_clearance, this)));
    form->addRow("S&hortest fill trace:",
                 add(k_id_shortest, db_length_edit(g_fill_setup.shortest, this)));
    add_check(k_id_two_dcodes, "Fill with &two D Codes", layout,
              (g_fill_setup.flags & k_fill_two_dcodes) != 0);
    add_check(k_id_outline, "&Outline Polygons", layout, g_fill_setup.outline_mode != 0);
    round_ = add(k_id_round, new QComboBox(this));
    fill_round_decimal_combo(round_, g_fill_setup.round_index);
    form->addRow("&Round to decimal:", round_);
    // The form is placed above the two check boxes although they were added to the layout before
    // it.
    layout->insertLayout(0, form);
    layout->addStretch();
}

bool CFillGeneralPage::DoDataExchange(DATA_EXCHANGE& dx) {
    if (!dx.saving)
        return true;
    const CString clearance = text_of(edit_of(*this, k_id_clearance));
    const CString shortest = text_of(edit_of(*this, k_id_shortest));
    // exchange_real fills angle_ as part of the check, while the two lengths are converted only
    // after all three fields have passed.
    if (!exchange_real(dx, k_id_angle, text_of(edit_of(*this, k_id_angle)), angle_) ||
        !ddv_coordinate(&dx, k_id_clearance, clearance) ||
        !ddv_dimension(&dx, k_id_shortest, shortest))
        return false;
    clearance_ = parse_length(clearance);
    shortest_ = parse_length(shortest);
    return true;
}

void CFillGeneralPage::OnOK() {
    // Normalised only now, so the field accepts any finite number as an angle.
    g_fill_setup.angle = normalised_fill_angle(angle_);
    g_fill_setup.polygon_clearance = clearance_;
    g_fill_setup.shortest = shortest_;
    // The page writes 0 or 2 but opens checked for any nonzero mode, so a kept 1 becomes 2 when
    // the box stays checked.
    g_fill_setup.outline_mode =
        static_cast<QAbstractButton*>(field(k_id_outline))->isChecked() ? 2 : 0;
    g_fill_setup.flags = static_cast<QAbstractButton*>(field(k_id_two_dcodes))->isChecked()
                             ? uint16_t(g_fill_setup.flags | k_fill_two_dcodes)
                             : uint16_t(g_fill_setup.flags & ~k_fill_two_dcodes);
    // A combo without a current row reports -1, which the limit turns into 0.
    g_fill_setup.round_index = int8_t(std::clamp(round_->currentIndex(), 0, 4));
}

// The verb starts both button texts: "Fill" gives "Fill over elements" and "Fill around elements".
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
    // Checked and later stored with variable overlap too, so the set value is still there when the
    // user switches back.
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
    // A disabled field is still read, checked and stored, so a plain hatch passes the kept
    // crosshatch angle through.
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

// Carries the source layers from one fill to the next: CToolLayers preselects from it and
// overwrites it on OK.
LAYER_CHOOSER_BASE g_fill_layers;

// Methods 0 and 4 fill solid, 1 outlines, 2 hatches and 3 crosshatches. False is returned for
// another method, a cancelled sheet or a failed milestone; otherwise the result is that of
// fill_polygons.
bool fill_polygons_command(QWidget* parent, int method) {
    if (method < 0 || method > 4)
        return false;
    int32_t dcode = g_fill_setup.dcode;
    const int slot = dcode_slot_of(dcode);
    // The proposed size is the x of the D code's aperture when it has a table slot, else 10 mil in
    // database units: at 100 units per mil that is 1000.
    int32_t size = slot < k_dcode_slots ? g_dcode_table.entries[slot].aperture.x
                             : int32_t(std::lround(10 * g_db_units_per_mil));
    // The layer page works on a single byte, while the setup's flags are 16 bits wide, so it gets
    // a copy of the low byte. This copy, dcode and size are declared ahead of the sheet because
    // its pages point to them.
    uint8_t flags = uint8_t(g_fill_setup.flags & 0xFF);
    CPropertySheet sheet(parent, "Fill Polygons");
    sheet.add_page(
        new CToolLayers(0, &g_fill_layers, 2, &flags, uint8_t(k_fill_clear_first), nullptr));
    // Kept so that the milestone choice can be asked for after the sheet closes.
    auto* selection = new CPolySelPage;
    sheet.add_page(selection);
    // The outline page writes the polygon clearance, the element clearance and the over-elements
    // bit, which the general and circuit pages write as well. The two branches keep them out of
    // one sheet, where the last OnOK would win.
    if (method == 1) {
        sheet.add_page(new COutlineFillPage);
        sheet.add_page(new CDCodePage(&dcode, &size));
    } else {
        sheet.add_page(new CFillGeneralPage);
        sheet.add_page(new CDCodePage(&dcode, &size));
        // Method 4 gets no circuit page, so its element clearance and over-elements bit stay as
        // kept in the setup.
        if (method != 4)
            sheet.add_page(new CPolyCircuitPage("Fill"));
        if (method == 0 || method == 4)
            sheet.add_page(new CSolidFillPage);
        else
            sheet.add_page(new CFillCrosshatchPage(method == 3));
    }
    if (run_modal(sheet) != QDialog::Accepted)
        return false;
    // The pages stored their values; the layer page's clear bit joins the flags.
    g_fill_setup.flags =
        uint16_t((g_fill_setup.flags & ~k_fill_clear_first) | (flags & k_fill_clear_first));
    // The milestone must be saved before the fill changes anything, so a failure ends the command
    // here. The pages' values are stored by then, but the new D code is not.
    if (!apply_polygon_selection_milestone(*selection))
        return false;
    g_fill_setup.dcode = dcode;
    LAYER_CHOOSER_BASE sources;
    // The sources are read from the picked marks that CToolLayers::OnOK set through mark_picked,
    // so this must come after the sheet is accepted.
    sources.init_from_predicate(is_layer_picked, 0);
    return fill_polygons(method, sources, (flags & k_fill_clear_first) != 0, dcode, size);
}
