#pragma once
// The job-wide registry of custom property definitions, which also interns every text value.
// Entries are created with new and owned by the registry; they live until clear(), so pointers
// to them (held by properties) stay valid while the job is loaded. Names compare byte by byte.

#include "platform/CString.h"

#include <cstdint>
#include <map>

enum PropKind : int32_t {
    k_prop_boolean = 1,
    k_prop_number = 2,
    k_prop_text = 3,
    k_prop_text_value = 4
};

struct PROP_DEF {
    CString name;
    int32_t kind = 0; // 1 to 3: a property definition; 4: an interned text value
};

class PROP_REGISTRY {
public:
    PROP_REGISTRY() = default;
    ~PROP_REGISTRY();
    PROP_REGISTRY(const PROP_REGISTRY&) = delete;
    PROP_REGISTRY& operator=(const PROP_REGISTRY&) = delete;

    const PROP_DEF* find(const char* name) const;
    // Null for an empty name, or when the name exists with another kind; registers a new name.
    const PROP_DEF* find_or_add(const char* name, int kind);
    // The entry when it exists with that kind; never registers.
    const PROP_DEF* find_kind(const char* name, int kind) const;

    // The reserved Text definitions, registered on first use.
    const PROP_DEF* component_name_def() { return reserved_def(0, "_Component_Name"); }
    const PROP_DEF* component_type_def() { return reserved_def(1, "_Component_Type"); }
    const PROP_DEF* component_pin_def() { return reserved_def(2, "_Component_Pin"); }
    const PROP_DEF* rotation_def() { return reserved_def(3, "_Rotation"); }
    const PROP_DEF* reserved_def(int index, const char* name);

    // Deletes every entry and forgets the reserved definitions (a new or opened job).
    void clear();
    // Deletes the entry of that name (a reserved definition is forgotten, and registered again on
    // its next use); false when there is none. Pointers to it dangle: callers erase only
    // entries nothing refers to.
    bool erase(const char* name);
    // Entries of every kind; the job-file version policy tests it.
    int size() const { return static_cast<int>(entries_.size()); }
    const std::map<CString, PROP_DEF*>& entries() const { return entries_; }

private:
    const PROP_DEF* reserved_[4] = {nullptr, nullptr, nullptr, nullptr};
    std::map<CString, PROP_DEF*> entries_;
};

extern PROP_REGISTRY g_prop_registry;

// The entry of that name unless it is a text value; else null.
const PROP_DEF* find_property_def(const char* name);
