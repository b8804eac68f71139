#include "view/ui/CVisibilityDlg.h"

#include "database/db_services.h"
#include "foundation/APP_SETTINGS.h"
#include "foundation/exceptions.h"
#include "platform/ui/run_modal.h"
#include "view/LayerPipeline.h"
#include "view/RenderState.h"
#include "view/layer_stepping.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

bool g_allow_contrast_on_paint_and_scratch = false;

namespace {

// Second view options byte: bit 2 pad-to-trace contrast, bit 3 contrast as intensity.
constexpr uint8_t k_opt2_pad_contrast = 0x04;
constexpr uint8_t k_opt2_intensity = 0x08;
constexpr uint8_t k_mask_bits[5] = {1, 2, 16, 8, 4};

uint8_t view_options2() {
    return g_app_settings.get(settings_field::view_flags2);
}

void set_bit(uint8_t& byte, uint8_t bit, bool on) {
    byte = on ? (byte | bit) : (byte & ~bit);
}

QRadioButton* radio_pair(QVBoxLayout* layout, const char* a, const char* b, bool first,
                         QRadioButton** second) {
    auto* box = new QGroupBox(layout->parentWidget());
    auto* inner = new QVBoxLayout(box);
    auto* r1 = new QRadioButton(a, box);
    auto* r2 = new QRadioButton(b, box);
    inner->addWidget(r1);
    inner->addWidget(r2);
    (first ? r1 : r2)->setChecked(true);
    layout->addWidget(box);
    *second = r2;
    return r1;
}

void invalidate() {
    g_view_dirty = 1;
    if (g_db_services.redraw_view)
        g_db_services.redraw_view();
}

} // namespace

CVisOptions::CVisOptions(QWidget* parent, const char* title) : QDialog(parent) {
    setWindowTitle(title);
    layout_ = new QVBoxLayout(this);
    const uint8_t opt2 = view_options2();
    pad_contrast = new QCheckBox("&Pad-to-Trace contrast  (Ctrl+Shift+O)", this);
    pad_contrast->setChecked(opt2 & k_opt2_pad_contrast);
    allow_contrast = new QCheckBox("Allo&w contrast on paint/scratch also", this);
    allow_contrast->setChecked(g_allow_contrast_on_paint_and_scratch);
    layout_->addWidget(pad_contrast);
    layout_->addWidget(allow_contrast);
    layout_->addWidget(new QLabel("(This can result in incorrect display of data!)", this));
    contrast_colour = radio_pair(layout_, "Contrasting &color", "Contrasting &intensity",
                                 !(opt2 & k_opt2_intensity), &contrast_intensity);
    outlines_only = radio_pair(layout_, "Show &outlines only", "Show &filled",
                               g_view_display_flags & k_display_outlines, &filled);
    pads_follow = radio_pair(layout_, "Follow &trace setting", "&Always show filled",
                             g_pad_outlines_follow_traces, &pads_filled);
}

void CVisOptions::add_buttons() {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout_->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void CVisOptions::accept() {
    uint8_t opt2 = view_options2();
    set_bit(opt2, k_opt2_pad_contrast, pad_contrast->isChecked());
    set_bit(opt2, k_opt2_intensity, contrast_intensity->isChecked());
    g_app_settings.set(settings_field::view_flags2, opt2);
    g_pad_contrast_setting = pad_contrast->isChecked();
    g_allow_contrast_on_paint_and_scratch = allow_contrast->isChecked();
    set_bit(g_view_display_flags, k_display_outlines, outlines_only->isChecked());
    g_pad_outlines_follow_traces = pads_follow->isChecked();
    invalidate();
    QDialog::accept();
}

CVisibilityDlg::CVisibilityDlg(QWidget* parent)
    : CVisOptions(parent, "Visibility And Display Options") {
    static const char* const kind_texts[5] = {
        "&Pads Visible (Shift+P)", "&Traces Visible (Shift+T)", "Pol&ygons Visible (Shift+I)",
        "&Selected Visible (Shift+S)", "&Unselected Visible (Shift+U)"};
    for (int i = 0; i < 5; ++i) {
        kinds[i] = new QCheckBox(kind_texts[i], this);
        kinds[i]->setChecked(ELEMENT_DISPLAY_MASK & k_mask_bits[i]);
        layout_->addWidget(kinds[i]);
    }
    static const char* const mode_texts[4] = {"In &White", "In cont&rasting color",
                                              "By &dimming the unselected",
                                              "&By graying the unselected"};
    auto* modes = new QGroupBox(this);
    auto* inner = new QVBoxLayout(modes);
    for (int i = 0; i < 4; ++i) {
        selected_mode[i] = new QRadioButton(mode_texts[i], modes);
        inner->addWidget(selected_mode[i]);
    }
    selected_mode[g_selected_display_mode & 3]->setChecked(true);
    layout_->addWidget(modes);
    scratch_contrast = new QCheckBox("Scratch contrast (Ctrl+H)", this);
    scratch_contrast->setChecked(g_view_display_flags & k_display_scratch_contrast);
    drill_as_scratch = new QCheckBox("Render Drill Layers as Scratch", this);
    drill_as_scratch->setChecked(g_drill_as_scratch);
    layout_->addWidget(scratch_contrast);
    layout_->addWidget(drill_as_scratch);
    all_details = radio_pair(layout_, "Display all d&etails", "Display outlines only (bo&xes)",
                             !(g_view_display_flags & k_display_sr_boxes), &sr_boxes);
    add_buttons();
}

void CVisibilityDlg::accept() {
    uint8_t mask = ELEMENT_DISPLAY_MASK & 0xE0;
    for (int i = 0; i < 5; ++i)
        if (kinds[i]->isChecked())
            mask |= k_mask_bits[i];
    ELEMENT_DISPLAY_MASK = mask;
    for (int i = 0; i < 4; ++i)
        if (selected_mode[i]->isChecked())
            g_selected_display_mode = uint8_t(i);
    set_bit(g_view_display_flags, k_display_scratch_contrast, scratch_contrast->isChecked());
    set_bit(g_view_display_flags, k_display_sr_boxes, sr_boxes->isChecked());
    g_drill_as_scratch = drill_as_scratch->isChecked();
    CVisOptions::accept();
}

void run_element_viewing_options(QWidget* parent) {
    CVisOptions dialog(parent);
    dialog.add_buttons();
    run_modal(dialog);
}

void run_visibility_dialog(QWidget* parent) {
    CVisibilityDlg dialog(parent);
    run_modal(dialog);
}
