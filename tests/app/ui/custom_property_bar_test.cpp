// Custom properties through the program: the Custom Properties bar's "<" opens the property
// dialog, and the property it gives becomes the
// selection's current property and the bar's text; the bar's box sets the property when left
// and the idle update leaves it alone while it is being edited; properties set on the selection
// as the automation does survive a save and a reopen of a real board.
#include "real_app_env.h"

#include "app/dialogs/CCustPropDlg.h"
#include "database/EL_PROP.h"
#include "database/element_items.h"
#include "editing/custom_props.h"
#include "view/selection_state.h"

#include <QComboBox>
#include <QLineEdit>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

// Elements of tables 0 and 1 that carry the property text among theirs.
int elements_with(const char* property) {
    int n = 0;
    for (int t = 0; t < 2; ++t)
        for (int l = 1; l <= 255; ++l)
            for (SUBLAYER* s = ELEMENT_TABLES[t].layers[l].head; s; s = s->next)
                for (REGION* r = s->first; r; r = r->next)
                    if (r->is_leaf())
                        for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                            if (PROP_LIST* list = item_props(r->kind, i))
                                prop_list_for_each_const(*list, [&](const EL_PROP& p) {
                                    n += p.format(false) == property;
                                });
    return n;
}

class CustomPropertyBarTest : public RealAppEnv {
protected:
    // The selection state is process-wide: each test leaves it as it found it.
    void TearDown() override {
        g_selection_state.reset();
        RealAppEnv::TearDown();
    }
    QComboBox* box() { return app->main_frame()->findChild<QComboBox*>("control1865"); }
};

TEST_F(CustomPropertyBarTest, TheDialogOfTheBarSetsTheCurrentProperty) {
    start({});
    ASSERT_FALSE(HasFatalFailure());
    run_menu_item(59409); // View > Toolbars > Custom Properties
    ASSERT_NE(box(), nullptr);
    box()->setEditText("?");
    // "?" opens the dialog with empty fields; its checks are the editing tests' table.
    int rounds = 0;
    g_modal_driver = [&](QDialog& dialog) {
        auto* d = dynamic_cast<CCustPropDlg*>(&dialog);
        ASSERT_NE(d, nullptr);
        EXPECT_TRUE(d->edit(CCustPropDlg::k_id_name)->text().isEmpty());
        d->edit(CCustPropDlg::k_id_name)->setText("Count");
        d->edit(CCustPropDlg::k_id_value)->setText("5");
        dialog.accept();
        ++rounds;
    };
    EXPECT_TRUE(app->commands().dispatch(1864));
    QApplication::processEvents();
    EXPECT_EQ(rounds, 1);
    EXPECT_EQ(g_selection_state.property_text(false).str(), "Count=5");
    EXPECT_EQ(box()->currentText().toStdString(), "Count=5");
}

TEST_F(CustomPropertyBarTest, ANewJobForgetsTheCurrentProperty) {
    start({});
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(g_selection_state.set_current_property("Count=5", true));
    ASSERT_NE(g_selection_state.property.def, nullptr);
    g_selection_state.all_properties = 0;
    run_menu_item(57600); // File > New: the property definitions go with the old job
    EXPECT_EQ(g_selection_state.property.def, nullptr);
    EXPECT_EQ(g_selection_state.property_text(false).str(), "?");
    EXPECT_EQ(g_selection_state.all_properties, 1);
}

TEST_F(CustomPropertyBarTest, TheBoxSetsThePropertyWhenLeftAndIdleLeavesItWhileEditing) {
    start({});
    ASSERT_FALSE(HasFatalFailure());
    run_menu_item(59409);
    ASSERT_NE(box(), nullptr);
    app->main_frame()->show();
    QApplication::processEvents();
    box()->setFocus();
    box()->lineEdit()->setText("Tested=True");
    QApplication::processEvents();
    // Idle updates while the box has the focus do not overwrite the typing.
    app->OnIdle();
    if (box()->hasFocus()) {
        EXPECT_EQ(box()->currentText().toStdString(), "Tested=True");
    }
    emit box()->lineEdit()->editingFinished();
    QApplication::processEvents();
    EXPECT_EQ(g_selection_state.property_text(false).str(), "Tested=True");
}

TEST_F(CustomPropertyBarTest, PropertiesOfTheSelectionSurviveSaveAndReopen) {
    const std::string board = folder.file("arduino");
    fs::copy(k_real_app_board, board);
    start({board});
    ASSERT_FALSE(HasFatalFailure());
    run_menu_item(57642); // Select > All
    const int selected = count_selected_elements();
    ASSERT_GT(selected, 0);
    EXPECT_GT(set_custom_property("Panel", "A7"), 0);
    EXPECT_EQ(get_custom_property("Panel").str(), "A7");
    EXPECT_GT(set_custom_properties("Panel=A7, Tested=True"), 0);
    const int tagged = elements_with("Tested=True");
    EXPECT_GT(tagged, 0);
    const std::string job = folder.file("tagged.bin");
    ASSERT_TRUE(app->save_document_as(job.c_str()));
    stop();
    start({job});
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(elements_with("Tested=True"), tagged);
    EXPECT_EQ(elements_with("Panel=A7"), tagged);
}

} // namespace
