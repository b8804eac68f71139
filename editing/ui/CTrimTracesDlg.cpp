/*
 * Asks for the limits used when selected traces are connected and clipped. The constructor shows
 * the stored trim parameters, and a saving DoDataExchange checks the three values, then replaces
 * the stored parameters as a whole. Both work on a local TRIM_PARAMS, so Cancel or a failed check
 * leaves the stored one alone.
 */
#include "editing/ui/CTrimTracesDlg.h"

#include "database/dialog_validators.h"
#include "editing/trace_repair.h"
#include "foundation/coord_text.h"
#include "foundation/number_text.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

CTrimTracesDlg::CTrimTracesDlg(QWidget* parent) : CExchangeDialog(parent, 471) {
    setWindowTitle("Trim Selected Traces");
    const TRIM_PARAMS p = stored_trim_params();
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    auto* connect = add(k_id_connect, new QCheckBox("&Connect", this));
    connect->setChecked(p.connect);
    grid->addWidget(connect, 0, 0);
    auto* gap_label = new QLabel("&traces closer than:", this);
    grid->addWidget(gap_label, 0, 1);
    auto* gap =
        add(k_id_gap, new QLineEdit(QString::fromLatin1(db_to_text(p.connect_gap).GetString())));
    // The label is created before its field, so the buddy is set afterwards; the label's mnemonic
    // then moves the focus to the gap field.
    gap_label->setBuddy(gap);
    grid->addWidget(gap, 0, 2);
    auto* clip = add(k_id_clip, new QCheckBox("Cli&p", this));
    clip->setChecked(p.clip);
    grid->addWidget(clip, 1, 0);
    grid->addWidget(new QLabel("Largest clipped", this), 1, 1);
    grid->addWidget(new QLabel("&length", this), 2, 1);
    grid->addWidget(
        add(k_id_length, new QLineEdit(QString::fromLatin1(db_to_text(p.clip_length).GetString()))),
        2, 2);
    grid->addWidget(new QLabel("p&ercent of total length", this), 3, 1);
    // The stored value is a fraction and the field shows percent: 0.25 appears as 25, and
    // DoDataExchange divides by 100 to get 0.25 back.
    grid->addWidget(
        add(k_id_percent, new QLineEdit(QString::fromLatin1(
                              format_real_trimmed(p.clip_fraction * 100.0, 4).GetString()))),
        3, 2);
    grid->addWidget(new QLabel("%", this), 3, 3);
    layout->addLayout(grid);
    add_ok_cancel(layout);
}

bool CTrimTracesDlg::DoDataExchange(DATA_EXCHANGE& dx) {
    if (!dx.saving)
        return true;
    const auto text = [&](int id) { return CString(edit(id)->text().trimmed().toStdString()); };
    // The lengths are checked even when Connect or Clip is off, since they are stored in either
    // case.
    if (!ddv_length(&dx, k_id_gap, text(k_id_gap)) ||
        !ddv_length(&dx, k_id_length, text(k_id_length)))
        return false;
    const double percent = parse_real(text(k_id_percent));
    // Both ends are allowed: 0 and 100 pass, 100.5 fails.
    if (!ddv_value(&dx, k_id_percent, percent, percent >= 0.0 && percent <= 100.0, nullptr,
                   "between 0 and 100"))
        return false;
    TRIM_PARAMS p;
    p.connect = static_cast<QCheckBox*>(field(k_id_connect))->isChecked();
    p.clip = static_cast<QCheckBox*>(field(k_id_clip))->isChecked();
    p.connect_gap = parse_length(text(k_id_gap));
    p.clip_length = parse_length(text(k_id_length));
    p.clip_fraction = percent / 100.0;
    store_trim_params(p);
    return true;
}
