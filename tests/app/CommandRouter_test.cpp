/*
 * Checks how CommandRouter picks the handler for a command id among its targets, and how update
 * handlers decide whether a command may run. The handlers change local variables, which show what
 * ran.
 */
#include "app/CommandRouter.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CommandRouter, RoutesViewThenDocumentThenFrameThenApplication) {
    CommandRouter router;
    std::string ran;
    // Added in the reverse of the routing order, so "doc" can win only by its rank, not by being
    // first in. Clearing the document's handlers then lets the frame's run.
    router.add(CommandRouter::Application, 1, [&] { ran += "app"; });
    router.add(CommandRouter::Frame, 1, [&] { ran += "frame"; });
    router.add(CommandRouter::Document, 1, [&] { ran += "doc"; });
    EXPECT_TRUE(router.dispatch(1));
    EXPECT_EQ(ran, "doc");
    router.clear(CommandRouter::Document);
    ran.clear();
    EXPECT_TRUE(router.dispatch(1));
    EXPECT_EQ(ran, "frame");
}

TEST(CommandRouter, UpdateHandlersEnableAndCheck) {
    CommandRouter router;
    bool enabled = false;
    int runs = 0;
    router.add(
        CommandRouter::Document, 7, [&] { ++runs; },
        [&](CCmdUI& ui) {
            ui.Enable(enabled);
            ui.SetCheck(enabled ? 1 : 0);
        });
    EXPECT_FALSE(router.update(7).enabled);
    EXPECT_FALSE(router.dispatch(7)) << "a disabled command must not run";
    EXPECT_EQ(runs, 0);
    enabled = true;
    EXPECT_EQ(router.update(7).checked, 1);
    EXPECT_TRUE(router.dispatch(7));
    EXPECT_EQ(runs, 1);
    // No handler anywhere: the item shows disabled and nothing runs.
    EXPECT_FALSE(router.update(8).enabled);
    EXPECT_FALSE(router.dispatch(8));
}

} // namespace
