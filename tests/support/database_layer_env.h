#pragma once
// A fixture for the layer code: the element-store fixture with every layer descriptor reset to
// its defaults (the store reads their state bits as its layer state), the default
// layer scope and a fresh palette, before and after each test.

#include "database/LYDESC.h"
#include "database/db_services.h"
#include "database/layer_palette.h"
#include "database/layer_sets.h"
#include "foundation/APP_SETTINGS.h"
#include "support/database_test_env.h"
#include "support/test_data_guard.h"

class LayerTestEnv : public DatabaseTestEnv {
protected:
    void SetUp() override {
        DatabaseTestEnv::SetUp();
        reset_layers();
    }
    void TearDown() override {
        reset_layers();
        DatabaseTestEnv::TearDown();
    }
    static void reset_layers() {
        g_app_settings.reset_to_defaults();
        keep_reports_out_of_test_data();
        reset_all_layer_descs();
        reset_current_layer_services();
        reset_layer_palette();
        g_op_board_layer = 0;
    }
    static LYDESC& desc(int layer) { return LAYER_DESCRIPTORS[layer]; }
};
