/*
 * Keeps the address of the user's own update service in the registry profile, checks it, adds the
 * product query and fetches the answer. The request goes through a separately loaded HTTP library,
 * opened when the first valid address is asked. A caller reads the address, builds the full url
 * with update_address_query and passes that to ask_update_address; each failure there comes back
 * as an empty string.
 */
#include "app/update_address.h"

#include "app/PRODUCT_INFO.h"
#include "foundation/program_answers.h"
#include "foundation/url_text.h"
#include "platform/CRegistry.h"

#include "app/http/http_get.h"
#include "foundation/messages.h"
#include "foundation/paths.h"
#include "foundation/program_library.h"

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

const PROGRAM_LIBRARY& http_library() {
    // Opened once, on the first call; the outcome is kept for the rest of the run, a failure
    // included.
    static const PROGRAM_LIBRARY library = open_program_library(
        k_http_library_name, QUILLON_HTTP_LIBRARY, {"quillon_http_library_get"}, "HTTP library");
    return library;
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
    // Null is treated as empty text, which fails the host test. Strict mode makes QUrl reject
    // malformed text instead of repairing it.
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
    // An address ending in "/check" gets "?p=...&v=...", while one ending in "/check?k=1" gets
    // "&p=...&v=...".
    return base + (base.Find('?') >= 0 ? "&" : "?") + "p=" + percent_encode(name) +
           "&v=" + percent_encode(version);
}

CString ask_update_address(const char* url, int timeout_ms) {
    if (!is_update_address(url))
        return CString();
    const PROGRAM_LIBRARY& http = http_library();
    if (!http.loaded()) {
        show_status("The update service cannot be asked: %s", http.failure.c_str());
        return CString();
    }
    char bytes[k_answer_limit];
    const int read =
        http.entry<decltype(&quillon_http_library_get)>(0)(url, timeout_ms, bytes, k_answer_limit);
    // The byte count is passed on with the buffer, so the answer needs no terminating zero; a
    // negative count means the request failed.
    return read < 0 ? CString() : read_version_answer(bytes, size_t(read));
}
