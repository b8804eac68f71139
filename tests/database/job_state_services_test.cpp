#include "database/job_state_services.h"
#include "support/database_undo_env.h"

#include <gtest/gtest.h>

namespace {

class JobStateServices : public UndoTestEnv {};

TEST_F(JobStateServices, ClearingTheDatabaseStartsAFreshJob) {
    install_job_state_services();
    install_job_state_services();
    pad(0, 1, 1, slot(10), 0, 0);
    undo_step(true);
    undo_record_item(1, layer(0, 1).head->first, layer(0, 1).head->first->first_item());
    undo_step(false);
    EL_PROP p;
    ASSERT_TRUE(p.set_from_text("Plated", true));
    g_block_id_counter = 9;
    desc(3).type = k_lt_dri;
    desc(3).assign_name("drill");

    clear_database(true, true);
    EXPECT_FALSE(undo_available());
    EXPECT_EQ(g_prop_registry.size(), 0);
    EXPECT_EQ(g_block_id_counter, 0);
    EXPECT_EQ(desc(3).name.str(), "drill");

    clear_database(true, false);
    EXPECT_TRUE(desc(3).is_default(3));
    // The layer state of the store is the descriptors'.
    desc(4).state = 0;
    EXPECT_FALSE(layer_is_visible(4));
}

} // namespace
