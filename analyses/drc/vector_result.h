#pragma once
// The outcome of a vector engine run, read back from its parameter file: the section line, then
// "Message=..." (at most 80 characters are kept), then optionally "Shorts=y", which adds
// " (Shorts found)" to the message. Either line end. The file is removed after reading. True
// when a message was found and starts with "Success"; otherwise the message (or "was not
// performed") is shown with `what` and a warning beep, and an unreadable file is reported.
// User-interface thread only.

#include "platform/CString.h"

bool read_vector_result(const CString& path, const char* section, const char* what,
                        CString& message);
