#pragma once
// Calls an automation member's handler as the script server does; null when the member or its
// handler is missing (a test failure).
#include "automation/CScriptServer.h"
#include "automation/automation_members.h"

#include <gtest/gtest.h>

#include <vector>

inline nlohmann::json call_member(const char* name, std::vector<nlohmann::json> args,
                                  MemberAccess access = MemberAccess::Call) {
    const AutomationMember* m = find_member(name);
    EXPECT_NE(m, nullptr) << name;
    const MemberHandler* h = m ? member_handler(*m) : nullptr;
    EXPECT_NE(h, nullptr) << name;
    if (!h)
        return nullptr;
    CScriptServer server;
    AutomationCall c{*m, access, std::move(args), server};
    return (*h)(c);
}
