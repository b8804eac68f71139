#include "analyses/ui/drc_setup_sheet.h"

#include "app/dialogs/CPropertySheet.h"
#include "app/modal_dialogs.h"
#include "database/ELEMENT_TABLE.h"
#include "database/LYDESC.h"
#include "database/REPORT_FILE.h"
#include "database/dialog_validators.h"
#include "database/layer_types.h"
#include "fabrication/ui/CToolLayers.h"
#include "foundation/coord_text.h"
#include "foundation/messages.h"
#include "foundation/number_text.h"
#include "foundation/units.h"

#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cstddef>
#include <cstring>

namespace {

QString length_text(int32_t db) {
    return QString::fromLatin1(db_to_text(db).GetString());
}

CString field_text(QLineEdit* e) {
    return CString(e->text().trimmed().toStdString());
}

int32_t& length_at(DRC_PARAMETERS& p, int offset) {
    return *reinterpret_cast<int32_t*>(reinterpret_cast<char*>(&p) + offset);
}

LAYER_CHOOSER_BASE g_drc_layers;

} // namespace

// ---- rules ----

CDRCRulesPage::CDRCRulesPage(int mode, DRC_PARAMETERS* rules)
    : CPropertyPage("Rules", 0), rules_(rules) {
    auto* layout = new QFormLayout(this);
    int id = 2000;
    auto rule = [&](uint32_t bit, const char* text) {
        auto* box = add(id++, new QCheckBox(text, this));
        box->setChecked(rules_->options & bit);
        boxes_[bit] = box;
        return box;
    };
    auto length = [&](int offset, const char* text) {
        auto* edit = add(id++, new QLineEdit(length_text(length_at(*rules_, offset)), this));
        lengths_[offset] = edit;
        layout->addRow(text, edit);
    };
    layout->addRow(rule(k_drc_opt_trace_trace, "&Trace to trace gap:"));
    length(offsetof(DRC_PARAMETERS, trace_trace), "");
    layout->addRow(rule(k_drc_opt_trace_pad, "T&race to pad gap:"));
    length(offsetof(DRC_PARAMETERS, trace_pad), "");
    layout->addRow(rule(k_drc_opt_pad_pad, "&Pad to pad gap:"));
    length(offsetof(DRC_PARAMETERS, pad_pad), "");
    if (mode == 0 || mode == 1) {
        // The raster and vector checks also measure the copper's width.
        width_ = add(id++, new QLineEdit(length_text(drc_min_width()), this));
        width_->setObjectName("minimumWidth");
        layout->addRow("Copper &width below (0: none):", width_);
    }
    layout->addRow(rule(k_drc_opt_mask, "&Soldermask gap"));
    length(offsetof(DRC_PARAMETERS, pad_mask), "Pad to &mask:");
    length(offsetof(DRC_PARAMETERS, trace_mask), "Trace to mas&k:");
    if (mode == 2)
        length(offsetof(DRC_PARAMETERS, mask_mask), "Mask to mask:");
    layout->addRow(rule(k_drc_opt_annular_ring, "&Annular ring to drill gap"));
    length(offsetof(DRC_PARAMETERS, drill_outer), "Drill to outer &layers:");
    length(offsetof(DRC_PARAMETERS, drill_other), "Drill to oth&er layers:");
    length(offsetof(DRC_PARAMETERS, drill_plane), "Drill to plane la&yers:");
    length(offsetof(DRC_PARAMETERS, drill_thermal), "Drill to t&hermal:");
    layout->addRow(rule(k_drc_opt_outline, "&Outline to copper area:"));
    length(offsetof(DRC_PARAMETERS, outline), "");
    if (mode != 0) {
        layout->addRow(rule(k_drc_opt_silk, "Sil&kscreen to pad gap:"));
        length(offsetof(DRC_PARAMETERS, silk_pad), "");
        auto* group = new QGroupBox("Check Against", this);
        auto* g = new QHBoxLayout(group);
        auto* cpx = new QRadioButton("CPx", group);
        against_msx_ = new QRadioButton("MSx", group);
        g->addWidget(cpx);
        g->addWidget(against_msx_);
        (rules_->silk_against ? against_msx_ : cpx)->setChecked(true);
        layout->addRow(group);
    }
    if (mode != 1) {
        layout->addRow(rule(k_drc_opt_pad_contact, "Pad to pad &contact"));
        layout->addRow(rule(k_drc_opt_centerline, "Ce&nterline disconnection"));
        layout->addRow(rule(k_drc_opt_unterminated, "&Unterminated traces"));
        layout->addRow(rule(k_drc_opt_intersections, "Trace &intersections"));
    }
}

QCheckBox* CDRCRulesPage::option_box(uint32_t bit) const {
    auto it = boxes_.find(bit);
    return it == boxes_.end() ? nullptr : it->second;
}

QLineEdit* CDRCRulesPage::length_field(int offset) const {
    auto it = lengths_.find(offset);
    return it == lengths_.end() ? nullptr : it->second;
}

bool CDRCRulesPage::DoDataExchange(DATA_EXCHANGE& dx) {
    if (!dx.saving)
        return true;
    int id = 1;
    for (const auto& [offset, edit] : lengths_) {
        if (!ddv_length(&dx, id++, field_text(edit)))
            return false;
        parsed_[offset] = parse_length(field_text(edit));
    }
    if (width_) {
        if (!ddv_length(&dx, id++, field_text(width_)))
            return false;
        parsed_width_ = parse_length(field_text(width_));
    }
    return true;
}

void CDRCRulesPage::OnOK() {
    for (const auto& [bit, box] : boxes_)
        rules_->options = box->isChecked() ? rules_->options | bit : rules_->options & ~bit;
    for (const auto& [offset, value] : parsed_)
        length_at(*rules_, offset) = value;
    if (against_msx_)
        rules_->silk_against = against_msx_->isChecked() ? 1 : 0;
    if (width_)
        set_drc_min_width(parsed_width_);
}

// ---- histogram air gap ----

CDRCHistPage::CDRCHistPage(DRC_PARAMETERS* rules) : CPropertyPage("Max Air Gap", 0), rules_(rules) {
    auto* layout = new QFormLayout(this);
    gap_ = add(1, new QLineEdit(length_text(rules_->trace_trace), this));
    layout->addRow("Max Air Gap:", gap_);
}

bool CDRCHistPage::DoDataExchange(DATA_EXCHANGE& dx) {
    if (!dx.saving)
        return true;
    if (!ddv_length(&dx, 1, field_text(gap_)))
        return false;
    parsed_ = parse_length(field_text(gap_));
    return true;
}

void CDRCHistPage::OnOK() {
    rules_->trace_trace = rules_->trace_pad = rules_->pad_pad = parsed_;
}

// ---- options ----

CDRCOptionsPage::CDRCOptionsPage(int mode, bool histogram, DRC_PARAMETERS* rules)
    : CPropertyPage("Options", 0), rules_(rules), mode_(mode), histogram_(histogram) {
    auto* layout = new QFormLayout(this);
    frame_ = add(1, new QCheckBox("Check only data inside the &frame", this));
    frame_->setChecked(rules_->options & k_drc_opt_inside_frame);
    layout->addRow(frame_);
    const uint32_t report_bit = histogram ? k_drc_opt_display_histogram : k_drc_opt_report;
    report_ = add(2, new QCheckBox(histogram ? "Display aft&er operation"
                                             : "Output a text &error report",
                                   this));
    report_->setChecked(rules_->options & report_bit);
    layout->addRow(report_);
    report_name_ = add(3, new QLineEdit(QString::fromLatin1(g_report_file.GetString()), this));
    layout->addRow(histogram ? "Histogram Name:" : "Report Name:", report_name_);
    if (!histogram) {
        max_errors_ = add(4, new QSpinBox(this));
        max_errors_->setRange(0, 100000);
        max_errors_->setValue(rules_->max_errors);
        layout->addRow("&Maximum errors before aborting DRC:", max_errors_);
    }
    if (mode == 2) {
        auto* group = new QGroupBox("Treat Polygons As", this);
        auto* g = new QHBoxLayout(group);
        auto* traces = new QRadioButton("&Traces", group);
        as_pads_ = new QRadioButton("&Pads", group);
        g->addWidget(traces);
        g->addWidget(as_pads_);
        ((g_app_settings.get(drc_settings::flags) & 1) ? as_pads_ : traces)->setChecked(true);
        layout->addRow(group);
    }
    if (mode != 1) {
        same_net_ = add(5, new QCheckBox("Check gaps within same &net", this));
        same_net_->setChecked(rules_->options & k_drc_opt_same_net);
        layout->addRow(same_net_);
    }
}

void CDRCOptionsPage::OnOK() {
    auto set_bit = [&](uint32_t bit, bool on) {
        rules_->options = on ? rules_->options | bit : rules_->options & ~bit;
    };
    set_bit(k_drc_opt_inside_frame, frame_->isChecked());
    set_bit(histogram_ ? k_drc_opt_display_histogram : k_drc_opt_report, report_->isChecked());
    set_report_file_name(report_name_->text().trimmed().toStdString().c_str());
    if (max_errors_)
        rules_->max_errors = max_errors_->value();
    if (as_pads_) {
        uint8_t f = g_app_settings.get(drc_settings::flags);
        f = as_pads_->isChecked() ? uint8_t(f | 1) : uint8_t(f & ~1);
        g_app_settings.set(drc_settings::flags, f);
    }
    if (same_net_)
        set_bit(k_drc_opt_same_net, same_net_->isChecked());
}

// ---- raster resolution ----

CRasterResPage::CRasterResPage() : CPropertyPage("Raster Resolution", 0) {
    auto* layout = new QFormLayout(this);
    parsed_ = g_app_settings.get(drc_settings::raster_resolution);
    value_ = add(1, new QLineEdit(QString::number(parsed_, 'g', 10), this));
    layout->addRow(METRIC_UNITS ? "0.01mm" : "mils", value_);
}

bool CRasterResPage::DoDataExchange(DATA_EXCHANGE& dx) {
    if (!dx.saving)
        return true;
    const double v = parse_real(field_text(value_));
    if (!(v >= 0.005 && v <= 20.0))
        return dx.fail(1, format_cstring("Please enter a number between %g and %g.", 0.005, 20.0));
    parsed_ = v;
    return true;
}

void CRasterResPage::OnOK() {
    g_app_settings.set(drc_settings::raster_resolution, parsed_);
}

// ---- the sheet ----

bool run_drc_setup_sheet(int mode, bool histogram, QWidget* parent) {
    DRC_PARAMETERS rules = make_drc_parameters();
    CPropertySheet sheet(parent ? parent : QApplication::activeWindow(),
                         histogram ? "Design Rules Histogram" : "Design Rules Check");
    sheet.add_page(new CToolLayers(0, &g_drc_layers, 5, nullptr, 0, "&Layers To Check:"));
    if (histogram)
        sheet.add_page(new CDRCHistPage(&rules));
    else
        sheet.add_page(new CDRCRulesPage(mode, &rules));
    sheet.add_page(new CDRCOptionsPage(mode, histogram, &rules));
    if (mode == 1)
        sheet.add_page(new CRasterResPage());
    if (run_modal(sheet) != QDialog::Accepted)
        return false;
    store_drc_parameters(rules);
    if (mode == 0)
        for (int layer = 1; layer <= 255; ++layer)
            if (is_layer_picked(layer) && layer_desc(layer).name.IsEmpty())
                layer_desc(layer).name.Format("layer%d", layer);
    if (!histogram && (rules.options & k_drc_opt_annular_ring)) {
        bool drill = false;
        for (int layer = 1; layer <= 255 && !drill; ++layer)
            drill = is_layer_active_with_data(layer) && layer_desc(layer).type == k_lt_dri;
        if (!drill) {
            report_error(99);
            return false;
        }
    }
    QApplication::processEvents();
    return true;
}
