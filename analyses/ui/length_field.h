#pragma once
// A length typed into a page field: it must start with a number (parse_length would read any
// other text as 0) and then pass its check (a dimension 0 to 1e9 database units, a coordinate
// -1e9 to 1e9; a unit word allowed). The analysis sheets share it. User-interface thread only.

#include "database/dialog_validators.h"
#include "foundation/DATA_EXCHANGE.h"
#include "platform/CString.h"

#include <cstdlib>
#include <string>

// The number check, then the validator; `noun` names the value in the message.
inline bool exchange_length_text(DATA_EXCHANGE& dx, int id, const CString& text, const char* noun,
                                 bool (*validator)(DATA_EXCHANGE*, int, const CString&)) {
    if (!dx.ok())
        return false;
    const std::string s = text.GetString();
    char* end = nullptr;
    std::strtod(s.c_str(), &end);
    if (s.empty() || end == s.c_str())
        return dx.fail(id, CString((s + " is not a valid " + noun + ".").c_str()));
    return validator(&dx, id, text);
}

inline bool exchange_dimension_text(DATA_EXCHANGE& dx, int id, const CString& text) {
    return exchange_length_text(dx, id, text, "dimension", ddv_dimension);
}
