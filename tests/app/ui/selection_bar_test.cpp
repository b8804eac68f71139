// The Current and Selection bars' own controls through the real main window: the mode combo
// (1120) lists the element-type criteria and makes the chosen one the selection's, follows a
// criterion chosen elsewhere, and Select > Global then takes only elements of that kind; both
// bars are captured under build/tests/ui_captures.
#include "tests/app/ui/real_app_env.h"

#include "view/selection_state.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>

#include <map>
#include <string>

namespace {

class SelectionBarTest : public RealAppEnv {};

TEST_F(SelectionBarTest, ModeComboChoosesTheCriterion) {
    start({k_real_app_board});
    ASSERT_FALSE(HasFatalFailure());
    CMainFrame* frame = app->main_frame();
    auto* modes = frame->findChild<QComboBox*>("control1120");
    ASSERT_NE(modes, nullptr);
    ASSERT_EQ(modes->count(), k_selection_criteria_count);
    // Every criterion in table order; Any, Pads, Traces and Polygons show their keys.
    for (int row = 0; row < k_selection_criteria_count; ++row) {
        const std::string name = SELECTION_CRITERIA[row].name;
        const std::map<std::string, std::string> keys{
            {"Any", "U"}, {"Pads", "P"}, {"Traces", "T"}, {"Polygons", "Ctrl+Shift+Y"}};
        const auto key = keys.find(name);
        EXPECT_EQ(modes->itemText(row).toStdString(),
                  key == keys.end() ? name : name + "    (" + key->second + ")")
            << row;
    }
    // The pads criterion (row 1), chosen as the user chooses it.
    int pads_row = -1;
    for (int row = 0; row < k_selection_criteria_count; ++row)
        if (SELECTION_CRITERIA[row].code == 1)
            pads_row = row;
    ASSERT_GE(pads_row, 0);
    modes->setCurrentIndex(pads_row);
    emit modes->activated(pads_row);
    EXPECT_EQ(g_selection_state.type_filter, pads_row);
    g_selection_state.set_layer_scope(true);
    run_menu_item(1096); // Select > Global > New
    int64_t pads = 0;
    for (int l = 1; l <= 255; ++l)
        if (LAYER_DESCRIPTORS[l].is_visible())
            pads += layer_kind_counts_both(l, false).n[KIND_PAD];
    EXPECT_EQ(count_selected_elements(), pads);
    // A criterion chosen elsewhere shows in the combo at the bars' next refresh.
    g_selection_state.set_select_mode(0, true);
    QElapsedTimer waited;
    waited.start();
    while (modes->currentIndex() != 0 && waited.elapsed() < 2000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(modes->currentIndex(), 0);
    if (QWidget* current = frame->bar(59402))
        save_ui_capture(current, "current_bar.png");
    else
        ADD_FAILURE() << "no Current bar";
    if (QWidget* selection = frame->bar(59403))
        save_ui_capture(selection, "selection_bar.png");
    else
        ADD_FAILURE() << "no Selection bar";
}

} // namespace
