#pragma once
// Working folders that outlive the operation that made them (the 3-D data handed to the viewer,
// which reads it after this program has moved on) carry their owner in their name:
// "<prefix>-<process id>-<process start time>-<unique text>" inside the private temporary root
// (foundation/CFolderUtils.h). The owner removes them itself; a run that ended without doing so
// (a crash, a kill) leaves them behind, and a later start sweeps every such folder whose owner
// no longer runs. A process id that was given to another process since is told apart by the
// start time, so a living process's folder is never taken. Folders of any other name are never
// touched. The temporary root is the user's own, so only this user's folders are seen.
// User-interface thread only.

#include "platform/CString.h"

#include <cstdint>

struct PROCESS_IDENTITY {
    int64_t pid = 0;
    // Clock ticks after boot at which the process started (the kernel's "starttime").
    uint64_t start_time = 0;
};

// This process; a start time of 0 when it cannot be read.
PROCESS_IDENTITY current_process_identity();
// Whether the process runs: its id is taken and its start time is the recorded one.
bool process_is_running(const PROCESS_IDENTITY& process);

// A new working folder of this process below the temporary root; empty when none could be made.
CString make_owned_work_folder(const char* prefix);
// The owner named by a folder's name made with the prefix; false for any other name.
bool owner_of_work_folder(const char* folder_name, const char* prefix, PROCESS_IDENTITY& owner);
// Removes the prefix's folders in the temporary root whose owner no longer runs; the number
// removed.
int sweep_abandoned_work_folders(const char* prefix);
