// The Current bar's net text without a window: a table of typed texts and the net words they
// give, with the named nets of the job and the report of a name the job does not have.
#include "app/current_net_text.h"

#include "support/foundation_test_env.h"

#include "database/net_names.h"
#include "view/selection_state.h"

#include <gtest/gtest.h>

namespace {

struct NetTextCase {
    const char* name;
    const char* text;
    int32_t word;
    const char* shown; // the text the box shows afterwards
};

class NetTextTest : public FoundationTestEnv, public ::testing::WithParamInterface<NetTextCase> {
protected:
    void SetUp() override {
        FoundationTestEnv::SetUp();
        g_net_table.clear();
        register_special_nets();
        g_net_table.set("GND", -4);
        g_net_table.set("VCC", -5);
    }
    void TearDown() override {
        g_selection_state.net = -64;
        g_net_table.clear();
        register_special_nets();
        FoundationTestEnv::TearDown();
    }
};

TEST_P(NetTextTest, GivesTheNetWordAndItsText) {
    const NetTextCase& c = GetParam();
    EXPECT_EQ(net_word_of_text(c.text), c.word);
    CString text = c.text;
    set_current_net_from_text(true, text);
    EXPECT_EQ(g_selection_state.net, c.word);
    EXPECT_EQ(text.str(), c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, NetTextTest,
    ::testing::Values(NetTextCase{"Empty", "", -64, "?"}, NetTextCase{"Blanks", "   ", -64, "?"},
                      NetTextCase{"NoConnectionAlone", "N/C", -128 + 32, "N/C"},
                      NetTextCase{"NumberAndShortCircuit", "12 S/C", 12 * 64 + 16, "12 S/C"},
                      NetTextCase{"FlagFirst", "S/C 12", 12 * 64 + 16, "12 S/C"},
                      NetTextCase{"Number", "7", 7 * 64, "7"}, NetTextCase{"Zero", "0", 0, "0"},
                      NetTextCase{"Named", "GND", -4 * 64, "GND"},
                      NetTextCase{"NamedNoConnection", "VCC N/C", -5 * 64 + 32, "VCC N/C"},
                      NetTextCase{"LargestNumber", "33554431", 33554431 * 64, "33554431"},
                      // A number beyond the nets ends the reading: what was read stays.
                      NetTextCase{"TooLarge", "5 33554432", 5 * 64, "5"},
                      NetTextCase{"Huge", "99999999999999999999", -64, "?"},
                      NetTextCase{"LastNumberWins", "3 4", 4 * 64, "4"}),
    [](const auto& info) { return std::string(info.param.name); });

class NetTextReportTest : public NetTextTest {};

TEST_F(NetTextReportTest, AnUnknownNameIsReportedAndTheReadingGoesOn) {
    g_verbosity = 0;
    EXPECT_EQ(net_word_of_text("NOSUCH 9"), 9 * 64);
    EXPECT_EQ(g_status_text.str(), "Net 'NOSUCH' does not exist");
    EXPECT_EQ(net_word_of_text("GND nosuch"), -4 * 64) << "the number part stays";
}

TEST_F(NetTextReportTest, WithoutApplyOnlyTheTextIsRewritten) {
    g_selection_state.net = 12 * 64;
    CString text = "GND";
    set_current_net_from_text(false, text);
    EXPECT_EQ(g_selection_state.net, 12 * 64);
    EXPECT_EQ(text.str(), "12");
}

} // namespace
