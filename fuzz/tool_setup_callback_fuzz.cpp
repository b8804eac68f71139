// libFuzzer target of the tool-setup text protocol's parsers: the first input byte chooses the
// operation (code 1, tool lines; code 6, a renumbering "start|tool|..."), the rest is its
// argument. Every reply must be "OK ..." or "Error: ...", every tool stays a valid table entry,
// and a code-1 list fed back unchanged afterwards must leave the table as it is.

#include "database/TOOL_TABLE.h"
#include "export/tool_setup_callback.h"
#include "fuzz/fuzz_input.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    prepare_fuzz_run();
    if (size == 0)
        return 0;
    g_tool_table.reset();
    const int code = (data[0] & 1) ? 6 : 1;
    const std::string argument(reinterpret_cast<const char*>(data + 1), size - 1);
    const CString reply = tool_setup_callback(code, argument.c_str());
    if (std::strncmp(reply.GetString(), "OK ", 3) != 0 &&
        std::strncmp(reply.GetString(), "Error: ", 7) != 0)
        std::abort();
    for (int t = 1; t < TOOL_TABLE::k_tools; ++t)
        if (g_tool_table.types[t] > k_tool_rout || g_tool_table.diameters[t] < 0 ||
            g_tool_table.diameters[t] > 1000000000)
            std::abort();
    // The list as the form reads it, fed back: nothing changes.
    std::string list = tool_setup_callback(0, "").GetString();
    const size_t last = list.rfind("\r\n");
    list = list.substr(0, last);
    for (size_t at = 0; (at = list.find("\r\n", at)) != std::string::npos;)
        list.replace(at, 2, "\n");
    if (tool_setup_callback(1, list.c_str()) != "OK ")
        std::abort();
    return 0;
}
