#include "foundation/CFolderUtils.h"

#include "foundation/paths.h"
#include "platform/input_files.h"

#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fnmatch.h>
#include <random>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::set<std::string>& owned_folders() {
    static std::set<std::string> folders;
    return folders;
}

std::string canonical_text(const char* path) {
    std::error_code ec;
    fs::path p = fs::weakly_canonical(fs::path(normalise_separators(path).GetString()), ec);
    return ec ? std::string() : p.string();
}

bool inside(const std::string& path, const std::string& root) {
    if (root.empty() || path.size() < root.size() || path.compare(0, root.size(), root) != 0)
        return false;
    return path.size() == root.size() || path[root.size()] == '/' || root.back() == '/';
}

// A folder private to the user: a real folder (no link), owned by the user, mode 0700.
bool private_folder(const fs::path& p) {
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return false;
    if ((st.st_mode & 0777) != 0700 && ::chmod(p.c_str(), 0700) != 0)
        return false;
    return true;
}

// The private temporary root: "Korvath-<uid>" in the system's temporary folder. It is only
// chosen here, not made: a run that never needs a temporary folder leaves none behind
// (TempRootText makes it on first use). When that name is taken by a folder that is not the
// user's own, a fresh private folder of this process's is made at once instead.
fs::path choose_temp_root() {
    fs::path shared;
    try {
        shared = fs::temp_directory_path();
    } catch (const fs::filesystem_error&) {
        shared = "/tmp";
    }
    fs::path root = shared / ("Korvath-" + std::to_string(::geteuid()));
    struct stat st {};
    if (::lstat(root.c_str(), &st) != 0 && errno == ENOENT)
        return root;
    if (private_folder(root))
        return root;
    std::string pattern = (shared / "Korvath-XXXXXX").string();
    if (::mkdtemp(pattern.data()))
        return fs::path(pattern);
    return fs::path();
}

// At exit the root goes when it is empty (another run's folders keep it).
void remove_temp_root_if_empty() {
    const fs::path root = CFolderUtils::TempRootPath();
    if (!root.empty())
        ::rmdir(root.c_str());
}

// The root made when missing (privately; removed again at exit when this run left it empty);
// false when it cannot be had.
bool make_temp_root(const fs::path& root) {
    if (root.empty())
        return false;
    if (::mkdir(root.c_str(), 0700) == 0) {
        static const bool cleanup_registered = std::atexit(remove_temp_root_if_empty) == 0;
        (void)cleanup_registered;
    } else if (errno != EEXIST) {
        return false;
    }
    return private_folder(root);
}

std::vector<std::string> split_patterns(const char* patterns) {
    std::vector<std::string> out;
    CString list(patterns ? patterns : "");
    int pos = 0;
    for (CString item = list.Tokenize(",", pos); pos >= 0; item = list.Tokenize(",", pos)) {
        item.Trim();
        if (!item.IsEmpty())
            out.push_back(item.str());
    }
    return out;
}

CString new_guid_text() {
    std::random_device rd;
    unsigned v[4] = {rd(), rd(), rd(), rd()};
    return format_string("{%08X-%04X-%04X-%04X-%04X%08X}", v[0], v[1] >> 16, v[1] & 0xFFFF,
                         v[2] >> 16, v[2] & 0xFFFF, v[3]);
}

// The walk of delete_files and for_each_file. The visitor returns false to stop with -1.
int walk_matches(const CString& folder, const std::vector<std::string>& patterns, bool recursive,
                 bool remove_folders, const std::function<bool(const CString& path)>& on_file) {
    int count = 0;
    const CString base = CFolderUtils::StandardName(folder);
    for (const std::string& pattern : patterns) {
        DIR* dir = ::opendir(base);
        if (!dir)
            return errno == ENOENT || errno == ENOTDIR ? count : -1;
        std::vector<std::pair<std::string, bool>> entries;
        while (dirent* e = ::readdir(dir)) {
            std::string name = e->d_name;
            if (name == "." || name == "..")
                continue;
            if (fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) != 0)
                continue;
            struct stat st {};
            CString full = base + name.c_str();
            // Links are files here: the walk never follows them out of the folder.
            bool is_dir = ::lstat(full, &st) == 0 && S_ISDIR(st.st_mode);
            entries.emplace_back(name, is_dir);
        }
        ::closedir(dir);
        for (const auto& [name, is_dir] : entries) {
            CString full = base + name.c_str();
            if (!is_dir) {
                if (!on_file(full))
                    return -1;
                ++count;
                continue;
            }
            if (!recursive)
                continue;
            int inner = walk_matches(full, patterns, true, remove_folders, on_file);
            if (inner < 0)
                return -1;
            if (remove_folders && ::rmdir(full) != 0 && errno != ENOTEMPTY && errno != EEXIST)
                return -1;
            count += inner;
        }
    }
    return count;
}

} // namespace

CString CFolderUtils::StandardName(const char* path) {
    CString p(path ? path : "");
    if (p.IsEmpty())
        return p;
    const int n = p.GetLength();
    const char last = p[n - 1];
    if (is_path_separator(last))
        return p;
    if (last == '.' && n > 1 && p[n - 2] != '.') {
        p = p.Left(n - 1);
        return p;
    }
    return p + '/';
}

bool CFolderUtils::EnsureFolder(const char* path) {
    fs::path p(normalise_separators(path).GetString());
    fs::file_status st = fs::status(p);
    if (fs::is_directory(st))
        return true;
    if (fs::exists(st))
        return false;
    bool made = fs::create_directories(p);
    if (made)
        owned_folders().insert(canonical_text(path));
    return made;
}

fs::path CFolderUtils::TempRootPath() {
    static const fs::path root = [] {
        fs::path chosen = choose_temp_root();
        // What the program puts there is its own, never a file the job was read from.
        set_program_work_folder(chosen.c_str());
        return chosen;
    }();
    return root;
}

fs::path CFolderUtils::TempRoot() {
    const fs::path root = TempRootPath();
    make_temp_root(root);
    return root;
}

CString CFolderUtils::TempRootText() {
    const fs::path root = TempRootPath();
    // Made on first use (and again when it was removed since), privately.
    if (!make_temp_root(root))
        return CString();
    return StandardName(root.string().c_str());
}

CString CFolderUtils::MakeUniqueFolder(const char* prefix) {
    CString root = TempRootText();
    if (root.IsEmpty())
        return CString();
    const CString base = root + (prefix ? prefix : "") + new_guid_text();
    CString candidate = base;
    for (int n = 0; n < 10000; ++n) {
        if (::mkdir(candidate, 0700) == 0)
            return candidate;
        // Another run ending may just have removed the empty root: made again once.
        if (errno == ENOENT && n == 0 && !TempRootText().IsEmpty() && ::mkdir(candidate, 0700) == 0)
            return candidate;
        if (errno != EEXIST)
            return CString();
        candidate = base + format_string("%d", n);
    }
    return CString();
}

bool CFolderUtils::RemoveAll(const char* path) {
    const fs::path root = TempRootPath();
    if (root.empty() || !path || !*path)
        return false;
    const std::string target = canonical_text(path);
    const std::string root_text = canonical_text(root.string().c_str());
    if (target == root_text || !inside(target, root_text))
        return false;
    return remove_tree(target.c_str());
}

void CFolderUtils::AdoptFolder(const char* path) {
    std::string p = canonical_text(path);
    if (!p.empty())
        owned_folders().insert(p);
}

bool CFolderUtils::IsAdopted(const char* path) {
    const std::string p = canonical_text(path);
    if (p.empty())
        return false;
    if (inside(p, canonical_text(TempRootPath().string().c_str())))
        return true;
    for (const std::string& root : owned_folders())
        if (inside(p, root))
            return true;
    return false;
}

CString remove_trailing_slash(const char* path) {
    CString p(path ? path : "");
    if (!p.IsEmpty() && is_path_separator(p[p.GetLength() - 1]))
        p = p.Left(p.GetLength() - 1);
    return p;
}

CString make_file_path(const char* folder, const char* name, const char* extension) {
    CString out = CFolderUtils::StandardName(folder) + name;
    if (!extension || *extension != '.')
        out += '.';
    return out + (extension ? extension : "");
}

CString folder_pattern_path(const char* folder, const char* pattern) {
    return CFolderUtils::StandardName(folder) + pattern;
}

CString last_folder_name(const char* path) {
    CString p = remove_trailing_slash(normalise_separators(path));
    int cut = p.ReverseFind('/');
    return cut >= 0 ? p.Mid(cut + 1) : p;
}

bool remove_tree(const char* path) {
    const fs::path target(normalise_separators(path).GetString());
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(target, ec)))
        return false;
    // Another process may be removing the same tree (two start-ups sweeping one abandoned work
    // folder): an entry it took first is gone all the same, so a vanished entry is no failure,
    // and a second pass takes what the first walk had not reached.
    for (int pass = 0; pass < 2; ++pass) {
        ec.clear();
        fs::remove_all(target, ec);
        if (!ec)
            return true;
        if (ec != std::errc::no_such_file_or_directory)
            return false;
    }
    return !fs::exists(fs::symlink_status(target, ec));
}

int delete_files(const char* folder, const char* patterns, bool recursive) {
    if (!CFolderUtils::IsAdopted(folder))
        return -1;
    return walk_matches(normalise_separators(folder), split_patterns(patterns), recursive, true,
                        [](const CString& path) { return ::unlink(path) == 0; });
}

int for_each_file(const char* folder, const char* patterns, bool recursive,
                  bool (*callback)(const char* path, int context), int context) {
    return walk_matches(normalise_separators(folder), split_patterns(patterns), recursive, false,
                        [&](const CString& path) {
                            callback(path, context);
                            return true;
                        });
}

void for_each_file(const char* folder, const char* patterns, bool recursive,
                   const std::function<bool(const char* path)>& callback) {
    walk_matches(normalise_separators(folder), split_patterns(patterns), recursive, false,
                 [&](const CString& path) { return callback(path); });
}

bool copy_folder_contents(const char* source, const char* target, bool /*silent*/) {
    CString from = CFolderUtils::StandardName(normalise_separators(source));
    CString to = CFolderUtils::StandardName(normalise_separators(target));
    if (!CFolderUtils::EnsureFolder(to))
        return false;
    std::error_code ec;
    fs::copy(from.GetString(), to.GetString(),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
    return !ec;
}

bool shell_copy_files(const char* from, const char* to, int /*mode*/) {
    CString source = normalise_separators(from);
    CString target = normalise_separators(to);
    std::vector<fs::path> sources;
    CString name = file_name_of(source);
    const bool wildcard = name.FindOneOf("*?") >= 0;
    if (wildcard) {
        CString folder = folder_of(source);
        for_each_file(folder, name, false, [&](const char* path) {
            sources.emplace_back(path);
            return true;
        });
    } else {
        sources.emplace_back(source.GetString());
    }
    if (sources.empty())
        return false;
    std::error_code ec;
    const bool into_folder = wildcard || sources.size() > 1 || is_directory(target) ||
                             (target.GetLength() && target[target.GetLength() - 1] == '/');
    if (into_folder && !fs::is_directory(target.GetString(), ec))
        fs::create_directories(target.GetString(), ec);
    for (const fs::path& s : sources) {
        fs::path dest = into_folder ? fs::path(target.GetString()) / s.filename()
                                    : fs::path(target.GetString());
        fs::copy(s, dest, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
        if (ec)
            return false;
    }
    return true;
}

TEMP_FOLDER_SCOPE::TEMP_FOLDER_SCOPE(const char* prefix)
    : path_(CFolderUtils::MakeUniqueFolder(prefix)) {}

TEMP_FOLDER_SCOPE::~TEMP_FOLDER_SCOPE() {
    if (!path_.IsEmpty()) {
        try {
            CFolderUtils::RemoveAll(path_);
        } catch (const fs::filesystem_error&) {
            // A destructor must not throw; what is left stays in the private root.
        }
    }
}
