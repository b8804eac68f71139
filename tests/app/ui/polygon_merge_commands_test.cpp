// Edit > Edit Selection > Convert To Polygons, Replace With Merged Polygons and ...Per Board
// Layer, Edit > Region Clipping... and Edit > Layer Boolean Ops > OR, AND and MINUS, run from
// the menus on a folder holding ekf2's l1 and gnd copper layers opened by the real program: the
// two-layer picker is driven, each command leaves polygons where its elements were and reports
// its count, and Edit > Undo gives back exactly the elements the job had.

#include "real_app_env.h"

#include "app/polygon_merge_commands.h"
#include "database/element_items.h"
#include "database/selection_moves.h"
#include "job_elements.h"
#include "layers_dcodes/ui/CLayersCombo.h"
#include "layers_dcodes/ui/CPickTwoLayersDlg.h"

#include <QDialog>
#include <QLabel>

#include <fstream>
#include <iterator>
#include <regex>

namespace {

namespace fs = std::filesystem;

// The trailing slash matters: file names are appended to this string directly.
const std::string k_ekf2 = QUILLON_TESTDATA_DIR "/gerbv/example/ekf2/";

// Takes one entry of the per-kind counts of a layer, so kind must be one of the KIND_ values.
int kind_count(int layer, int kind) {
    return layer_kind_counts_both(layer, false).n[kind];
}

// Looks for part anywhere in the layer name and returns the lowest-numbered layer with data that
// matches. 0 means none was found, so callers must check for it before using the result as a layer
// number.
int layer_named(const char* part) {
    for (int l = 1; l <= 255; ++l)
        if (layer_has_data(l) && layer_desc(l).name.str().find(part) != std::string::npos)
            return l;
    return 0;
}

// Tests call open_ekf2_pair first: it fills l1_, gnd_ and before_, which the later checks compare
// against. The layer numbers are looked up by name, so no test depends on the order in which the
// two files were opened.
class PolygonMergeCommandsTest : public RealAppEnv {
protected:
    // A failing ASSERT here returns from this helper only, which is why each caller tests
    // HasFatalFailure straight afterwards.
    void open_ekf2_pair() {
        const std::string board = folder.file("ekf2_pair");
        fs::create_directories(board);
        // The copies keep their file names, because layer_named later finds the layers by "l1" and
        // "gnd".
        fs::copy(k_ekf2 + "l1.grb", board + "/l1.grb");
        fs::copy(k_ekf2 + "gnd.grb", board + "/gnd.grb");
        start({board});
        ASSERT_FALSE(HasFatalFailure());
        l1_ = layer_named("l1");
        gnd_ = layer_named("gnd");
        ASSERT_GT(l1_, 0) << "l1.grb did not open";
        ASSERT_GT(gnd_, 0) << "gnd.grb did not open";
        set_undo_memory_limit(k_undo_memory_ceiling);
        // The history is emptied before the snapshot is taken, so undo_available() later tells
        // whether the command itself recorded a step.
        clear_undo();
        before_ = elements_any_table();
    }

    // Runs Undo exactly once, so a command that recorded two steps would leave the job different
    // from before_ and fail here.
    void undo_gives_the_job_back() {
        run_menu_item(57643); // Edit > Undo
        EXPECT_EQ(elements_any_table(), before_);
    }

    std::string status() const { return g_status_text.GetString(); }

    int l1_ = 0, gnd_ = 0;
    // A multiset ignores the order of the elements but still counts duplicates, so a lost copy of
    // a repeated element shows up.
    std::multiset<std::string> before_;
};

TEST_F(PolygonMergeCommandsTest, ConvertToPolygonsFromTheMenu) {
    open_ekf2_pair();
    ASSERT_FALSE(HasFatalFailure());
    // Counted before the command runs, since the traces are gone afterwards.
    const int traces = kind_count(l1_, KIND_TRACE) + kind_count(gnd_, KIND_TRACE);
    select_all(true);
    run_menu_item(k_cmd_convert_to_polygons);
    EXPECT_EQ(kind_count(l1_, KIND_TRACE) + kind_count(gnd_, KIND_TRACE), 0);
    // A lower bound rather than equality: elements other than traces can become polygons too.
    EXPECT_GE(kind_count(l1_, KIND_POLYGON) + kind_count(gnd_, KIND_POLYGON), traces);
    EXPECT_TRUE(std::regex_match(status(), std::regex("[0-9]+ elements converted"))) << status();
    save_ui_capture(app->main_frame(), "convert_to_polygons.png");
    undo_gives_the_job_back();
}

TEST_F(PolygonMergeCommandsTest, MergedPolygonsFromTheMenuPerLayerAndPerBoardLayer) {
    open_ekf2_pair();
    ASSERT_FALSE(HasFatalFailure());
    // The total over all kinds on both layers is what the first number in the status text must
    // equal.
    const int elements =
        layer_kind_counts_both(l1_, false).total() + layer_kind_counts_both(gnd_, false).total();
    select_all(true);
    run_menu_item(k_cmd_replace_with_merged_polygons);
    std::smatch m;
    // The match results point into this string, so it has to be a named variable that outlives m.
    const std::string text = status();
    ASSERT_TRUE(std::regex_match(text, m,
                                 std::regex("([0-9]+) elements merged into ([0-9]+) "
                                            "polygons.*")))
        << text;
    EXPECT_EQ(std::stoi(m[1]), elements);
    EXPECT_EQ(std::stoi(m[2]), kind_count(l1_, KIND_POLYGON) + kind_count(gnd_, KIND_POLYGON));
    EXPECT_EQ(kind_count(l1_, KIND_TRACE) + kind_count(l1_, KIND_PAD), 0);
    EXPECT_GT(kind_count(gnd_, KIND_POLYGON), 0);
    save_ui_capture(app->main_frame(), "replace_with_merged_polygons.png");
    undo_gives_the_job_back();

    // Both layers on one board layer: merged once, into the first of them.
    LAYER_DESCRIPTORS[l1_].bnum = 7;
    // The equal bnum values put both layers on one board layer; with different values the second
    // layer would not be emptied into the first.
    LAYER_DESCRIPTORS[gnd_].bnum = 7;
    select_all(true);
    run_menu_item(k_cmd_merged_polygons_per_board_layer);
    // The merged result is expected in the lower-numbered layer, whichever file that is. With l1_
    // = 2 and gnd_ = 1, first is 1 and second is 2.
    const int first = std::min(l1_, gnd_), second = std::max(l1_, gnd_);
    EXPECT_EQ(layer_kind_counts_both(second, false).total(), 0);
    // Polygon count equal to the total count means no element of another kind is left on the
    // layer.
    EXPECT_EQ(kind_count(first, KIND_POLYGON), layer_kind_counts_both(first, false).total());
    EXPECT_GT(kind_count(first, KIND_POLYGON), 0);
    undo_gives_the_job_back();
}

// One row per menu command. The name becomes part of the test name and of the capture's file name,
// so it must stay alphanumeric and unique; the labels are searched for in the picker's texts.
struct LayerCommand {
    const char* name;
    unsigned command;
    const char* first_label;
    const char* second_label;
};

class LayerBooleanMenuTest : public PolygonMergeCommandsTest,
                             public ::testing::WithParamInterface<LayerCommand> {};

TEST_P(LayerBooleanMenuTest, PickerThenOneUndoableStep) {
    const LayerCommand& c = GetParam();
    open_ekf2_pair();
    ASSERT_FALSE(HasFatalFailure());
    const ELEMENT_COUNTS gnd_before = layer_kind_counts_both(gnd_, false);
    int shown = 0;
    // The lambda refers to locals of this test, so the picker has to open while the body is
    // running, as it does inside run_menu_item.
    g_modal_driver = [&](QDialog& dialog) {
        auto* picker = dynamic_cast<CPickTwoLayersDlg*>(&dialog);
        ASSERT_NE(picker, nullptr) << dialog.windowTitle().toStdString();
        ++shown;
        EXPECT_EQ(dialog.windowTitle().toStdString(), "Pick Layers");
        // The "|" after each label keeps neighbouring texts apart, so an expected label cannot be
        // matched across two of them.
        const std::string labels = [&] {
            std::string all;
            for (QLabel* label : dialog.findChildren<QLabel*>())
                all += label->text().toStdString() + "|";
            return all;
        }();
        EXPECT_NE(labels.find(c.first_label), std::string::npos) << labels;
        EXPECT_NE(labels.find(c.second_label), std::string::npos) << labels;
        ASSERT_TRUE(picker->first_combo()->select_layer(l1_));
        ASSERT_TRUE(picker->second_combo()->select_layer(gnd_));
        picker->accept();
    };
    run_menu_item(c.command);
    EXPECT_EQ(shown, 1);
    EXPECT_GT(kind_count(l1_, KIND_POLYGON), 0) << status();
    // The second layer is only an operand: its element count must be the same after the command.
    EXPECT_EQ(layer_kind_counts_both(gnd_, false).total(), gnd_before.total());
    // The status wording depends on the command. With l1_ = 1, AND must report exactly "Layer 1
    // changed", clipping names the layer after its two counts, and OR and MINUS give only a
    // polygon count.
    if (c.command == k_cmd_layer_and)
        EXPECT_EQ(status(), "Layer " + std::to_string(l1_) + " changed");
    else if (c.command == k_cmd_region_clipping)
        EXPECT_TRUE(std::regex_match(
            status(), std::regex("[0-9]+ elements replaced with [0-9]+ polygons in layer " +
                                 std::to_string(l1_))))
            << status();
    else
        EXPECT_TRUE(std::regex_match(status(), std::regex("[0-9]+ polygons resulting")))
            << status();
    save_ui_capture(app->main_frame(), (std::string("layer_boolean_") + c.name + ".png").c_str());
    undo_gives_the_job_back();
}

INSTANTIATE_TEST_SUITE_P(
    Menus, LayerBooleanMenuTest,
    ::testing::Values(
        LayerCommand{"RegionClipping", k_cmd_region_clipping, "Layer to clip:", "Clipping layer:"},
        LayerCommand{"Or", k_cmd_layer_or, "Target layer:", "Other layer:"},
        LayerCommand{"And", k_cmd_layer_and, "Layer to intersect:", "Intersecting layer:"},
        LayerCommand{"Minus", k_cmd_layer_minus, "Target layer:", "Subtracting layer:"}),
    [](const auto& info) { return std::string(info.param.name); });

// Rejecting the picker must leave the elements alone and also record no undo step, not even an
// empty one.
TEST_F(PolygonMergeCommandsTest, CancelledPickerChangesNothing) {
    open_ekf2_pair();
    ASSERT_FALSE(HasFatalFailure());
    g_modal_driver = [](QDialog& dialog) { dialog.reject(); };
    run_menu_item(k_cmd_layer_or);
    EXPECT_EQ(elements_any_table(), before_);
    EXPECT_FALSE(undo_available());
}

TEST_F(PolygonMergeCommandsTest, ConvertNegativeToPositiveFromTheMenu) {
    const std::string copy = folder.file("componentmask.grb");
    fs::copy(QUILLON_TESTDATA_DIR "/gerbv/example/numpres/numpres.pcb.output_componentmask.grb",
             copy);
    start({copy});
    ASSERT_FALSE(HasFatalFailure());
    int layer = 0;
    // Stops at the first layer that has data; layer stays 0 if there is none, which the next
    // assertion catches.
    for (int l = 1; l <= 255 && !layer; ++l)
        if (layer_has_data(l))
            layer = l;
    ASSERT_GT(layer, 0);
    ASSERT_TRUE(layer_desc(layer).is_negative()) << "%IPNEG was not read";
    // The frame has to be set before the command runs, because it becomes the extra polygon
    // counted below.
    g_app_settings.set(settings_field::job_frame,
                       StoredRect{-100000000, -100000000, 100000000, 100000000});
    set_undo_memory_limit(k_undo_memory_ceiling);
    clear_undo();
    before_ = elements_any_table();
    std::string title;
    // Accepts whatever dialog appears and keeps its title. If none opens, title stays empty and
    // the comparison after the command fails.
    g_modal_driver = [&](QDialog& d) {
        title = d.windowTitle().toStdString();
        d.accept();
    };
    run_menu_item(k_cmd_negative_to_positive);
    EXPECT_EQ(title, "Convert To Positive");
    EXPECT_EQ(status(), "Layer " + std::to_string(layer) + " converted to positive");
    EXPECT_FALSE(layer_desc(layer).is_negative());
    // Expects one polygon for each earlier element whose text contains " k3 ", plus one for the
    // frame: 5 such elements would give 6 polygons.
    EXPECT_EQ(kind_count(layer, KIND_POLYGON),
              int(std::count_if(before_.begin(), before_.end(),
                                [](const std::string& e) { return e.find(" k3 ") != e.npos; })) +
                  1)
        << "the frame became the paint polygon under the former clear elements";
    save_ui_capture(app->main_frame(), "negative_to_positive.png");
    // Undo is run directly here because the layer's negative flag has to come back as well as its
    // elements.
    run_menu_item(57643);
    EXPECT_TRUE(layer_desc(layer).is_negative());
    EXPECT_EQ(elements_any_table(), before_);
}

} // namespace

// The user's whole path: the merged layers are saved as a job and reopened; the job holds the
// same elements, and saved again it is the same file byte for byte (the merged outlines, arcs
// and holes included).
TEST_F(PolygonMergeCommandsTest, MergedLayersSaveAndReopenAsMerged) {
    open_ekf2_pair();
    ASSERT_FALSE(HasFatalFailure());
    select_all(true);
    run_menu_item(k_cmd_replace_with_merged_polygons);
    ASSERT_GT(kind_count(l1_, KIND_POLYGON), 0) << status();
    const std::multiset<std::string> merged = elements_any_table();
    // Saves the job and returns the bytes of the written file. Binary mode prevents newline
    // translation, so two results can be compared byte for byte.
    auto save = [&](const char* name) {
        const std::string path = folder.file(name);
        EXPECT_TRUE(app->save_document_as(path.c_str())) << path;
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string saved = save("merged.bin");
    // A file that could not be read yields an empty string, and two empty strings would compare
    // equal at the end; the size check rules that out.
    ASSERT_GT(saved.size(), 1000u);
    // Clears the modified state left by the merge, so the document does not count as having
    // unsaved changes when the saved job is opened.
    app->document()->SetModifiedFlag(false);
    ASSERT_TRUE(app->OpenDocumentFile(folder.file("merged.bin").c_str()));
    QApplication::processEvents();
    EXPECT_EQ(elements_any_table(), merged) << "the merged job reopens as saved";
    // Comparing inside EXPECT_TRUE keeps a failure from printing both binary files in full, as
    // EXPECT_EQ would try to do.
    EXPECT_TRUE(save("merged_again.bin") == saved) << "the reopened job saves as the same file";
}
