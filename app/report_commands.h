#pragma once
// File > Report: Generate (33006) asks the report file (save-style "Report File" dialog starting
// on the configured name) and appends the job report to it; View (33029) asks a report (open-
// style, starting on the shared report's name or the configured one) and shows it with the
// program registered for text files; Set Name (33280) edits the configured name ("Report File
// Name"). User-interface thread only.

#include "platform/CString.h"

class CommandRouter;
class QWidget;

// The browse dialog of the report name: "Report File" with "Report Files" (txt, rep) after all
// files, starting on `initial`; the chosen path, or empty after Cancel.
CString browse_report_file(const char* initial, bool open_style);
// The three commands' actions (what the dialogs lead to), for the automation and tests.
bool report_generate_to(const CString& path);
bool report_view(const CString& path);

void register_report_commands(CommandRouter& router, QWidget* parent);
