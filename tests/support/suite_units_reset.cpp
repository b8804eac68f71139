// Linked into every test program: the database unit system is put back to the program's own
// start-up state when a test suite ends. Suites that switch the database to metric or to 1000
// sub-units set the globals in their own set-up and need not restore them; without this the
// next suite in the same process read lengths in the wrong system (an import in metric units
// against the inch factor: pads 25.4 times their size), while ctest, one test a process, never
// saw it.

#include "foundation/units.h"

#include <gtest/gtest.h>

namespace {

class SuiteUnitsReset : public ::testing::EmptyTestEventListener {
public:
    SuiteUnitsReset()
        : resolution_(RESOLUTION), metric_(METRIC_UNITS), user_factor_(g_user_unit_factor),
          per_mil_(g_db_units_per_mil), decimals_(g_user_unit_decimals), file_scale_(g_file_scale) {
    }

    void OnTestSuiteEnd(const ::testing::TestSuite&) override {
        RESOLUTION = resolution_;
        METRIC_UNITS = metric_;
        g_user_unit_factor = user_factor_;
        g_db_units_per_mil = per_mil_;
        g_user_unit_decimals = decimals_;
        g_file_scale = file_scale_;
    }

private:
    int resolution_;
    uint8_t metric_;
    double user_factor_;
    double per_mil_;
    int decimals_;
    double file_scale_;
};

const bool g_installed = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new SuiteUnitsReset);
    return true;
}();

} // namespace
