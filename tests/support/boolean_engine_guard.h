#pragma once
// The Boolean engine installed as at start-up for a test's life, the previous hook table
// restored afterwards (a test may empty or replace hooks in between).

#include "polyops/set_operations.h"
#include "polysets/boolean_engine.h"

class EngineGuard {
public:
    EngineGuard() : saved_(g_boolean_engine) { install_boolean_engine(); }
    ~EngineGuard() { g_boolean_engine = saved_; }
    EngineGuard(const EngineGuard&) = delete;
    EngineGuard& operator=(const EngineGuard&) = delete;

private:
    BOOLEAN_ENGINE_HOOKS saved_;
};
