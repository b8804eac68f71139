#pragma once
// Fixture of the drawing tests: the element database with simple apertures put straight into
// D-code slots (database units), and the slots 1 to 3 emptied again afterwards.

#include "database/DCODE_TABLE.h"
#include "support/database_test_env.h"

class SlotAperturesEnv : public DatabaseTestEnv {
protected:
    void TearDown() override {
        for (int slot : {1, 2, 3})
            g_dcode_table.entries[slot].aperture.reset(k_shape_undefined);
        DatabaseTestEnv::TearDown();
    }
    static void circle(int slot, int d) {
        APERTURE& a = g_dcode_table.entries[slot].aperture;
        a.reset(k_shape_circle);
        a.x = d;
        a.y = 0;
    }
    static void rectangle(int slot, int w, int h) {
        APERTURE& a = g_dcode_table.entries[slot].aperture;
        a.reset(k_shape_rectangle);
        a.x = w;
        a.y = h;
    }
};
