// libFuzzer target of the design-rule violation files: every input is loaded as a violations
// file (replacing and adding) and read as a short-circuit point file, in English and metric
// databases, and the points written back as an extraction writes them must read back the same;
// it is also read as the vector engine's parameter file with its outcome, which must be removed
// after reading and accepted only with a message starting "Success".
// Every record kept must have a code of 0 to 18, a board layer of 0 to 255 and
// coordinates inside the coordinate limits; a failed load must leave the list it would have
// replaced; every point must lie inside the limits. Nothing may crash or hang.

#include "analyses/drc/drc_violations.h"
#include "analyses/drc/vector_result.h"
#include "fuzz/fuzz_input.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <strings.h>
#include <vector>

namespace {

constexpr int32_t k_limit = 1000000000;

bool in_limits(int32_t v) {
    return v >= -k_limit && v <= k_limit;
}

void check_list() {
    for (const CDRCViolation& v : g_drc_violations.items)
        if (v.code < 0 || v.code > 18 || v.board_layer < 0 || v.board_layer > 255 ||
            !in_limits(v.x1) || !in_limits(v.y1) || !in_limits(v.x2) || !in_limits(v.y2) ||
            !in_limits(v.x1b) || !in_limits(v.y1b) || !in_limits(v.x2b) || !in_limits(v.y2b) ||
            !in_limits(v.distance) || v.has_second > 1)
            std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    prepare_fuzz_run();
    const FuzzInputFile input(data, size, "errors.txt");
    for (const int unit : {k_unit_mil, k_unit_mm}) {
        set_display_unit(unit);
        g_drc_violations.clear();
        CDRCViolation kept;
        kept.code = 1;
        kept.x1 = 12345;
        g_drc_violations.items.push_back(kept);
        if (!read_drc_violations_file(input.path().c_str(), false) &&
            (g_drc_violations.size() != 1 ||
             std::memcmp(&g_drc_violations.items[0], &kept, sizeof kept) != 0))
            std::abort();
        check_list();
        read_drc_violations_file(input.path().c_str(), true);
        check_list();
        std::vector<std::pair<int32_t, int32_t>> points;
        read_short_circuit_points(input.path().c_str(), points);
        for (const auto& [x, y] : points)
            if (!in_limits(x) || !in_limits(y))
                std::abort();
        // What was read is written as a netlist extraction writes it and reads back the same.
        const std::string copy = input.path() + ".sct";
        std::vector<std::pair<int32_t, int32_t>> back;
        if (!write_short_circuit_points(copy.c_str(), "fuzz", points) ||
            !read_short_circuit_points(copy.c_str(), back) || back != points)
            std::abort();
        std::remove(copy.c_str());
    }
    g_drc_violations.clear();
    // Last, since reading the outcome removes the file.
    CString message;
    const bool success =
        read_vector_result(CString(input.path().c_str()), "NET", "NETLIST", message);
    if (std::filesystem::exists(input.path()) ||
        (success && strncasecmp(message.GetString(), "Success", 7) != 0))
        std::abort();
    return 0;
}
