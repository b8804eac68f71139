#pragma once
// The Gerber export fixture for tests that import Gerber files first: a fine resolution (1000)
// in inches, the Gerber import options at their defaults, no import transform, quiet messages;
// the job is emptied afterwards.
#include "gerber_nc_import/IMPORT_OPTIONS.h"
#include "gerber_nc_import/IMPORT_TRANSFORM.h"
#include "support/export_gerber_env.h"

#include <memory>

class FineGerberImportEnv : public GerberExportEnv {
protected:
    void SetUp() override {
        GerberExportEnv::SetUp();
        fine_ = std::make_unique<UnitsScope>(1000, k_unit_inch);
        init_gerber_options(g_import_options, true);
        g_import_transform = IMPORT_TRANSFORM{};
        g_verbosity = 0;
    }
    void TearDown() override {
        clear_database(true, false);
        fine_.reset();
        GerberExportEnv::TearDown();
    }
    std::unique_ptr<UnitsScope> fine_;
};
