#pragma once
// The document: the file state of the one open job (path name, title, modified flag) and the
// file commands that open, save, reload and restore it. The job's data lives in the element
// database; the document reaches it through ShellHooks. There is at most one document; it
// registers itself as g_current_doc. No window system here: the main frame calls these
// operations and the batch runs call them directly. Every change of the title or the modified
// flag is reported through ShellHooks::document_state_changed (the window caption shows both).
// User-interface thread only.

#include "foundation/APP_SETTINGS.h"
#include "platform/CString.h"

#include <memory>
#include <vector>

class START_FILE_READ;

namespace settings_field {
// The job-file version that saves write (2 to 14; negative: automatic).
inline constexpr Setting<int32_t> job_save_version{2416};
// Bit 1 (mask 2) of the save-options byte: step-and-repeat blocks are written as blocks.
inline constexpr uint8_t save_blocks_mask = 2;
} // namespace settings_field

class CTarnDoc {
public:
    CTarnDoc();
    ~CTarnDoc();
    CTarnDoc(const CTarnDoc&) = delete;
    CTarnDoc& operator=(const CTarnDoc&) = delete;

    const CString& GetPathName() const { return path_name_; }
    const CString& GetTitle() const { return title_; }
    // The title becomes the path's file name; add_to_recent also lists it in the recent files.
    void SetPathName(const char* path, bool add_to_recent = true);
    void SetTitle(const char* title);
    bool IsModified() const { return modified_; }
    // While the quote window is open the change goes to it and the flag stays as it is.
    void SetModifiedFlag(bool modified);

    // A new, empty job: the database is cleared, path and title reset, "New_job" as job name.
    bool OnNewDocument();
    void DeleteContents();
    // Opens a job file, a folder, a zip archive or a file of another type (imported), or
    // remembers a quote file (".rnq", or ".xml" that is not an IPC-2581 file); null reopens the
    // document's own path. Before the main frame is ready the name is only kept as pending_file.
    // The current job is replaced only after the file was found and checked; when the open fails
    // the previous job is put back. With /makebmp the file is rendered to a bitmap and the program
    // asked to end. False on failure (reported).
    bool OnOpenDocument(const char* path);
    // Several files (File > Open with more than one, several files dropped on the window):
    // each is imported into the current job in the order given, one after another above the
    // layers in use (a folder imports its files); the first failure stops the run. True when
    // every one was imported.
    bool ImportFiles(const std::vector<CString>& paths);
    // Writes the whole job to path (save_job_to_file); clears the modified flag on success.
    bool OnSaveDocument(const char* path);

    // File > Revert To Saved (asks "Discard all changes" when modified); always true.
    bool OnRevertToSaved();
    // File > Open Sample Job: the sample job shipped with the program.
    void OnOpenSampleJob();
    // The sample job shipped with the program ("Samples/Sample1Up.bin" beside it or in its data
    // folder); empty when it is not there.
    static CString SampleJobPath();
    // Whether `path` is that shipped file: File > Save and AutoSave never write over it (the
    // program's own folders are only read), a save asks for a name of the user's own.
    static bool IsSampleJob(const char* path);
    // File > Milestone > Save Milestone / Revert To Milestone.
    void OnSaveMilestone();
    void OnRevertToMilestone();
    bool CanRevertToSaved() const { return !path_name_.IsEmpty(); }
    static bool CanRevertToMilestone();

    // The save preferences: version 2 to 14 and whether step-and-repeat blocks are kept.
    static int job_save_version();
    static bool job_save_blocks();
    // False (nothing changed) for a version outside 2..14.
    static bool set_job_save_preferences(int version, bool blocks);
    static const char* job_save_info_text();

    // A read of the start's file made ahead of the window (app/start_file_read.h), whose job
    // the store holds: the next OnOpenDocument of that same name takes it over as if it had
    // read the file then (its status lines shown, the view fitted, the job named and marked as
    // after any import). Any other open, an import or a new job first undoes it.
    // `held_reports_before`: the import reports kept before the read began.
    void adopt_read_ahead(std::unique_ptr<START_FILE_READ> read, int held_reports_before);
    // Undoes a read made ahead of time that no open took (a run that ends before its idle time
    // opened the start's file); nothing when there is none.
    void drop_read_ahead();
    // Whether the last open took over a read made ahead of time.
    bool opened_read_ahead() const { return opened_read_ahead_; }
    // Takes back what a read ahead of time put into the job: the store as a new job, the import
    // reports it kept forgotten, its abort and error state cleared.
    static void undo_read_ahead(int held_reports_before);

    // A file to open once the main frame is ready (consumed by the application's idle work).
    CString pending_file;
    // The text of View > Info > Components Text; emptied by every job reset.
    CString components_text;
    // The pending quote request (".rnq" or ".xml").
    CString quote_file;

private:
    enum class OpenKind { Folder, Zip, Job, Quote, Import };
    bool open_checked(const CString& name, OpenKind kind);
    // The read ahead of time when it read `name` as an import of `kind`, else null (a read of
    // another name undone first).
    std::unique_ptr<START_FILE_READ> take_read_ahead(const CString& name, OpenKind kind);
    // The job name becomes the imported folder or file, the path a job file beside it.
    void name_after_import(const CString& name);
    // Tells the main window that the title or the modified flag may have changed.
    static void state_changed();

    CString path_name_;
    CString title_;
    bool modified_ = false;
    std::unique_ptr<START_FILE_READ> read_ahead_;
    int read_ahead_reports_ = 0;
    bool opened_read_ahead_ = false;
};
