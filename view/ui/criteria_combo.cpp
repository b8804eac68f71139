#include "view/ui/criteria_combo.h"

#include "view/selection_state.h"

#include <QComboBox>

QString criteria_combo_text(int row) {
    if (row < 0 || row >= k_selection_criteria_count)
        return QString();
    const SELECTION_CRITERION& c = SELECTION_CRITERIA[row];
    QString text = QString::fromUtf8(c.name);
    const char* key = c.code == 0   ? "U"
                      : c.code == 1 ? "P"
                      : c.code == 2 ? "T"
                      : c.code == 4 ? "Ctrl+Shift+Y"
                                    : nullptr;
    if (key)
        text += QString("    (%1)").arg(key);
    return text;
}

void fill_criteria_combo(QComboBox* combo) {
    combo->clear();
    for (int row = 0; row < k_selection_criteria_count; ++row)
        combo->addItem(criteria_combo_text(row));
    combo->setCurrentIndex(g_selection_state.type_filter < k_selection_criteria_count
                               ? g_selection_state.type_filter
                               : 0);
}
