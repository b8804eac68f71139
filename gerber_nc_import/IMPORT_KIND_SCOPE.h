#pragma once
// The import kind (g_import_kind) of one reader's run: set on entry, the caller's kind back on
// the way out, also when the reader throws. A reader that turns its file into Gerber data for
// the Gerber reader (the DPF import, say) holds its kind this way, so that the import sink
// treats its draws alike whichever road reached it (its File > Import row, File > Open, a
// folder, the command line or automation). User-interface thread, as the import itself.

#include "gerber_nc_import/import_dispatch.h"

#include <cstdint>

class IMPORT_KIND_SCOPE {
public:
    explicit IMPORT_KIND_SCOPE(uint32_t kind) : saved_(g_import_kind) { g_import_kind = kind; }
    ~IMPORT_KIND_SCOPE() { g_import_kind = saved_; }
    IMPORT_KIND_SCOPE(const IMPORT_KIND_SCOPE&) = delete;
    IMPORT_KIND_SCOPE& operator=(const IMPORT_KIND_SCOPE&) = delete;

private:
    uint32_t saved_;
};
