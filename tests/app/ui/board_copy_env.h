#pragma once
// A real-program fixture that opens a copy of the Arduino board (so that saving beside it never
// touches the shared data) with undo on and empty.
#include "real_app_env.h"

#include "database/ELEMENT_TABLE.h"
#include "database/undo_recording.h"

#include <filesystem>
#include <string>

class BoardCopyEnv : public RealAppEnv {
protected:
    void open_board() {
        const std::string board = folder.file("arduino");
        std::filesystem::copy(k_real_app_board, board);
        start({board});
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_GT(ELEMENT_TABLES[0].highest_layer, 1) << "the board did not open";
        set_undo_memory_limit(k_undo_memory_ceiling);
        clear_undo();
    }
};
