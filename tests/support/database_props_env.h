#pragma once
// The element-store fixture with an empty property registry before and after each test.

#include "database/EL_PROP.h"
#include "support/database_test_env.h"

class PropertiesEnv : public DatabaseTestEnv {
protected:
    void SetUp() override {
        DatabaseTestEnv::SetUp();
        g_prop_registry.clear();
    }
    void TearDown() override {
        // Elements free their properties before the registry they point into is cleared.
        clear_database(true, true);
        DatabaseTestEnv::TearDown();
        g_prop_registry.clear();
    }
};
