#pragma once
// The selection fixture with empty D-code and tool tables, the aperture and selection services
// installed, and a builder of D codes; the job and the tables are emptied again afterwards.
#include "database/DCODE_TABLE.h"
#include "database/TOOL_TABLE.h"
#include "database/aperture_services.h"
#include "support/database_test_dcode.h"
#include "view/selection_test_env.h"

#include <gtest/gtest.h>

class SelectionApertureEnv : public SelectionTestEnv {
protected:
    void SetUp() override {
        SelectionTestEnv::SetUp();
        clear_aperture_tables();
        install_tool_diameters();
        install_selection_services();
    }
    void TearDown() override {
        clear_database(true, true);
        clear_aperture_tables();
        SelectionTestEnv::TearDown();
    }
    // Defines D code `number` with the shape and sizes; its slot.
    static int dcode(int number, int shape, int32_t x, int32_t y) {
        return define_test_dcode(number, shape, x, y);
    }
    // Defines tool `tool` (diameter, hole type) and a drill D code of it; its slot.
    static int drill_dcode(int number, int tool, int32_t diameter, int type) {
        TOOL_DESC desc;
        desc.tool = uint32_t(tool);
        desc.diameter = diameter;
        desc.type = uint32_t(type);
        EXPECT_TRUE(g_tool_table.set_tool(desc));
        APERTURE a;
        a.reset(k_shape_drill);
        a.x = diameter;
        a.y = tool;
        EXPECT_TRUE(define_dcode(a, number));
        return dcode_slot_of(number);
    }
};
