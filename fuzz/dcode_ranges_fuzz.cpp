// libFuzzer target of the D-code range text: the first input byte chooses the D codes of the
// table, the rest is read as a range text. A text that reads must give ranges of valid D-code
// numbers with first not above last, and the text it is written back as must read again into
// the same numbers; nothing may crash or hang.

#include "database/DCODES_LIST.h"
#include "database/DCODE_TABLE.h"
#include "fuzz/fuzz_input.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

namespace {

std::set<int> numbers_of(const DCODES_LIST& list) {
    std::set<int> out;
    list.for_each_number([&](int n) { out.insert(n); });
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    prepare_fuzz_run();
    if (size == 0)
        return 0;
    clear_dcode_table();
    // Bit i of the first byte: D codes 10 + 3i .. 12 + 3i, so that the table has runs and gaps.
    for (int i = 0; i < 8; ++i)
        if (data[0] & (1u << i))
            for (int n = 10 + 3 * i; n < 13 + 3 * i; ++n)
                if (!find_dcode(n) && !define_dcode(APERTURE(), n))
                    std::abort();
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    DCODES_LIST list;
    const bool read = list.from_text(text.c_str());
    for (const DC_RANGE& r : list)
        if (r.first > r.last || r.first < k_min_dcode_number || r.last > k_max_dcode_number)
            std::abort();
    if (read != !list.empty() && read)
        std::abort();
    if (read) {
        const CString written = list.to_text().text;
        DCODES_LIST again;
        if (!again.from_text(written))
            std::abort();
        if (numbers_of(again) != numbers_of(list))
            std::abort();
    }
    clear_dcode_table();
    return 0;
}
