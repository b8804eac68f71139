#include "editing/ui/CInsLocDlg.h"

#include "database/dialog_validators.h"
#include "database/text_geometry.h"
#include "editing/annotations.h"
#include "foundation/units.h"
#include "view/view_keys.h"
#include "view/view_window_seam.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

constexpr int k_dialog_fonts = 8; // the stroke fonts "Roman (Hershey)" .. "Custom"
constexpr unsigned k_cmd_auto_snap = 33285;

QString latin1(const CString& text) {
    return QString::fromLatin1(text.GetString());
}

} // namespace

CInsLocDlg::CInsLocDlg(QWidget* parent) : CExchangeDialog(parent, 484) {
    setWindowTitle("Location and Dimensioning Tool Setup");
    const uint32_t flags = g_app_settings.get(text_parameter_field::flags);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    form->addRow(
        "Text &height:",
        add(k_id_height,
            new QLineEdit(latin1(g_app_settings.get(text_parameter_field::height).to_text()))));
    auto* font = add(k_id_font, new QComboBox(this));
    for (int i = 0; i < k_dialog_fonts; ++i)
        font->addItem(QString::fromLatin1(font_name_of(i)));
    const int f = g_app_settings.get(text_parameter_field::font_index);
    font->setCurrentIndex(f < k_dialog_fonts ? f : 0);
    form->addRow("&Font:", font);
    form->addRow("&Digits:", add(k_id_digits, new QLineEdit(QString::number(g_app_settings.get(
                                                  text_parameter_field::digits)))));
    layout->addLayout(form);
    auto* maximum = add(k_id_maximum, new QRadioButton("&Maximum", this));
    auto* exactly = add(k_id_exactly, new QRadioButton("E&xactly", this));
    (flags & k_dim_exact_digits ? exactly : maximum)->setChecked(true);
    layout->addWidget(maximum);
    layout->addWidget(exactly);
    const auto check = [&](int id, const QString& text, bool on) {
        auto* box = add(id, new QCheckBox(text, this));
        box->setChecked(on);
        layout->addWidget(box);
    };
    check(k_id_append_units, QString("&Append units (%1)").arg(current_unit_name()),
          !(flags & k_dim_no_units));
    check(k_id_extend_bars, "&Extend bars (Ctrl overrides)", flags & k_dim_extend_bars);
    check(k_id_hor_vert, "Hori&zontal or vertical only (Shift overrides)", flags & k_dim_hor_vert);
    check(k_id_orient_largest, "Orientation from largest dimension", flags & k_dim_orient_largest);
    auto* tolerance_form = new QFormLayout;
    tolerance_form->addRow("&Tolerance:",
                           add(k_id_tolerance, new QLineEdit(latin1(g_dimension_tolerance))));
    layout->addLayout(tolerance_form);
    auto* snap = add(k_id_auto_snap, new QPushButton("Auto-Sna&p...", this));
    connect(snap, &QPushButton::clicked, this, [] {
        if (g_view_window_seam.post_command)
            g_view_window_seam.post_command(k_cmd_auto_snap);
    });
    layout->addWidget(snap);
    add_ok_cancel(layout);
}

bool CInsLocDlg::DoDataExchange(DATA_EXCHANGE& dx) {
    if (!dx.saving)
        return true;
    const CString height(edit(k_id_height)->text().trimmed().toStdString());
    if (!ddv_dimension(&dx, k_id_height, height))
        return false;
    bool number = false;
    const int digits = edit(k_id_digits)->text().trimmed().toInt(&number);
    if (!number || digits < 0 || digits > 6)
        return dx.fail(k_id_digits, "Enter an integer between 0 and 6.");
    const VALUE_WITH_UNITS h(height);
    if (h.to_db_size() < 1)
        return dx.fail(k_id_height, "The text height must be greater than 0.");
    g_app_settings.set(text_parameter_field::height, h);
    g_app_settings.set(text_parameter_field::digits, uint32_t(digits));
    g_app_settings.set(text_parameter_field::font_index,
                       uint8_t(static_cast<QComboBox*>(field(k_id_font))->currentIndex()));
    const auto on = [this](int id) {
        return static_cast<QAbstractButton*>(field(id))->isChecked();
    };
    uint32_t flags = g_app_settings.get(text_parameter_field::flags) &
                     ~(k_dim_exact_digits | k_dim_no_units | k_dim_orient_largest |
                       k_dim_extend_bars | k_dim_hor_vert);
    if (on(k_id_exactly))
        flags |= k_dim_exact_digits;
    if (!on(k_id_append_units))
        flags |= k_dim_no_units;
    if (on(k_id_orient_largest))
        flags |= k_dim_orient_largest;
    if (on(k_id_extend_bars))
        flags |= k_dim_extend_bars;
    if (on(k_id_hor_vert))
        flags |= k_dim_hor_vert;
    g_app_settings.set(text_parameter_field::flags, flags);
    g_dimension_tolerance = CString(edit(k_id_tolerance)->text().toStdString());
    update_dimension_style();
    return true;
}
