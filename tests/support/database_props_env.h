#pragma once
// The element-store fixture with the custom property code installed and an empty property
// registry before and after each test.

#include "database/EL_PROP.h"
#include "support/database_test_env.h"

class PropertiesEnv : public DatabaseTestEnv {
protected:
    void SetUp() override {
        DatabaseTestEnv::SetUp();
        g_prop_registry.clear();
        install_prop_db_services();
    }
    void TearDown() override {
        // Elements free their properties while the property code is still installed.
        clear_database(true, true);
        DatabaseTestEnv::TearDown();
        g_prop_registry.clear();
    }
};
