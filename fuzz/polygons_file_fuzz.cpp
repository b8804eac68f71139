// libFuzzer target of the polygons file reader: every input is read as a polygons file into an
// English and a metric database. A read either succeeds, fails (container empty) or throws the
// program's exception for a file that ends early (container empty); the coordinate transform
// and the file scale are always as before. What is accepted is written and read again, and the
// second write must equal the first.

#include "export/polygons_file.h"
#include "foundation/exceptions.h"
#include "fuzz/fuzz_input.h"
#include "geometry/transform.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

namespace {
std::vector<char> bytes_of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    prepare_fuzz_run();
    FuzzInputFile input(data, size, "input.pol");
    for (const int unit : {k_unit_inch, k_unit_mm}) {
        set_display_unit(unit);
        const double scale = g_file_scale;
        POLYGONS_BY_BOARD_LAYER c;
        bool ok = false;
        try {
            ok = c.read_polygons_file(input.path().c_str());
        } catch (const KRV_EXCEPTION&) {
            if (c.count_polygon_layers() != 0)
                std::abort();
        }
        if (!is_identity_transform() || g_file_scale != scale)
            std::abort();
        if (!ok) {
            for (const auto& e : c.entries)
                if (e.array)
                    std::abort();
            continue;
        }
        const std::string a = input.path() + ".a", b = input.path() + ".b";
        if (!c.write_polygons_file(a.c_str(), false))
            continue;
        POLYGONS_BY_BOARD_LAYER again;
        if (!again.read_polygons_file(a.c_str()) || !again.write_polygons_file(b.c_str(), false) ||
            bytes_of(a) != bytes_of(b))
            std::abort();
    }
    return 0;
}
