#pragma once
// The member table of the automation interface `IScriptServer`: every member once, with its
// name, dispid, kind (property, indexed property, method), parameter names and types, result
// type, help text and the handler that runs it. The rows are fixed data (member_rows.cpp); the
// handlers join as their owners start (`set_member_handler`). A member without a handler
// answers the "not available" fault, never success.
//
// Lookups are case-insensitive by name and exact by dispid. The type description (library
// "QuillonPro" 1.0, `IScriptServer`, `IEvents.OnDone` dispid 1, coclass `Tool`) is built from
// the rows. The table is built on first use and read-only afterwards; handlers are set on the
// user-interface thread before the server starts (or by tests).

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

enum class MemberKind : uint8_t { Property, IndexedProperty, Method };
enum class ArgType : uint8_t { Void, Long, Short, Double, Boolean, Text };

struct MemberParam {
    const char* name;
    ArgType type;
};

struct AutomationMember {
    const char* name;
    int dispid;
    MemberKind kind;
    // The property's value type, or the method's result (Void: nothing).
    ArgType result;
    // Properties only: a put is allowed.
    bool writable;
    // The method's parameters, or the indexed property's index parameters.
    std::vector<MemberParam> params;
    const char* help;
};

// How a member is reached: a property read, a property write, a method call.
enum class MemberAccess : uint8_t { Get, Put, Call };

class CScriptServer;

// One call as a handler sees it: the arguments already coerced to the declared types (for a put
// the index arguments, then the value last).
struct AutomationCall {
    const AutomationMember& member;
    MemberAccess access;
    std::vector<nlohmann::json> args;
    CScriptServer& server;

    long arg_long(size_t i) const { return args.at(i).get<long>(); }
    double arg_double(size_t i) const { return args.at(i).get<double>(); }
    bool arg_bool(size_t i) const { return args.at(i).get<bool>(); }
    std::string arg_text(size_t i) const { return args.at(i).get<std::string>(); }
    bool is_put() const { return access == MemberAccess::Put; }
    // The value of a put (the last argument).
    const nlohmann::json& value() const { return args.back(); }
};

// A handler returns the result (null for nothing). It reports failures as the members do,
// through the message functions, and never throws to the client; the dispatcher still catches
// what escapes.
using MemberHandler = std::function<nlohmann::json(AutomationCall&)>;

namespace automation_rows {
// Every row in dispid order.
const std::vector<AutomationMember>& all();
} // namespace automation_rows

// The member by name (any case) or by dispid; null when there is none.
const AutomationMember* find_member(const std::string& name);
const AutomationMember* find_member(int dispid);

// Joins a handler to its row; false (nothing changed) when no member has that name.
bool set_member_handler(const char* name, MemberHandler handler);
// The handler of the row; null while its owner is not in this run.
const MemberHandler* member_handler(const AutomationMember& member);
// Forgets every handler (tests).
void clear_member_handlers();

const char* arg_type_name(ArgType type);
const char* member_kind_name(MemberKind kind);

// The type description of the library, the two interfaces and the coclass, every member with
// its dispid, kind, parameters, result, access and help text.
nlohmann::json automation_type_info();
// One member's description (as in automation_type_info) with whether a handler is joined.
nlohmann::json member_type_info(const AutomationMember& member);
