#pragma once
// Sets the resolution and the current user unit for one test and puts the previous ones back.

#include "foundation/units.h"

class UnitsScope {
public:
    UnitsScope(int resolution, int unit)
        : resolution_(RESOLUTION), unit_(current_user_unit()), file_scale_(g_file_scale) {
        RESOLUTION = resolution;
        set_display_unit(unit);
    }
    ~UnitsScope() {
        RESOLUTION = resolution_;
        set_display_unit(unit_);
        g_file_scale = file_scale_;
    }
    UnitsScope(const UnitsScope&) = delete;
    UnitsScope& operator=(const UnitsScope&) = delete;

private:
    int resolution_;
    int unit_;
    double file_scale_;
};
