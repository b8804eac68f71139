#pragma once
// Controls the import option pages and dialogs share: a titled group of radio buttons whose
// checked button is an index (buttons named "<name><index>"), a named check box, and the layer
// list of the netlist and job options ("%3d) (%s) %s": number, type abbreviation, name or
// "<Unnamed>", layers 1 to 255). User-interface thread only.

#include <initializer_list>

class QBoxLayout;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QWidget;

// The group box goes into layout; the buttons' ids are their indexes; `checked` outside the
// range checks none.
QButtonGroup* add_radio_group(QWidget* owner, QBoxLayout* layout, const char* name,
                              const char* title, std::initializer_list<const char*> texts,
                              int checked);
// The checked button's index; -1 when none is.
int checked_index(const QButtonGroup* group);
QCheckBox* add_named_check(QWidget* owner, QBoxLayout* layout, const char* name, const char* text,
                           bool checked);
// Fills the box with layers 1 to 255 and selects `selected` (1-based).
void fill_layer_combo(QComboBox* box, int selected);
// The layer number at the start of the box's text; 0 when there is none in 1 to 255.
int layer_number_of(const QComboBox* box);
