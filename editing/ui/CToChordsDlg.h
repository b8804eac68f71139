#pragma once
// "Convert Arcs To Chords Method": the criterion (chord length, chord angle, bounded angle with
// its minimum chord length, sagitta) and the five values. Lengths are checked as lengths
// (positive, within the largest extent), angles must satisfy 0 < a <= 90 ("%g is not a valid
// chord angle value"); on OK the mode and all five values go into the chord parameters of the
// settings. The note "(NOTE: Operation is in active layers only)" is hidden when the dialog is
// opened for the selection. User-interface thread only; runs through run_modal.

#include "app/dialogs/CExchangeDialog.h"

class QRadioButton;
class QLabel;

class CToChordsDlg : public CExchangeDialog {
    Q_OBJECT
public:
    enum {
        k_id_length = 1373,
        k_id_angle = 1374,
        k_id_bounded = 1375,
        k_id_sagitta = 2065,
        k_id_length_value = 1376,
        k_id_angle_value = 1226,
        k_id_bounded_angle = 1741,
        k_id_min_length = 1377,
        k_id_sagitta_value = 1227,
        k_id_note = 1881,
    };
    CToChordsDlg(bool selection, QWidget* parent = nullptr);

    QLabel* note() const { return note_; }

protected:
    bool DoDataExchange(DATA_EXCHANGE& dx) override;

private:
    QRadioButton* radio(int id) const;
    QLabel* note_ = nullptr;
};
