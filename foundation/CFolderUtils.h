#pragma once
// Folder-level operations: the standard form of a folder text, making sure a folder exists,
// the program's private temporary root with unique working folders inside it, removing folder
// trees (only inside that root), deleting or visiting the files that match wildcard patterns
// (deleting only inside folders the program made), and copying folders.
//
// The temporary root is a folder of the system's temporary folder private to the user (mode
// 0700, owned by the user, never a symbolic link). File-system query failures other than
// "not found" raise std::filesystem::filesystem_error, which names the failing operation.

#include "platform/CString.h"

#include <filesystem>
#include <functional>

class CFolderUtils {
public:
    // A folder text ending with exactly one separator; "dir/." gives "dir/".
    static CString StandardName(const char* path);
    // True when the path is a folder, creating it with its parents when nothing is there.
    static bool EnsureFolder(const char* path);
    // The private temporary root ("Korvath-<uid>" in the system's temporary folder), made when
    // missing; a run that made it removes it at exit when it is left empty. TempRootPath names
    // it without making it (for looking into it: a run that needs no temporary folder makes
    // none).
    static std::filesystem::path TempRoot();
    static std::filesystem::path TempRootPath();
    // The temporary root, created when missing, with a trailing separator; empty when no
    // private root can be had.
    static CString TempRootText();
    // A new working folder below the temporary root (prefix + a GUID text), private to the
    // user; empty when none could be made.
    static CString MakeUniqueFolder(const char* prefix);
    // Removes a tree that lies inside the temporary root; anything else is left alone (false).
    static bool RemoveAll(const char* path);
    // Allows delete_files inside a folder that the program made in an earlier run.
    static void AdoptFolder(const char* path);
    static bool IsAdopted(const char* path);
};

CString remove_trailing_slash(const char* path);
CString make_file_path(const char* folder, const char* name, const char* extension);
CString folder_pattern_path(const char* folder, const char* pattern);
CString last_folder_name(const char* path);
// Removes the file or the folder with everything below it; true when it was there and is gone
// (also when another process removed parts of it at the same time). Never throws.
bool remove_tree(const char* path);

// Deletes the files matching the patterns ("*.tmp, *.bak"; wildcards * and ?, case ignored)
// in a folder the program made (the temporary root, a folder EnsureFolder created, or an
// adopted one), descending into matching subfolders when recursive. The number of deleted
// files, or -1 on a failure or for a folder outside those.
int delete_files(const char* folder, const char* patterns, bool recursive);
// Calls callback(path, context) for each matching file; the number of files visited, or -1
// when the folder cannot be read.
int for_each_file(const char* folder, const char* patterns, bool recursive,
                  bool (*callback)(const char* path, int context), int context);
// The same with a callable; stops at the first false.
void for_each_file(const char* folder, const char* patterns, bool recursive,
                   const std::function<bool(const char* path)>& callback);
bool copy_folder_contents(const char* source, const char* target, bool silent);
// Copies a file, a folder or the matches of a wildcard name to a folder or a file name.
bool shell_copy_files(const char* from, const char* to, int mode);

// A working folder for one operation, removed with everything in it when the scope ends.
class TEMP_FOLDER_SCOPE {
public:
    explicit TEMP_FOLDER_SCOPE(const char* prefix);
    ~TEMP_FOLDER_SCOPE();
    TEMP_FOLDER_SCOPE(const TEMP_FOLDER_SCOPE&) = delete;
    TEMP_FOLDER_SCOPE& operator=(const TEMP_FOLDER_SCOPE&) = delete;
    const CString& path() const { return path_; }

private:
    CString path_;
};
