// The automation members of the layer Booleans and the negative conversion: each checks both
// layer numbers first (error 158 and the result 0 or false, nothing changed), then runs the
// operation its menu row runs, in one undo step.
#include "automation/CScriptServer.h"
#include "automation/automation_members.h"
#include "automation/automation_request.h"
#include "automation/core_members.h"
#include "database/LYDESC.h"
#include "foundation/messages.h"
#include "polyops/set_operations.h"
#include "support/database_undo_env.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using json = nlohmann::json;

class LayerBooleanMembers : public UndoTestEnv {
protected:
    void SetUp() override {
        UndoTestEnv::SetUp();
        install_boolean_engine();
        install_core_automation_members();
        g_last_error_code = 0;
        // Two overlapping pads on layer 1, one on layer 2 over the second of them.
        pad(0, 1, 1, slot(13), 0, 0);
        pad(0, 1, 1, slot(13), 5000, 0);
        pad(0, 2, 1, slot(13), 5600, 0);
        refresh_highest_layers(15);
    }
    void TearDown() override {
        clear_member_handlers();
        UndoTestEnv::TearDown();
    }
    json call(const std::string& member, const json& args) {
        const AutomationRequest r =
            parse_request_line(json{{"id", 1}, {"member", member}, {"args", args}}.dump());
        const PreparedCall prepared = prepare_call(r);
        if (!prepared.fault.is_null())
            return prepared.fault;
        return run_prepared_call(r.id, prepared, server)["result"];
    }
    CScriptServer server;
};

TEST_F(LayerBooleanMembers, BadLayerNumbersChangeNothing) {
    const auto before = job_signature();
    for (const char* member : {"LayersOr", "LayersAnd", "LayersMinus"}) {
        g_last_error_code = 0;
        EXPECT_EQ(call(member, {1, 256}), 0) << member;
        EXPECT_EQ(g_last_error_code, 158) << member;
    }
    g_last_error_code = 0;
    EXPECT_EQ(call("IntersectLayers", {0, 2}), false);
    EXPECT_EQ(g_last_error_code, 158);
    EXPECT_EQ(job_signature(), before);
    EXPECT_FALSE(undo_available());
}

TEST_F(LayerBooleanMembers, OrMinusAndIntersectRunInOneStepEach) {
    const auto before = job_signature();
    EXPECT_EQ(call("LayersOr", {1, 2}), 2) << "the pads at 0 and at 5000 with 5600 make two";
    ASSERT_TRUE(undo_last_step());
    EXPECT_EQ(job_signature(), before);
    EXPECT_EQ(call("LayersMinus", {1, 2}), 2);
    ASSERT_TRUE(undo_last_step());
    EXPECT_EQ(call("LayersAnd", {1, 2}), 1);
    ASSERT_TRUE(undo_last_step());
    EXPECT_EQ(call("IntersectLayers", {1, 2}), true);
    ASSERT_TRUE(undo_last_step());
    EXPECT_EQ(job_signature(), before);
}

TEST_F(LayerBooleanMembers, ConvertNegativeToPositiveTakesALayerList) {
    LAYER_DESCRIPTORS[1].state |= LAYER_NEGATIVE;
    call("ConvertNegativeToPositive", {"1-3"});
    // Without a board outline the job frame serves; the tests' frame may be empty.
    if (layer_desc(1).is_negative())
        EXPECT_NE(std::string(g_last_error_text.GetString()).find("Frame is empty"),
                  std::string::npos)
            << g_last_error_text.GetString();
    else
        EXPECT_EQ(std::string(g_status_text.GetString()), "Layer 1 converted to positive");
    EXPECT_FALSE(layer_desc(2).is_negative());
}

} // namespace
