#pragma once
// The fixture of the analyses' real-board tests: the element database with the layer and
// aperture services, empty layers, Gerber options at their defaults, quiet messages, a database
// of 1000 sub-units in mils, a scratch folder for the board copies and the Boolean engine.

#include "database/LYDESC.h"
#include "database/aperture_services.h"
#include "gerber_nc_import/IMPORT_OPTIONS.h"
#include "support/boolean_engine_guard.h"
#include "support/foundation_test_folder.h"
#include "support/foundation_units_scope.h"
#include "support/view_slot_apertures_env.h"

class ImportedBoardEnv : public SlotAperturesEnv {
protected:
    void SetUp() override {
        SlotAperturesEnv::SetUp();
        install_tool_diameters();
        reset_all_layer_descs();
        clear_database(true, false);
        init_gerber_options(g_import_options, true);
        g_verbosity = 0;
    }
    void TearDown() override {
        clear_database(true, false);
        reset_all_layer_descs();
        SlotAperturesEnv::TearDown();
    }
    UnitsScope units{1000, k_unit_mil};
    TestFolder folder;
    EngineGuard engine;
};
