/*
 * Keeps the lookup from member names and dispids to the fixed rows, and the handlers joined to
 * them while the program runs. Names lead to a row and the row's dispid leads to its handler, so
 * both find_member overloads and any spelling of a name reach the same one. The type description
 * is built from the same rows and handlers. The handler map has no lock, so handlers must not be
 * set or cleared while another thread looks one up.
 */
#include "automation/automation_members.h"

#include <algorithm>
#include <cctype>
#include <unordered_map>

namespace {

std::string lower(const std::string& text) {
    std::string out(text);
    // tolower is undefined for negative values, hence the unsigned char.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// The maps hold pointers into the vector that automation_rows::all returns, so that vector must
// neither move nor change once this is built. emplace keeps the first row if a name or dispid
// occurs twice.
struct MemberIndex {
    std::unordered_map<std::string, const AutomationMember*> by_name;
    std::unordered_map<int, const AutomationMember*> by_dispid;
    std::unordered_map<int, MemberHandler> handlers;

    MemberIndex() {
        for (const AutomationMember& member : automation_rows::all()) {
            by_name.emplace(lower(member.name), &member);
            by_dispid.emplace(member.dispid, &member);
        }
    }
};

MemberIndex& index() {
    // Built at the first lookup, so handlers can be joined without a separate setup step.
    static MemberIndex instance;
    return instance;
}

} // namespace

const AutomationMember* find_member(const std::string& name) {
    const auto found = index().by_name.find(lower(name));
    return found == index().by_name.end() ? nullptr : found->second;
}

const AutomationMember* find_member(int dispid) {
    const auto found = index().by_dispid.find(dispid);
    return found == index().by_dispid.end() ? nullptr : found->second;
}

bool set_member_handler(const char* name, MemberHandler handler) {
    const AutomationMember* member = find_member(std::string(name));
    if (!member)
        return false;
    // Keyed by dispid, so a later handler for the same member replaces the earlier one.
    index().handlers[member->dispid] = std::move(handler);
    return true;
}

const MemberHandler* member_handler(const AutomationMember& member) {
    const auto found = index().handlers.find(member.dispid);
    // An empty function counts as no handler, so callers can invoke what they get without testing
    // it. The pointer holds until clear_member_handlers.
    return found == index().handlers.end() || !found->second ? nullptr : &found->second;
}

void clear_member_handlers() {
    index().handlers.clear();
}

// These words go to clients, both in the type description and in the "is not a long" text of a
// type fault.
const char* arg_type_name(ArgType type) {
    switch (type) {
    case ArgType::Void:
        return "nothing";
    case ArgType::Long:
        return "long";
    case ArgType::Short:
        return "short";
    case ArgType::Double:
        return "double";
    case ArgType::Boolean:
        return "Boolean";
    case ArgType::Text:
        return "text";
    }
    return "?";
}

const char* member_kind_name(MemberKind kind) {
    switch (kind) {
    case MemberKind::Property:
        return "property";
    case MemberKind::IndexedProperty:
        return "indexed property";
    case MemberKind::Method:
        return "method";
    }
    return "?";
}

nlohmann::json member_type_info(const AutomationMember& member) {
    // Made an array from the start so that a member without parameters shows [] and not null.
    nlohmann::json params = nlohmann::json::array();
    for (const MemberParam& param : member.params)
        params.push_back({{"name", param.name}, {"type", arg_type_name(param.type)}});
    nlohmann::json info = {{"name", member.name},
                           {"dispid", member.dispid},
                           {"kind", member_kind_name(member.kind)},
                           {"params", params},
                           {"result", arg_type_name(member.result)},
                           {"help", member.help},
                           {"available", member_handler(member) != nullptr}};
    // Methods get no "access" entry, since they can only be called.
    if (member.kind != MemberKind::Method)
        info["access"] = member.writable ? "read and write" : "read";
    return info;
}

nlohmann::json automation_type_info() {
    nlohmann::json members = nlohmann::json::array();
    for (const AutomationMember& member : automation_rows::all())
        members.push_back(member_type_info(member));
    // The extra braces around OnDone and ProcessID matter: they make "members" and "params" arrays
    // of one object, the same shape that the interface's members have.
    return {
        {"library", {{"name", "QuillonPro"}, {"version", "1.0"}, {"help", "Korvath QuillonPro"}}},
        {"interface", {{"name", "IScriptServer"}, {"members", members}}},
        {"events",
         {{"name", "IEvents"},
          {"members",
           {{{"name", "OnDone"},
             {"dispid", 1},
             {"kind", "method"},
             {"params", {{{"name", "ProcessID"}, {"type", "long"}}}},
             {"result", "nothing"},
             {"help", "Macro/Done"}}}}}},
        {"coclass",
         {{"name", "Tool"},
          {"progid", "QuillonPro.Tool"},
          {"default", "IScriptServer"},
          {"source", "IEvents"}}}};
}
