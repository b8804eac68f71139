#pragma once
// The option sheets of the Gerber, drill and HPGL imports. Each sheet edits the import fields
// of the option record (import_settings.h): the readers' settings are copied in before the
// sheet is built and, when the sheet returned OK, copied back out into the readers' records,
// so that the next import reads with them and the settings file keeps them.
// - "Gerber Options For Import" (command 33022, F3): Data Format (import mode), File
//   Interpretation, RS274-X Options and Auto Features; the last is stored only after the sheet
//   returned OK.
// - "Drill Options" (command 33267): Options and Excellon.
// - "HPGL Options": the HPGL page, stored when the sheet returned OK.
// All run through run_modal; true after OK. User-interface thread only.

class QWidget;

bool show_gerber_import_options(QWidget* parent);
bool show_drill_import_options(QWidget* parent);
bool show_hpgl_import_options(QWidget* parent);
