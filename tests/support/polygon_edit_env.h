#pragma once
// The element database with the Boolean engine installed, real Gerber files imported from
// copies of the shared test data, and a GEOS context for the cross-checks (libgeos-dev; a test
// folder that includes this links GEOS in its deps.cmake). `edit` runs a body as the commands
// run an edit: one undo step, the pending tables committed.

#include "database/selection_moves.h"
#include "database/undo_recording.h"
#include "gerber_nc_import/IMPORT_OPTIONS.h"
#include "polyops/set_operations.h"
#include "support/database_undo_env.h"
#include "support/foundation_test_folder.h"
#include "support/imported_test_copy.h"
#include "support/test_data_guard.h"

#include <geos_c.h>

class PolygonEditEnv : public UndoTestEnv {
protected:
    void SetUp() override {
        UndoTestEnv::SetUp();
        install_boolean_engine();
        keep_reports_out_of_test_data();
        clear_dcode_table();
        init_gerber_options(g_import_options, true);
        g_import_kind = 0;
        ctx_ = GEOS_init_r();
    }
    void TearDown() override {
        GEOS_finish_r(ctx_);
        UndoTestEnv::TearDown();
    }

    template <typename FN> void edit(FN&& fn) {
        undo_step(true);
        fn();
        commit_pending(true, false);
        undo_step(false);
    }

    TestFolder folder_;
    GEOSContextHandle_t ctx_ = nullptr;
};
