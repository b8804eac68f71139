#pragma once
// The renumbering lines that every transcode report shares, and the append of a report text to
// a file that keeps what it held (the import's "Transcode Report.txt").

#include "platform/CString.h"

// "D%-4d --> D%d\n" for a D code, "T%-3d --> T%d\n" for a tool.
CString transcode_line(bool tool, int from, int to);

// Appends text to a report file: the file keeps what it held and the new text goes after it;
// the whole file is replaced only when it was written completely. False when it cannot be.
bool append_report_text(const CString& path, const CString& text);
