// libFuzzer target of the automation server's requests: the input is split into lines, each
// read as a request line, checked against the member table (its arguments coerced to the
// declared types) and, as a client's option list, split and read with a keyword table under a
// separator the first byte chooses. Each line is also read as the text arguments of the display
// and rendering members (number lists, points, Frame and Marker texts, RenderBitmap's board
// layers, Grid option lists, ListDCodes' shape word) and, split at '|', as the stencil members'
// arguments. Every answer
// must be a JSON object that serialises; a coerced argument must have its declared type; a frame
// read must be in order; a grid spacing stays at least 1; nothing may crash or hang.

#include "automation/CScriptServer.h"
#include "automation/automation_request.h"
#include "automation/display_member_text.h"
#include "automation/query_members.h"
#include "automation/render_members.h"
#include "automation/script_args.h"
#include "automation/selection_members.h"
#include "automation/stencil_members.h"
#include "fuzz/fuzz_input.h"
#include "stencil/stencil_model.h"
#include "view/SCREEN_GRID.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

void check_type(const nlohmann::json& value, ArgType type) {
    bool ok = false;
    switch (type) {
    case ArgType::Void:
        ok = value.is_null();
        break;
    case ArgType::Long:
    case ArgType::Short:
        ok = value.is_number_integer();
        break;
    case ArgType::Double:
        ok = value.is_number();
        break;
    case ArgType::Boolean:
        ok = value.is_boolean();
        break;
    case ArgType::Text:
        ok = value.is_string();
        break;
    }
    if (!ok)
        std::abort();
}

// The line as the text arguments of the stencil members, split at '|': a model either is
// refused or holds normal value texts of at most 14 characters and counts in range.
void check_stencil_arguments(const std::string& line, uint8_t selector) {
    std::vector<std::string> a;
    size_t from = 0;
    for (int i = 0; i < 7; ++i) {
        const size_t bar = line.find('|', from);
        a.push_back(line.substr(std::min(from, line.size()),
                                bar == std::string::npos ? std::string::npos : bar - from));
        from = bar == std::string::npos ? line.size() + 1 : bar + 1;
    }
    const bool flag = selector & 1;
    const long n = long(selector % 7);
    STENCIL_MODEL m;
    bool ok = false;
    switch (selector % 5) {
    case 0:
        ok = stencil_homebase_model(m, a[0].c_str(), a[1].c_str(), flag, a[2].c_str(),
                                    a[3].c_str(), a[4].c_str());
        break;
    case 1:
        ok = stencil_inverted_homebase_model(m, a[0].c_str(), a[1].c_str(), a[2].c_str(), flag,
                                             a[3].c_str(), a[4].c_str(), a[5].c_str());
        break;
    case 2:
        ok = stencil_windows_model(m, a[0].c_str(), n, n + 1, a[1].c_str(), a[2].c_str(),
                                   a[3].c_str(), a[4].c_str());
        if (ok && (m.options.segments_x < 1 || m.options.gap < 1))
            std::abort();
        break;
    case 3:
        ok = stencil_dcode_model(m, n, a[0].c_str(), a[1].c_str());
        break;
    default:
        ok = stencil_component_model(m, a[0].c_str(), a[1].c_str());
        break;
    }
    if (!ok)
        return;
    for (const CString& v : m.options.reduce_expand)
        if (v.GetLength() > k_stencil_value_max)
            std::abort();
    if (m.options.radius < 0)
        std::abort();
}

// The line as ListDCodes' shape word ("Sel...", "Any", a shape letter) over the empty job, on a
// layer the selector chooses (300 is refused): the answer is "?" or a list of D-code ranges.
void check_list_dcodes(const std::string& line, uint8_t selector) {
    static const bool installed = [] {
        install_query_automation_members();
        return true;
    }();
    (void)installed;
    CScriptServer server;
    const long layer = selector % 4 == 0 ? 300 : long(selector % 3);
    const AutomationRequest parsed = parse_request_line(
        nlohmann::json{{"id", 1}, {"member", "ListDCodes"}, {"args", {line, layer}}}.dump(
            -1, ' ', false, nlohmann::json::error_handler_t::replace));
    const PreparedCall call = prepare_call(parsed);
    if (!call.fault.is_null())
        return;
    const nlohmann::json answer = run_prepared_call(parsed.id, call, server);
    if (!answer.is_object())
        std::abort();
    const auto result = answer.find("result");
    if (result == answer.end() || !result->is_string())
        return;
    const std::string text = result->get<std::string>();
    if (text != "?" && text.find_first_not_of("0123456789-, ") != std::string::npos)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    prepare_fuzz_run();
    if (size == 0)
        return 0;
    const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    size_t start = 0;
    while (start <= input.size()) {
        size_t end = input.find('\n', start);
        if (end == std::string_view::npos)
            end = input.size();
        const std::string_view line = input.substr(start, end - start);
        const AutomationRequest request = parse_request_line(line);
        if (request.type == RequestType::Member) {
            const PreparedCall call = prepare_call(request);
            if (call.fault.is_null()) {
                const auto& params = call.member->params;
                for (size_t i = 0; i < call.args.size(); ++i)
                    check_type(call.args[i],
                               i < params.size() ? params[i].type : call.member->result);
            } else if (!call.fault.is_object()) {
                std::abort();
            }
            call.fault.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        }
        const std::string text(line);
        const std::vector<double> numbers = parse_number_list(text);
        if (numbers.size() > text.size() + 1)
            std::abort();
        lPOINT point;
        if (parse_user_point(text, point) && numbers.size() != 2)
            std::abort();
        const lRECT old(-1000, -1000, 5000, 3000);
        lRECT frame;
        if (frame_from_text(text, old, frame) && (frame.xmin > frame.xmax || frame.ymin > frame.ymax))
            std::abort();
        if (is_marker_off_text(text) && text.size() > 3)
            std::abort();
        if (render_bitmap_planes(text.c_str(), data[0]) > text.size() + 1)
            std::abort();
        check_stencil_arguments(text, data[0]);
        check_list_dcodes(text, data[0]);
        apply_grid_text(text);
        if (g_screen_grid.spacing_setting.x < 1 || g_screen_grid.spacing_setting.y < 1)
            std::abort();
        for (const ArgType type :
             {ArgType::Long, ArgType::Short, ArgType::Double, ArgType::Boolean, ArgType::Text}) {
            if (const auto value = coerce_argument(nlohmann::json(std::string(line)), type))
                check_type(*value, type);
        }
        start = end + 1;
    }
    CScriptServer server;
    server.csv_separator = std::string(1, static_cast<char>(data[0]));
    ScriptServerScope scope(server);
    int items = 0;
    script_text_arg(
        std::string(input), {"Left", "Right", "Metric", "Leading", "DCode"},
        [&](const OptionItem& item, int key) {
            ++items;
            if (item.key.empty() || key < 0 || key > 4)
                std::abort();
            return item.value != "9";
        },
        data[0] & 1);
    return 0;
}
