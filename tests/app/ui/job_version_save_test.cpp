// Saving at an older job-file version in the running program on a real board (core, whose copper
// layers hold polygons): in the window the save asks, naming what the version cannot hold, and
// offers the version that holds it (Yes), the chosen version as described (No) or nothing
// (Cancel); through automation in batch mode the save goes on at the chosen version and error
// 176 names the loss in LastErrorNumber and the status line. A nanometre job saved at the default
// preference (version 12) reopens at its place, rounded to 10 nanometres.
#include "tests/app/ui/real_app_env.h"

#include "app/automation_shell_members.h"
#include "automation/CScriptServer.h"
#include "automation/automation_members.h"
#include "database/job_file.h"
#include "support/automation_member_call.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QTimer>

#include <nlohmann/json.hpp>

namespace {

using json = nlohmann::json;

// Both polygon tests open a copy of this board and stop early if it holds no polygons.
const std::string k_core = QUILLON_TESTDATA_DIR "/tracespace/boards/core";

// Sums over layers 1 to 255, so two equal counts show that no polygon was lost in total, not that
// each kept its layer.
int64_t polygon_count() {
    int64_t n = 0;
    for (int layer = 1; layer <= 255; ++layer)
        n += layer_kind_counts_both(layer, false).n[KIND_POLYGON];
    return n;
}

// The save preferences are static in CTarnDoc and outlive a test, so SetUp notes them and TearDown
// puts them back whatever version the test chose.
class JobVersionSaveTest : public RealAppEnv {
protected:
    void SetUp() override {
        RealAppEnv::SetUp();
        saved_version_ = CTarnDoc::job_save_version();
        saved_blocks_ = CTarnDoc::job_save_blocks();
    }
    void TearDown() override {
        // The handlers are installed for *app, so they go before the base class tears down.
        clear_member_handlers();
        CTarnDoc::set_job_save_preferences(saved_version_, saved_blocks_);
        RealAppEnv::TearDown();
    }
    // Answers the next message box with `button`, keeping its text.
    void answer_with(QMessageBox::StandardButton button) {
        // Must be called before the save: save_document_as does not return while its box is open,
        // so the click has to come from a timer that fires in the box's own event loop. Each call
        // answers one box at most.
        QTimer::singleShot(20, [this, button] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            // The text is taken before the click, which closes the box.
            asked.push_back(box->text().toStdString());
            if (QAbstractButton* b = box->button(button))
                b->click();
        });
    }
    // The arguments travel as a JSON array: {0} becomes [0] and {path} a list of one string. A
    // member without arguments needs json::array(), as an empty {} would give null.
    json call(const char* member, json args, const char* kind = "call") {
        const json request = {{"id", 1}, {"member", member}, {"kind", kind}, {"args", args}};
        return run_member_request(request, server)["result"];
    }
    std::vector<std::string> asked;
    CScriptServer server;
    int saved_version_ = 12;
    bool saved_blocks_ = false;
};

TEST_F(JobVersionSaveTest, TheWindowAsksAndOffersTheVersionThatHoldsThePolygons) {
    open_board_copy(k_core, "core");
    // An ASSERT that fails inside a helper only leaves the helper, so the test has to check for it
    // here.
    ASSERT_FALSE(HasFatalFailure());
    const int64_t polygons = polygon_count();
    // Without this the final check for 0 polygons would pass on a board that never had any.
    ASSERT_GT(polygons, 0);
    ASSERT_TRUE(CTarnDoc::set_job_save_preferences(4, true));
    set_messages_mode(1);

    const std::string cancelled = folder.file("cancelled.bin");
    answer_with(QMessageBox::Cancel);
    EXPECT_FALSE(app->save_document_as(cancelled.c_str()));
    // An ASSERT, since asked[0] is read next.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked[0].find("Jobfile version 4 cannot hold everything"), std::string::npos)
        << asked[0];
    EXPECT_NE(asked[0].find("contains polygons: polygons will not be saved"), std::string::npos)
        << asked[0];
    EXPECT_NE(asked[0].find("Save as version 5"), std::string::npos) << asked[0];
    EXPECT_FALSE(std::filesystem::exists(cancelled)) << "a cancelled save writes nothing";

    const std::string kept = folder.file("kept.bin");
    answer_with(QMessageBox::Yes);
    ASSERT_TRUE(app->save_document_as(kept.c_str()));
    // The answer counts for this save alone: the preference stays at 4, so the next save asks
    // again.
    EXPECT_EQ(last_job_file_version(), 5);
    const std::string lossy = folder.file("lossy.bin");
    answer_with(QMessageBox::No);
    ASSERT_TRUE(app->save_document_as(lossy.c_str()));
    EXPECT_EQ(last_job_file_version(), 4);
    EXPECT_EQ(asked.size(), 3u);

    // The opens below have no timer armed to answer a box.
    set_messages_mode(0);
    ASSERT_TRUE(app->document()->OnOpenDocument(kept.c_str()));
    EXPECT_EQ(polygon_count(), polygons);
    ASSERT_TRUE(app->document()->OnOpenDocument(lossy.c_str()));
    EXPECT_EQ(polygon_count(), 0) << "the user chose to let them go";
}

TEST_F(JobVersionSaveTest, ABatchSaveAtVersion4NamesThePolygonsInTheLastError) {
    open_board_copy(k_core, "core");
    ASSERT_FALSE(HasFatalFailure());
    install_shell_automation_members(*app);
    const int64_t polygons = polygon_count();
    ASSERT_GT(polygons, 0);
    set_messages_mode(0);
    // At version 5 nothing is lost and nothing is said.
    call("SetSaveOptions", {"Version=5"});
    // Zeroed first, so that the number read after the save comes from that save.
    call("LastErrorNumber", {0}, "put");
    EXPECT_EQ(call("SaveJob", {folder.file("v5.bin")}), true);
    EXPECT_EQ(call("LastErrorNumber", json::array(), "get"), 0);
    EXPECT_EQ(g_status_text.Find("(with warnings)"), -1) << g_status_text.GetString();
    call("SetSaveOptions", {"Version=4"});
    const std::string path = folder.file("v4.bin");
    // The loss is a warning: the member still returns true, and only the error number and texts
    // tell of it.
    EXPECT_EQ(call("SaveJob", {path}), true);
    EXPECT_EQ(call("LastErrorNumber", json::array(), "get"), 176);
    EXPECT_NE(g_last_error_text.Find("contains polygons: polygons will not be saved"), -1)
        << g_last_error_text.GetString();
    EXPECT_EQ(call("LastWarningNumber", json::array(), "get"), 176);
    EXPECT_NE(g_status_text.Find("saved to"), -1) << g_status_text.GetString();
    EXPECT_NE(g_status_text.Find("(with warnings)"), -1) << g_status_text.GetString();
    EXPECT_EQ(last_job_file_version(), 4);
    ASSERT_EQ(call("LoadJob", {path}), true);
    EXPECT_EQ(polygon_count(), 0);
}

TEST_F(JobVersionSaveTest, ANanometreJobAtTheDefaultVersionReopensInPlace) {
    open_board_copy(k_real_app_board, "arduino");
    ASSERT_FALSE(HasFatalFailure());
    install_shell_automation_members(*app);
    set_messages_mode(0);
    const lRECT before = extent_all_tables(false, false, true, 0);
    call("NanometerResolution", {true}, "put");
    ASSERT_EQ(call("NanometerResolution", json::array(), "get"), true);
    const lRECT fine = extent_all_tables(false, false, true, 0);
    // The same place in units ten times finer: an xmax of 1234 becomes 12340.
    EXPECT_EQ(fine.xmax, before.xmax * 10);
    ASSERT_TRUE(CTarnDoc::set_job_save_preferences(12, true));
    call("LastErrorNumber", {0}, "put");
    const std::string path = folder.file("v12.bin");
    EXPECT_EQ(call("SaveJob", {path}), true);
    // Rounding gives the same number as lost polygons, so the text is checked to tell the two
    // apart.
    EXPECT_EQ(call("LastErrorNumber", json::array(), "get"), 176);
    EXPECT_NE(g_last_error_text.Find("Data will be rounded to 10 nanometer resolution"), -1)
        << g_last_error_text.GetString();
    ASSERT_EQ(call("LoadJob", {path}), true);
    // The job comes back in the coarse unit, so its extent compares with `before` without a
    // factor: 12340 is 1234 again. Multiples of ten lose nothing in the rounding, hence the exact
    // comparisons.
    EXPECT_EQ(call("NanometerResolution", json::array(), "get"), false);
    const lRECT after = extent_all_tables(false, false, true, 0);
    EXPECT_EQ(after.xmin, before.xmin);
    EXPECT_EQ(after.ymin, before.ymin);
    EXPECT_EQ(after.xmax, before.xmax);
    EXPECT_EQ(after.ymax, before.ymax);
}

} // namespace
