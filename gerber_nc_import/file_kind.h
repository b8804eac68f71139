#pragma once
// Quick looks at a file's content before a reader is chosen.

#include "platform/CString.h"

#include <string>

// The first 64 KiB of the file; empty when it cannot be read (or is no regular file: a pipe
// would wait for a writer).
std::string file_head_bytes(const CString& path);

// True when the file names its number format in an extended "%FS" parameter within its first
// 64 KiB: the mark of an RS-274X (extended Gerber) file. False when it cannot be read.
bool has_gerber_format_directive(const CString& path);

// True when the file looks like an NC drill or rout program: an Excellon header ("M48") within
// its first 64 KiB, or, for a file without one, a drill program's usual extension (drl, drd,
// exc, ncd, tap, xln, nc, cnc) and no Gerber format directive.
bool looks_like_nc_program(const CString& path);

// A drill program's usual extension: drl, drd, exc, ncd, tap, xln, nc or cnc (any case).
bool has_drill_extension(const CString& path);
