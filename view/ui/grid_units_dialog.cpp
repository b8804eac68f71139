#include "view/ui/grid_units_dialog.h"

#include "app/dialogs/numeric_dialogs.h"
#include "app/modal_dialogs.h"
#include "database/db_units.h"
#include "database/dialog_validators.h"
#include "view/SCREEN_GRID.h"

void run_grid_units_dialog(QWidget* parent) {
    lPOINT spacing(g_screen_grid.spacing_setting.x, g_screen_grid.spacing_setting.y);
    CDialogXY dialog("Grid units", &spacing, 3, is_positive_size, length_message, {}, parent);
    if (run_modal(dialog) == QDialog::Accepted)
        g_screen_grid.set_spacing(spacing.x, spacing.y);
}
