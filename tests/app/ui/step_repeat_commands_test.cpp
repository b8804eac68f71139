// Step and repeat through the Edit menu on a real board (gerbv's rs232_cm.top): Select All, then
// Edit Selection > Step And Repeat > New... (Shift+K) makes a 3 x 2 block; Change..., Ungroup and
// One-up and All Step And Repeats > Ungroup each change it and Edit > Undo gives back exactly
// what was there; the block survives a save and a reopen.
#include "job_elements.h"
#include "real_app_env.h"

#include "app/dialogs/CDialogSR.h"
#include "database/element_items.h"
#include "database/sr_blocks.h"
#include "database/undo_recording.h"
#include "editing/step_repeat.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

#include <filesystem>
#include <functional>
#include <map>
#include <string>

namespace {

namespace fs = std::filesystem;

const std::string k_rs232_top = QUILLON_TESTDATA_DIR "/gerbv/example/orcad/rs232_cm.top";

std::vector<const SR_BLOCK*> all_blocks() {
    std::vector<const SR_BLOCK*> out;
    for (int t = 0; t < 2; ++t)
        for (int l = 1; l <= 255; ++l)
            for (const SUBLAYER* s = ELEMENT_TABLES[t].layers[l].head; s; s = s->next)
                for (const REGION* r = s->first; r; r = r->next)
                    if (const SR_BLOCK* sr = r->sr_block())
                        out.push_back(sr);
    return out;
}

class StepRepeatCommandsTest : public RealAppEnv {
protected:
    void open_board() {
        const std::string board = folder.file("rs232_cm.top");
        fs::copy_file(k_rs232_top, board);
        start({board});
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(layer_has_data(1)) << "the board did not open";
        set_undo_memory_limit(k_undo_memory_ceiling);
        clear_undo();
    }

    // Fills the step-and-repeat dialog and presses OK.
    static void answer_sr(const char* nx, const char* ny, const char* dx, const char* dy, int mode,
                          bool blocks) {
        g_modal_driver = [=](QDialog& dialog) {
            auto* d = dynamic_cast<CDialogSR*>(&dialog);
            ASSERT_NE(d, nullptr);
            d->edit(CDialogSR::k_id_nx)->setText(nx);
            d->edit(CDialogSR::k_id_ny)->setText(ny);
            d->edit(CDialogSR::k_id_dx)->setText(dx);
            d->edit(CDialogSR::k_id_dy)->setText(dy);
            static_cast<QRadioButton*>(d->field(CDialogSR::k_id_mode0 + mode))->setChecked(true);
            if (auto* b = static_cast<QCheckBox*>(d->field(CDialogSR::k_id_blocks)))
                b->setChecked(blocks);
            dialog.accept();
        };
    }
};

TEST_F(StepRepeatCommandsTest, BlocksAreMadeChangedUngroupedAndOneUppedWithUndo) {
    open_board();
    ASSERT_FALSE(HasFatalFailure());
    // Nothing selected: New... waits for a selection.
    app->main_frame()->update_menu_states();
    EXPECT_FALSE(app->main_frame()->action(32864)->isEnabled());
    run_menu_item(57642); // Select > All
    const std::multiset<std::string> selected = job_elements();

    answer_sr("3", "2", "2", "1.5", 0, true);
    run_menu_item(32864);
    ASSERT_EQ(all_blocks().size(), 1u);
    const SR_BLOCK* made = all_blocks()[0];
    EXPECT_EQ(made->nx, 3);
    EXPECT_EQ(made->ny, 2);
    int id = made->block_id;
    EXPECT_NE(std::string(g_status_text.GetString()).find("step-and-repeated"), std::string::npos);
    run_menu_item(57643); // Undo
    EXPECT_EQ(job_elements(), selected);

    answer_sr("3", "2", "2", "1.5", 0, true);
    run_menu_item(32864);
    ASSERT_EQ(all_blocks().size(), 1u);
    id = all_blocks()[0]->block_id;
    const std::multiset<std::string> blocked = job_elements();

    // Change..., then Undo: the old parameters and id.
    answer_sr("2", "4", "1", "1", 0, true);
    run_menu_item(33170);
    ASSERT_EQ(all_blocks().size(), 1u);
    EXPECT_EQ(all_blocks()[0]->ny, 4);
    EXPECT_NE(all_blocks()[0]->block_id, id);
    run_menu_item(57643);
    EXPECT_EQ(job_elements(), blocked);

    for (unsigned command : {33171u, 33173u, 33174u, 33175u}) {
        SCOPED_TRACE(command);
        run_menu_item(command);
        EXPECT_TRUE(all_blocks().empty());
        run_menu_item(57643);
        EXPECT_EQ(job_elements(), blocked);
    }

    // Saved and reopened, the block is there with its grid.
    const std::string job = folder.file("blocks.bin");
    ASSERT_TRUE(app->save_document_as(job.c_str()));
    stop();
    start({job});
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(all_blocks().size(), 1u);
    EXPECT_EQ(all_blocks()[0]->nx, 3);
    EXPECT_EQ(all_blocks()[0]->ny, 2);
}

} // namespace
