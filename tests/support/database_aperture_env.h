#pragma once
// A fixture for the aperture, D-code and tool tests: a recording message sink, an English
// database of fine resolution shown in mils, an empty D-code table (only D10) and a reset tool
// table.

#include "database/DCODE_TABLE.h"
#include "database/TOOL_TABLE.h"
#include "database/aperture_primitives.h"
#include "database/db_units.h"
#include "foundation/units.h"
#include "foundation_test_env.h"
#include "foundation_units_scope.h"

#include <memory>

class ApertureEnv : public FoundationTestEnv {
protected:
    void SetUp() override {
        FoundationTestEnv::SetUp();
        units_ = std::make_unique<UnitsScope>(1000, k_unit_mil);
        clear_dcode_table();
        for (auto& u : g_tool_table.uses)
            u = 0;
        g_tool_table.reset();
        g_tool_table.rebuild_chains();
    }
    void TearDown() override {
        clear_dcode_table();
        g_tool_table.rebuild_chains();
        units_.reset();
        FoundationTestEnv::TearDown();
    }

    std::unique_ptr<UnitsScope> units_;

    // Database units per mil in this fixture.
    static constexpr int32_t k_mil = 10000;

    // A fresh aperture of a shape with the given sizes and rotation (no owned data).
    static APERTURE make(int shape, int32_t x, int32_t y, double rotation = 0) {
        APERTURE a;
        a.reset(shape);
        a.x = x;
        a.y = y;
        a.rotation = rotation;
        return a;
    }

    // Error codes of the boxes shown so far ("Error %d:" prefix).
    std::vector<int> error_codes() const {
        std::vector<int> codes;
        for (const auto& text : box_texts()) {
            int code = 0;
            if (std::sscanf(text.c_str(), "Error %d:", &code) == 1)
                codes.push_back(code);
        }
        return codes;
    }
};

// The area covered by a primitive list, layered in order (clear records erase), measured by
// sampling an n x n grid over its bounding box.
double sampled_list_area(const PRIM_LIST_HEADER* list, int n = 600);
// Whether one record covers a point (database units).
bool record_covers(const PRIM_TYPE* record, double px, double py);
