#include "view/ui/CDialogXY.h"

#include "platform/ui/test_application.h"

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
    UnitsScope units{1000, k_unit_mil};
};

TEST_F(GridUnitsDialogTest, AcceptsPositiveLengthsAndKeepsInvalidOnesOpen) {
    CDialogXY dialog("Grid units", 100000, 200000);
    EXPECT_EQ(dialog.x_edit()->text().toStdString(), "10");
    dialog.x_edit()->setText("25");
    dialog.y_edit()->setText("0");
    dialog.accept();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    ASSERT_FALSE(box_texts().empty());
    EXPECT_NE(box_texts().back().find("0 is not a valid length."), std::string::npos);
    dialog.y_edit()->setText("2.5");
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.x(), 250000);
    EXPECT_EQ(dialog.y(), 25000);
}

} // namespace
