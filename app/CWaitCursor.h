#pragma once
// Shows the wait cursor for the life of the object (through the installed message sink).

#include "platform/MessageSink.h"

class CWaitCursor {
public:
    CWaitCursor() { message_sink().set_wait_cursor(true); }
    ~CWaitCursor() { message_sink().set_wait_cursor(false); }
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
};
