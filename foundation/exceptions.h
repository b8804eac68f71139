#pragma once
// The program's exception family and its throw functions. Errors that end an operation are
// thrown by value, caught by reference at the command's entry, and reported there by type.

#include "platform/CString.h"

#include <exception>

class KRV_EXC_BASE : public std::exception {
public:
    ~KRV_EXC_BASE() override = default;
    // The text to show; what() keeps the standard default text on purpose.
    virtual CString message() const { return CString(what()); }
};

class KRV_EXCEPTION : public KRV_EXC_BASE {
public:
    explicit KRV_EXCEPTION(const char* text) : text_(text) {}
    explicit KRV_EXCEPTION(const CString& text) : text_(text) {}
    KRV_EXCEPTION(const KRV_EXCEPTION&) = default;
    CString message() const override { return text_; }

protected:
    KRV_EXCEPTION() = default;
    CString text_;
};

class USER_CANCEL_EXCEPTION : public KRV_EXC_BASE {
public:
    CString message() const override { return "Aborted by user"; }
};

// An empty marker thrown when a violation collector reaches its limit.
class TOO_MANY_ERRORS {};

[[noreturn]] void throw_error(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void throw_error_plain();
[[noreturn]] void throw_user_cancel();
