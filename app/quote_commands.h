#pragma once
// The hosted quote form in the shell: Special Modules > Vantic DFM... (33559) opens the quote
// window (automation/ui/CMarbeckDlg.h) and the deferred request 33603, which the document posts
// for an opened ".rnq" or ".xml" quote file, names the job after the file and opens the window
// with it. The interpreter's services that live in the shell (job open, delete, the windows,
// the message window, the marker navigator, the trace window, the cursor-report tool's click)
// and the document's quote hooks are filled here. User-interface thread only.

#include "app/CommandRouter.h"
#include "platform/CString.h"

#include <functional>

class QWidget;

inline constexpr unsigned k_cmd_vantic_dfm = 33559;
inline constexpr unsigned k_cmd_quote_request = 33603;

void register_quote_commands(CommandRouter& router, std::function<QWidget*()> main_window,
                             std::function<CString()> profile_key);

// Takes the document's quote hooks back as the program ends, so that a later program in the
// same process (the tests) starts without a quote form.
void unregister_quote_commands();

// Hands a job file name to the main frame (deferred request 8), which restores the job from it.
void restore_bin_message(const char* text);
// The main frame's request 8: restores the customer's job from the quote form's saved copy.
// Only that copy is taken, and only when it exists; the job is kept otherwise. Frees the text.
bool restore_original_job(CString* path);
