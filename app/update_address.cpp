#include "app/update_address.h"

#include "app/PRODUCT_INFO.h"
#include "foundation/program_answers.h"
#include "foundation/url_text.h"
#include "platform/CRegistry.h"

#include "app/http/http_get.h"
#include "foundation/messages.h"
#include "foundation/paths.h"

#include <dlfcn.h>

#include <mutex>
#include <string>
#include <vector>

#ifndef QUILLON_HTTP_LIBRARY
#define QUILLON_HTTP_LIBRARY ""
#endif

namespace {

CString settings_key(const CString& profile_key) {
    return profile_key + "\\Settings";
}

// The answer is one word: a few kilobytes are more than enough, and more is not read.
constexpr int k_answer_limit = 4096;

constexpr const char k_http_library_name[] = "libquillon_http.so";

struct HTTP_LIBRARY {
    decltype(&quillon_http_library_get) get = nullptr;
    std::string failure;
};

// Beside the running program, in the lib folder beside its bin folder (an installed program),
// where the build put it, and last wherever the system's loader looks (as the PDF library).
const HTTP_LIBRARY& loaded_http_library() {
    static HTTP_LIBRARY loaded;
    static std::once_flag once;
    std::call_once(once, [] {
        std::vector<std::string> candidates;
        const std::string self = module_file_name(nullptr).GetString();
        const std::string folder = self.substr(0, self.rfind('/') + 1);
        if (!folder.empty()) {
            candidates.push_back(folder + k_http_library_name);
            candidates.push_back(folder + "../lib/" + k_http_library_name);
        }
        if (*QUILLON_HTTP_LIBRARY)
            candidates.push_back(QUILLON_HTTP_LIBRARY);
        candidates.push_back(k_http_library_name);
        std::string errors;
        for (const std::string& path : candidates) {
            void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (!handle) {
                if (const char* why = ::dlerror())
                    errors += std::string("\n") + why;
                continue;
            }
            loaded.get =
                reinterpret_cast<decltype(loaded.get)>(::dlsym(handle, "quillon_http_library_get"));
            if (loaded.get)
                return;
            errors += "\n" + path + ": not the HTTP library (its entry point is missing)";
            ::dlclose(handle);
        }
        loaded.failure = std::string("The update service cannot be asked: the HTTP library (") +
                         k_http_library_name + ") could not be loaded:" + errors;
    });
    return loaded;
}

} // namespace

CString update_service_address(const CString& profile_key) {
    CString address;
    CRegistry().GetString(settings_key(profile_key), k_update_address_value, address);
    address.Trim();
    return address;
}

void set_update_service_address(const CString& profile_key, const CString& address) {
    CString trimmed = address;
    trimmed.Trim();
    CRegistry().SetString(settings_key(profile_key), k_update_address_value, trimmed.GetString());
}

bool is_update_address(const char* address) {
    const QUrl url(QString::fromUtf8(address ? address : ""), QUrl::StrictMode);
    return url.isValid() && (url.scheme() == "https" || url.scheme() == "http") &&
           !url.host().isEmpty();
}

CString update_address_query(const char* address, const PRODUCT_INFO& product) {
    CString name = product.short_name;
    CString version = product.version.text();
    base64_encode_in_place(name);
    base64_encode_in_place(version);
    const CString base(address);
    return base + (base.Find('?') >= 0 ? "&" : "?") + "p=" + percent_encode(name) +
           "&v=" + percent_encode(version);
}

CString ask_update_address(const char* url, int timeout_ms) {
    if (!is_update_address(url))
        return CString();
    const HTTP_LIBRARY& http = loaded_http_library();
    if (!http.get) {
        show_status("%s", http.failure.c_str());
        return CString();
    }
    char bytes[k_answer_limit];
    const int read = http.get(url, timeout_ms, bytes, k_answer_limit);
    return read < 0 ? CString() : read_version_answer(bytes, size_t(read));
}
