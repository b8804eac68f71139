#pragma once
// The automation server's protocol: one JSON object per line in each direction.
//
// Requests:  {"id": <any>, "member": "<name>", "kind": "call" | "get" | "put", "args": [...]}
//            {"id": <any>, "kind": "typeinfo"[, "member": "<name>"]}
//            {"id": <any>, "kind": "advise"}   (subscribe to IEvents; nothing fires it)
//            {"id": <any>, "kind": "attach"}   (use the server's shared automation object from
//                                               now on, in place of the connection's own)
//            {"id": <any>, "kind": "quit"}     (the program ends once its clients have gone)
//            {"cancel": <id>}                  (acts as Esc on the running call)
// Answers:   {"id", "result", "error", "warning"[, "message"]} (error and warning:
//            LastErrorNumber and LastWarningNumber after the call; message: the text of the
//            last error the call reported, when it reported one), or {"id", "fault", "message"}
//            when the call was refused before any member ran: "syntax", "unknown", "count", "type",
//            "read-only", "not available". {"id", "progress": "<text>"} lines come during long
//            calls.
//
// Arguments are coerced to the declared types as the platform's automation layer does: a number
// or a text holding one for a long, short or double (rounded half to even for the integers,
// refused when out of range), a number, true/false or "True"/"False" for a Boolean (a number
// counts as true when not 0), anything but an array or object for a text; null is 0, false or
// the empty text. The parser and the coercion are plain functions without state: any thread.

#include "automation/automation_members.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

enum class RequestType : uint8_t { Member, TypeInfo, Advise, Attach, Quit, Cancel, Invalid };

struct AutomationRequest {
    RequestType type = RequestType::Invalid;
    nlohmann::json id;
    std::string member;
    MemberAccess access = MemberAccess::Call;
    nlohmann::json args = nlohmann::json::array();
    // Invalid: why.
    std::string problem;
};

// The longest request line the server reads; a longer one is refused and the connection closed.
constexpr size_t k_max_request_line = 1 << 20;

AutomationRequest parse_request_line(std::string_view line);

// The value converted to `type` (Void takes only null), or nothing when it does not convert.
std::optional<nlohmann::json> coerce_argument(const nlohmann::json& value, ArgType type);

// A member request checked against the table: the member, the access and the coerced
// arguments, or the fault answer.
struct PreparedCall {
    const AutomationMember* member = nullptr;
    MemberAccess access = MemberAccess::Call;
    std::vector<nlohmann::json> args;
    nlohmann::json fault; // null when the call may run
};

PreparedCall prepare_call(const AutomationRequest& request);

nlohmann::json fault_answer(const nlohmann::json& id, const char* fault,
                            const std::string& message);
nlohmann::json progress_answer(const nlohmann::json& id, const std::string& text);
// True for the interface's failure answers that no success gives: "?" from a method or an
// indexed property, -1 or false from a method.
bool is_failure_answer(const nlohmann::json& result, const AutomationMember& member);

// Runs a prepared call on the calling (user-interface) thread with `server` as the running
// object and answers it: the result with the two last numbers, or the "not available" fault
// when the member's owner is not in this run. Whatever the handler throws is reported as the
// command entries report it, and the member's answer is then null.
// A member that reports an error without a number, or answers the failure value of its result
// type ("?" for a method's or an indexed property's text, -1 for a method's number, false for a
// method's Boolean) without reporting one, leaves error 42 with its text.
class CScriptServer;
nlohmann::json run_prepared_call(const nlohmann::json& id, const PreparedCall& call,
                                 CScriptServer& server);
