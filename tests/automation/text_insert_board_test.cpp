// InsertText on the arduino-uno board's two copper layers (both active, every active layer the
// insertion layer): each layer gets one text block of the text and nothing else, and the status
// line counts the blocks. It used to count every stroke of every block (88 strokes of
// "QUILLON 123" on each layer were reported as so many elements).
#include "automation/CScriptServer.h"
#include "automation/automation_members.h"
#include "automation/automation_request.h"
#include "automation/core_members.h"
#include "database/ELEMENT_TABLE.h"
#include "database/LYDESC.h"
#include "database/REGION.h"
#include "database/TEXT_BLOCK.h"
#include "database/db_services.h"
#include "database/text_geometry.h"
#include "foundation/messages.h"
#include "support/imported_board_env.h"
#include "support/imported_test_copy.h"
#include "view/selection_state.h"
#include "view/view_window_ops.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using json = nlohmann::json;

class TextInsertBoard : public ImportedBoardEnv {
protected:
    void SetUp() override {
        ImportedBoardEnv::SetUp();
        install_core_automation_members();
        const std::string board = "tracespace/boards/arduino-uno/arduino-uno";
        ASSERT_NO_FATAL_FAILURE(import_gerber_test_copy(folder, board + ".cmp", 1));
        ASSERT_NO_FATAL_FAILURE(import_gerber_test_copy(folder, board + ".sol", 2));
        for (int l : {1, 2})
            LAYER_DESCRIPTORS[l].state |= LAYER_VISIBLE;
        g_selection_state.set_current_layer(1, false);
        g_selection_state.set_layer_scope(true);
        g_last_error_code = 0;
    }
    void TearDown() override {
        clear_member_handlers();
        ImportedBoardEnv::TearDown();
    }
    json call(const json& request) {
        const AutomationRequest r = parse_request_line(request.dump());
        const PreparedCall prepared = prepare_call(r);
        if (!prepared.fault.is_null())
            return prepared.fault;
        return run_prepared_call(r.id, prepared, server);
    }
    // The selected table's groups of a layer: {text blocks, other groups}.
    static std::pair<int, int> selected_groups(int layer) {
        std::pair<int, int> n{0, 0};
        for (SUBLAYER* s = ELEMENT_TABLES[1].layers[layer].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                ++(r->kind == KIND_TEXT ? n.first : n.second);
        return n;
    }
    CScriptServer server;
};

TEST_F(TextInsertBoard, EachLayerGetsOneTextBlockAndTheStatusCountsThem) {
    g_view_window.previous_centre = lPOINT(1500000, 1500000);
    const json made =
        call({{"id", 1}, {"member", "InsertText"}, {"args", {"QUILLON 123", 900, 1}}});
    ASSERT_EQ(made.value("result", json()), true) << made.dump();
    for (int l : {1, 2}) {
        SCOPED_TRACE(l);
        EXPECT_EQ(selected_groups(l), std::make_pair(1, 0)) << "one text block, no loose strokes";
        const REGION* r = ELEMENT_TABLES[1].layers[l].head->first;
        EXPECT_EQ(r->text_block()->text.str(), "QUILLON 123");
    }
    EXPECT_STREQ(g_status_text.GetString(), "2 elements inserted");
}

} // namespace
