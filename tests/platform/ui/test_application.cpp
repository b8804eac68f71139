#include "test_application.h"

#include "support/comma_locale.h"

#include <QApplication>

#include <clocale>
#include <cstdlib>
#include <cstring>

namespace {
bool g_had_comma_decimal = false;
}

bool test_application_had_comma_decimal() {
    return g_had_comma_decimal;
}

QApplication& test_application() {
    if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance()))
        return *existing;
    setenv("LC_ALL", comma_decimal_locale().c_str(), 1);
    static int argc = 1;
    static char name[] = "test_ui";
    static char* argv[] = {name, nullptr};
    // Lives until the process ends; tearing it down in a static destructor races Qt's own.
    auto* app = new QApplication(argc, argv);
    g_had_comma_decimal = std::strcmp(std::localeconv()->decimal_point, ",") == 0;
    return *app;
}
