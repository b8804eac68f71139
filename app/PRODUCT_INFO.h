#pragma once
// What the running program is: its version number and its product record, with the registry
// key names derived from them.

#include "platform/CString.h"

#include <cstdint>

// {major, minor, build}; valid when 1 <= major <= 99, minor <= 99, build <= 99. A major of 0
// means "no version".
struct VERSION_NUMBER {
    uint32_t major = 0;
    uint32_t minor = 0;
    uint32_t build = 0;

    // Three '.'-separated fields (missing ones read 0, a fourth is ignored); out-of-bounds
    // values leave major 0.
    void parse(const char* text);
    // -1, 0 or 1 comparing major, minor, build.
    int compare(const VERSION_NUMBER& other) const;
    bool is_older_than(const VERSION_NUMBER& other) const { return compare(other) < 0; }
    // "%d.%d.%d".
    CString text() const;
};

struct PRODUCT_INFO {
    CString short_name;
    CString exe_base_name;
    CString title;
    VERSION_NUMBER version;
    int32_t product_code = 0;

    // The running program's record: its row of the product table (found by the program's own
    // product name) and the version parsed from its own file version.
    PRODUCT_INFO();
    // Fills the record from the product table row whose title equals `name` ignoring case;
    // false (record unchanged) when none does.
    bool fill_from_table(const char* name);

    CString company_key_name() const;
    // "Software\<company>\<title>": the profile key of the current user.
    CString registry_key() const;
    // "Software\<company>\<name>".
    CString company_subkey(const char* name) const;
    // Deletes, with everything below it, registry_key() + "\" + each name (list ended by null);
    // true when every deletion succeeded (a missing key counts as a failure).
    bool delete_registry_keys(const char* const* names) const;
    // Deletes "Software\Korvath\<name>" of the current user.
    static bool delete_company_key(const char* name);
};

// "%s V%s": the short name and the version text.
CString product_version_text(const PRODUCT_INFO& product);
