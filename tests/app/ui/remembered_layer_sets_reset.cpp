// Linked into the window tests' program: the layers that the operation sheets' layer pages
// remember from one use to the next (kept by the program until it ends: the source layer sets,
// the last destination and padmaster layers) are forgotten when a test ends, as at a start of
// the program. A fill of the solder mask layer left the Fill Polygons sheet preselecting that
// layer alone, and the next test's fill of the copper found no polygons; a move of a layer onto
// layer 1 left the filleting's destination there. ctest, one test a process, never saw it.

#include "database/LAYER_CHOOSER_BASE.h"
#include "editing/tool_layers.h"
#include "editing/ui/CSnapToPadmaster.h"
#include "fabrication/filleting.h"
#include "fabrication/ui/CDToFSheet.h"
#include "fabrication/ui/fill_pages.h"
#include "fabrication/ui/vent_pages.h"

#include <gtest/gtest.h>

namespace {

class RememberedLayerSetsReset : public ::testing::EmptyTestEventListener {
public:
    void OnTestEnd(const ::testing::TestInfo&) override {
        for (LAYER_CHOOSER_BASE* set : {&g_fill_layers, &g_vent_source_layers, &g_fillet_layers,
                                        &g_dtof_layers, &g_snap_padmaster_layers})
            *set = LAYER_CHOOSER_BASE();
        g_destination_layer = 0;
        g_padmaster_layer = 0;
    }
};

const bool g_remembered_layer_sets_reset_installed = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new RememberedLayerSetsReset);
    return true;
}();

} // namespace
