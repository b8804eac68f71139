// The dimension editor of each aperture shape, offscreen through run_modal's driver: every
// dialog refuses a value out of range and stays open on its field with the refusal's message;
// the size rule after an accepted dialog (a hole as large as the pad passes, a larger one is
// refused without a word; a bullet may be as wide as it is long). Captures go under
// build/tests/dialog_captures.
#include "app/dialogs/CExchangeDialog.h"
#include "app/dialogs/numeric_dialogs.h"
#include "app/modal_dialogs.h"
#include "app/ui/dialog_capture.h"
#include "database/THERMAL_PARAMS.h"
#include "layers_dcodes/aperture_shapes.h"
#include "layers_dcodes/ui/CFShapeDlg.h"
#include "layers_dcodes/ui/CRRDialog.h"
#include "layers_dcodes/ui/CTargetDialog.h"
#include "layers_dcodes/ui/CThermalDialog.h"
#include "layers_dcodes/ui/aperture_editor.h"
#include "platform/ui/test_application.h"
#include "support/database_aperture_env.h"

#include <QLineEdit>

#include <gtest/gtest.h>

#include <string>

namespace {

// Tests answer dialogs through the global g_modal_driver, whose lambdas hold references to a
// test's locals. TearDown therefore clears it before the next test can reach them, and ends the
// aperture editing while the base environment still stands.
class ApertureEditor : public ApertureEnv {
protected:
    void SetUp() override {
        test_application();
        ApertureEnv::SetUp();
    }
    void TearDown() override {
        g_modal_driver = nullptr;
        end_aperture_editing();
        ApertureEnv::TearDown();
    }
};

// One refusal: the shape edited, the field typed into (0: the two-value dialog's X) and the
// start of the message.
struct Refusal {
    const char* name;
    int shape;
    int field;
    const char* typed;
    const char* message_start;
};

class DimensionRefusal : public ApertureEditor, public ::testing::WithParamInterface<Refusal> {};

// The editor runs on g_working_aperture and the driver plays the user: it types the bad value,
// presses OK, checks the refusal and then cancels. The cancel makes the editor return false, and
// the aperture's x and y must be as before.
TEST_P(DimensionRefusal, KeepsTheDialogOpenOnItsField) {
    const Refusal& c = GetParam();
    // The bullet starts 20 mils long and 10 wide, the other shapes with y at 0.
    g_working_aperture = make(c.shape, 20 * k_mil, c.shape == k_shape_bullet ? 10 * k_mil : 0);
    // A thermal is built from its own parameters instead, here sizes of 60 and 40 mils, which
    // replace the aperture made above.
    if (c.shape == k_shape_thermal)
        ASSERT_TRUE(make_thermal_aperture(g_working_aperture,
                                          THERMAL_PARAMS::from_sizes(60 * k_mil, 40 * k_mil)));
    const APERTURE before = g_working_aperture;
    // The checks inside the driver run only if a dialog opens, so the count proves that they ran,
    // and that it was just once.
    int opened = 0;
    g_modal_driver = [&](QDialog& dialog) {
        ++opened;
        auto& d = dynamic_cast<CExchangeDialog&>(dialog);
        QLineEdit* field = c.field ? d.edit(c.field) : dynamic_cast<CDialogXY&>(d).x_edit();
        // ASSERT in a lambda leaves only the lambda, not the test, and needs it to return void.
        ASSERT_NE(field, nullptr);
        field->setText(c.typed);
        d.accept();
        EXPECT_NE(d.result(), QDialog::Accepted) << "the dialog stays open";
        // A refusal selects the field's whole text; as the typed text is never empty, equality
        // means a real selection.
        EXPECT_EQ(field->selectedText(), field->text()) << "on its field";
        ASSERT_FALSE(box_texts().empty());
        EXPECT_EQ(box_texts().back().rfind(c.message_start, 0), 0u) << box_texts().back();
        capture(d, std::string("dimensions_refused_") + c.name);
        // The dialog is still open after the refusal, so the driver has to end it itself.
        d.reject();
    };
    EXPECT_FALSE(edit_aperture_dimensions(true, nullptr));
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(g_working_aperture.x, before.x);
    EXPECT_EQ(g_working_aperture.y, before.y);
}

// Rows with field 0 go through the two-value dialog, the others name a control of their shape's
// own dialog. Most values are just negative; the cross gets a length that is too large, and 9 cuts
// is one above the limit of 8.
const Refusal k_refusals[] = {
    {"Circle", k_shape_circle, 0, "-1", "-1 is not a valid dimension."},
    {"Square", k_shape_square, 0, "-2", "-2 is not a valid dimension."},
    {"Rectangle", k_shape_rectangle, 0, "-1", "-1 is not a valid dimension."},
    {"Obround", k_shape_obround, 0, "-1", "-1 is not a valid dimension."},
    {"Bullet", k_shape_bullet, 0, "-1", "-1 is not a valid dimension."},
    {"Octagon", k_shape_octagon, 0, "-1", "-1 is not a valid dimension."},
    {"DrawnCross", k_shape_cross, 0, "200000 inch", "200000 is not a valid coordinate."},
    {"Target", k_shape_target, CTargetDialog::k_id_diameter, "-1", "-1 is not a valid dimension."},
    {"RoundedRectangle", k_shape_rounded_rect, CRRDialog::k_id_radius, "-1",
     "-1 is not a valid dimension."},
    {"Thermal", k_shape_thermal, CThermalDialog::k_id_outer, "-1", "-1 is not a valid dimension."},
    {"ThermalCuts", k_shape_thermal, CThermalDialog::k_id_cuts, "9",
     "Please enter an integer between 1 and 8."},
    {"PolygonOutline", k_shape_fill, CFShapeDlg::k_id_polygon, "x", "Please enter an integer."},
};

INSTANTIATE_TEST_SUITE_P(Shapes, DimensionRefusal, ::testing::ValuesIn(k_refusals),
                         [](const auto& info) { return std::string(info.param.name); });

// The two-value dialog answered with X and Y; the result of the editor.
bool edit_with(const char* x, const char* y) {
    // The lambda refers to the parameters x and y, which is valid only because the editor calls it
    // before this function returns. Each call installs a fresh driver.
    g_modal_driver = [&](QDialog& dialog) {
        auto& d = dynamic_cast<CDialogXY&>(dialog);
        d.x_edit()->setText(x);
        d.y_edit()->setText(y);
        d.accept();
    };
    return edit_aperture_dimensions(true, nullptr);
}

// For a round pad y is the hole: with x at 30 mils a hole of 30 passes and 31 is refused. The
// count of boxes is taken between the two edits, so a message from the second would show.
TEST_F(ApertureEditor, HoleAsLargeAsThePadPassesALargerOneIsRefusedSilently) {
    g_working_aperture = make(k_shape_circle, 20 * k_mil, 0);
    EXPECT_TRUE(edit_with("30", "30"));
    EXPECT_EQ(g_working_aperture.y, 30 * k_mil);
    const size_t boxes = box_texts().size();
    EXPECT_FALSE(edit_with("30", "31"));
    EXPECT_EQ(box_texts().size(), boxes) << "nothing is said";
}

// The same limit as for the hole, 30 by 30 accepted and 30 by 31 refused, but here the refusal is
// explained in a box.
TEST_F(ApertureEditor, BulletMayBeAsWideAsItIsLong) {
    g_working_aperture = make(k_shape_bullet, 20 * k_mil, 10 * k_mil);
    EXPECT_TRUE(edit_with("30", "30"));
    EXPECT_FALSE(edit_with("30", "31"));
    ASSERT_FALSE(box_texts().empty());
    EXPECT_NE(box_texts().back().find("X dimension must be equal or larger than the Y dimension"),
              std::string::npos);
}

// A drill keeps its tool number in y, so the size rule checks a plain number there: 0 and 256 lie
// just outside the range, 1 is its lower end. The rule is called directly, without a dialog.
TEST_F(ApertureEditor, DrillToolMustBeOneTo255) {
    APERTURE a = make(k_shape_drill, 20 * k_mil, 0);
    EXPECT_FALSE(edited_sizes_valid(a));
    a.y = 1;
    EXPECT_TRUE(edited_sizes_valid(a));
    a.y = 256;
    EXPECT_FALSE(edited_sizes_valid(a));
}

// The editor returns true although nothing was edited, so a shape without dimensions does not
// count as a refusal or a cancel. No driver is installed, as only the message is expected.
TEST_F(ApertureEditor, ShapesWithoutDimensionsSaySo) {
    g_working_aperture = make(k_shape_undefined, 0, 0);
    EXPECT_TRUE(edit_aperture_dimensions(true, nullptr));
    ASSERT_FALSE(box_texts().empty());
    EXPECT_NE(box_texts().back().find("Nothing to set for this shape type"), std::string::npos);
}

} // namespace
