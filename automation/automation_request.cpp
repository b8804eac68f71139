/*
 * Takes a client's request from a line of text to a JSON answer in three steps. parse_request_line
 * checks the form, prepare_call finds the member and coerces the arguments to its declared types,
 * and run_prepared_call runs the handler. The first two refuse by filling `problem` or `fault`, so
 * a caller must look at these before going on. Once a handler has run, failure is reported by the
 * "error" number instead, taken from the shared error and status globals, which is why calls must
 * not overlap.
 */
#include "automation/automation_request.h"

#include "automation/CScriptServer.h"
#include "foundation/error_count.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale.h>
#include <strings.h>

namespace {

using json = nlohmann::json;

bool blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// A number text as the platform reads one: blanks around it allowed, nothing else after it,
// the C locale whatever the process's locale.
std::optional<double> number_from_text(const std::string& text) {
    size_t first = 0;
    while (first < text.size() && blank(text[first]))
        ++first;
    size_t last = text.size();
    while (last > first && blank(text[last - 1]))
        --last;
    // Blank text is no number, although null counts as 0 in as_number.
    if (first == last)
        return std::nullopt;
    const std::string body = text.substr(first, last - first);
    // Hexadecimal, infinities and NaN texts are not numbers to a client.
    for (const char c : body) {
        // This stops "0x10", "inf" and "nan", which strtod would accept. Text such as "e5" gets
        // through and is refused below, where no digits are read.
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.' ||
              c == 'e' || c == 'E'))
            return std::nullopt;
    }
    // Made once and kept for the whole run. In a process locale with a decimal comma, plain strtod
    // would stop at the dot of "1.5".
    static const locale_t c_locale = newlocale(LC_NUMERIC_MASK, "C", nullptr);
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it, so an old ERANGE would refuse a
    // good number.
    errno = 0;
    const double value = strtod_l(body.c_str(), &end, c_locale);
    // The whole body must be used: "1-2" stops after the 1 and is refused. "1e999" is refused for
    // its range.
    if (end != body.c_str() + body.size() || errno == ERANGE || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Null reads as 0 and true as -1, the Visual Basic value, so a long parameter given true receives
// -1. Arrays and objects have no number.
std::optional<double> as_number(const json& value) {
    if (value.is_null())
        return 0.0;
    if (value.is_boolean())
        return value.get<bool>() ? -1.0 : 0.0;
    if (value.is_number()) {
        const double number = value.get<double>();
        if (!std::isfinite(number))
            return std::nullopt;
        return number;
    }
    if (value.is_string())
        return number_from_text(value.get<std::string>());
    return std::nullopt;
}

std::optional<json> as_integer(const json& value, double low, double high) {
    if (value.is_number_integer()) {
        // The parser stores non-negative integers as unsigned. They are compared before any signed
        // conversion, because a value above the int64 range would turn negative there. The lower
        // limit needs no test, as both callers pass a negative one.
        if (value.is_number_unsigned()) {
            const auto number = value.get<uint64_t>();
            if (number > static_cast<uint64_t>(high))
                return std::nullopt;
            return json(static_cast<long>(number));
        }
        const auto number = value.get<int64_t>();
        if (number < low || number > high)
            return std::nullopt;
        return json(static_cast<long>(number));
    }
    const std::optional<double> number = as_number(value);
    if (!number)
        return std::nullopt;
    // The range is tested after rounding: for a short, 32767.4 becomes 32767 and fits, while
    // 32767.5 becomes 32768 and is refused. Halves go to the even neighbour, so 2.5 gives 2 and
    // 3.5 gives 4.
    const double rounded = std::nearbyint(*number); // half to even in the default rounding
    if (rounded < low || rounded > high)
        return std::nullopt;
    return json(static_cast<long>(rounded));
}

std::string text_of_number(double number) {
    char text[40];
    // Whole numbers below 1e15 print without an exponent, so 12.0 gives "12". From 1e15 on, and
    // for fractions, 15 significant digits are kept: 1e15 gives "1e+15".
    if (number == std::floor(number) && std::fabs(number) < 1e15)
        std::snprintf(text, sizeof text, "%.0f", number);
    else
        std::snprintf(text, sizeof text, "%.15g", number);
    return text;
}

std::optional<MemberAccess> access_of(const std::string& kind) {
    if (strcasecmp(kind.c_str(), "call") == 0)
        return MemberAccess::Call;
    if (strcasecmp(kind.c_str(), "get") == 0)
        return MemberAccess::Get;
    if (strcasecmp(kind.c_str(), "put") == 0)
        return MemberAccess::Put;
    return std::nullopt;
}

} // namespace

AutomationRequest parse_request_line(std::string_view line) {
    AutomationRequest request;
    // Tested before parsing, so an overlong line costs no parse; a line of exactly the limit
    // passes.
    if (line.size() > k_max_request_line) {
        request.problem = "the request line is too long";
        return request;
    }
    // With exceptions switched off, bad JSON comes back as a discarded value; an empty line ends
    // here too.
    const json object = json::parse(line.begin(), line.end(), nullptr, false);
    if (object.is_discarded() || !object.is_object()) {
        request.problem = "a request is one JSON object on one line";
        return request;
    }
    // Cancel wins over all other fields: {"cancel": 7, "member": "X"} calls nothing, and 7 is the
    // id of the call to stop. Each field is looked for with contains first, because operator[] on
    // a const object requires the key to exist.
    if (object.contains("cancel")) {
        request.type = RequestType::Cancel;
        request.id = object["cancel"];
        return request;
    }
    if (object.contains("id"))
        request.id = object["id"];
    if (request.id.is_object() || request.id.is_array()) {
        // The refused id is dropped, so a fault answer built from this request carries null.
        request.id = nullptr;
        request.problem = "\"id\" must be a number, a text or null";
        return request;
    }
    // A request without "kind" is a call, so {"member": "X"} is enough.
    std::string kind = "call";
    if (object.contains("kind")) {
        if (!object["kind"].is_string()) {
            request.problem = "\"kind\" must be a text";
            return request;
        }
        kind = object["kind"].get<std::string>();
    }
    // Read before the kind is examined, so a typeinfo request can carry a member name; only the
    // member kinds insist on one.
    if (object.contains("member")) {
        if (!object["member"].is_string()) {
            request.problem = "\"member\" must be a text";
            return request;
        }
        request.member = object["member"].get<std::string>();
    }
    if (strcasecmp(kind.c_str(), "typeinfo") == 0) {
        request.type = RequestType::TypeInfo;
        return request;
    }
    if (strcasecmp(kind.c_str(), "advise") == 0) {
        request.type = RequestType::Advise;
        return request;
    }
    if (strcasecmp(kind.c_str(), "attach") == 0) {
        request.type = RequestType::Attach;
        return request;
    }
    if (strcasecmp(kind.c_str(), "quit") == 0) {
        request.type = RequestType::Quit;
        return request;
    }
    const std::optional<MemberAccess> access = access_of(kind);
    if (!access) {
        request.problem = "unknown kind \"" + kind + "\"";
        return request;
    }
    if (request.member.empty()) {
        request.problem = "\"member\" is missing";
        return request;
    }
    if (object.contains("args")) {
        // Only an array will do, because prepare_call matches arguments to parameters by position.
        if (!object["args"].is_array()) {
            request.problem = "\"args\" must be an array";
            return request;
        }
        request.args = object["args"];
    }
    // Set after the last check, so a request of type Member made here has a name and a valid
    // access.
    request.access = *access;
    request.type = RequestType::Member;
    return request;
}

std::optional<json> coerce_argument(const json& value, ArgType type) {
    // Refused for every type at once, which leaves the cases below with only null, Booleans,
    // numbers and texts.
    if (value.is_array() || value.is_object() || value.is_binary())
        return std::nullopt;
    switch (type) {
    case ArgType::Void:
        if (value.is_null())
            return json(nullptr);
        return std::nullopt;
    case ArgType::Long:
        return as_integer(value, std::numeric_limits<int32_t>::min(),
                          std::numeric_limits<int32_t>::max());
    case ArgType::Short:
        return as_integer(value, std::numeric_limits<int16_t>::min(),
                          std::numeric_limits<int16_t>::max());
    case ArgType::Double: {
        const std::optional<double> number = as_number(value);
        if (!number)
            return std::nullopt;
        // Stored as a floating-point value even when the client sent an integer.
        return json(*number);
    }
    case ArgType::Boolean: {
        // These two words come first because as_number would refuse them. Other texts must be
        // numbers: "0" is false, "2" is true and "yes" is refused. Null is false.
        if (value.is_string()) {
            const std::string text = value.get<std::string>();
            if (strcasecmp(text.c_str(), "true") == 0)
                return json(true);
            if (strcasecmp(text.c_str(), "false") == 0)
                return json(false);
        }
        const std::optional<double> number = as_number(value);
        if (!number)
            return std::nullopt;
        return json(*number != 0.0);
    }
    case ArgType::Text:
        if (value.is_null())
            return json("");
        if (value.is_string())
            return value;
        if (value.is_boolean())
            return json(value.get<bool>() ? "True" : "False");
        // Only numbers get this far. They pass through double, so a long integer such as
        // 1234567890123456789 becomes "1.23456789012346e+18".
        return json(text_of_number(value.get<double>()));
    }
    return std::nullopt;
}

// A fault carries no "result" or "error", which tells the client that the member's handler did not
// run.
json fault_answer(const json& id, const char* fault, const std::string& message) {
    return {{"id", id}, {"fault", fault}, {"message", message}};
}

json progress_answer(const json& id, const std::string& text) {
    return {{"id", id}, {"progress", text}};
}

// Member and access are filled only after every check has passed. A type fault can leave the
// arguments before the bad one in `args`, so these mean nothing when `fault` is set.
PreparedCall prepare_call(const AutomationRequest& request) {
    PreparedCall call;
    const AutomationMember* member = find_member(request.member);
    if (!member) {
        call.fault =
            fault_answer(request.id, "unknown", "No member is named \"" + request.member + "\"");
        return call;
    }
    // Evens out the access, so that handlers see Call for methods only and Get or Put for
    // properties only.
    MemberAccess access = request.access;
    // A method is called whichever way it is reached; a property is read by a call.
    if (member->kind == MemberKind::Method) {
        if (access == MemberAccess::Put) {
            call.fault =
                fault_answer(request.id, "read-only",
                             std::string(member->name) + " is a method: it cannot be written");
            return call;
        }
        access = MemberAccess::Call;
    } else if (access == MemberAccess::Call) {
        access = MemberAccess::Get;
    }
    if (access == MemberAccess::Put && !member->writable) {
        call.fault =
            fault_answer(request.id, "read-only", std::string(member->name) + " is read-only");
        return call;
    }
    // The expected arguments in order. An indexed property with one long index and a double value
    // expects {Long} for a read and {Long, Double} for a write.
    std::vector<ArgType> types;
    for (const MemberParam& param : member->params)
        types.push_back(param.type);
    if (access == MemberAccess::Put)
        types.push_back(member->result);
    // The count must match exactly: no parameter is optional and none is filled in.
    if (request.args.size() != types.size()) {
        call.fault =
            fault_answer(request.id, "count",
                         std::string(member->name) + " takes " + std::to_string(types.size()) +
                             " argument(s), not " + std::to_string(request.args.size()));
        return call;
    }
    for (size_t i = 0; i < types.size(); ++i) {
        std::optional<json> value = coerce_argument(request.args[i], types[i]);
        if (!value) {
            // Past the declared parameters only the value of a put is left; the test also keeps
            // params[i] within its range.
            const bool is_value = i >= member->params.size();
            const std::string name = is_value ? "the value" : member->params[i].name;
            call.fault =
                fault_answer(request.id, "type",
                             std::string(member->name) + ": " + name + " " +
                                 request.args[i].dump() + " is not a " + arg_type_name(types[i]));
            return call;
        }
        call.args.push_back(std::move(*value));
    }
    call.member = member;
    call.access = access;
    return call;
}

bool is_failure_answer(const json& result, const AutomationMember& member) {
    const bool method = member.kind == MemberKind::Method;
    // A plain property may read "?" (no current net, say); a method or an indexed property
    // answers it only when it cannot answer.
    if (result.is_string())
        return member.kind != MemberKind::Property && result.get<std::string>() == "?";
    // A property may hold -1 or false (a coordinate, a setting); a method's count, size or
    // number never answers -1, nor a method of the Boolean kind false, but for a failure.
    if (method && result.is_boolean())
        return !result.get<bool>();
    // Compared as double, so an integer -1 and -1.0 count alike.
    if (method && result.is_number())
        return result.get<double>() == -1.0;
    return false;
}

// The call must come from prepare_call without a fault, since its member is dereferenced at once.
json run_prepared_call(const json& id, const PreparedCall& call, CScriptServer& server) {
    const MemberHandler* handler = member_handler(*call.member);
    if (!handler)
        return fault_answer(id, "not available",
                            std::string(call.member->name) + " is not available in this run");
    // Lasts until this function returns, so the object is still the current one while a failure is
    // reported below.
    ScriptServerScope scope(server);
    AutomationCall invocation{*call.member, call.access, call.args, server};
    json result;
    // Taken before the handler runs; afterwards a different count means that this call showed an
    // error.
    const unsigned errors_before = g_errors_shown;
    // A copy, because the call may replace the global text.
    const std::string status_before = g_status_text.GetString();
    const bool ok = run_guarded([&] { result = (*handler)(invocation); });
    if (!ok)
        result = nullptr;
    // A member that showed an error without a number still failed: the client learns it from
    // LastErrorNumber like any other failure. So did one that answered the interface's failure
    // value of its type ("?" for a text, -1 for a method's number, false for a method's
    // Boolean) without an error: the warning it gave, if any, says why.
    if (g_last_error_code == 0 && g_errors_shown != errors_before) {
        g_last_error_code = k_unnumbered_error;
    } else if (g_last_error_code == 0 && ok && call.access != MemberAccess::Put &&
               is_failure_answer(result, *call.member)) {
        static constexpr std::string_view k_warning = "WARNING: ";
        const std::string status = g_status_text.GetString();
        // A status that did not change is taken as left over from before the call. "WARNING: no
        // net" set during the call gives "X failed: no net"; without a new warning, a result of -1
        // gives "X failed: it answered -1".
        const std::string why = status != status_before && status.starts_with(k_warning)
                                    ? status.substr(k_warning.size())
                                    : "it answered " + result.dump();
        report_error(k_unnumbered_error,
                     (std::string(call.member->name) + " failed: " + why).c_str());
    }
    // Cleared only now, because the failure test above needs the handler's own result. Whatever a
    // put handler returns is not sent.
    if (call.access == MemberAccess::Put || call.member->result == ArgType::Void)
        result = nullptr;
    // The codes are read after the failure handling, so a number set there reaches the client.
    json answer = {{"id", id},
                   {"result", result},
                   {"error", g_last_error_code},
                   {"warning", g_last_warning_code}};
    // Without the count test, the text of an earlier call's error would go out with this answer.
    if (g_errors_shown != errors_before && !g_last_error_text.IsEmpty())
        answer["message"] = g_last_error_text.GetString();
    return answer;
}
