// Auto-Align Drill Layers on the arduino-uno board: its four mounting holes have no pad on the
// top copper, so the search, which wanted a pad for every hole and anchored only the first one,
// found nothing and said "There are no pads to match" even for the drill layer as the board
// gives it. The untouched layer is reported aligned; shifted by (13, -7) mil it is moved back
// exactly; a hole 5 mil beside its pad (2 mil of tolerance) is named as the reason.
#include "layers_dcodes/layer_alignment.h"

#include "database/ELEMENT_TABLE.h"
#include "database/LAYER_CHOOSER_BASE.h"
#include "database/LYDESC.h"
#include "database/layer_types.h"
#include "foundation/units.h"
#include "gerber_nc_import/nc_import.h"
#include "layers_dcodes/layer_moves.h"
#include "support/imported_board_env.h"
#include "support/imported_test_copy.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

class AutoAlignBoard : public ImportedBoardEnv {
protected:
    void SetUp() override {
        ImportedBoardEnv::SetUp();
        const std::string board = "tracespace/boards/arduino-uno/arduino-uno";
        const std::string drill = folder.file("arduino-uno.drd");
        std::filesystem::copy_file(std::string(QUILLON_TESTDATA_DIR) + "/" + board + ".drd", drill);
        ASSERT_TRUE(import_nc_file(CString(drill.c_str()), 1));
        ASSERT_NO_FATAL_FAILURE(import_gerber_test_copy(folder, board + ".cmp", 2));
        LAYER_DESCRIPTORS[1].type = k_lt_dri;
        LAYER_DESCRIPTORS[2].type = k_lt_cpu;
        for (int l : {1, 2})
            LAYER_DESCRIPTORS[l].state |= LAYER_VISIBLE;
        mil = int32_t(g_db_units_per_mil);
    }
    int32_t mil = 0;
};

TEST_F(AutoAlignBoard, TheBoardsOwnDrillLayerIsAlignedAndAShiftedOneComesBack) {
    const std::vector<lPOINT> holes = plated_drill_positions(1);
    const std::vector<lPOINT> pads = paint_flash_positions(2);
    ASSERT_EQ(holes.size(), 169u);
    ASSERT_EQ(pads.size(), 169u);

    lPOINT last;
    bool failed = true;
    CString text = auto_align_drill_layers(2 * mil, &last, &failed);
    EXPECT_FALSE(failed);
    EXPECT_EQ(last, lPOINT(0, 0)) << text.GetString();
    EXPECT_NE(std::string(text.GetString()).find("is already aligned with layer 2"),
              std::string::npos)
        << text.GetString();

    move_layers_by(13 * mil, -7 * mil, LAYER_CHOOSER_BASE::range_of(1, 1));
    text = auto_align_drill_layers(2 * mil, &last, &failed);
    EXPECT_EQ(last, lPOINT(-13 * mil, 7 * mil)) << text.GetString();
    EXPECT_EQ(plated_drill_positions(1), holes) << "every hole back where the board has it";
}

// A hole beside its pad (5 mil against 2 of tolerance) refuses the offset and is named.
TEST_F(AutoAlignBoard, AHoleBesideItsPadIsTheReason) {
    std::vector<lPOINT> holes = plated_drill_positions(1);
    CString message;
    // The first hole that has a pad: moved off it.
    for (lPOINT& h : holes) {
        bool on_pad = false;
        for (const lPOINT& p : paint_flash_positions(2))
            on_pad = on_pad || p == h;
        if (on_pad) {
            h.x += 5 * mil;
            break;
        }
    }
    const lPOINT d = align_point_sets(holes, paint_flash_positions(2), 2 * mil, &message);
    EXPECT_EQ(d.x, INT32_MAX);
    EXPECT_EQ(std::string(message.GetString()).rfind("Closest match at ", 0), 0u)
        << message.GetString();
}

} // namespace
