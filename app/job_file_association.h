#pragma once
// The job-file association of the desktop: a freedesktop MIME type for job files (recognised by
// their header line "Brantley Technology Tarn JOB V", and by "*.bin" where the header decides
// between types) and a .desktop entry that opens them with this program. Everything is written
// for the current user only, under XDG_DATA_HOME (else ~/.local/share): never system-wide.
// Files are replaced through temporary files. Nothing throws.

#include "platform/CString.h"

inline constexpr const char* k_job_mime_type = "application/x-korvath-job";

// The user's data folder for the association (ends with '/'); empty without HOME.
CString association_data_folder();
// The MIME package file and the .desktop entry this program writes.
CString job_mime_package_path();
CString desktop_entry_path();

// The text of each file for the given executable.
CString job_mime_package_text();
CString desktop_entry_text(const char* executable);
// A path quoted for an Exec key: inside double quotes, with '"', '`', '$' and '\' escaped.
CString desktop_exec_quote(const char* path);

// Writes both files and, when refresh_caches, lets the desktop's cache tools
// (update-mime-database, update-desktop-database) rebuild the user's caches when installed.
// False when a file could not be written (the reason in the status line).
bool install_job_file_association(const char* executable, bool refresh_caches);
// Removes both files (missing ones are fine); false when one could not be removed.
bool remove_job_file_association(bool refresh_caches);
// True when both files exist and the entry opens files with this executable.
bool job_file_association_is_ours(const char* executable);

// At every start: with the "Register for .bin files" setting on, an association that is not this
// executable's is written again quietly (a failure is only logged); with it off, the setting is
// switched on when the association already is this executable's.
void keep_job_file_association(const char* executable);
// Setup > Advanced > Register for .bin files: toggles the setting; off removes the association,
// on writes it. When writing fails the setting goes back off and the reason is shown. The
// setting after the toggle.
bool toggle_job_file_association(const char* executable);
