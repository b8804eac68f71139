// Step and repeat of the selection: a grid of selected pads becomes one block that keeps them
// selected; spacing modes turn gaps into steps; grids past the coordinate range or the store's
// limit are refused before anything changes; creation, change, ungroup and one-up each come back
// whole with Undo (elements, block ids and parameters).

#include "editing/step_repeat.h"
#include "support/database_undo_env.h"

#include <gtest/gtest.h>

namespace {

class StepRepeat : public UndoTestEnv {
protected:
    void SetUp() override {
        UndoTestEnv::SetUp();
        g_block_id_counter = 0;
    }

    // Five selected pads of D10 on layer 2, 10000 apart (box 40000 wide, 0 high, plus the pad).
    void five_selected_pads() {
        for (int k = 0; k < 5; ++k)
            pad(1, 2, 1, slot(10), 10000 * k, 5000);
    }

    static std::vector<SR_BLOCK*> blocks(int table) {
        std::vector<SR_BLOCK*> out;
        for (int l = 1; l <= 255; ++l)
            for (SUBLAYER* s = ELEMENT_TABLES[table].layers[l].head; s; s = s->next)
                for (REGION* r = s->first; r; r = r->next)
                    if (SR_BLOCK* sr = r->sr_block())
                        out.push_back(sr);
        return out;
    }

    static void undo() {
        CString message;
        ASSERT_TRUE(undo_last_step(&message));
    }
};

TEST_F(StepRepeat, AGridOfFivePadsIsOneSelectedBlock) {
    five_selected_pads();
    const std::vector<std::string> before = job_signature();
    const int id = step_and_repeat_selection(3, 2, 100000, 50000, SR_TO_ELEMENTS, false);
    EXPECT_EQ(id, 1);
    EXPECT_EQ(std::string(g_status_text.GetString()), "5 elements step-and-repeated");
    const std::vector<SR_BLOCK*> made = blocks(1);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->nx, 3);
    EXPECT_EQ(made[0]->ny, 2);
    EXPECT_EQ(made[0]->dx, 100000);
    EXPECT_EQ(made[0]->block_id, id);
    EXPECT_EQ(made[0]->first->item_count(), 5);
    EXPECT_EQ(selected_sr_block(), made[0]);
    // The pads are counted once per image.
    EXPECT_EQ(find_dcode(10)->flashes, 30u);
    EXPECT_EQ(std::string(step_and_repeat_ids(2).GetString()), "1");
    undo();
    EXPECT_EQ(job_signature(), before);
    EXPECT_EQ(find_dcode(10)->flashes, 5u);
}

TEST_F(StepRepeat, CopiesWithoutBlocksAreUnselectedAndUndoGivesTheSelectionBack) {
    five_selected_pads();
    const std::vector<std::string> before = job_signature();
    EXPECT_EQ(step_and_repeat_selection(2, 2, 100000, 50000, SR_TO_ELEMENTS, true), 1);
    EXPECT_TRUE(blocks(0).empty());
    EXPECT_TRUE(blocks(1).empty());
    EXPECT_EQ(ELEMENT_TABLES[1].highest_layer, 0);
    EXPECT_EQ(find_dcode(10)->flashes, 20u);
    undo();
    EXPECT_EQ(job_signature(), before);
}

struct SPACING_CASE {
    const char* name;
    int mode;
    int gap;
    int step; // expected
};

void PrintTo(const SPACING_CASE& c, std::ostream* os) {
    *os << c.name;
}

class StepRepeatSpacing : public StepRepeat, public ::testing::WithParamInterface<SPACING_CASE> {};

TEST_P(StepRepeatSpacing, GapsBecomeStepsByTheImagesWidth) {
    // Pads of D10 (diameter 1000): centres 40000 apart, 41000 with the apertures.
    five_selected_pads();
    const SPACING_CASE& c = GetParam();
    ASSERT_GT(step_and_repeat_selection(2, 1, c.gap, 0, c.mode, false), 0);
    ASSERT_EQ(blocks(1).size(), 1u);
    EXPECT_EQ(blocks(1)[0]->dx, c.step);
}

INSTANTIATE_TEST_SUITE_P(Modes, StepRepeatSpacing,
                         ::testing::Values(SPACING_CASE{"ToElements", SR_TO_ELEMENTS, 2000, 2000},
                                           SPACING_CASE{"ToEdges", SR_TO_EDGES, 2000, 43000},
                                           SPACING_CASE{"ToEdgesNegative", SR_TO_EDGES, -2000,
                                                        -43000},
                                           SPACING_CASE{"ToCentres", SR_TO_CENTERS, 2000, 42000}),
                         [](const auto& info) { return std::string(info.param.name); });

struct REFUSED_GRID {
    const char* name;
    int nx, ny, dx, dy;
};

void PrintTo(const REFUSED_GRID& c, std::ostream* os) {
    *os << c.name;
}

class StepRepeatRefusals : public StepRepeat, public ::testing::WithParamInterface<REFUSED_GRID> {};

TEST_P(StepRepeatRefusals, NothingChangesForAGridPastTheLimits) {
    five_selected_pads();
    const std::vector<std::string> before = job_signature();
    const REFUSED_GRID& c = GetParam();
    EXPECT_EQ(step_and_repeat_selection(c.nx, c.ny, c.dx, c.dy, SR_TO_ELEMENTS, false), -1);
    EXPECT_EQ(job_signature(), before);
    EXPECT_TRUE(blocks(1).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StepRepeatRefusals,
    ::testing::Values(REFUSED_GRID{"MaxCountOverflowsCoordinates", 2147483647, 1, 1000, 0},
                      REFUSED_GRID{"StepTimesCountPastTheRange", 3, 1, 600000000, 0},
                      REFUSED_GRID{"BoxPushedPastTheRange", 2, 2, 0, 999999000},
                      REFUSED_GRID{"NegativeStepPastTheRange", 1, 3, 0, -500000001},
                      REFUSED_GRID{"TooManyCopies", 20000, 20000, 1, 1},
                      REFUSED_GRID{"NoImagesInX", 0, 2, 1000, 1000},
                      REFUSED_GRID{"NegativeImages", 2, -3, 1000, 1000}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StepRepeat, ChangeUngroupAndOneUpComeBackWithUndo) {
    five_selected_pads();
    const int id = step_and_repeat_selection(3, 2, 100000, 50000, SR_TO_ELEMENTS, false);
    ASSERT_EQ(id, 1);
    clear_undo();
    const std::vector<std::string> blocked = job_signature();

    // Change: new parameters and a new id; Undo gives both back.
    ASSERT_TRUE(change_sr_block(4, 1, 70000, 0, 9, -1));
    EXPECT_EQ(std::string(g_status_text.GetString()).rfind("Step-and-repeat changed to 4 X 1, ", 0),
              0u)
        << g_status_text.GetString();
    EXPECT_EQ(blocks(1)[0]->block_id, 9);
    EXPECT_EQ(find_dcode(10)->flashes, 20u);
    undo();
    EXPECT_EQ(job_signature(), blocked);
    EXPECT_EQ(blocks(1)[0]->block_id, id);
    EXPECT_EQ(blocks(1)[0]->nx, 3);

    // Ungroup: 30 loose pads; Undo gives the block back.
    ASSERT_TRUE(ungroup_sr_blocks(-1));
    EXPECT_TRUE(blocks(1).empty());
    EXPECT_EQ(find_dcode(10)->flashes, 30u);
    undo();
    EXPECT_EQ(job_signature(), blocked);

    // One-up: the first image alone; Undo gives the block back.
    ASSERT_TRUE(one_up_sr_blocks(0));
    EXPECT_EQ(find_dcode(10)->flashes, 5u);
    EXPECT_EQ(std::string(g_status_text.GetString()), "Step-and-repeat undone");
    undo();
    EXPECT_EQ(job_signature(), blocked);

    // A block that is not there.
    EXPECT_FALSE(change_sr_block(2, 2, 1, 1, 12, 77));
    EXPECT_EQ(std::string(g_status_text.GetString()), "Can't find step-and-repeat");
}

TEST_F(StepRepeat, AutomationChecksItsArgumentsFirst) {
    five_selected_pads();
    EXPECT_EQ(StepAndRepeatSelected(0, 2, 1.0, 1.0, 0), -1);
    EXPECT_EQ(StepAndRepeatSelected(2, 2, 1e300, 1.0, 0), -1);
    EXPECT_EQ(StepAndRepeatSelected(2, 2, 1.0, 1.0, 7), -1);
    EXPECT_TRUE(blocks(1).empty());
    EXPECT_GT(StepAndRepeatSelected(2, 2, 1.0, 1.0, 0), 0);
    EXPECT_FALSE(StepAndRepeatChange(2, 0, 1.0, 1.0, -1));
    EXPECT_TRUE(StepAndRepeatOneUp(-1));
    EXPECT_TRUE(blocks(1).empty());
}

TEST_F(StepRepeat, BlockIdsOfALayerAreListedAsRanges) {
    for (int id : {5, 1, 3, 2}) {
        SR_BLOCK* sr = sr_block(ELEMENT_TABLES[0].layers[4].get_sublayer(1), 2, 1, 10, 0, id);
        pad_in(sr, slot(10), id, 0);
    }
    ELEMENT_TABLES[0].raise_highest(4);
    EXPECT_EQ(std::string(step_and_repeat_ids(4).GetString()), "1-3, 5");
    EXPECT_EQ(std::string(step_and_repeat_ids(5).GetString()), "");
}

} // namespace
