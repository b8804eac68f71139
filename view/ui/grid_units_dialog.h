#pragma once
// View > Grid > Units: the grid spacing asked with the general point prompt (CDialogXY), both
// values lengths of 1 to 1,000,000,000 database units in the user's unit; on OK the grid follows.

class QWidget;

void run_grid_units_dialog(QWidget* parent);
