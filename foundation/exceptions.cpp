#include "foundation/exceptions.h"

#include <cstdarg>

void throw_error(const char* format, ...) {
    va_list args;
    va_start(args, format);
    CString text = format_string_v(format, args);
    va_end(args);
    throw KRV_EXCEPTION(text);
}

void throw_error_plain() { throw KRV_EXCEPTION(""); }

void throw_user_cancel() { throw USER_CANCEL_EXCEPTION(); }
