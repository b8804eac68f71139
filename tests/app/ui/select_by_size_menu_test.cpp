// Select > Special and Go > Center Of Selection on a real board opened through the program: the
// menu rows, their prompts (filled in offscreen), Cancel changing nothing, and the elements each
// selects, counted again over the job's pads and traces.
#include "tests/app/ui/real_app_env.h"

#include "app/dialogs/numeric_dialogs.h"
#include "app/modal_dialogs.h"
#include "database/APERTURE.h"
#include "database/DCODE_TABLE.h"
#include "foundation/coord_text.h"
#include "view/view_window_ops.h"

#include <QAction>
#include <QDialog>
#include <QKeySequence>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>

#include <algorithm>

namespace {

// Each test opens the board, installs a dialog driver, runs a menu row by its command number and
// compares the program's selection with a separate walk over the element tables.
class SelectSpecialTest : public RealAppEnv {
protected:
    // The driver is a global and may hold references to a finished test's locals, so it is cleared
    // before the base class tears the program down.
    void TearDown() override {
        g_modal_driver = nullptr;
        RealAppEnv::TearDown();
    }
    // Types the texts into the dialog's line edits in order and presses OK.
    static void answer(std::vector<std::string> texts, std::string* title = nullptr) {
        // The texts are copied into the driver, but title is a bare pointer: the caller's string
        // must outlive every dialog shown until the driver is replaced.
        g_modal_driver = [texts, title](QDialog& d) {
            if (title)
                *title = d.windowTitle().toStdString();
            // findChildren follows the object tree, so the texts must be given in that order, not
            // by screen position. Surplus texts or surplus edits are left alone.
            auto edits = d.findChildren<QLineEdit*>();
            for (size_t i = 0; i < texts.size() && i < edits.size(); ++i)
                edits[i]->setText(QString::fromStdString(texts[i]));
            d.accept();
        };
    }
    // Pads (or traces and arcs) of visible layers whose aperture extent passes a test.
    template <class TEST> static int count_kind(bool pads, TEST test) {
        int n = 0;
        for (int t : {0, 1})
            for (int l = 1; l <= ELEMENT_TABLES[t].highest_layer; ++l)
                for (SUBLAYER* s = ELEMENT_TABLES[t].layers[l].head; s; s = s->next)
                    for (REGION* r = s->first; r; r = r->next) {
                        const bool wanted = pads ? r->kind == KIND_PAD
                                                 : (r->kind == KIND_TRACE || r->kind == KIND_ARC);
                        // The aperture belongs to the region, so one size test decides for all of
                        // its items and the whole item count is added at once.
                        const APERTURE* a = aperture_of_slot(r->slot);
                        if (!wanted || !a)
                            continue;
                        const lPOINT size = a->get_size(true);
                        // The test gets the larger dimension first, then the smaller. An 80 by 50
                        // mil pad against 60 mil thus counts as large (80 > 60) and also as small
                        // (50 < 60).
                        if (test(std::max(size.x, size.y), std::min(size.x, size.y)))
                            n += r->item_count();
                    }
        return n;
    }
};

TEST_F(SelectSpecialTest, SizeCommandsSelectWhatTheirPromptsAsk) {
    start({k_real_app_board});
    ASSERT_FALSE(HasFatalFailure());
    // 60 mils in database units.
    const int32_t limit = parse_length("60mil");
    std::string title;
    answer({"60mil"}, &title);
    run_menu_item(33620); // Large Pads
    EXPECT_EQ(title, "One Dimension Larger Than");
    const int large = count_kind(true, [&](int32_t big, int32_t) { return big > limit; });
    // Without this, a board with no matching pads would let the next comparison pass as 0 == 0.
    ASSERT_GT(large, 0);
    EXPECT_EQ(count_selected_elements(), large);

    answer({"60mil"});
    run_menu_item(33812); // Small Pads
    EXPECT_EQ(count_selected_elements(),
              count_kind(true, [&](int32_t, int32_t small) { return small < limit; }));

    answer({"10mil", "60mil"}, &title);
    run_menu_item(34111); // Pads in Size Range
    EXPECT_EQ(title, "Range of Sizes");
    const int32_t low = parse_length("10mil");
    // The range looks at the smaller dimension and includes both ends: an 80 by 50 mil pad lies
    // within 10 to 60 mil.
    EXPECT_EQ(count_selected_elements(), count_kind(true, [&](int32_t, int32_t small) {
                  return small >= low && small <= limit;
              }));

    answer({"10mil"});
    run_menu_item(33814); // Wide Traces
    const int wide = count_kind(false, [&](int32_t big, int32_t) { return big > low; });
    ASSERT_GT(wide, 0);
    EXPECT_EQ(count_selected_elements(), wide);

    // Cancel changes nothing.
    g_modal_driver = [](QDialog& d) { d.reject(); };
    // The selection left by the previous command must survive, hence the comparison with the wide
    // count.
    run_menu_item(33813); // Narrow Traces
    EXPECT_EQ(count_selected_elements(), wide);
}

TEST_F(SelectSpecialTest, RangeWithHighBelowLowKeepsTheDialogOpen) {
    start({k_real_app_board});
    ASSERT_FALSE(HasFatalFailure());
    bool stayed_open = false;
    // The refusal's message box is closed as soon as it shows.
    std::string refusal;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        // The cast gives null for the range dialog itself, so a tick closes only a message box.
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            refusal = box->text().toStdString();
            box->close();
        }
    });
    closer.start(20);
    g_modal_driver = [&](QDialog& d) {
        auto edits = d.findChildren<QLineEdit*>();
        // A failed ASSERT here returns from the lambda only; the test body goes on.
        ASSERT_GE(edits.size(), 2);
        edits[0]->setText("20mil");
        edits[1]->setText("10mil");
        d.accept();
        // Read right after the first accept, since the second one below overwrites the result.
        stayed_open = d.result() != QDialog::Accepted;
        // Equal values are accepted.
        edits[1]->setText("20mil");
        d.accept();
    };
    run_menu_item(34111);
    closer.stop();
    EXPECT_TRUE(stayed_open);
    EXPECT_NE(refusal.find("Second value must be larger"), std::string::npos) << refusal;
    // With both ends at 20 mil the inclusive range shrinks to equality.
    const int32_t size = parse_length("20mil");
    EXPECT_EQ(count_selected_elements(),
              count_kind(true, [&](int32_t, int32_t small) { return small == size; }));
}

TEST_F(SelectSpecialTest, CenterOfSelectionMovesTheCursorToTheSelectionsMiddle) {
    start({k_real_app_board});
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(app->main_frame()->action(33307)->shortcut(), QKeySequence("Ctrl+Shift+K"));
    run_menu_item(1096); // everything
    LAYER_CHOOSER_BASE all = LAYER_CHOOSER_BASE::range_of(1, 255);
    const lRECT box = layer_set_extent(all, false, true, false);
    ASSERT_FALSE(box.is_inverted());
    run_menu_item(33307);
    // The sum is taken in 64 bits because two int32 coordinates can overflow: 2,000,000,000 +
    // 2,100,000,000 exceeds the int32 maximum, while its half fits again. An odd sum is truncated
    // toward zero.
    EXPECT_EQ(view_cursor(), lPOINT(int32_t((int64_t(box.xmin) + box.xmax) / 2),
                                    int32_t((int64_t(box.ymin) + box.ymax) / 2)));
}

} // namespace

namespace {

TEST_F(SelectSpecialTest, SelectionPropertiesShowsTheSelectionsText) {
    start({k_real_app_board});
    ASSERT_FALSE(HasFatalFailure());
    run_menu_item(1096); // everything
    std::string title, text;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            title = box->windowTitle().toStdString();
            text = box->text().toStdString();
            box->close();
        }
    });
    closer.start(20);
    run_menu_item(33102);
    closer.stop();
    EXPECT_EQ(title, "Selection Properties");
    const std::string count = std::to_string(count_selected_elements());
    // rfind from position 0 is a prefix test, so the text must begin with the count.
    EXPECT_EQ(text.rfind("Selection contains " + count + " elements\n(", 0), 0u) << text;
    EXPECT_NE(text.find("\n\nLayer: <Several>"), std::string::npos) << text;
}

} // namespace
