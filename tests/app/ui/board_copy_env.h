#pragma once
// A real-program fixture that opens a copy of the Arduino board (so that saving beside it never
// touches the shared data) with undo on and empty.
#include "real_app_env.h"

#include "database/ELEMENT_TABLE.h"
#include "database/undo_recording.h"

#include <filesystem>
#include <fstream>
#include <string>

class BoardCopyEnv : public RealAppEnv {
protected:
    // With custom_pads the copy gets one more layer, "custom-pads.gbr": four flashes of an
    // L-shaped macro, a custom shape that is no standard one (the board's own octagon macros
    // are read as octagons).
    void open_board(bool custom_pads = false) {
        const std::string board = folder.file("arduino");
        std::filesystem::copy(k_real_app_board, board);
        if (custom_pads) {
            std::ofstream f(board + "/custom-pads.gbr", std::ios::binary);
            f << "%FSLAX24Y24*%\n%MOIN*%\n"
                 "%AMLPAD*21,1,0.060,0.020,0,-0.020,0*21,1,0.020,0.060,-0.020,0,0*%\n"
                 "%ADD10LPAD*%\nD10*\nX2000Y2000D03*\nX4000Y2000D03*\nX6000Y2000D03*\n"
                 "X8000Y2000D03*\nM02*\n";
        }
        start({board});
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_GT(ELEMENT_TABLES[0].highest_layer, 1) << "the board did not open";
        set_undo_memory_limit(k_undo_memory_ceiling);
        clear_undo();
    }
};
