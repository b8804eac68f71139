#pragma once
// Every modal dialog of the program's own dialog classes runs through run_modal, so that tests
// can drive a dialog without a nested event loop: with g_modal_driver set, the driver receives
// the dialog, fully set up but not shown modally, sets its fields, ends it (accept() or reject())
// and its result is returned. Kept here, below every subsystem's ui/ folder, so that a dialog
// of any subsystem can open a further dialog the same way. User-interface thread only.

#include <functional>

class QDialog;

// Test hook; empty in the program.
extern std::function<void(QDialog&)> g_modal_driver;

// QDialog::exec(), or the driver; the dialog's result (QDialog::Accepted is 1). When the
// installed message sink refuses windows (a run nobody watches), the dialog is not shown and
// counts as cancelled (QDialog::Rejected); the sink has said why.
int run_modal(QDialog& dialog);
