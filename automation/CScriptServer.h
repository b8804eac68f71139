#pragma once
// The automation object one client holds: one per connection of the automation server. It keeps
// the client's own settings (the separator of the option lists, the count some members leave,
// the polarity separation after imports) and whether the client subscribed to `IEvents`; every
// member acts on the one job of the running program, so two clients see the same job.
//
// `g_script_server` names the object whose call is running (null between calls); the members
// and the option-list reader use it. User-interface thread only.

#include <string>
#include <vector>

class CScriptServer {
public:
    CScriptServer() = default;
    CScriptServer(const CScriptServer&) = delete;
    CScriptServer& operator=(const CScriptServer&) = delete;

    bool polarity_separate_after_import = false;
    std::string csv_separator = ", ";
    int last_item_count = 0;
    // Subscribed to IEvents (OnDone). No operation of the program fires it.
    bool advised = false;
    // The client's process id (SO_PEERCRED at connect; -1 unknown) and the descriptors it passed
    // with the running call, in arrival order (owned and closed by the transport).
    long peer_pid = -1;
    std::vector<int> passed_descriptors;

    // The character that separates the items of a client's option list: the first character of
    // the trimmed separator, a space when the trimmed separator is empty.
    char list_separator() const;
};

extern CScriptServer* g_script_server;

// Sets g_script_server for the scope of one call and puts back what was there.
class ScriptServerScope {
public:
    explicit ScriptServerScope(CScriptServer& server) : previous_(g_script_server) {
        g_script_server = &server;
    }
    ~ScriptServerScope() { g_script_server = previous_; }
    ScriptServerScope(const ScriptServerScope&) = delete;
    ScriptServerScope& operator=(const ScriptServerScope&) = delete;

private:
    CScriptServer* previous_;
};
