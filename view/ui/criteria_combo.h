#pragma once
// The element-type criterion combo of the Selection bar and of Select > Options...: one row per
// SELECTION_CRITERIA row in table order, the rows Any, Pads, Traces and Polygons followed by
// their keys ("Pads    (P)"), the selection's current criterion chosen. UI thread only.

#include <QString>

class QComboBox;

// The row's text as the combo shows it.
QString criteria_combo_text(int row);
// Empties the combo, adds every row and selects g_selection_state.type_filter.
void fill_criteria_combo(QComboBox* combo);
