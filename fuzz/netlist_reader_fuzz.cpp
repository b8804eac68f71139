// libFuzzer target of the netlist reader: every input is read as an IPC-D-356 net file in the
// three passes (survey, build, net info) into a sink that checks what arrives: layers within
// 0..255, coordinates within +/-1e9, ends of net-info segments in order. Faults end in error 62
// or a refused warning; nothing may crash or hang.

#include "database/PROP_REGISTRY.h"
#include "database/net_names.h"
#include "foundation/NAME_ID_MAP.h"
#include "foundation/exceptions.h"
#include "fuzz/empty_job_fuzz.h"
#include "importers/NETLIST_READER.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void check_point(int32_t x, int32_t y) {
    if (x < -1000000000 || x > 1000000000 || y < -1000000000 || y > 1000000000)
        abort();
}

class CheckingSink : public INetlistSink {
public:
    void collect_aperture(NETLIST_READER& r) override {
        if (r.aperture.shape > k_shape_none)
            abort();
    }
    void add_netlist_feature(NETLIST_READER& r, bool) override {
        check_point(r.element.x1, r.element.y1);
        check_point(r.element.x2, r.element.y2);
    }
    void add_net_element(NETLIST_READER& r, bool trace) override {
        const NET_EL& e = r.element;
        check_point(e.x1, e.y1);
        check_point(e.x2, e.y2);
        if (trace && (e.x2 < e.x1 || (e.x2 == e.x1 && e.y2 < e.y1)))
            abort();
    }
    void describe_layer(NETLIST_READER&, int access, int, const CString&) override {
        if (access < 0 || access > 255)
            abort();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    prepare_empty_job_fuzz_run();
    g_net_table.clear();
    register_special_nets();
    g_prop_registry.clear();
    CheckingSink sink;
    NETLIST_READER reader;
    reader.open_text(std::string(reinterpret_cast<const char*>(data), size), "'fuzz.ipc'");
    reader.nc_rename_counter = size % 2;
    std::vector<CString> nnames;
    std::vector<NETLIST_TEST_POINT> upper;
    std::vector<NETLIST_TEST_POINT> lower;
    for (NetlistPass pass : {NetlistPass::survey, NetlistPass::build, NetlistPass::net_info}) {
        reader.rewind();
        try {
            reader.read_netlist_records(pass, 0, 1, sink, &nnames, &upper, &lower);
        } catch (const KRV_EXC_BASE&) {
        }
    }
    return 0;
}
