#pragma once
// The temporaries that AtomicOutputFile writes beside its targets ("XXXtmpXX" and six
// characters), and the sweep of those a writer left behind: a writer killed while it wrote
// (SIGKILL runs no handler) leaves its temporary in the target's folder. Every writer holds a
// lock on its temporary while it writes, so a temporary that nobody holds has no writer. The
// first write of a run into a folder (AtomicOutputFile::open) removes the temporaries there
// that are older than the run and that nobody holds. Any thread.

#include <ctime>

// Whether a file name is one of AtomicOutputFile's temporaries.
bool is_output_temporary_name(const char* name);
// Removes the temporaries in the folder (empty: the current one) that are regular files of
// this user, last changed before older_than and held by no writer; links are never followed.
// The number removed.
int remove_stale_output_temporaries(const char* folder, time_t older_than);
