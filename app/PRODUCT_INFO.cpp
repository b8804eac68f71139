/*
 * Identifies the running program and derives its registry keys and version text from that. The
 * constructor looks the program's own product name up in a fixed table, then parses the version of
 * its own file into three numbers. The key functions build on the title and company name, so the
 * table's spelling decides where settings are kept.
 */
#include "app/PRODUCT_INFO.h"

#include "foundation/paths.h"
#include "platform/CRegistry.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

// One product known to the program. A row with a null title ends the table, so new rows go before
// it.
struct PRODUCT_ROW {
    const char* title;
    const char* short_name;
    const char* exe_base_name;
    int32_t code;
};

// The maker's products; the running program's row is the one in use.
const PRODUCT_ROW k_products[] = {
    {"Quillon", "Quillon", "quillon", 10},
    {nullptr, nullptr, nullptr, 0},
};

const char* const k_company = "Korvath";

} // namespace

void VERSION_NUMBER::parse(const char* text) {
    CString trimmed(text ? text : "");
    trimmed.Trim();
    uint32_t fields[3] = {0, 0, 0};
    const char* p = trimmed.GetString();
    for (int i = 0; i < 3 && *p; ++i) {
        fields[i] = uint32_t(std::atoi(p));
        const char* dot = std::strchr(p, '.');
        if (!dot)
            break;
        p = dot + 1;
    }
    major = fields[0];
    minor = fields[1];
    build = fields[2];
    // Major 0 marks a version that is not usable, while minor and build keep what was parsed:
    // "3.120.1" ends as 0.120.1. A negative field wraps to a huge unsigned value and fails the
    // same test.
    if (major < 1 || major > 99 || minor > 99 || build > 99)
        major = 0;
}

int VERSION_NUMBER::compare(const VERSION_NUMBER& other) const {
    const uint32_t a[3] = {major, minor, build};
    const uint32_t b[3] = {other.major, other.minor, other.build};
    // The first differing field decides, compared as a number: 2.10.0 is newer than 2.9.5.
    for (int i = 0; i < 3; ++i) {
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
    }
    return 0;
}

CString VERSION_NUMBER::text() const {
    CString out;
    out.Format("%d.%d.%d", int(major), int(minor), int(build));
    return out;
}

PRODUCT_INFO::PRODUCT_INFO() {
    fill_from_table(own_product_name());
    version.parse(own_file_version());
}

bool PRODUCT_INFO::fill_from_table(const char* name) {
    for (const PRODUCT_ROW* row = k_products; row->title; ++row) {
        // Case is ignored in the match, but the title is taken from the table, so registry_key
        // does not vary with the caller's spelling. Without a match, or for null, no field
        // changes.
        if (name && strcasecmp(row->title, name) == 0) {
            title = row->title;
            short_name = row->short_name;
            exe_base_name = row->exe_base_name;
            product_code = row->code;
            return true;
        }
    }
    return false;
}

CString PRODUCT_INFO::company_key_name() const {
    // Every product of the table keeps its settings under the maker's one key.
    return k_company;
}

CString PRODUCT_INFO::registry_key() const {
    CString key;
    key.Format("Software\\%s\\%s", company_key_name().GetString(), title.GetString());
    return key;
}

CString PRODUCT_INFO::company_subkey(const char* name) const {
    CString key;
    key.Format("Software\\%s\\%s", company_key_name().GetString(), name);
    return key;
}

// The list ends with a null pointer. A failed deletion does not stop the rest; it only turns the
// result false, and an empty list gives true.
bool PRODUCT_INFO::delete_registry_keys(const char* const* names) const {
    CRegistry registry(HKEY_CURRENT_USER);
    bool all = true;
    for (; *names; ++names) {
        const CString key = registry_key() + "\\" + *names;
        if (!registry.Delete(key, nullptr))
            all = false;
    }
    return all;
}

bool PRODUCT_INFO::delete_company_key(const char* name) {
    CString key;
    key.Format("Software\\%s\\%s", k_company, name);
    CRegistry registry(HKEY_CURRENT_USER);
    return registry.Delete(key, nullptr);
}

CString product_version_text(const PRODUCT_INFO& product) {
    CString out;
    out.Format("%s V%s", product.short_name.GetString(), product.version.text().GetString());
    return out;
}
