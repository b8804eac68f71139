#pragma once
// The shared test data is read in place and never written: imports would put their transcode
// report ("Transcode Report.txt") into the folder they read from, so tests keep the report
// setting at "none" unless a test of the report sets it itself (on a copy of its files). Every
// test executable also starts with the setting at "none" (test_data_guard.cpp).

#include "foundation/APP_SETTINGS.h"

inline void keep_reports_out_of_test_data() {
    g_app_settings.set(settings_field::transcode_report_mode, 0);
}
