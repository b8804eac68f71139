// The Transcode dialog offscreen: bad range texts and bad swell amounts are refused with their
// message and the dialog stays open with the parameters unchanged; good answers are stored.
#include "app/ui/dialog_capture.h"
#include "foundation/coord_text.h"
#include "layers_dcodes/dcode_transcoding.h"
#include "layers_dcodes/ui/CTranscodeDlg.h"
#include "platform/ui/test_application.h"
#include "support/database_aperture_env.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <string>

namespace {

// Widgets can only be built once the application object exists, so test_application() runs before
// the base SetUp and before a test constructs its dialog on the stack.
class TranscodeDialog : public ApertureEnv {
protected:
    void SetUp() override {
        test_application();
        ApertureEnv::SetUp();
    }
};

// One bad answer for each case: the other field gets a value that passes, so a refusal can only
// come from the field under test.
struct RefusedCase {
    const char* name;
    const char* range;
    const char* swell;
    const char* message; // the start of the box's text
};

class TranscodeDialogRefuses : public TranscodeDialog,
                               public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(TranscodeDialogRefuses, AndStaysOpenWithTheParametersUnchanged) {
    const RefusedCase& c = GetParam();
    TRANSCODE_TO_RANGE_PARAMS params;
    CTranscodeDlg dialog(&params);
    // The untouched parameters show as 200-250, the same default that the checks after the refusal
    // compare with.
    EXPECT_EQ(dialog.edit(CTranscodeDlg::k_id_range)->text().toStdString(), "200-250");
    dialog.edit(CTranscodeDlg::k_id_range)->setText(c.range);
    dialog.edit(CTranscodeDlg::k_id_swell)->setText(c.swell);
    // accept() is called directly, as the OK button would, so no event loop has to run.
    dialog.accept();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    ASSERT_FALSE(box_texts().empty());
    // rfind with position 0 matches only at the start of the text, so the rest of the message is
    // left open.
    EXPECT_EQ(box_texts().back().rfind(c.message, 0), 0u) << box_texts().back();
    // The dialog holds a pointer to params, so a refused OK must leave both values alone, also the
    // one that was valid.
    EXPECT_EQ(params.range, DC_RANGE(200, 250));
    EXPECT_EQ(params.swell, 0);
    capture(dialog, (std::string("transcode_refused_") + c.name).c_str());
}

const RefusedCase k_refused[] = {
    {"ReversedRange", "250-200", "0", "250-200 is not a valid D Code range"},
    {"NotARange", "D200", "0", "D200 is not a valid D Code range"},
    {"RangeBelowFour", "1-3", "0", "1-3 is not a valid D Code range"},
    {"SwellOutOfRange", "200-250", "100000000", ""},
};

// The case name becomes part of the test's name, so it must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(BadValues, TranscodeDialogRefuses, ::testing::ValuesIn(k_refused),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TranscodeDialog, OkStoresTheRangeTheSwellAndTheLayerScope) {
    TRANSCODE_TO_RANGE_PARAMS params;
    CTranscodeDlg dialog(&params);
    dialog.edit(CTranscodeDlg::k_id_range)->setText("300-320");
    dialog.edit(CTranscodeDlg::k_id_swell)->setText("2");
    // static_cast checks nothing at run time: the control behind this id must stay a check box.
    static_cast<QCheckBox*>(dialog.field(CTranscodeDlg::k_id_only))->setChecked(true);
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(params.range, DC_RANGE(300, 320));
    // The same text goes through parse_length, so the expected value follows the unit in force;
    // the next check rules out that both sides are merely the default 0.
    EXPECT_EQ(params.swell, parse_length("2"));
    EXPECT_NE(params.swell, 0);
    EXPECT_TRUE(params.current_layer_only);
    EXPECT_EQ(params.frame, 0);
}

// The frame choice comes up as stored and goes back as chosen.
TEST_F(TranscodeDialog, TheFrameChoiceIsShownAndStored) {
    TRANSCODE_TO_RANGE_PARAMS params;
    // The frame is set before the dialog is built, because the constructor is what fills the
    // buttons: 2 checks the outside button, and the inside button is stored as 1.
    params.frame = 2;
    CTranscodeDlg dialog(&params);
    EXPECT_TRUE(static_cast<QRadioButton*>(dialog.field(CTranscodeDlg::k_id_outside_frame))
                    ->isChecked());
    static_cast<QRadioButton*>(dialog.field(CTranscodeDlg::k_id_inside_frame))->setChecked(true);
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(params.frame, 1);
}

} // namespace
