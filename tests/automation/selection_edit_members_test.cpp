// The automation members of the selection edits: SetAbsoluteOrigin and MoveLayers take their
// points in the display unit, RotateSelected and MirrorSelected turn the selection, and the Ex
// forms refuse a report path that is a device, pipe or folder before anything turns.
#include "automation/CScriptServer.h"
#include "automation/automation_members.h"
#include "automation/automation_request.h"
#include "automation/core_members.h"
#include "editing/selection_edits.h"
#include "foundation/messages.h"
#include "foundation/units.h"
#include "support/database_undo_env.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using json = nlohmann::json;

// Sends selection edits through the automation dispatcher and checks the element tables
// afterwards. The tests place pads in table 0 (not selected) or table 1 (the selection), issue a
// request with call(), and read positions back from the item lists. SetUp installs undo actions as
// well as member handlers, because moving the origin is tested together with its undo. Both
// registries are global, so TearDown clears the handlers and the origin action before the base
// environment is taken down.
class SelectionEditMembers : public UndoTestEnv {
protected:
    void SetUp() override {
        UndoTestEnv::SetUp();
        install_core_automation_members();
        install_selection_edit_undo_actions();
        g_last_error_code = 0;
    }
    void TearDown() override {
        clear_member_handlers();
        g_undo_payload_actions.move_absolute_origin = nullptr;
        UndoTestEnv::TearDown();
    }
    json call(const json& request) {
        const AutomationRequest r = parse_request_line(request.dump());
        const PreparedCall prepared = prepare_call(r);
        // A request that fails preparation never reaches its handler; the fault object takes the
        // place of the answer.
        if (!prepared.fault.is_null())
            return prepared.fault;
        return run_prepared_call(r.id, prepared, server);
    }
    // The layer must already hold an element: the sublayer, region and item pointers are followed
    // without a null check.
    static lPOINT first_pad(int table, int layer) {
        return static_cast<PAD_ITEM*>(ELEMENT_TABLES[table].layers[layer].head->first->first_item())
            ->pos;
    }
    // A display-unit length of n database units.
    static double display(int32_t n) { return n / db_units_per(current_user_unit()); }
    CScriptServer server;
};

TEST_F(SelectionEditMembers, SetAbsoluteOriginTakesTheDisplayUnit) {
    pad(0, 1, 1, slot(10), 3000, 4000);
    refresh_highest_layers(15);
    call({{"id", 1}, {"member", "SetAbsoluteOrigin"}, {"args", {display(1000), display(2000)}}});
    EXPECT_EQ(g_last_error_code, 0);
    // Moving the origin to (1000, 2000) subtracts that point from every position, so the pad at
    // (3000, 4000) now reads (2000, 2000).
    EXPECT_EQ(first_pad(0, 1), lPOINT(2000, 2000));
    ASSERT_TRUE(undo_last_step());
    EXPECT_EQ(first_pad(0, 1), lPOINT(3000, 4000));
}

TEST_F(SelectionEditMembers, MoveLayersMovesTheListedLayersOnly) {
    pad(0, 1, 1, slot(10), 0, 0);
    pad(0, 2, 1, slot(10), 0, 0);
    refresh_highest_layers(15);
    call({{"id", 1}, {"member", "MoveLayers"}, {"args", {"2", display(500), display(-700)}}});
    EXPECT_EQ(first_pad(0, 1), lPOINT(0, 0));
    EXPECT_EQ(first_pad(0, 2), lPOINT(500, -700));
    // An offset past the coordinate limits is refused.
    call({{"id", 1}, {"member", "MoveLayers"}, {"args", {"All", display(2000000000), 0.0}}});
    EXPECT_EQ(g_last_error_code, 136);
    EXPECT_EQ(first_pad(0, 2), lPOINT(500, -700));
}

TEST_F(SelectionEditMembers, RotateAndMirrorTurnTheSelection) {
    pad(1, 1, 1, slot(10), 1000, 0);
    pad(1, 1, 1, slot(10), 3000, 0);
    refresh_highest_layers(15);
    // About the selection's centre (2000, 0).
    call({{"id", 1}, {"member", "RotateSelected"}, {"args", {90.0, 0}}});
    std::vector<lPOINT> got;
    for (ITEM_LINK* i = ELEMENT_TABLES[1].layers[1].head->first->first_item(); i; i = i->next)
        got.push_back(static_cast<PAD_ITEM*>(i)->pos);
    ASSERT_EQ(got.size(), 2u);
    // Relative to the centre the pads lie at (-1000, 0) and (1000, 0); a quarter turn puts them at
    // (0, -1000) and (0, 1000). Either list order is accepted, since the turn may store the items
    // in another sequence.
    EXPECT_TRUE((got[0] == lPOINT(2000, -1000) && got[1] == lPOINT(2000, 1000)) ||
                (got[1] == lPOINT(2000, -1000) && got[0] == lPOINT(2000, 1000)));
    call({{"id", 2}, {"member", "MirrorSelected"}, {"args", {0, 0}}});
    EXPECT_EQ(g_last_error_code, 0);
}

TEST_F(SelectionEditMembers, ATurnReportToADeviceIsRefusedBeforeAnythingTurns) {
    pad(1, 1, 1, slot(10), 1000, 0);
    pad(1, 1, 1, slot(10), 3000, 0);
    refresh_highest_layers(15);
    const std::vector<std::string> before = job_signature();
    for (const char* member : {"MirrorSelectedEx", "RotateSelectedEx"}) {
        g_last_error_code = 0;
        call({{"id", 1}, {"member", member}, {"args", {1, 0, "/dev/null"}}});
        EXPECT_EQ(g_last_error_code, 136) << member;
        EXPECT_EQ(job_signature(), before) << member;
    }
    // A refusal must not leave an empty undo step behind either, so the check covers both members
    // after the loop.
    EXPECT_FALSE(undo_available());
}

} // namespace
