/*
 * Builds the dialog from the kept settings and, on the saving pass, checks its texts and writes
 * them back. The constructor collects the layers that are visible and hold data, picks the guide
 * layer to propose and fills the controls, which the other methods find again by id.
 * DoDataExchange runs all its checks before its first store, so a refused value leaves the
 * settings as they were. The method and the guide layer are kept in g_drawn_pad_guided and
 * g_guide_layer, apart from the settings, and the constructor reads them at the next opening.
 */
#include "fabrication/ui/CDlgDToFGlobal.h"

#include "database/ELEMENT_TABLE.h"
#include "database/LYDESC.h"
#include "database/dialog_validators.h"
#include "fabrication/draw_to_flash.h"
#include "layers_dcodes/ui/CBrowseDCode.h"
#include "layers_dcodes/ui/CLayersCombo.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Both conditions must hold: a hidden layer with data is passed over by the combo's set, the count
// and the fallback search alike.
bool active_with_data(int layer) {
    return layer_desc(layer).is_visible() && layer_has_data(layer);
}

// The guide layer offered first: the kept one, else the first soldermask or paste layer with
// data, else the first pad or drill layer, else layer 1.
int initial_guide_layer() {
    // A kept number wins at once, even if that layer is now hidden or empty; 0 or less falls
    // through to the search.
    if (g_guide_layer >= 1)
        return g_guide_layer;
    // Two passes make the type outrank the number: with a type 1 layer at 3 and a type 9 layer at
    // 20, this pass returns 20 before the second one can see 3.
    for (int l = 1; l <= 255; ++l)
        if (active_with_data(l) && layer_desc(l).type >= 9 && layer_desc(l).type <= 12)
            return l;
    for (int l = 1; l <= 255; ++l)
        if (active_with_data(l) && layer_desc(l).type >= 1 && layer_desc(l).type <= 2)
            return l;
    return 1;
}

QString setting_text(const Setting<VALUE_WITH_UNITS>& field) {
    return QString::fromLatin1(g_app_settings.get(field).to_text().GetString());
}

} // namespace

CDlgDToFGlobal::CDlgDToFGlobal(QWidget* parent) : CExchangeDialog(parent, 514) {
    namespace f = settings_field;
    setWindowTitle("Convert Drawn Pads In Selection");
    auto* layout = new QVBoxLayout(this);

    auto* method = new QGroupBox("Method Used To Find Drawn Pads", this);
    auto* mgrid = new QGridLayout(method);
    // The two buttons share the group box as parent, so Qt makes them exclusive without a
    // QButtonGroup.
    mgrid->addWidget(add(k_id_standalone, new QRadioButton("&Standalone pads", method)), 0, 0);
    mgrid->addWidget(add(k_id_guided, new QRadioButton("&Guided by layer:", method)), 1, 0);
    auto* combo = add(k_id_guide_layer, new CLayersCombo(method));
    LAYER_CHOOSER_BASE layers;
    int with_data = 0;
    for (int l = 1; l <= 255; ++l)
        if (active_with_data(l)) {
            layers.set(l, true);
            ++with_data;
        }
    combo->set_selected(initial_guide_layer());
    combo->FillFromSet(layers);
    mgrid->addWidget(combo, 1, 1);
    mgrid->addWidget(new QLabel("Margi&n", method), 2, 0);
    mgrid->addWidget(add(k_id_margin, new QLineEdit(setting_text(f::drawn_pads_margin), method)),
                     2, 1);
    layout->addWidget(method);
    // With fewer than two layers with data the dialog opens on Standalone even when guided was
    // kept: a kept 1 with one such layer gives false. The global itself does not change before
    // DoDataExchange saves.
    const bool guided = g_drawn_pad_guided != 0 && with_data >= 2;
    radio(guided ? k_id_guided : k_id_standalone)->setChecked(true);

    auto* sizes = new QGridLayout;
    sizes->addWidget(new QLabel("&From:", this), 0, 0);
    sizes->addWidget(add(k_id_from, new QLineEdit(setting_text(f::drawn_pads_from_size), this)), 0,
                     1);
    sizes->addWidget(new QLabel("&To:", this), 0, 2);
    sizes->addWidget(add(k_id_to, new QLineEdit(setting_text(f::drawn_pads_to_size), this)), 0, 3);
    sizes->addWidget(new QLabel("T&olerance:", this), 1, 0);
    sizes->addWidget(
        add(k_id_tolerance, new QLineEdit(setting_text(f::drawn_pads_tolerance), this)), 1, 1);
    layout->addLayout(sizes);
    auto* note = new QLabel("(shapes will be considered the same if contours are within "
                            "\"Tolerance\" of each other)",
                            this);
    note->setWordWrap(true);
    layout->addWidget(note);
    const uint32_t flags = g_app_settings.get(f::drawn_pads_flags);
    auto* custom = add(k_id_custom, new QCheckBox("Generate custom shapes (&M) when no standard "
                                                  "shapes match",
                                                  this));
    custom->setChecked((flags & k_dtof_custom_shapes) != 0);
    layout->addWidget(custom);
    auto* concave = add(k_id_concave, new QCheckBox("Allow conca&ve custom shapes", this));
    concave->setChecked((flags & k_dtof_concave_shapes) != 0);
    layout->addWidget(concave);

    auto* dcodes = new QGroupBox("New Flashed D Codes", this);
    auto* dgrid = new QGridLayout(dcodes);
    dgrid->addWidget(new QLabel("Start &At:", dcodes), 0, 0);
    auto* start = add(k_id_start, new QLineEdit(
                                      QString::number(g_app_settings.get(f::drawn_pads_start_dcode)),
                                      dcodes));
    dgrid->addWidget(start, 0, 1);
    auto* browse = add(k_id_browse, new QPushButton("<--- &Browse...", dcodes));
    dgrid->addWidget(browse, 0, 2);
    // The edit is captured as a plain pointer; it belongs to this dialog, and passing `this` as
    // the context ends the connection with it.
    connect(browse, &QPushButton::clicked, this, [this, start] { browse_dcode_into_edit(start, this); });
    dgrid->addWidget(new QLabel("&Resolution:", dcodes), 1, 0);
    dgrid->addWidget(
        add(k_id_resolution, new QLineEdit(setting_text(f::drawn_pads_resolution), dcodes)), 1, 1);
    layout->addWidget(dcodes);
    add_ok_cancel(layout);
}

// The cast is unchecked, so the id must be one the constructor gave to a QRadioButton:
// k_id_standalone or k_id_guided.
QRadioButton* CDlgDToFGlobal::radio(int id) const {
    return static_cast<QRadioButton*>(field(id));
}

QCheckBox* CDlgDToFGlobal::check(int id) const {
    return static_cast<QCheckBox*>(field(id));
}

CLayersCombo* CDlgDToFGlobal::guide_combo() const {
    return static_cast<CLayersCombo*>(field(k_id_guide_layer));
}

// The combo's layer is ignored while Standalone is checked, although DoDataExchange keeps it in
// g_guide_layer.
int CDlgDToFGlobal::chosen_guide_layer() const {
    return radio(k_id_guided)->isChecked() ? guide_combo()->selected_layer() : 0;
}

bool CDlgDToFGlobal::DoDataExchange(DATA_EXCHANGE& dx) {
    namespace f = settings_field;
    // The loading pass has nothing to do, since the constructor has already filled the controls.
    if (!dx.saving)
        return true;
    const auto text = [&](int id) { return CString(edit(id)->text().trimmed().toStdString()); };
    // The chain stops at the first refusal, so one bad field is reported at a time.
    if (!ddv_dimension(&dx, k_id_from, text(k_id_from)) ||
        !ddv_dimension(&dx, k_id_to, text(k_id_to)) ||
        !ddv_dimension(&dx, k_id_tolerance, text(k_id_tolerance)) ||
        !ddv_dimension(&dx, k_id_resolution, text(k_id_resolution)) ||
        !ddv_coordinate(&dx, k_id_margin, text(k_id_margin)))
        return false;
    bool number_ok = false;
    const int start = edit(k_id_start)->text().trimmed().toInt(&number_ok);
    // Text that is not an integer, an empty field included, is passed on as 0 with a false
    // condition. Both bounds are allowed: 9 is refused, 10 and 99999 pass.
    if (!ddv_value(&dx, k_id_start, number_ok ? start : 0, number_ok && start >= 10 && start <= 99999,
                   nullptr, "between 10 and 99999"))
        return false;
    // Compared as lengths: "20 mil" is smaller than "0.1" in inch.
    if (VALUE_WITH_UNITS(text(k_id_from)).to_db() >
        VALUE_WITH_UNITS(text(k_id_to)).to_db())
        return dx.fail(k_id_from, "'Smallest' must be smaller or equal to 'Largest'");
    // No check follows this point. The text is trimmed and read the same way as for the checks, so
    // what is stored is what was tested.
    const auto store = [&](const Setting<VALUE_WITH_UNITS>& field, int id) {
        g_app_settings.set(field, VALUE_WITH_UNITS(text(id)));
    };
    store(f::drawn_pads_from_size, k_id_from);
    store(f::drawn_pads_to_size, k_id_to);
    store(f::drawn_pads_tolerance, k_id_tolerance);
    store(f::drawn_pads_resolution, k_id_resolution);
    store(f::drawn_pads_margin, k_id_margin);
    g_app_settings.set(f::drawn_pads_start_dcode, int32_t(start));
    // The two lowest bits are cleared before the boxes set theirs, otherwise an unchecked box
    // could not turn its bit off. The higher bits survive: 0x07 becomes 0x04 here.
    uint32_t flags = g_app_settings.get(f::drawn_pads_flags) & ~uint32_t(0x03);
    if (check(k_id_custom)->isChecked())
        flags |= k_dtof_custom_shapes;
    if (check(k_id_concave)->isChecked())
        flags |= k_dtof_concave_shapes;
    g_app_settings.set(f::drawn_pads_flags, flags);
    g_drawn_pad_guided = radio(k_id_guided)->isChecked() ? 1 : 0;
    // Stored with Standalone too, so that initial_guide_layer can propose the same layer next
    // time.
    g_guide_layer = guide_combo()->selected_layer();
    return true;
}
