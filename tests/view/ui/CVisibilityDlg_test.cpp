/*
 * Sets the visibility dialog's widgets directly and checks which globals change when it is
 * accepted and that the mask stays as it was when it is rejected. The fixture saves the display
 * mask and flags before a test and puts them back afterwards, so one case can't colour the next.
 */
#include "view/ui/CVisibilityDlg.h"

#include "platform/ui/test_application.h"

#include "database/db_services.h"
#include "view/RenderState.h"
#include "view/layer_stepping.h"

#include <QCheckBox>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace {

class VisibilityDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        test_application();
        saved_mask = ELEMENT_DISPLAY_MASK;
        saved_flags = g_view_display_flags;
    }
    void TearDown() override {
        ELEMENT_DISPLAY_MASK = saved_mask;
        g_view_display_flags = saved_flags;
        g_selected_display_mode = 0;
    }
    uint8_t saved_mask = 0;
    uint8_t saved_flags = 0;
};

TEST_F(VisibilityDialogTest, OkTakesTheKindBitsAndKeepsTheOthers) {
    // With all eight bits set, a bit lost beyond the two unchecked kinds would show: 0xFF & ~1 &
    // ~8 leaves 0xF6.
    ELEMENT_DISPLAY_MASK = 0xFF;
    g_view_display_flags = 0;
    CVisibilityDlg dialog;
    EXPECT_TRUE(dialog.kinds[0]->isChecked());
    dialog.kinds[0]->setChecked(false); // pads
    dialog.kinds[3]->setChecked(false); // selected
    dialog.selected_mode[2]->setChecked(true);
    dialog.sr_boxes->setChecked(true);
    dialog.outlines_only->setChecked(true);
    dialog.accept();
    EXPECT_EQ(ELEMENT_DISPLAY_MASK, 0xFF & ~1 & ~8);
    EXPECT_EQ(g_selected_display_mode, 2);
    EXPECT_EQ(g_view_display_flags, 0x01 | 0x02);
}

TEST_F(VisibilityDialogTest, CancelChangesNothing) {
    ELEMENT_DISPLAY_MASK = 0x1F;
    CVisibilityDlg dialog;
    dialog.kinds[1]->setChecked(false);
    dialog.reject();
    EXPECT_EQ(ELEMENT_DISPLAY_MASK, 0x1F);
}

} // namespace
