// Setup > Layer, View > Visibility > Layer, Layers With Selection, Select > Layers and
// File > Properties on a real board opened through the program: the menu rows and keys, their
// prompts (filled in offscreen, Cancel changing nothing), the layers each leaves visible or
// selected, the reports' texts, and visibility kept through save and reopen.
#include "tests/app/ui/real_app_env.h"

#include "app/document_services.h"
#include "app/layer_view_commands.h"
#include "database/APERTURE.h"
#include "database/layer_sets.h"
#include "database/selection_moves.h"
#include "foundation/coord_text.h"
#include "foundation/point_text.h"
#include "support/database_test_dcode.h"
#include "view/selection_state.h"

#include <QDialog>
#include <QKeySequence>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>

namespace {

// Shared helpers for driving one menu command at a time. A test first sets g_modal_driver, mostly
// through answer(), then calls run_menu_item(), and reads the outcome from globals such as
// LAYER_DESCRIPTORS, g_selection_state and g_status_text. The driver has to be in place first,
// because the prompt opens while the menu command is running.
class LayerViewCommandsTest : public RealAppEnv {
protected:
    // The driver may hold this fixture or a test's locals by reference, so it is dropped before
    // the base class takes the program down; a dialog opened later would otherwise call into dead
    // objects.
    void TearDown() override {
        g_modal_driver = nullptr;
        RealAppEnv::TearDown();
    }
    // Types the text into the prompt's field and presses OK; keeps the title and a picture of
    // the prompt under build/tests/ui_captures.
    void answer(const std::string& text, const char* capture = nullptr) {
        // The lambda runs after answer() has returned, so text and capture are held by value. Only
        // the pointer of capture is copied, so the name must outlive the command; string literals
        // do.
        g_modal_driver = [this, text, capture](QDialog& d) {
            title = d.windowTitle().toStdString();
            auto edits = d.findChildren<QLineEdit*>();
            // A failed ASSERT leaves only this lambda, not the test, and the prompt is then not
            // accepted.
            ASSERT_FALSE(edits.empty());
            edits[0]->setText(QString::fromStdString(text));
            // Taken after the text is set and before the prompt closes, so the picture shows the
            // filled-in field.
            if (capture)
                save_ui_capture(&d, capture);
            d.accept();
        };
    }
    // Built in ascending order, so tests can compare it with a literal list such as {2, 4}. A
    // visible layer without data does not appear here.
    static std::vector<int> visible_layers_with_data() {
        std::vector<int> out;
        for (int l = 1; l <= 255; ++l)
            if (layer_has_data(l) && LAYER_DESCRIPTORS[l].is_visible())
                out.push_back(l);
        return out;
    }
    static std::vector<int> layers_with_data() {
        std::vector<int> out;
        for (int l = 1; l <= 255; ++l)
            if (layer_has_data(l))
                out.push_back(l);
        return out;
    }
    // The text of the message box the next command shows.
    std::string box_text_of(unsigned id, std::string* caption = nullptr) {
        std::string text;
        // The box holds up run_menu_item() until it is closed, so a timer firing inside the box's
        // own event loop has to read and close it.
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&] {
            // A tick that finds no message box does nothing and the next one tries again. If no
            // box ever appears, the returned text stays empty.
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                if (caption)
                    *caption = box->windowTitle().toStdString();
                text = box->text().toStdString();
                save_ui_capture(box, "job_properties.png");
                box->close();
            }
        });
        // Started before the command, since nothing after run_menu_item() runs while the box is
        // open.
        closer.start(20);
        run_menu_item(id);
        closer.stop();
        return text;
    }
    // Title of the last prompt handled by answer(). Tests that install their own driver leave the
    // earlier value here.
    std::string title;
};

TEST_F(LayerViewCommandsTest, MenuRowsCarryTheirKeys) {
    start({});
    // A fatal failure inside start() returns only from start(), so each test checks for it before
    // touching app.
    ASSERT_FALSE(HasFatalFailure());
    CMainFrame* frame = app->main_frame();
    const std::pair<unsigned, const char*> keys[] = {{33036, "Shift+L"},
                                                     {33035, "L"},
                                                     {33037, "Ctrl+L"},
                                                     {33356, "Shift+F10"},
                                                     {33024, "Alt+Return"},
                                                     // Regression: "Enter" of the menu texts was
                                                     // bound to the keypad's key alone.
                                                     {33102, "Alt+Shift+Return"}};
    for (const auto& [id, key] : keys) {
        // ASSERT rather than EXPECT, because the next statement dereferences the action.
        ASSERT_NE(frame->action(id), nullptr) << id;
        EXPECT_EQ(frame->action(id)->shortcut(), QKeySequence(key))
            << id << " " << frame->action(id)->shortcut().toString().toStdString();
    }
    // For these commands only the presence of the action is checked, not a key.
    for (unsigned id : {33172u, 33357u, 33223u, 33540u})
        EXPECT_NE(frame->action(id), nullptr) << id;
}

TEST_F(LayerViewCommandsTest, ToggleVisibilityInvertsEachChosenLayer) {
    start({k_real_app_board});
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<int> layers = layers_with_data();
    ASSERT_GE(layers.size(), 4u);
    // One active and two inactive layers become one inactive and two active.
    LAYER_DESCRIPTORS[2].state &= ~LAYER_VISIBLE;
    // With layer 1 on and layers 2 and 3 off, "1-3" must give off, on, on. A command that merely
    // set all three alike would fail.
    LAYER_DESCRIPTORS[3].state &= ~LAYER_VISIBLE;
    answer("1-3", "toggle_visibility.png");
    run_menu_item(33036);
    EXPECT_EQ(title, "Toggle Visibility Of");
    EXPECT_FALSE(LAYER_DESCRIPTORS[1].is_visible());
    EXPECT_TRUE(LAYER_DESCRIPTORS[2].is_visible());
    EXPECT_TRUE(LAYER_DESCRIPTORS[3].is_visible());
    // Layer 4 lies just outside the typed range and must stay as it was.
    EXPECT_TRUE(LAYER_DESCRIPTORS[4].is_visible());
    // Cancel changes nothing.
    g_modal_driver = [](QDialog& d) { d.reject(); };
    // Toggling twice restores the start, so a toggle carried out despite Cancel would turn layer 1
    // back on and be noticed.
    run_menu_item(33036);
    EXPECT_FALSE(LAYER_DESCRIPTORS[1].is_visible());
}

TEST_F(LayerViewCommandsTest, MakeVisibleAndInvisibleCountTheLayersThatChanged) {
    start({k_real_app_board});
    ASSERT_FALSE(HasFatalFailure());
    answer("2-3", "make_invisible.png");
    run_menu_item(33357);
    EXPECT_EQ(title, "Make Invisible Group Of Layers");
    EXPECT_FALSE(LAYER_DESCRIPTORS[2].is_visible());
    EXPECT_FALSE(LAYER_DESCRIPTORS[3].is_visible());
    EXPECT_EQ(g_status_text, "2 layers turned OFF");
    // Changing visibility counts as an edit of the document, which fits with its being saved in
    // the job.
    EXPECT_TRUE(app->document()->IsModified());
    // The prompt offers the list chosen last; layers already hidden change nothing and no count
    // is shown.
    g_status_text = "untouched";
    std::string offered;
    // Accepts without typing, so the command runs on the very text it offered.
    g_modal_driver = [&](QDialog& d) {
        offered = d.findChildren<QLineEdit*>().at(0)->text().toStdString();
        d.accept();
    };
    run_menu_item(33357);
    EXPECT_EQ(offered, "2-3");
    // The marker set above survives only if the command writes no status text at all.
    EXPECT_EQ(g_status_text, "untouched");
    // Layer 3 was hidden by the first command, so exactly one layer changes and the message uses
    // the singular "layer".
    answer("3");
    run_menu_item(33356);
    EXPECT_EQ(title, "Make Visible Group Of Layers");
    EXPECT_TRUE(LAYER_DESCRIPTORS[3].is_visible());
    EXPECT_EQ(g_status_text, "1 layer turned ON");
}

TEST_F(LayerViewCommandsTest, ActiveAndOnlyVisibleChooseTheCurrentLayer) {
    start({k_real_app_board});
    ASSERT_FALSE(HasFatalFailure());
    // Taken beforehand to show that choosing the current layer alone leaves visibility untouched,
    // unlike the second command below.
    const std::vector<int> all = visible_layers_with_data();
    answer("3", "current_layer.png");
    run_menu_item(33035);
    EXPECT_EQ(title, "Current Layer");
    EXPECT_EQ(g_selection_state.layer, 3);
    EXPECT_EQ(visible_layers_with_data(), all);
    answer("2");
    run_menu_item(33037);
    EXPECT_EQ(title, "Only Active And Visible Layer");
    EXPECT_EQ(g_selection_state.layer, 2);
    EXPECT_EQ(visible_layers_with_data(), std::vector<int>{2});
    // A layer outside 1 to 255 keeps the prompt open; Cancel then changes nothing.
    bool refused = false;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            box->close();
    });
    // Closes any message box raised while the prompt refuses the value; left open, it would block
    // the driver inside accept().
    closer.start(20);
    g_modal_driver = [&](QDialog& d) {
        d.findChildren<QLineEdit*>().at(0)->setText("256");
        d.accept();
        // QDialog::accept() normally sets the result to Accepted, so another result here means the
        // prompt turned 256 down.
        refused = d.result() != QDialog::Accepted;
        // The refused prompt is still open and must be ended for run_menu_item() to return.
        d.reject();
    };
    run_menu_item(33035);
    closer.stop();
    EXPECT_TRUE(refused);
    EXPECT_EQ(g_selection_state.layer, 2);
}

TEST_F(LayerViewCommandsTest, OnlyVisibleShowsExactlyTheChosenLayers) {
    start({k_real_app_board});
    ASSERT_FALSE(HasFatalFailure());
    answer("2, 4", "only_visible.png");
    run_menu_item(33172);
    EXPECT_EQ(title, "Make Visible Only");
    EXPECT_EQ(visible_layers_with_data(), (std::vector<int>{2, 4}));
    EXPECT_EQ(g_status_text, "Layers 2, 4 visible");
}

TEST_F(LayerViewCommandsTest, SelectLayersThenShowTheLayersWithSelection) {
    start({k_real_app_board});
    ASSERT_FALSE(HasFatalFailure());
    // Layers With Selection waits for a selection.
    app->main_frame()->update_menu_states();
    // The enabled state is read right after an explicit refresh, while nothing is selected yet.
    EXPECT_FALSE(app->main_frame()->action(33223)->isEnabled());
    const int expected =
        int(layer_kind_counts_both(2, false).total() + layer_kind_counts_both(4, false).total());
    // Keeps the comparison below from passing on zero selected elements.
    ASSERT_GT(expected, 0);
    answer("2,4", "select_layers.png");
    run_menu_item(33540);
    EXPECT_EQ(title, "Select Layers");
    EXPECT_EQ(count_selected_elements(), expected);
    EXPECT_EQ(layers_with_selection().to_text(), CString("2, 4"));
    // Cancel changes nothing.
    g_modal_driver = [](QDialog& d) { d.reject(); };
    run_menu_item(33540);
    EXPECT_EQ(count_selected_elements(), expected);

    // Every other visible layer (with data or not) is switched off.
    int others = 0;
    // Counted before the command runs, since the command clears these bits. Layers without data
    // are included, so the number can exceed what visible_layers_with_data() would suggest.
    for (int l = 1; l <= 255; ++l)
        others += l != 2 && l != 4 && LAYER_DESCRIPTORS[l].is_visible();
    run_menu_item(33223);
    EXPECT_EQ(visible_layers_with_data(), (std::vector<int>{2, 4}));
    EXPECT_EQ(g_status_text, format_string("%d layers toggled", others));
    EXPECT_TRUE(LAYER_DESCRIPTORS[2].is_visible() && LAYER_DESCRIPTORS[4].is_visible());
}

TEST_F(LayerViewCommandsTest, VisibilityComesBackAfterSaveAndReopen) {
    // The board is copied into the test's folder, so opening and saving work on the copy and not
    // on the shared board.
    const std::string board = folder.file("arduino-uno");
    std::filesystem::copy(k_real_app_board, board);
    start({board});
    ASSERT_FALSE(HasFatalFailure());
    answer("1-2");
    run_menu_item(33357);
    // Confirms the layer is hidden before saving; otherwise the check after reopening would prove
    // nothing about the save.
    ASSERT_FALSE(LAYER_DESCRIPTORS[1].is_visible());
    const std::string job = folder.file("board.bin");
    ASSERT_TRUE(app->document()->OnSaveDocument(job.c_str()));
    stop();
    start({job});
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(LAYER_DESCRIPTORS[1].is_visible());
    EXPECT_FALSE(LAYER_DESCRIPTORS[2].is_visible());
    // Shows that reopening restores each layer's own state and does not simply hide everything.
    EXPECT_TRUE(LAYER_DESCRIPTORS[3].is_visible());
}

TEST_F(LayerViewCommandsTest, FilePropertiesDescribesTheJob) {
    start({k_real_app_board});
    ASSERT_FALSE(HasFatalFailure());
    // The properties text includes the report of the current layer, so layer 2 is made current to
    // match layer_report(2, false) below.
    g_selection_state.set_current_layer(2, false);
    std::string caption;
    const std::string text = box_text_of(33024, &caption);
    EXPECT_EQ(caption, "Job properties");
    int32_t counts[6] = {0, 0, 0, 0, 0, 0};
    int layers = 0;
    // Sums the six element kinds over the layers with data, so the totals in the box are checked
    // against independently gathered counts.
    for (int l : layers_with_data()) {
        ++layers;
        const ELEMENT_COUNTS c = layer_kind_counts_both(l, false);
        for (int k = 0; k < 6; ++k)
            counts[k] += c.n[k];
    }
    const std::string head =
        (describe_element_counts(counts) + " in " + format_string("%d layers", layers) + "\nSize: ")
            .str();
    // rfind with position 0 can match only at the start, so this tests that the text begins with
    // head.
    EXPECT_EQ(text.rfind(head, 0), 0u) << text;
    EXPECT_NE(text.find("\n\n" + layer_report(2, false).str() + "\n\nInternal database uses "),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("KBytes"), std::string::npos) << text;
    // The part after the last blank line must be exactly the job's file title.
    EXPECT_EQ(text.substr(text.rfind("\n\n") + 2), job_file_title(true).str()) << text;
}

TEST_F(LayerViewCommandsTest, LayerReportOfANegativeScratchLayer) {
    start({k_real_app_board});
    ASSERT_FALSE(HasFatalFailure());
    const ELEMENT_COUNTS c = layer_kind_counts_both(3, false);
    LAYER_DESCRIPTORS[3].state |= LAYER_NEGATIVE | LAYER_SCRATCH;
    const CString report = layer_report(3, false);
    std::vector<std::string> lines;
    std::string rest = report.str();
    // Splits at line feeds: "a\nb" pushes "a" and leaves "b" in rest, which the push after the
    // loop adds as the last line.
    for (size_t at; (at = rest.find('\n')) != std::string::npos; rest = rest.substr(at + 1))
        lines.push_back(rest.substr(0, at));
    lines.push_back(rest);
    ASSERT_GE(lines.size(), 5u) << report.GetString();
    EXPECT_EQ(lines[0], "Layer 3:");
    EXPECT_EQ(lines[1], "    " + describe_element_counts(c.n).str());
    const lRECT box = extent_all_tables(false, false, true, 3);
    EXPECT_EQ(lines[2], "    size: " +
                            point_to_text(int(box.width()), int(box.height()), " by ", true).str());
    EXPECT_EQ(lines[3], "    extents: " + box_to_text(box).str());
    EXPECT_EQ(lines[4], "    Negative, Scratch");
}

TEST_F(LayerViewCommandsTest, EmptyJobUsesNoBytesOnlyWithoutDCodes) {
    start({});
    ASSERT_FALSE(HasFatalFailure());
    // A new job holds only the placeholder D code, which defines no aperture.
    EXPECT_NE(job_properties_text().Find("Internal database uses 0 bytes"), -1)
        << job_properties_text().GetString();
    // One defined D code is enough to make the size non-zero, though no element has been placed.
    define_test_dcode(10, 0, 1000, 1000);
    EXPECT_EQ(job_properties_text().Find("Internal database uses 0 bytes"), -1);
}

// A command's kept layer choice: without its use-stored flag the operation's layer range (the
// current layer alone, or 1 to the highest used layer in the all-layers scope), with it the stored
// layers that are active; any_layer_inactive follows the Visible bits.
TEST_F(LayerViewCommandsTest, ChosenLayerSetAndInactiveLayers) {
    start({k_real_app_board});
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<int> layers = layers_with_data();
    ASSERT_GE(layers.size(), 4u);
    // Sets the bit on all 255 layers, with data or not, to give any_layer_inactive() a known
    // starting point.
    for (int l = 1; l <= 255; ++l)
        LAYER_DESCRIPTORS[l].state |= LAYER_VISIBLE;
    EXPECT_FALSE(any_layer_inactive());
    g_selection_state.set_layer_scope(false);
    g_selection_state.set_current_layer(layers[1], false); // false when already current
    ASSERT_EQ(g_selection_state.layer, layers[1]);
    LAYER_CHOICE choice;
    // The stored range is filled while use_stored is still unset, so the next check proves that it
    // is ignored: only layers[1] may come back.
    choice.stored = LAYER_CHOOSER_BASE::range_of(layers[0], layers[2]);
    EXPECT_EQ(chosen_layer_set(choice).to_vector(), std::vector<int>{layers[1]});
    g_selection_state.set_layer_scope(true);
    EXPECT_EQ(chosen_layer_set(choice).to_vector(),
              LAYER_CHOOSER_BASE::range_of(1, layers.back()).to_vector())
        << "1 to the highest used layer";
    LAYER_DESCRIPTORS[layers[1]].state &= ~LAYER_VISIBLE;
    EXPECT_TRUE(any_layer_inactive());
    EXPECT_FALSE(chosen_layer_set(choice).contains(layers[1])) << "inactive layers left out";
    choice.use_stored = 1;
    std::vector<int> expected;
    // If the first three layers with data were 1, 2 and 3, the stored range 1 to 3 with layer 2
    // inactive would give {1, 3}.
    for (int l = layers[0]; l <= layers[2]; ++l)
        if (l != layers[1])
            expected.push_back(l);
    EXPECT_EQ(chosen_layer_set(choice).to_vector(), expected);
    // With use_stored set, an empty stored choice yields an empty set; it does not fall back to
    // the all-layers range.
    choice.stored = LAYER_CHOOSER_BASE();
    EXPECT_FALSE(chosen_layer_set(choice).any());
    // The scope and the Visible bit live in globals, not in the fixture, so both are put back by
    // hand.
    g_selection_state.set_layer_scope(false);
    LAYER_DESCRIPTORS[layers[1]].state |= LAYER_VISIBLE;
}

struct SizeTextCase {
    // Becomes the suffix of the generated test's name, so it must be unique and hold only letters,
    // digits and underscores.
    const char* name;
    uint64_t bytes;
    const char* text;
};

class MemorySizeTextTest : public ::testing::TestWithParam<SizeTextCase> {};

TEST_P(MemorySizeTextTest, UsesTheUnitOfItsSize) {
    EXPECT_EQ(memory_size_text(GetParam().bytes), CString(GetParam().text));
}

// The values sit on either side of the unit limits. The unit follows the byte count before
// rounding: 1048575 / 1024 is 1023.999, which prints as 1024.00 KBytes, and only 1048576 moves on
// to MBytes.
INSTANTIATE_TEST_SUITE_P(Sizes, MemorySizeTextTest,
                         ::testing::Values(SizeTextCase{"Zero", 0, "0 bytes"},
                                           SizeTextCase{"Below1K", 1023, "1023 bytes"},
                                           SizeTextCase{"OneK", 1024, "1.00 KBytes"},
                                           SizeTextCase{"BelowOneMega", 1048575, "1024.00 KBytes"},
                                           SizeTextCase{"OneMega", 1048576, "1.00 MBytes"},
                                           SizeTextCase{"OneGiga", 1073741824ull, "1.00 GBytes"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
