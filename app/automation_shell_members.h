#pragma once
// The automation members the application shell serves (the document's job members, the
// selection commands of the main frame, the product text) and the automation server of a run
// started with /Automation or /Embedding: it listens on the user's private socket
// (automation/AutomationSocketServer.h), runs every call on the user-interface thread through
// Qt's event loop, and ends the program when a client asks (quit) or when no client has been
// connected for QUILLON_AUTOMATION_IDLE seconds (default 600).
//
// The job members read and write regular files only: a folder, device or pipe named by a
// client is refused with a message, and a save replaces its file only once the whole job was
// written. User-interface thread only.

class CTarnApp;
class AutomationSocketServer;
class WindowlessRun;

#include <memory>

// Joins the shell's handlers (and the core's) to the member table.
void install_shell_automation_members(CTarnApp& app);
// Starts the server of an automation run; null (reported) when it cannot listen. With a
// windowless run, each call ends with its check that no window was left.
std::unique_ptr<AutomationSocketServer> start_automation_server(CTarnApp& app,
                                                                WindowlessRun* windowless);
// The server of the program's window on the same socket: a script's calls run on the job on
// screen, their prompts are the window's own, the view is redrawn after each call, and a
// client's quit leaves the window open. Null (the status line says why) when the socket is
// served already or cannot be made.
std::unique_ptr<AutomationSocketServer> start_window_automation_server(CTarnApp& app);
