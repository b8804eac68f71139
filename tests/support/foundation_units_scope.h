#pragma once
// Keeps a test's unit settings to itself. UnitsSnapshot records the resolution, the database's
// unit system, the current user unit and the factors derived from them, and puts them all back
// as they were when it goes (for fixtures that set RESOLUTION or METRIC_UNITS directly).
// UnitsScope sets the resolution and the current user unit for one test on top of a snapshot.

#include "foundation/APP_SETTINGS.h"
#include "foundation/units.h"

class UnitsSnapshot {
public:
    UnitsSnapshot()
        : resolution_(RESOLUTION), metric_(METRIC_UNITS),
          user_unit_(g_app_settings.get(settings_field::user_unit)),
          user_unit_factor_(g_user_unit_factor), db_units_per_mil_(g_db_units_per_mil),
          user_unit_decimals_(g_user_unit_decimals), file_scale_(g_file_scale) {}
    ~UnitsSnapshot() {
        RESOLUTION = resolution_;
        METRIC_UNITS = metric_;
        g_app_settings.set(settings_field::user_unit, user_unit_);
        g_user_unit_factor = user_unit_factor_;
        g_db_units_per_mil = db_units_per_mil_;
        g_user_unit_decimals = user_unit_decimals_;
        g_file_scale = file_scale_;
    }
    UnitsSnapshot(const UnitsSnapshot&) = delete;
    UnitsSnapshot& operator=(const UnitsSnapshot&) = delete;

private:
    int resolution_;
    uint8_t metric_;
    int8_t user_unit_;
    double user_unit_factor_;
    double db_units_per_mil_;
    int user_unit_decimals_;
    double file_scale_;
};

class UnitsScope {
public:
    UnitsScope(int resolution, int unit) {
        RESOLUTION = resolution;
        set_display_unit(unit);
    }
    UnitsScope(const UnitsScope&) = delete;
    UnitsScope& operator=(const UnitsScope&) = delete;

private:
    UnitsSnapshot saved_;
};
