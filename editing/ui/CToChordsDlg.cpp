/*
 * Lets the user choose how arcs are turned into chords. The constructor loads the stored chord
 * parameters into four radio buttons and five value fields; a saving DoDataExchange checks the
 * five values, builds a new CHORD_PARAMS and stores it in one call. The link between the mode
 * number and the radio buttons is the order of the ids array, which both methods repeat.
 */
#include "editing/ui/CToChordsDlg.h"

#include "database/dialog_validators.h"
#include "editing/arc_conversion.h"
#include "foundation/coord_text.h"
#include "foundation/number_text.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

QString length_text(int32_t db) {
    return QString::fromLatin1(db_to_text(db).GetString());
}

QString angle_text(double degrees) {
    return QString::fromLatin1(format_real_trimmed(degrees, 4).GetString());
}

constexpr const char* k_angle_message = "%g is not a valid chord angle value";
constexpr const char* k_angle_range = "larger than 0 and smaller or equal to 90";

} // namespace

CToChordsDlg::CToChordsDlg(bool selection, QWidget* parent) : CExchangeDialog(parent, 307) {
    setWindowTitle("Convert Arcs To Chords Method");
    const CHORD_PARAMS p = stored_chord_params();
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    // Adds one criterion per grid row. An edit_id of 0 means the row has no value field of its
    // own, as for the bounded angle, whose two values follow in rows 3 and 4.
    const auto row = [&](int r, int radio_id, const char* text, int edit_id, const QString& v) {
        grid->addWidget(add(radio_id, new QRadioButton(text, this)), r, 0);
        if (edit_id)
            grid->addWidget(add(edit_id, new QLineEdit(v, this)), r, 1);
    };
    row(0, k_id_length, "Chord &length:", k_id_length_value, length_text(p.chord_length));
    row(1, k_id_angle, "Chord &angle:", k_id_angle_value, angle_text(p.angle));
    row(2, k_id_bounded, "&Bounded angle", 0, QString());
    grid->addWidget(new QLabel("&Desired angle:", this), 3, 0);
    grid->addWidget(add(k_id_bounded_angle, new QLineEdit(angle_text(p.bounded_angle), this)), 3,
                    1);
    grid->addWidget(new QLabel("&Minimum chord length:", this), 4, 0);
    grid->addWidget(add(k_id_min_length, new QLineEdit(length_text(p.length_bound), this)), 4, 1);
    row(5, k_id_sagitta, "&Sagitta:", k_id_sagitta_value, length_text(p.sagitta));
    layout->addLayout(grid);
    note_ = add(k_id_note, new QLabel("(NOTE: Operation is in active layers only)", this));
    // The label is created in both cases and merely hidden for a selection, so note() returns a
    // label either way.
    note_->setVisible(!selection);
    layout->addWidget(note_);
    // The position in this array is the stored mode: 0 length, 1 angle, 2 bounded angle, 3
    // sagitta. DoDataExchange holds the same array, and the two must keep the same order.
    const int ids[] = {k_id_length, k_id_angle, k_id_bounded, k_id_sagitta};
    // A stored mode outside 0 to 3 would index past the array, so it falls back to sagitta: a mode
    // of 7 selects ids[3].
    radio(ids[p.mode >= 0 && p.mode <= 3 ? p.mode : 3])->setChecked(true);
    add_ok_cancel(layout);
}

QRadioButton* CToChordsDlg::radio(int id) const {
    return static_cast<QRadioButton*>(field(id));
}

bool CToChordsDlg::DoDataExchange(DATA_EXCHANGE& dx) {
    if (!dx.saving)
        return true;
    const auto text = [&](int id) { return CString(edit(id)->text().trimmed().toStdString()); };
    // All five values are checked whichever criterion is selected, because all five are stored. A
    // bad sagitta therefore keeps the dialog open even in chord length mode.
    if (!ddv_length(&dx, k_id_length_value, text(k_id_length_value)))
        return false;
    const double angle = parse_real(text(k_id_angle_value));
    if (!ddv_value(&dx, k_id_angle_value, angle, valid_chord_angle(angle), k_angle_message,
                   k_angle_range))
        return false;
    const double bounded = parse_real(text(k_id_bounded_angle));
    if (!ddv_value(&dx, k_id_bounded_angle, bounded, valid_chord_angle(bounded), k_angle_message,
                   k_angle_range))
        return false;
    if (!ddv_length(&dx, k_id_min_length, text(k_id_min_length)) ||
        !ddv_length(&dx, k_id_sagitta_value, text(k_id_sagitta_value)))
        return false;
    CHORD_PARAMS p;
    const int ids[] = {k_id_length, k_id_angle, k_id_bounded, k_id_sagitta};
    // Sagitta is the fallback here too, if no button is checked.
    p.mode = 3;
    for (int i = 0; i < 4; ++i)
        if (radio(ids[i])->isChecked())
            p.mode = i;
    p.chord_length = parse_length(text(k_id_length_value));
    p.angle = angle;
    p.length_bound = parse_length(text(k_id_min_length));
    p.bounded_angle = bounded;
    p.sagitta = parse_length(text(k_id_sagitta_value));
    // Reached only when all checks have passed, so a failed exchange stores nothing.
    store_chord_params(p);
    return true;
}
