#pragma once
// Quick looks at a file's content before a reader is chosen.

#include "platform/CString.h"

// True when the file names its number format in an extended "%FS" parameter within its first
// 64 KiB: the mark of an RS-274X (extended Gerber) file. False when it cannot be read.
bool has_gerber_format_directive(const CString& path);
