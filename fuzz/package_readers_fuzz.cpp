// libFuzzer target of the package and component readers: the first byte chooses the reader and
// the rest is its input: 0 the package file (one KRVProto::Packages), 1 the package text file
// (ODB++ EDA package records, written back when read), 2 a KiCad footprint file, 3 a
// pick-and-place file imported into an emptied job, 4 an ODB++ components file. A malformed or
// hostile input ends with an error text; nothing may crash, hang or grow without bound.

#include "components/ComponentInfo.h"
#include "components/FootprintFile.h"
#include "components/PackageStore.h"
#include "components/odb_components.h"
#include "components/pick_and_place.h"
#include "foundation/IErrorMessages.h"
#include "fuzz/empty_job_fuzz.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

class QUIET : public KRV::IErrorMessages {
public:
    bool Warning(const char*, bool, const char*, ...) override { return true; }
    void Error(const char*, ...) override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    prepare_empty_job_fuzz_run();
    KRV::g_packages.clear();
    const int reader = data[0] % 5;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    try {
        switch (reader) {
        case 0: {
            KRV::PackageStore store;
            store.read_proto(text.data(), text.size());
            break;
        }
        case 1: {
            KRV::PackageStore store;
            std::istringstream in(text);
            store.read_odb_stream(in);
            std::ostringstream out;
            store.write_odb_stream(out, "fuzz");
            break;
        }
        case 2: {
            std::istringstream in(text);
            KRV::read_kicad_module(in);
            break;
        }
        case 3: {
            FuzzInputFile input(data + 1, size - 1, "input.krvpnp");
            std::vector<CString> missing;
            KRV::import_pick_and_place(input.path().c_str(), &missing);
            break;
        }
        default: {
            FuzzInputFile input(data + 1, size - 1, "components");
            QUIET messages;
            KRV::read_odb_components(input.path().c_str(),
                                     [](KRV::ComponentInfo* c) { delete c; }, {{0, 0}}, messages);
            break;
        }
        }
    } catch (const std::exception&) {
        // A refused input: the readers report by throwing.
    }
    KRV::g_packages.clear();
    return 0;
}
