/*
 * Runs the two-field length dialog through a refused and an accepted entry without showing it.
 * Typed text stays in the fields until accept() finds both valid; then both lengths go to the
 * caller's point.
 */
#include "app/dialogs/numeric_dialogs.h"

#include "platform/ui/test_application.h"

#include "database/db_units.h"
#include "database/dialog_validators.h"
#include "foundation/units.h"
#include "support/foundation_test_env.h"
#include "support/foundation_units_scope.h"
#include "view/SCREEN_GRID.h"

#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

class GridUnitsDialogTest : public FoundationTestEnv {
protected:
    void SetUp() override {
        test_application();
        FoundationTestEnv::SetUp();
    }
    // Fixes the scale of the numbers below at 10000 database units a mil: 100000 shows as "10" and
    // a typed "2.5" comes back as 25000.
    UnitsScope units{1000, k_unit_mil};
};

TEST_F(GridUnitsDialogTest, AcceptsPositiveLengthsAndKeepsInvalidOnesOpen) {
    lPOINT spacing(100000, 200000);
    CDialogXY dialog("Grid units", &spacing, 3, is_positive_size, length_message);
    EXPECT_EQ(dialog.x_edit()->text().toStdString(), "10");
    dialog.x_edit()->setText("25");
    dialog.y_edit()->setText("0");
    dialog.accept();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(spacing.x, 100000) << "nothing is written before every field passed";
    ASSERT_FALSE(box_texts().empty());
    EXPECT_NE(box_texts().back().find("0 is not a valid length."), std::string::npos);
    dialog.y_edit()->setText("2.5");
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(spacing.x, 250000);
    EXPECT_EQ(spacing.y, 25000);
}

} // namespace
