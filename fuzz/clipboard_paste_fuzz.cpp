// libFuzzer target of Edit > Paste: every input is the clipboard's block of copied elements,
// pasted into a small job (one pad and one trace on layer 1). A paste that fails must leave the
// job's elements as they were. Message boxes are answered with their default button and shown
// nowhere.

#include "database/ELEMENT_TABLE.h"
#include "database/element_clipboard.h"
#include "database/job_state_services.h"
#include "database/selection_moves.h"
#include "database/undo_recording.h"
#include "foundation/messages.h"
#include "platform/HeadlessMessageSink.h"
#include "tests/support/database_pads_and_traces.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

std::vector<uint8_t> g_block;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static HeadlessMessageSink sink{nullptr};
    static bool started = [] {
        start_headless_job_database(sink);
        CLIPBOARD_ACCESS& access = clipboard_access();
        access.get_elements = [](std::vector<uint8_t>& block) {
            block = g_block;
            return true;
        };
        return true;
    }();
    (void)started;
    sink.boxes.clear();
    build_pads_and_traces_job(0, 1, 1, 1);
    clear_undo();
    g_block.assign(data, data + size);
    const int before = ELEMENT_TABLES[0].count_elements();
    const int pasted = paste_elements_from_clipboard(300, 400);
    const int after = ELEMENT_TABLES[0].count_elements() + ELEMENT_TABLES[1].count_elements();
    if (pasted < 0 ? after != before : after != before + pasted)
        std::abort();
    if (!ELEMENT_TABLES[2].empty() || !ELEMENT_TABLES[3].empty())
        std::abort();
    return 0;
}
