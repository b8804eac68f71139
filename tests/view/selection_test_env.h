#pragma once
// The element-store fixture with the selection state, the current and the picked element put
// back to their start values before and after each test.
#include "database/ELEMENT_VALUE.h"
#include "support/database_test_env.h"
#include "view/selection_state.h"

class SelectionTestEnv : public DatabaseTestEnv {
protected:
    void SetUp() override {
        DatabaseTestEnv::SetUp();
        reset_selection();
    }
    void TearDown() override {
        reset_selection();
        DatabaseTestEnv::TearDown();
    }
    static void reset_selection() {
        g_selection_state.reset();
        g_selection_state.type_filter = 0;
        g_selection_state.net = NET_NONE;
        g_selection_state.all_nets = 1;
        g_selection_state.all_properties = 1;
        g_element_value.reset();
        g_picked_element.reset();
    }
};
