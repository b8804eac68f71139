// The ratio prompt of pads and polygons, offscreen through run_modal's driver: it opens with the
// answers the settings keep, refuses a wall thickness that is no length and a ratio that is not
// above 0 (dialog open on the field, settings untouched), and keeps an accepted answer for the
// next opening. Captures go under build/tests/dialog_captures.
#include "app/dialogs/CSelectPadsByRatio.h"

#include "app/modal_dialogs.h"
#include "dialog_capture.h"
#include "foundation/APP_SETTINGS.h"
#include "foundation/units.h"
#include "platform/ui/test_application.h"
#include "support/foundation_test_env.h"

#include <QLineEdit>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace {

std::string text(const CSelectPadsByRatio& d, int id) {
    return d.edit(id)->text().toStdString();
}

// The tests write to the global g_app_settings, so the fixture copies the whole record before a
// test and puts it back afterwards. A test can then start from reset_to_defaults() without the
// change reaching later tests in the same process.
class PadsByRatioDialog : public FoundationTestEnv {
protected:
    void SetUp() override {
        // Qt needs its application object before the first widget is constructed, so this comes
        // ahead of all other set-up.
        test_application();
        FoundationTestEnv::SetUp();
        saved_ = g_app_settings;
    }
    void TearDown() override {
        // The drivers are lambdas, and one of them holds references to locals of its test body. It
        // must not stay installed once that body has returned.
        g_modal_driver = nullptr;
        g_app_settings = saved_;
        FoundationTestEnv::TearDown();
    }
    // The five kept values as one comparable record.
    static std::string kept() {
        // Doubles go through std::to_string, which writes six decimals: an aspect threshold of 1.5
        // enters the record as 1.500000. Two records compare equal when all five values print
        // alike.
        const VALUE_WITH_UNITS t = g_app_settings.get(settings_field::wall_thickness);
        return std::to_string(g_app_settings.get(settings_field::ratio_kind)) + " " +
               std::to_string(g_app_settings.get(settings_field::ratio_side)) + " " +
               std::to_string(t.value) + "/" + std::to_string(t.unit) + " " +
               std::to_string(g_app_settings.get(settings_field::aspect_ratio_threshold)) + " " +
               std::to_string(g_app_settings.get(settings_field::area_ratio_threshold));
    }

    APP_SETTINGS saved_;
};

// Runs the prompt twice with one driver each. The first checks the defaults, types new answers and
// accepts; the second finds those answers in the fields and cancels. The second opening depends on
// what the first one stored.
TEST_F(PadsByRatioDialog, OpensWithTheKeptAnswersAndKeepsAnAcceptedOne) {
    g_app_settings.reset_to_defaults();
    bool opened = false;
    // Runs while run_select_pads_by_ratio_dialog() is executing below, so captured locals are
    // still alive. The flag proves that the expectations in here were reached at all.
    g_modal_driver = [&](QDialog& dialog) {
        opened = true;
        // A cast to a reference throws std::bad_cast if some other dialog comes up, which fails
        // the test instead of checking the wrong window.
        auto& d = dynamic_cast<CSelectPadsByRatio&>(dialog);
        EXPECT_EQ(d.windowTitle().toStdString(), "Select Pads/Polygons By Ratio In Current Layer");
        // The defaults are in inches: the thickness names its own unit.
        EXPECT_EQ(text(d, k_id_wall_thickness), "5 mil");
        EXPECT_EQ(text(d, k_id_aspect_ratio), "1.5");
        EXPECT_EQ(text(d, k_id_area_ratio), "0.66");
        EXPECT_TRUE(d.radio(k_id_aspect_radio)->isChecked());
        EXPECT_TRUE(d.radio(k_id_smaller_radio)->isChecked());
        capture(d, "pads_by_ratio_defaults");
        // The unit is typed without a space and differs from the one shown. It is stored as value
        // 0.1 with k_unit_mm, not converted, and comes back as "0.1 mm".
        d.edit(k_id_wall_thickness)->setText("0.1mm");
        // A comma is accepted as the decimal sign: "0,7" is stored as 0.7 and shown with a point
        // next time.
        d.edit(k_id_area_ratio)->setText("0,7");
        // The radio buttons map to numbers in the settings: area is stored as ratio_kind 1, larger
        // as ratio_side 0.
        d.radio(k_id_area_radio)->setChecked(true);
        d.radio(k_id_larger_radio)->setChecked(true);
        capture(d, "pads_by_ratio_filled");
        d.accept();
    };
    ASSERT_TRUE(run_select_pads_by_ratio_dialog());
    EXPECT_TRUE(opened);
    EXPECT_EQ(g_app_settings.get(settings_field::ratio_kind), 1);
    EXPECT_EQ(g_app_settings.get(settings_field::ratio_side), 0);
    const VALUE_WITH_UNITS thickness = g_app_settings.get(settings_field::wall_thickness);
    EXPECT_DOUBLE_EQ(thickness.value, 0.1);
    EXPECT_EQ(thickness.unit, k_unit_mm);
    // The aspect field was not edited and area was chosen, yet its threshold is still 1.5:
    // accepting does not disturb the ratio that is not in use.
    EXPECT_DOUBLE_EQ(g_app_settings.get(settings_field::aspect_ratio_threshold), 1.5);
    EXPECT_DOUBLE_EQ(g_app_settings.get(settings_field::area_ratio_threshold), 0.7);

    // The next opening shows what was accepted, the thickness in its own unit.
    g_modal_driver = [](QDialog& dialog) {
        auto& d = dynamic_cast<CSelectPadsByRatio&>(dialog);
        EXPECT_EQ(text(d, k_id_wall_thickness), "0.1 mm");
        EXPECT_EQ(text(d, k_id_area_ratio), "0.7");
        EXPECT_TRUE(d.radio(k_id_area_radio)->isChecked());
        EXPECT_TRUE(d.radio(k_id_larger_radio)->isChecked());
        d.reject();
    };
    EXPECT_FALSE(run_select_pads_by_ratio_dialog());
}

// One refused answer. The name becomes the suffix of the test's name, so it must be unique and
// made of letters, digits or underscores.
struct RefusedRatio {
    const char* name;
    int id;           // the field typed into
    const char* text; // what was typed
    const char* message;
};

class RefusedRatioAnswer : public PadsByRatioDialog,
                           public ::testing::WithParamInterface<RefusedRatio> {};

// Builds the dialog directly instead of going through run_modal, so the object still exists after
// the refused accept() and its result, selection and text can be examined.
TEST_P(RefusedRatioAnswer, KeepsTheDialogOpenOnItsFieldAndTheSettingsAsTheyWere) {
    g_app_settings.reset_to_defaults();
    const std::string before = kept();
    const RefusedRatio& c = GetParam();
    CSelectPadsByRatio dialog;
    dialog.edit(c.id)->setText(c.text);
    // A second, valid change beside the bad field. If accept() stored answers before checking them
    // all, ratio_kind would change and the final comparison with the earlier record would fail. It
    // also means the aspect row is refused while area is the chosen ratio.
    dialog.radio(k_id_area_radio)->setChecked(true);
    dialog.accept();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    // Must stop the test here, because back() on an empty list is undefined.
    ASSERT_FALSE(box_texts().empty());
    EXPECT_EQ(box_texts().back(), c.message);
    QLineEdit* field = dialog.edit(c.id);
    EXPECT_EQ(field->selectedText(), field->text()) << "the offending field is selected";
    EXPECT_EQ(kept(), before);
}

// The messages quote the number as it was read, not the typed text: "-.5" is reported as -0.5, and
// "x" reads as 0 and is refused like a typed zero.
const RefusedRatio k_refused[] = {
    {"ZeroThickness", k_id_wall_thickness, "0",
     "0 is not a valid length.\nEnter a value larger than 0 and smaller or equal to 1000 inches"},
    {"ZeroAspectRatio", k_id_aspect_ratio, "0", "0 is not a valid value"},
    {"NegativeAreaRatio", k_id_area_ratio, "-.5", "-0.5 is not a valid value"},
    {"WordForAreaRatio", k_id_area_ratio, "x", "0 is not a valid value"},
};

INSTANTIATE_TEST_SUITE_P(Answers, RefusedRatioAnswer, ::testing::ValuesIn(k_refused),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
