/*
 * Keeps property definitions and interned text values in one map by name, so a name can have one
 * kind only. The registry owns the entries, while reserved_ merely caches pointers to four of them
 * and must be reset whenever they are deleted.
 */
#include "database/PROP_REGISTRY.h"

PROP_REGISTRY g_prop_registry;

PROP_REGISTRY::~PROP_REGISTRY() {
    clear();
}

const PROP_DEF* PROP_REGISTRY::find(const char* name) const {
    if (!name)
        return nullptr;
    auto it = entries_.find(CString(name));
    return it == entries_.end() ? nullptr : it->second;
}

const PROP_DEF* PROP_REGISTRY::find_or_add(const char* name, int kind) {
    if (!name || !*name)
        return nullptr;
    auto it = entries_.find(CString(name));
    // An existing entry is never converted: asking for "A" as text when it is a number gives null.
    if (it != entries_.end())
        return it->second->kind == kind ? it->second : nullptr;
    auto* def = new PROP_DEF{CString(name), kind};
    entries_.emplace(def->name, def);
    return def;
}

const PROP_DEF* PROP_REGISTRY::find_kind(const char* name, int kind) const {
    const PROP_DEF* def = find(name);
    return def && def->kind == kind ? def : nullptr;
}

const PROP_DEF* PROP_REGISTRY::reserved_def(int index, const char* name) {
    if (index < 0 || index > 3)
        return nullptr;
    // A failed registration leaves the slot null, so the next call tries again.
    if (!reserved_[index])
        reserved_[index] = find_or_add(name, k_prop_text);
    return reserved_[index];
}

void PROP_REGISTRY::clear() {
    for (auto& [name, def] : entries_)
        delete def;
    entries_.clear();
    for (const PROP_DEF*& r : reserved_)
        r = nullptr;
}

bool PROP_REGISTRY::erase(const char* name) {
    if (!name)
        return false;
    auto it = entries_.find(CString(name));
    if (it == entries_.end())
        return false;
    // Forgets the cached pointer before the entry it refers to is deleted.
    for (const PROP_DEF*& r : reserved_)
        if (r == it->second)
            r = nullptr;
    delete it->second;
    entries_.erase(it);
    return true;
}

const PROP_DEF* find_property_def(const char* name) {
    const PROP_DEF* def = g_prop_registry.find(name);
    // Text values share the map with definitions and must be filtered out here.
    return def && def->kind != k_prop_text_value ? def : nullptr;
}
