#pragma once
// File > Print... (33088, Ctrl+P) and File > Print Preview... (33089): the print options dialog
// (CFilePrintDialog) and then the framework's Print (57607: the printer dialog, then the pages)
// or Print Preview (57609: the preview window, whose pages are drawn by the same painter).
// The printer is the one Print Setup edits. A print into a PDF file (the printer dialog's file
// output) replaces the file only with a complete document; a failed write is reported and keeps
// the old file. User-interface thread only.

#include "export/print_layout.h"

#include <functional>

class CommandRouter;
class QPrinter;
class QWidget;

inline constexpr unsigned k_cmd_file_print = 33088;
inline constexpr unsigned k_cmd_file_print_preview = 33089;
inline constexpr unsigned k_cmd_print_direct = 57607;
inline constexpr unsigned k_cmd_print_preview_direct = 57609;

// The pages of the stored options on the printer, with the view's area, the job frame and the
// current layer; the number printed (0 after a refusal, which is reported).
int print_job_pages(QPrinter& printer);

void register_print_commands(CommandRouter& router, std::function<QWidget*()> parent);
