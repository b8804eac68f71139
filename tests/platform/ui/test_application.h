#pragma once
// The one QApplication of the ui test executable, created on first use. It starts under a comma-
// decimal locale (LC_ALL), as a user's desktop may, so that every ui test also checks that number
// text stays locale-proof once the GUI runs.

class QApplication;

QApplication& test_application();
// True when, right after the application was created, the C library's decimal point was ",".
bool test_application_had_comma_decimal();
