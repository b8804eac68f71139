#pragma once
// Fixture of the tests that run the parameter-file bitmap run on real Gerber files: the element
// database with its aperture and layer services, fresh layer descriptors and the program's
// Gerber import as the batch importer; quiet.

#include "database/LYDESC.h"
#include "database/aperture_services.h"
#include "export/BatchBitmap.h"
#include "foundation/messages.h"
#include "support/database_test_env.h"

class BatchRunEnv : public DatabaseTestEnv {
protected:
    void SetUp() override {
        DatabaseTestEnv::SetUp();
        install_tool_diameters();
        reset_all_layer_descs();
        install_gerber_batch_importer();
        g_verbosity = 0;
    }
    void TearDown() override {
        g_batch_gerber_importer = nullptr;
        clear_job();
        DatabaseTestEnv::TearDown();
    }
    // A cleared job as a fresh run has it: default layer descriptors.
    static void clear_job() { clear_database(true, false); }
};
