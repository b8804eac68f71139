#include "foundation/paths.h"

#include "foundation/CFolderUtils.h"

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Position of the last separator, or -1.
int last_separator(const char* path) {
    int pos = -1;
    for (int i = 0; path[i]; ++i)
        if (is_path_separator(path[i]))
            pos = i;
    return pos;
}

// Position of the extension dot in path, or -1: the last '.' of the last component, where
// the components "." and ".." have none.
int extension_dot(const char* path) {
    const char* name = path + last_separator(path) + 1;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
        return -1;
    const char* dot = std::strrchr(name, '.');
    return dot ? int(dot - path) : -1;
}

} // namespace

CString normalise_separators(const char* path) {
    CString out(path);
    out.Replace('\\', '/');
    return out;
}

char* extension_ptr(char* path) {
    int dot = extension_dot(path);
    return dot >= 0 ? path + dot : path + std::strlen(path);
}

const char* extension_of(const char* path) {
    int dot = extension_dot(path);
    return dot >= 0 ? path + dot + 1 : path + std::strlen(path);
}

bool has_extension(const char* path, const char* ext) {
    return strcasecmp(extension_of(path), ext ? ext : "") == 0;
}

bool has_any_extension(const char* path, ...) {
    if (extension_dot(path) < 0)
        return false;
    const char* found = extension_of(path);
    va_list args;
    va_start(args, path);
    bool match = false;
    while (const char* ext = va_arg(args, const char*)) {
        if (strcasecmp(found, ext) == 0) {
            match = true;
            break;
        }
    }
    va_end(args);
    return match;
}

bool has_dri_extension(const char* path) {
    return has_extension(path, "dri");
}

CString dotted_extension(const char* ext) {
    if (!ext)
        return CString();
    if (!*ext || *ext == '.')
        return CString(ext);
    return CString('.') + ext;
}

void change_extension(CString& path, const char* ext) {
    path = strip_extension(path) + dotted_extension(ext);
}

CString with_extension(const char* path, const char* ext) {
    return strip_extension(path) + dotted_extension(ext);
}

void ensure_extension(CString& path, const char* ext) {
    if (!has_extension(path, ext))
        path += dotted_extension(ext);
}

CString module_file_name(const char* module) {
    if (!module) {
        std::error_code ec;
        fs::path exe = fs::read_symlink("/proc/self/exe", ec);
        return ec ? CString() : CString(exe.string());
    }
    // A loaded shared library shows in the process's mappings with its full path.
    std::ifstream maps("/proc/self/maps");
    std::string line;
    const CString wanted = file_name_of(module);
    while (std::getline(maps, line)) {
        size_t slash = line.find('/');
        if (slash == std::string::npos)
            continue;
        std::string path = line.substr(slash);
        if (file_name_of(path.c_str()) == wanted)
            return CString(path);
    }
    return CString();
}

CString program_folder() {
    CString exe = module_file_name(nullptr);
    return exe.IsEmpty() ? CString("./") : folder_of(exe);
}

CString folder_of(const char* path) {
    CString p = normalise_separators(path);
    if (!is_directory(p)) {
        int cut = p.ReverseFind('/');
        if (cut > 0)
            p = p.Left(cut);
        else if (cut == 0)
            p = "/";
        else
            p = ".";
    }
    return CFolderUtils::StandardName(p);
}

CString file_name_of(const char* path) {
    return CString(file_name_ptr(path));
}

CString file_title_of(const char* path) {
    CString name = file_name_of(path);
    int dot = name.ReverseFind('.');
    return dot >= 0 ? name.Left(dot) : name;
}

CString strip_extension(const char* path) {
    int dot = extension_dot(path);
    return dot >= 0 ? CString(path, dot) : CString(path);
}

CString replace_folder(const char* path_a, const char* path_b) {
    return folder_of(path_a) + file_name_of(path_b);
}

const char* file_name_ptr(const char* path) {
    return path + last_separator(path) + 1;
}

CString path_join(const char* part, ...) {
    CString out;
    va_list args;
    va_start(args, part);
    for (const char* p = part; p; p = va_arg(args, const char*)) {
        CString piece = normalise_separators(p);
        int len = piece.GetLength();
        while (len > 0 && piece[len - 1] == '/')
            --len;
        if (len == 0 && piece.GetLength() > 0) {
            piece = "/";
        } else {
            piece = piece.Left(len);
        }
        if (piece.IsEmpty())
            continue;
        const bool out_ends = !out.IsEmpty() && out[out.GetLength() - 1] == '/';
        const bool piece_starts = piece[0] == '/';
        if (out.IsEmpty())
            out = piece;
        else if (out_ends && piece_starts)
            out += piece.Mid(1);
        else if (out_ends || piece_starts)
            out += piece;
        else
            out += '/' + piece;
    }
    va_end(args);
    return out;
}

CString full_path_name_based_on_model(const char* name, const char* model_path) {
    if (!name || !*name)
        return CString(name);
    CString n = normalise_separators(name);
    if (n[0] == '/')
        return n;
    CString base = model_path ? folder_of(model_path) : current_directory(true);
    return path_join(base.GetString(), n.GetString(), nullptr);
}

const char* path_relative_to(const char* path, const char* base) {
    CString b = base ? normalise_separators(base) : current_directory(true);
    if (b.IsEmpty())
        return path;
    CString p = normalise_separators(path);
    if (std::strncmp(p, b, size_t(b.GetLength())) == 0)
        return path + b.GetLength();
    return path;
}

bool same_file_name(const char* a, const char* b) {
    return strcasecmp(file_name_ptr(a), file_name_ptr(b)) == 0;
}

bool is_directory(const char* path) {
    struct stat st {};
    return path && *path && ::stat(normalise_separators(path), &st) == 0 && S_ISDIR(st.st_mode);
}

namespace {

CString find_shipped(const char* name, bool folder_wanted) {
    if (!name || !*name)
        return CString();
    // Only plain names below the program's own folders: nothing from the current folder, PATH
    // or a parent folder.
    CString n = normalise_separators(name);
    if (n[0] == '/' || n == ".." || n.Left(3) == "../" || n.Find("/../") >= 0 ||
        n.Right(3) == "/..")
        return CString();
    CString folder = program_folder();
    for (const CString& base : {folder, path_join(folder, "../share/quillon", nullptr)}) {
        CString candidate = path_join(base.GetString(), n.GetString(), nullptr);
        struct stat st {};
        if (::stat(candidate, &st) == 0 &&
            (folder_wanted ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode)))
            return candidate;
    }
    return CString();
}

} // namespace

CString find_program_file(const char* name) {
    return find_shipped(name, false);
}

CString find_program_folder(const char* name) {
    return find_shipped(name, true);
}

CString current_directory(bool trailing_separator) {
    std::error_code ec;
    CString dir(fs::current_path(ec).string());
    if (trailing_separator)
        dir = CFolderUtils::StandardName(dir);
    return dir;
}

void set_current_directory_to_folder_of(const char* path) {
    if (::chdir(folder_of(path)) != 0) {
        // A folder that cannot be entered leaves the current one, as documented.
    }
}

CString push_current_directory(const char* path) {
    if (!path)
        return CString();
    CString old = current_directory(false);
    set_current_directory_to_folder_of(path);
    return old;
}

void pop_current_directory(CString old) {
    if (!old.IsEmpty() && ::chdir(CFolderUtils::StandardName(old)) != 0) {
        // As above: nothing to report.
    }
}

CString abbreviate_path(CString path, int max) {
    path.Trim();
    const int length = path.GetLength();
    if (length <= max)
        return path;
    const int n = length - int(file_name_ptr(path) - path.GetString());
    if (max >= n + 5) {
        const int h = (max - n) / 2;
        if (h > 5)
            return path.Left(h - 2) + "..." + path.Right(max - h - 1);
        return path.Left(h - 1) + "..." + path.Right(max - h - 2);
    }
    if (max > 3)
        return "..." + path.Right(max - 3);
    return path.Right(max < 0 ? 0 : max);
}

CString unique_temp_file_name(const char* extension) {
    CString root = CFolderUtils::TempRootText();
    if (root.IsEmpty())
        return CString();
    const char* ext = extension && *extension ? extension : "tmp";
    if (*ext == '.')
        ++ext;
    for (int n = 0; n < 100000; ++n) {
        CString candidate = root + format_string("KRV%d.%s", n, ext);
        int fd = ::open(candidate, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            return candidate;
        }
        if (errno != EEXIST)
            return CString();
    }
    return CString();
}

void make_unique_temp_file_name(CString& out, const char* extension) {
    out = unique_temp_file_name(extension);
}

void remove_temp_file(CString& name) {
    if (name.IsEmpty())
        return;
    ::unlink(name);
    name.Empty();
}

CString own_file_version() {
    return QUILLON_VERSION;
}

CString own_product_name() {
    return "Quillon";
}

CString file_version(const char* path) {
    return version_resource_value("FileVersion", path);
}

namespace {

// Executables of this platform carry no version resource. A program of ours that needs one (the
// 3-D viewer) keeps a record in its bytes instead: the marker below, then "Key=Value" lines, up
// to a NUL. The file is only read, never run; reading stops at k_version_scan_limit bytes.
constexpr uint64_t k_version_scan_limit = 512ull << 20;

CString embedded_version_value(const char* key, const char* path) {
    // Built at run time, so that this program's own bytes never hold the whole marker.
    const std::string marker = std::string("KRV-VERSION") + "-INFO\n";
    const std::string wanted = std::string(key) + "=";
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return "?";
    constexpr size_t chunk = 1 << 20;
    std::string window;
    uint64_t read_total = 0;
    std::vector<char> buffer(chunk);
    while (read_total < k_version_scan_limit) {
        in.read(buffer.data(), std::streamsize(chunk));
        const std::streamsize got = in.gcount();
        if (got <= 0)
            break;
        read_total += uint64_t(got);
        window.append(buffer.data(), size_t(got));
        for (size_t at = window.find(marker); at != std::string::npos;
             at = window.find(marker, at + 1)) {
            const size_t body = at + marker.size();
            const size_t end = window.find('\0', body);
            if (end == std::string::npos)
                break; // the record continues in the next chunk
            const std::string record = window.substr(body, end - body);
            size_t line = 0;
            while (line < record.size()) {
                size_t stop = record.find('\n', line);
                if (stop == std::string::npos)
                    stop = record.size();
                if (record.compare(line, wanted.size(), wanted) == 0)
                    return CString(
                        record.substr(line + wanted.size(), stop - line - wanted.size()).c_str());
                line = stop + 1;
            }
        }
        // Keep the tail, in case a record starts there.
        if (window.size() > 4096)
            window.erase(0, window.size() - 4096);
    }
    return "?";
}

} // namespace

CString version_resource_value(const char* key, const char* path) {
    CString own = module_file_name(nullptr);
    if (path && !own.IsEmpty() && own == path) {
        if (std::strcmp(key, "FileVersion") == 0)
            return own_file_version();
        if (std::strcmp(key, "ProductName") == 0)
            return own_product_name();
    }
    return path ? embedded_version_value(key, path) : CString("?");
}
