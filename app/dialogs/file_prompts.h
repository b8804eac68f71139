#pragma once
// File-name prompts of the shell's commands, on CCustomFileDialog with the program's filters
// (app/file_filters.h): the job file name of Save As and the base name of Save By Board Layer.
// Cancel changes nothing. User-interface thread only.

#include "platform/CString.h"

#include <memory>

class QWidget;

// A job file (.bin) to save, preset with the job's title; false after Cancel.
bool prompt_job_save_path(QWidget* parent, CString& path);
// "<prefix>: Base Name", preset with the job's title; on OK the chosen path without its
// extension becomes g_base_name.
bool prompt_base_name(const char* title_prefix);

#include <functional>
#include <vector>

class CCustomFileDialog;

// A plain browse dialog (CFileBrowse): the title, or "Browse Files"; a name that is not absolute
// starts in the current directory; with several set, more than one existing file may be chosen.
std::unique_ptr<CCustomFileDialog> make_file_browse(const char* title,
                                                    const char* default_extension,
                                                    const char* initial_name, const char* filter,
                                                    bool several, bool open);
// A text file ("txt", the text-files filter): on OK path becomes the chosen file and true.
bool browse_for_text_file(CString& path, const char* title, bool open);
// Runs the dialog (with keep_current_directory the current directory is put back afterwards,
// whatever happens); not OK gives false. Each chosen file in the dialog's order goes to per_file
// under a wait cursor; a false answer stops there and gives false.
bool run_file_dialog(CCustomFileDialog& dialog, bool (*per_file)(const char* path),
                     bool keep_current_directory);
// On OK each chosen file goes to each under the exception guard and a wait cursor; the
// progress text is cleared afterwards. True after OK.
bool run_file_dialog_each(CCustomFileDialog& dialog, const std::function<void(CString)>& each);
// The chosen files of an accepted dialog, in the dialog's order.
std::vector<CString> chosen_files(const CCustomFileDialog& dialog);

// Keeps a folder and, while armed, makes it the current directory again when it goes.
class FOLDER_SAVER {
public:
    explicit FOLDER_SAVER(bool armed = true);
    ~FOLDER_SAVER();
    FOLDER_SAVER(const FOLDER_SAVER&) = delete;
    FOLDER_SAVER& operator=(const FOLDER_SAVER&) = delete;
    void disarm() { armed_ = false; }

private:
    CString folder_;
    bool armed_;
};
