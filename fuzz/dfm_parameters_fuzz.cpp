// libFuzzer target of the DFM parameters file: every input is read as the JSON parameters file.
// A file that is refused must leave every setting as it was; one that is read is undone before
// the next input.

#include "analyses/dfm/DFM_PARAMETERS.h"
#include "foundation/exceptions.h"
#include "fuzz/fuzz_input.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    prepare_fuzz_run();
    static const auto original = std::make_unique<APP_SETTINGS>(g_app_settings);
    static const DFM_JSON_RUNTIME original_runtime = g_dfm_json_runtime;
    try {
        restore_parameters_json_text(reinterpret_cast<const char*>(data), size, "fuzz.json");
    } catch (const KRV_EXC_BASE&) {
        if (std::memcmp(original->image(), g_app_settings.image(), APP_SETTINGS::k_image_size) != 0)
            std::abort(); // a refused file changed a setting
    }
    g_app_settings = *original;
    g_dfm_json_runtime = original_runtime;
    return 0;
}
