/*
 * Lets the user set up copper venting for one pattern and then runs it. vent_polygons_command
 * picks the pages that suit the pattern, shows them as one modal sheet and, once it is accepted,
 * merges the results and calls vent_run. A page shows the stored setup when built, parses its
 * fields into members during a saving exchange and writes those members to the setup in OnOK, so
 * the exchange has to come before OnOK. The layer page and the D code page instead report through
 * pointers to the command's local variables, while the vent layers travel as text in
 * g_vent_layers.
 */
#include "fabrication/ui/vent_pages.h"

#include "app/dialogs/CPropertySheet.h"
#include "app/modal_dialogs.h"
#include "database/DCODE_TABLE.h"
#include "database/LYDESC.h"
#include "database/db_lengths.h"
#include "database/dialog_validators.h"
#include "editing/area_fill.h"
#include "editing/tool_layers.h"
#include "fabrication/ui/fill_pages.h"
#include "foundation/coord_text.h"
#include "layers_dcodes/ui/CLayersCombo.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// The cast is unchecked and the result is used at once, so id must name a line edit that this page
// really added; pages with optional fields test field(id) first.
CString text_of(const CPropertyPage& page, int id) {
    return CString(static_cast<QLineEdit*>(page.field(id))->text().trimmed().toStdString());
}

// The first vent layer and the number of layers the sheet starts from.
VENT_LAYERS preset_layers() {
    VENT_LAYERS v;
    // A text that does not parse gives layer 2 alone: not all layers, first 2, last 2.
    if (!parse_vent_layers(g_vent_layers, v))
        v = VENT_LAYERS{false, 2, 2};
    return v;
}

} // namespace

CVentLayersPage::CVentLayersPage(LAYER_CHOOSER_BASE* remembered, uint8_t* vent_flags)
    : CToolLayers(0, remembered, 0, vent_flags, VENT_CLEAR_FIRST, nullptr) {
    const VENT_LAYERS preset = preset_layers();
    if (auto* label = qobject_cast<QLabel*>(field(k_id_combo_label)))
        label->setText("First &vent layer:");
    // Entry 0 stands for all layers; OnOK turns a selection of 0 or less back into "All".
    combo()->set_selected(preset.all ? 0 : preset.first);
    combo()->update();
    auto* form = new QFormLayout;
    count_ = add(k_id_count, new QSpinBox(this));
    count_->setRange(1, 255);
    // The stored range is inclusive: "5-8" shows first layer 5 and a count of 8 - 5 + 1 = 4.
    count_->setValue(preset.all ? 1 : preset.last - preset.first + 1);
    form->addRow("&Number of vent layers:", count_);
    // Places the count row ahead of the last two items of the layout that the base class built,
    // which must be a QVBoxLayout.
    static_cast<QVBoxLayout*>(layout())->insertLayout(layout()->count() - 2, form);
}

void CVentLayersPage::OnOK() {
    // Read before the base OnOK runs, because that call may change this global.
    const int32_t destination = g_destination_layer;
    CToolLayers::OnOK();
    const int first = combo()->selected_layer();
    g_destination_layer = destination; // the fill's destination stays as it was
    // With all layers chosen the count has no meaning and is dropped.
    if (first <= 0) {
        g_vent_layers = "All";
        return;
    }
    // Layer numbers end at 255, so first 250 with a count of 10 gives 259, cut to 255, and the
    // text "250-255".
    const int last = std::min(first + count_->value() - 1, 255);
    char text[32];
    if (last == first)
        std::snprintf(text, sizeof text, "%d", first);
    else
        std::snprintf(text, sizeof text, "%d-%d", first, last);
    g_vent_layers = text;
}

// A control the pattern does not use is never added, so field() gives null for its id and
// DoDataExchange leaves that value alone. VENT_PADS, for example, shows clearance, gap, pair
// offset and stagger, while VENT_SOLID shows only clearance and shortest trace.
CVentGeneralPage::CVentGeneralPage(int pattern)
    : CPropertyPage("Vent", 379), values_(vent_general_values()) {
    const bool pads = pattern == VENT_PADS, pad_like = pads || pattern == VENT_POSITIVE_VPI;
    const bool no_gap = pattern == VENT_STARBURST || pattern == VENT_SOLID;
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    form->addRow("Polygon &clearance:", add(k_id_clearance, db_length_edit(values_.clearance, this)));
    if (!no_gap)
        form->addRow("&Gap:", add(k_id_gap, db_length_edit(values_.gap, this)));
    if (!pad_like)
        form->addRow("S&hortest vent trace:",
                     add(k_id_shortest, db_length_edit(values_.shortest, this)));
    layout->addLayout(form);
    if (!pad_like && !no_gap) {
        auto* group = new QGroupBox("Outlines", this);
        auto* box = new QVBoxLayout(group);
        box->addWidget(add(k_id_outside, new QCheckBox("&Outside", group)));
        box->addWidget(add(k_id_inside, new QCheckBox("&Inside", group)));
        static_cast<QCheckBox*>(field(k_id_outside))->setChecked(values_.outline_outside);
        static_cast<QCheckBox*>(field(k_id_inside))->setChecked(values_.outline_inside);
        layout->addWidget(group);
    }
    if (pad_like) {
        auto* pairs = add(k_id_offset_pairs, new QCheckBox("Offset layer &pairs", this));
        pairs->setChecked(values_.offset_pairs);
        layout->addWidget(pairs);
        auto* offset = new QFormLayout;
        offset->addRow("Layer pair o&ffset:",
                       add(k_id_pair_offset, db_length_edit(values_.pair_offset, this)));
        layout->addLayout(offset);
    }
    if (pads) {
        auto* stagger = add(k_id_stagger, new QCheckBox("Stagger odd ro&ws", this));
        stagger->setChecked(values_.stagger);
        layout->addWidget(stagger);
    }
    layout->addStretch();
}

bool CVentGeneralPage::DoDataExchange(DATA_EXCHANGE& dx) {
    if (!dx.saving)
        return true;
    // Work starts from a fresh copy of the setup, so values without a control on this page keep
    // what is stored. values_ is replaced only after every length has passed, so a failed check
    // leaves it unchanged.
    VENT_GENERAL v = vent_general_values();
    struct LENGTH {
        int id;
        int32_t* value;
    } lengths[] = {{k_id_clearance, &v.clearance},
                   {k_id_gap, &v.gap},
                   {k_id_shortest, &v.shortest},
                   {k_id_pair_offset, &v.pair_offset}};
    for (const LENGTH& l : lengths) {
        if (!field(l.id))
            continue;
        const CString text = text_of(*this, l.id);
        if (!ddv_dimension(&dx, l.id, text))
            return false;
        *l.value = parse_length(text);
    }
    // An absent check box leaves its flag as it was in the setup, rather than clearing it.
    auto checked = [this](int id, bool& out) {
        if (auto* box = static_cast<QCheckBox*>(field(id)))
            out = box->isChecked();
    };
    checked(k_id_outside, v.outline_outside);
    checked(k_id_inside, v.outline_inside);
    checked(k_id_offset_pairs, v.offset_pairs);
    checked(k_id_stagger, v.stagger);
    values_ = v;
    return true;
}

// Also writes the vent flags to the settings, which is why the command reads them again after the
// sheet closes.
void CVentGeneralPage::OnOK() {
    vent_setup_general(values_);
}

CStarburstPage::CStarburstPage() : CPropertyPage("Starburst", 375) {
    auto* form = new QFormLayout(this);
    form->addRow("&Angle:",
                 add(k_id_angle, new QLineEdit(QString::number(g_app_settings.get(
                                                   settings_field::vent_starburst_angle)),
                                               this)));
}

bool CStarburstPage::DoDataExchange(DATA_EXCHANGE& dx) {
    return !dx.saving || exchange_real(dx, k_id_angle, text_of(*this, k_id_angle), angle_);
}

// angle_ starts at 0 and is filled only by a saving exchange; without one, 0 would be stored in
// place of the angle shown.
void CStarburstPage::OnOK() {
    vent_setup_starburst(angle_);
}

CVentHatchPage::CVentHatchPage(bool crosshatched) : CPropertyPage("Hatch", 382) {
    auto* form = new QFormLayout(this);
    // Both angles come from g_fill_setup, the setup that polygon fill uses too, not from settings
    // of venting alone.
    auto* hatch = add(k_id_hatch, new QLineEdit(QString::number(g_fill_setup.angle), this));
    auto* cross =
        add(k_id_crosshatch, new QLineEdit(QString::number(g_fill_setup.crosshatch_angle), this));
    form->addRow("Hatch &angle:", hatch);
    form->addRow("&Crosshatch angle:", cross);
    // Disabling only blocks typing: the edits keep their text, and the exchange still reads it for
    // a pattern that is not crosshatched.
    hatch->setEnabled(crosshatched);
    cross->setEnabled(crosshatched);
}

bool CVentHatchPage::DoDataExchange(DATA_EXCHANGE& dx) {
    if (!dx.saving)
        return true;
    // The second angle is not looked at when the first fails, so one exchange reports at most one
    // bad number.
    return exchange_real(dx, k_id_hatch, text_of(*this, k_id_hatch), hatch_) &&
           exchange_real(dx, k_id_crosshatch, text_of(*this, k_id_crosshatch), crosshatch_);
}

void CVentHatchPage::OnOK() {
    vent_setup_hatch(hatch_, crosshatch_);
}

LAYER_CHOOSER_BASE g_vent_source_layers;

bool vent_polygons_command(QWidget* parent, int pattern) {
    if (pattern < 0 || pattern >= k_vent_patterns)
        return false;
    // The pages hold the addresses of dcode, size and flags, so these must be declared before the
    // sheet and outlive it.
    int32_t dcode = g_app_settings.get(settings_field::vent_dcode);
    const int slot = dcode_slot_of(dcode);
    // A D code without a valid slot starts with size 0 instead of indexing outside the table.
    int32_t size = slot >= 0 && slot < k_dcode_slots ? g_dcode_table.entries[slot].aperture.x : 0;
    uint8_t flags = g_app_settings.get(settings_field::vent_flags);
    CPropertySheet sheet(parent, "Venting");
    sheet.add_page(new CVentLayersPage(&g_vent_source_layers, &flags));
    // The pointer is kept because the milestone box is read after the sheet has closed, while the
    // sheet object still exists.
    auto* selection = new CPolySelPage;
    sheet.add_page(selection);
    if (pattern != VENT_STARBURST)
        sheet.add_page(new CPolyCircuitPage("Vent"));
    sheet.add_page(new CVentGeneralPage(pattern));
    sheet.add_page(new CDCodePage(&dcode, &size));
    if (pattern == VENT_STARBURST)
        sheet.add_page(new CStarburstPage);
    else if (pattern == VENT_HATCHED || pattern == VENT_CROSSHATCHED)
        sheet.add_page(new CVentHatchPage(pattern == VENT_CROSSHATCHED));
    if (run_modal(sheet) != QDialog::Accepted)
        return false;
    // The general page stored its flags; the layer page's clear bit joins them.
    const uint8_t stored = g_app_settings.get(settings_field::vent_flags);
    // flags was copied before the sheet opened, so only its clear bit is current; its other bits
    // would undo what the general page has just stored.
    g_app_settings.set(settings_field::vent_flags,
                       uint8_t((stored & ~VENT_CLEAR_FIRST) | (flags & VENT_CLEAR_FIRST)));
    g_app_settings.set(settings_field::vent_dcode, dcode);
    // The milestone must capture the job before venting changes it, so a failed save stops the
    // command here. The settings stored above stay stored.
    if (!apply_polygon_selection_milestone(*selection))
        return false;
    LAYER_CHOOSER_BASE sources;
    // The sources are gathered after the sheet closes, so they follow the layer picks as they
    // stand at that moment.
    sources.init_from_predicate(is_layer_picked, 0);
    return vent_run(pattern, sources, size);
}
