#pragma once
// A length typed into a page field: it must start with a number (parse_length would read any
// other text as 0) and then pass the dimension check (0 to 1e9 database units, a unit word
// allowed). The analysis sheets share it. User-interface thread only.

#include "database/dialog_validators.h"
#include "foundation/DATA_EXCHANGE.h"
#include "platform/CString.h"

#include <cstdlib>
#include <string>

inline bool exchange_dimension_text(DATA_EXCHANGE& dx, int id, const CString& text) {
    if (!dx.ok())
        return false;
    const std::string s = text.GetString();
    char* end = nullptr;
    std::strtod(s.c_str(), &end);
    if (s.empty() || end == s.c_str())
        return dx.fail(id, CString((s + " is not a valid dimension.").c_str()));
    return ddv_dimension(&dx, id, text);
}
