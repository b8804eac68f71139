// Setup > Units after OK, without windows: a declined or refused unit change is a cancel (the
// resolution asked with it is not applied and the undo steps stay); an accepted one clears the
// undo stack and says "Units changed".
#include "app/units_command.h"

#include "database/database_units.h"
#include "foundation/exceptions.h"
#include "foundation/units.h"
#include "support/database_coordinates.h"
#include "support/database_units_env.h"
#include "support/foundation_units_scope.h"
#include "view/markers.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class UnitsCommand : public UnitsTestEnv {
protected:
    // A pad with one undo step behind it.
    void job_with_undo(int32_t x) {
        pad(0, 1, 1, slot(10), x, 0);
        undo_step(true);
        undo_record_item(1, layer(0, 1).head->first, layer(0, 1).head->first->first_item());
        undo_step(false);
        ASSERT_TRUE(undo_available());
    }
};

TEST_F(UnitsCommand, NoToConvertKeepsUnitResolutionJobAndUndo) {
    job_with_undo(1000);
    g_verbosity = 1;
    sink.next_answer = IDNO;
    g_status_text = "";
    EXPECT_FALSE(apply_units_and_resolution(k_unit_mm, false));
    EXPECT_EQ(current_user_unit(), k_unit_inch);
    EXPECT_TRUE(is_fine_resolution());
    EXPECT_EQ(job_coordinates(), (std::vector<int64_t>{1000, 0}));
    EXPECT_TRUE(undo_available());
    EXPECT_NE(std::string(g_status_text), "Units changed");
}

TEST_F(UnitsCommand, RefusedUnitChangeSkipsTheResolution) {
    job_with_undo(500000000);
    EXPECT_FALSE(apply_units_and_resolution(k_unit_mm, false));
    EXPECT_EQ(g_last_error_code, 126);
    EXPECT_EQ(current_user_unit(), k_unit_inch);
    EXPECT_TRUE(is_fine_resolution()) << "the resolution change is skipped";
    EXPECT_TRUE(undo_available());
}

TEST_F(UnitsCommand, AcceptedChangeConvertsClearsUndoAndSaysSo) {
    job_with_undo(1000);
    g_verbosity = 1;
    sink.next_answer = IDYES;
    EXPECT_TRUE(apply_units_and_resolution(k_unit_mm, true));
    EXPECT_EQ(current_user_unit(), k_unit_mm);
    EXPECT_EQ(std::string(g_status_text), "Units changed");
    EXPECT_EQ(job_coordinates(), (std::vector<int64_t>{2540, 0}));
    EXPECT_FALSE(undo_available());
    // Same unit, other resolution: only the resolution changes.
    job_with_undo(3000);
    EXPECT_TRUE(apply_units_and_resolution(k_unit_mm, false));
    EXPECT_FALSE(is_fine_resolution());
    EXPECT_EQ(std::string(g_status_text), "Changed to 10 nanometer resolution");
    EXPECT_FALSE(undo_available());
    EXPECT_TRUE(apply_units_and_resolution(k_unit_mm, false)) << "nothing to change";
}

// Regression: a resolution or unit-system change converted the job but left the markers of the last
// check at their old numbers, so they pointed a tenth (or ten times) away. They move with the job.
TEST_F(UnitsCommand, MarkersFollowAResolutionChange) {
    job_with_undo(3000);
    g_marker_list.clear();
    add_pair_marker(g_marker_list, 1, 0, lRECT(3000, 0, 5000, 2000));
    EXPECT_TRUE(apply_units_and_resolution(current_user_unit(), false));
    ASSERT_FALSE(is_fine_resolution());
    EXPECT_EQ(job_coordinates(), (std::vector<int64_t>{300, 0}));
    EXPECT_EQ(g_marker_list.markers.front().int_box(), lRECT(300, 0, 500, 200));
    EXPECT_TRUE(apply_units_and_resolution(current_user_unit(), true));
    EXPECT_EQ(g_marker_list.markers.front().int_box(), lRECT(3000, 0, 5000, 2000));
    // Inch to millimetre converts the job by 2.54, and the markers with it.
    g_verbosity = 1;
    sink.next_answer = IDYES;
    EXPECT_TRUE(apply_units_and_resolution(k_unit_mm, true));
    EXPECT_EQ(job_coordinates(), (std::vector<int64_t>{7620, 0}));
    EXPECT_EQ(g_marker_list.markers.front().int_box(), lRECT(7620, 0, 12700, 5080));
    g_marker_list.clear();
}

} // namespace
