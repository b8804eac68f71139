// The stack-up validation before netlist extraction and the contour check's own refusals, as
// tables: several drill layers accepted, a second type on a board layer number, split layers (185),
// the lowest and highest conductive board layers (CPU, CPL) where via layers make the order
// matter; an unmapped D code (192) and a
// scratch layer under "Check gaps within same net" (134) stop the check.
#include "analyses/drc/board_layer_netlist.h"
#include "analyses/drc/drc_checks.h"
#include "analyses/drc/drc_settings.h"
#include "analyses/drc/drc_violations.h"
#include "analyses/result_windows.h"

#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/EL_PLACE.h"
#include "database/LYDESC.h"
#include "database/element_insert.h"
#include "database/layer_types.h"
#include "foundation/messages.h"
#include "support/nc_import_env.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class StackupTest : public NcImportEnv {
protected:
    void SetUp() override {
        NcImportEnv::SetUp();
        clear_dcode_table();
        APERTURE a;
        a.reset(k_shape_circle);
        a.x = 1000;
        define_dcode(a, 10);
        g_drc_violations.clear();
        result_windows() = RESULT_WINDOWS();
    }
    void TearDown() override {
        clear_database(true, false);
        NcImportEnv::TearDown();
    }
    static void layer(int l, int type, int bnum, int dcode = 10) {
        layer_desc(l).type = uint8_t(type);
        layer_desc(l).bnum = uint8_t(bnum);
        layer_desc(l).state |= LAYER_VISIBLE | LAYER_PICKED;
        EL_PLACE{0, l, 1}.add_region(KIND_PAD, dcode_slot_of(dcode));
        add_pad_item(lPOINT(l * 10000, 0));
        ELEMENT_TABLES[0].raise_highest(l);
    }
};

struct StackupCase {
    const char* name;
    std::vector<std::pair<int, int>> layers; // type, board layer number (layer = index + 1)
    bool ok;
    const char* text; // part of the error shown
};

TEST_F(StackupTest, StackupTextsAsATable) {
    const StackupCase cases[] = {
        {"good", {{k_lt_cpu, 1}, {k_lt_p01, 2}, {k_lt_cpl, 3}, {k_lt_dri, 4}}, true, ""},
        // Plated and non-plated files, one per span: the normal case, taken together.
        {"two drill layers",
         {{k_lt_cpu, 1}, {k_lt_dri, 2}, {k_lt_pth, 3}, {k_lt_cpl, 4}},
         true,
         ""},
        {"second type on a board layer",
         {{k_lt_cpu, 1}, {k_lt_sig, 1}, {k_lt_cpl, 3}},
         false,
         "Board layers can have only one type.\nBoard layer number 1 has a new type at layer 2"},
        {"split layers",
         {{k_lt_cpu, 1}, {k_lt_gs1, 2}, {k_lt_cpl, 3}},
         false,
         "Some layers are setup as split layers: 2"},
        // With blind or buried vias the sides decide the spans.
        {"lowest is SIG",
         {{k_lt_sig, 1}, {k_lt_cpl, 3}, {k_lt_via, 4}},
         false,
         "Lowest number conductive board layer number (1) must be of type CPU."},
        {"highest is SIG",
         {{k_lt_cpu, 1}, {k_lt_sig, 3}, {k_lt_via, 4}},
         false,
         "Highest number conductive board layer number (3) must be of type CPL."},
        // A through-hole board typed by its file names: SIG copper, or the sides in file order.
        {"SIG sides without vias", {{k_lt_sig, 1}, {k_lt_sig, 2}, {k_lt_dri, 3}}, true, ""},
        {"sides reversed without vias", {{k_lt_cpl, 1}, {k_lt_cpu, 2}, {k_lt_dri, 3}}, true, ""},
    };
    for (const StackupCase& c : cases) {
        SCOPED_TRACE(c.name);
        clear_database(true, false);
        reset_all_layer_descs();
        g_last_error_text.Empty();
        for (size_t i = 0; i < c.layers.size(); ++i)
            layer(int(i) + 1, c.layers[i].first, c.layers[i].second);
        EXPECT_EQ(validate_stackup(false), c.ok);
        if (!c.ok) {
            EXPECT_NE(g_last_error_text.Find(c.text), -1) << g_last_error_text.GetString();
        }
    }
    // Only the drill layers counted: a bad stack-up passes, and so do several drill layers, the
    // plated one standing as the netlist drill layer.
    clear_database(true, false);
    reset_all_layer_descs();
    layer(1, k_lt_sig, 1);
    layer(2, k_lt_dri, 2);
    EXPECT_TRUE(validate_stackup(true));
    EXPECT_EQ(g_netlist_drill_layer, 2);
    layer(3, k_lt_pad, 3);
    EXPECT_TRUE(validate_stackup(true));
    EXPECT_EQ(g_netlist_drill_layer, 2);
    layer(2, k_lt_nth, 2);
    layer(4, k_lt_pth, 4);
    EXPECT_TRUE(validate_stackup(true));
    EXPECT_EQ(g_netlist_drill_layer, 4);
}

struct RefusalCase {
    const char* name;
    bool unmapped;
    bool scratch;
    bool same_net;
    int error; // 0 the check runs
};

TEST_F(StackupTest, CheckRefusalsAsATable) {
    const RefusalCase cases[] = {
        {"runs", false, false, false, 0},
        {"scratch without same net runs", false, true, false, 0},
        {"scratch with same net", false, true, true, 134},
        {"unmapped D code", true, false, false, 192},
    };
    g_verbosity = 0;
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        clear_database(true, false);
        reset_all_layer_descs();
        g_last_error_code = 0;
        if (c.unmapped) {
            APERTURE undefined;
            undefined.reset(k_shape_undefined);
            define_dcode(undefined, 77);
        }
        layer(1, k_lt_cpu, 1, c.unmapped ? 77 : 10);
        if (c.scratch)
            layer_desc(1).state |= LAYER_SCRATCH;
        DRC_PARAMETERS rules = make_drc_parameters();
        rules.options = k_drc_opt_pad_pad | (c.same_net ? uint32_t(k_drc_opt_same_net) : 0u);
        store_drc_parameters(rules);
        const long result = DRC("Contour");
        if (c.error == 0) {
            EXPECT_EQ(result, 0);
        } else {
            EXPECT_EQ(result, -1);
            EXPECT_EQ(g_last_error_code, c.error);
        }
    }
}

} // namespace
