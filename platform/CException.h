#pragma once
// The framework's exception family, as far as the program uses it. These are the one kind of
// exception thrown and caught by pointer: the thrower allocates with new, the catch site reports
// and then calls Delete(). Derived types carry their own message text.

#include "platform/CString.h"

class CException {
public:
    CException() = default;
    explicit CException(const CString& text) : text_(text) {}
    virtual ~CException() = default;
    CException(const CException&) = delete;
    CException& operator=(const CException&) = delete;

    // Copies at most max_chars - 1 bytes of the message and a terminating zero into buffer;
    // false when there is no message (buffer then holds an empty text).
    virtual bool GetErrorMessage(char* buffer, unsigned max_chars,
                                 unsigned* help_context = nullptr) const;
    // Frees an exception that was thrown by pointer.
    void Delete() { delete this; }

protected:
    CString text_;
};

// Allocation failure inside the framework's containers.
class CMemoryException : public CException {
public:
    CMemoryException() : CException("Out of memory.") {}
};

// A failed file operation; the text names the file and the cause.
class CFileException : public CException {
public:
    using CException::CException;
};
