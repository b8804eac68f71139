#pragma once
// A fixture for the document over the real element database without windows: the undo
// fixture's job state, the shell's hooks emptied (no window is told anything) and put back
// afterwards, and the database's services installed as start-up does. With_importers runs quiet
// (verbosity 0), as a batch run.

#include "app/ShellHooks.h"
#include "app/database_services.h"
#include "foundation/messages.h"
#include "support/database_undo_env.h"

class ShellHooksEnv : public UndoTestEnv {
protected:
    explicit ShellHooksEnv(bool with_importers = false) : with_importers_(with_importers) {}
    void SetUp() override {
        UndoTestEnv::SetUp();
        saved_ = shell_hooks();
        shell_hooks() = ShellHooks();
        install_database_services();
        if (with_importers_)
            g_verbosity = 0;
    }
    void TearDown() override {
        shell_hooks() = saved_;
        g_verbosity = 1;
        UndoTestEnv::TearDown();
    }

private:
    bool with_importers_;
    ShellHooks saved_;
};
