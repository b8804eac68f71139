#pragma once
// The undo fixture with the database's unit conversion installed, the fine resolution and inch
// as the current unit; the unit state is put back when the test ends.

#include "database/database_units.h"
#include "support/database_undo_env.h"
#include "support/foundation_units_scope.h"

#include <memory>

class UnitsTestEnv : public UndoTestEnv {
protected:
    void SetUp() override {
        UndoTestEnv::SetUp();
        units_ = std::make_unique<UnitsScope>(1000, k_unit_inch);
        install_database_units();
    }
    void TearDown() override {
        set_convert_database_units_hook(nullptr);
        units_.reset();
        UndoTestEnv::TearDown();
    }

private:
    std::unique_ptr<UnitsScope> units_;
};
