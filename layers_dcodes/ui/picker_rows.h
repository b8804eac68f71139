#pragma once
// Fills a list widget with layer picker rows: one item per row (its text, the layer as item data
// under Qt::UserRole), the row's selection kept, the first chosen row current and scrolled to.
// Selection signals are held back while filling. Also the chosen layers of such a list and the
// OK and Cancel row of the pickers. User-interface thread only.

#include "layers_dcodes/layer_pickers.h"

#include <vector>

class QBoxLayout;
class QDialog;
class QListWidget;

void fill_picker_rows(QListWidget* list, const std::vector<LAYER_PICKER_ROW>& rows);
// The layers (item data) of the chosen rows, in a set of the given base.
LAYER_CHOOSER_BASE chosen_picker_layers(const QListWidget* list, int base);
// OK and Cancel at the end of the picker's layout, ending the dialog.
void add_ok_cancel_row(QDialog* dialog, QBoxLayout* layout);
