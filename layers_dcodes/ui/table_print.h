#pragma once
// The start of printing a table (the D Codes table, the Layers Table): the print dialog under
// its title on the printer, then the painter begun on it. User-interface thread only.

class QPainter;
class QPrinter;
class QWidget;

// False on Cancel, or with "The printer could not be started" when the painter cannot begin.
bool start_table_print(QPrinter& printer, QPainter& painter, QWidget* parent, const char* title);
