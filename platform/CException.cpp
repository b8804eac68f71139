/*
 * Hands out an exception's text as a bounded C string: with max_chars 4, "Out of memory." arrives
 * as "Out".
 */
#include "platform/CException.h"

#include <algorithm>
#include <cstring>

bool CException::GetErrorMessage(char* buffer, unsigned max_chars, unsigned* help_context) const {
    if (help_context)
        *help_context = 0;
    if (!buffer || max_chars == 0)
        return false;
    size_t n = std::min<size_t>(text_.GetLength(), max_chars - 1);
    std::memcpy(buffer, text_.GetString(), n);
    buffer[n] = '\0';
    return n > 0;
}
