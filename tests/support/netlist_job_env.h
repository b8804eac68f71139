#pragma once
// A fixture for the netlist imports and net compare: the element-store fixture plus English
// units at fine resolution, an empty named-net table and property registry, no D codes, layer
// descriptors at their start-up state, no job reference and no kept net compare errors, before
// and after each test; the units are put back afterwards.

#include "analyses/net_compare.h"
#include "database/DCODE_TABLE.h"
#include "database/LYDESC.h"
#include "database/PROP_REGISTRY.h"
#include "database/job_file.h"
#include "database/net_names.h"
#include "foundation/NAME_ID_MAP.h"
#include "support/boolean_engine_guard.h"
#include "support/database_test_env.h"
#include "support/foundation_units_scope.h"

class NetlistJobEnv : public DatabaseTestEnv {
protected:
    void SetUp() override {
        DatabaseTestEnv::SetUp();
        RESOLUTION = 1000;
        METRIC_UNITS = 0;
        reset_netlist_state();
    }
    void TearDown() override {
        reset_netlist_state();
        DatabaseTestEnv::TearDown();
    }

    static void reset_netlist_state() {
        g_net_table.clear();
        register_special_nets();
        g_prop_registry.clear();
        clear_dcode_table();
        reset_all_layer_descs();
        g_job_setup = JOB_SETUP{};
        discard_net_compare_errors();
    }

    UnitsSnapshot units_;
    EngineGuard engine_;
};
