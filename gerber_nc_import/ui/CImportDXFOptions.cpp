/*
 * Shows and stores the DXF import settings. Factor and unit share one setting text, joined by a
 * blank: the constructor splits it to select the box entries, and DoDataExchange joins the
 * selected texts again when saving. The entry texts themselves are therefore the stored format,
 * and rewording one would leave settings saved earlier without an equal entry.
 */
#include "gerber_nc_import/ui/CImportDXFOptions.h"

#include "gerber_nc_import/import_settings.h"
#include "gerber_nc_import/ui/option_controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
// The entry equal to text, searched from the last entry down; -1 when none is.
int equal_entry(const QComboBox* box, const QString& text) {
    for (int i = box->count() - 1; i >= 0; --i)
        if (box->itemText(i) == text)
            return i;
    return -1;
}
} // namespace

CImportDXFOptions::CImportDXFOptions(QWidget* parent) : CExchangeDialog(parent, 1850) {
    using namespace settings_field;
    setWindowTitle("Import DXF Options");
    setObjectName("dxfImportOptions");
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    factor_ = new QComboBox(this);
    unit_ = new QComboBox(this);
    add_field(2020, factor_);
    add_field(2019, unit_);
    // A factor entry must hold no blank, because the stored text is split at its first one.
    factor_->addItems({"1", "0.1", "10"});
    unit_->addItems({"inch", "mm", "mil", "cm", "micron"});
    form->addRow("Scale:", factor_);
    form->addRow("Units:", unit_);
    layout->addLayout(form);
    override_units_ = add_named_check(this, layout, "overrideUnits", "&Override units from file",
                                      g_app_settings.get(dxf_override_units) != 0);
    sketch_ = add_named_check(this, layout, "sketchPolylines", "&Sketch polylines",
                              g_app_settings.get(dxf_sketch_polylines) != 0);
    layout->addWidget(new QLabel("(to show lines with square ends and sketched)", this));
    add_ok_cancel(layout);

    const QString scale =
        QString::fromUtf8(g_app_settings.get_text(scale_text_offset, scale_text_size).GetString());
    // In "0.1 mm" the blank is at 3: left(3) gives "0.1", entry 1 of the factors, and mid(4) gives
    // "mm", entry 1 of the units. Without a blank the whole text is taken as the factor and no
    // unit is selected.
    const int blank = scale.indexOf(' ');
    factor_->setCurrentIndex(equal_entry(factor_, blank < 0 ? scale : scale.left(blank)));
    unit_->setCurrentIndex(blank < 0 ? -1 : equal_entry(unit_, scale.mid(blank + 1)));
}

bool CImportDXFOptions::DoDataExchange(DATA_EXCHANGE& dx) {
    using namespace settings_field;
    if (!dx.saving)
        return true;
    const QString text = factor_->currentText() + " " + unit_->currentText();
    // The longest pair, "0.1 micron", has 10 characters, so the cut at 19 takes nothing from the
    // present entries.
    g_app_settings.set_text(scale_text_offset, scale_text_size, text.left(19).toUtf8().constData());
    g_app_settings.set(dxf_override_units, uint8_t(override_units_->isChecked() ? 1 : 0));
    g_app_settings.set(dxf_sketch_polylines, uint8_t(sketch_->isChecked() ? 1 : 0));
    return true;
}
