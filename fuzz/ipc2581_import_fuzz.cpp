// libFuzzer target of the IPC-2581 reader: every input is read as a document held in memory into
// an emptied job from layer 1, the step list answered with the first step, with small limits on
// step nesting and placements so that repeated steps cannot make the run slow. Faults end in a
// reported error; nothing may crash, hang or leave a step-and-repeat path behind.

#include "components/PackageStore.h"
#include "database/element_walks.h"
#include "foundation/IUserMessages.h"
#include "foundation/exceptions.h"
#include "fuzz/empty_job_fuzz.h"
#include "importers/ipc2581/IPC2581_READER.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>

namespace {

class FuzzMessages : public KRV::IUserMessages {
public:
    void Warning(bool, const char*, const char*, ...) override {}
    void Error(const char*, ...) override { throw std::domain_error("domain_error"); }
    void Progress(const char*, ...) override {}
    IProgressDialog* ProgressWindow() override { return nullptr; }
    CString Choose(const CString&, const std::vector<CString>& choices) override {
        return choices.empty() ? CString() : choices.front();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    prepare_empty_job_fuzz_run();
    KRV::g_packages.clear();
    FuzzMessages messages;
    IPC2581_READER reader;
    reader.limits.max_step_depth = 8;
    reader.limits.max_step_placements = 200;
    try {
        reader.read_buffer(data, size, "input.xml", 1, &messages);
    } catch (const std::domain_error&) {
    } catch (const KRV_EXC_BASE&) {
    }
    if (!SR_STACK_ARRAY.empty())
        std::abort();
    return 0;
}
