#pragma once
// One of the two message interfaces that library-style code reports through (the other is
// KRV::IUserMessages). The library knows nothing of the user interface: it is handed one of these
// and calls it. The format is a program text; keys and outside texts are arguments.

namespace KRV {

// Warnings asked once per key and errors shown; nothing here ends the operation.
class IErrorMessages {
public:
    virtual ~IErrorMessages() = default;
    // True to go on. A key already asked by this object answers true without asking.
    virtual bool Warning(const char* key, bool default_yes, const char* format, ...)
        __attribute__((format(printf, 4, 5))) = 0;
    virtual void Error(const char* format, ...) __attribute__((format(printf, 2, 3))) = 0;
};

} // namespace KRV
