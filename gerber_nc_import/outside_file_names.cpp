/*
 * Turns a name written inside a data file into a full path, or refuses it with a text saying why.
 * The name is made canonical first and only then compared with the allowed folders, so ".." parts
 * and symbolic links are judged by where they lead. The folder list is process-wide state that
 * load_outside_data_folders fills from the registry; while it is empty, only the naming file's own
 * folder is open.
 */
#include "gerber_nc_import/outside_file_names.h"

#include "foundation/c_number.h"
#include "platform/CRegistry.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>

std::vector<CString> g_outside_data_folders;

namespace {

namespace fs = std::filesystem;

// True when `path` is `folder` or lies below it (both already canonical).
bool lies_under(const fs::path& path, const fs::path& folder) {
    auto p = path.begin();
    // Whole path components are compared, not characters: /job/ab does not lie under /job/a, since
    // "ab" differs from "a".
    for (auto f = folder.begin(); f != folder.end(); ++f, ++p) {
        if (f->empty())
            continue; // a trailing separator
        if (p == path.end() || *p != *f)
            return false;
    }
    return true;
}

fs::path canonical_or_empty(const fs::path& path) {
    std::error_code ec;
    // weakly_canonical also accepts a path whose last parts do not exist, so a missing file gets
    // its own message later; an empty result stands for failure.
    fs::path c = fs::weakly_canonical(path, ec);
    return ec ? fs::path() : c;
}

} // namespace

void load_outside_data_folders(const char* profile_key) {
    g_outside_data_folders.clear();
    CString text;
    const CRegistry registry;
    if (!registry.GetString(CString(profile_key) + "\\Import", "Outside Data Folders", text))
        return;
    const std::string all = text.GetString();
    size_t start = 0;
    // For "a;;b" the pieces are "a", "" and "b": the empty one is dropped, and after the last
    // piece start becomes 5, past the size 4, which ends the loop.
    while (start <= all.size()) {
        const size_t end = std::min(all.find(';', start), all.size());
        const std::string folder = all.substr(start, end - start);
        if (!folder.empty())
            g_outside_data_folders.emplace_back(folder.c_str());
        start = end + 1;
    }
}

bool resolve_named_data_file(const CString& naming_file, const CString& name, CString& path,
                             CString* error) {
    auto fail = [&](const char* why) {
        if (error)
            *error =
                c_format("'%s' named in '%s' %s", name.GetString(), naming_file.GetString(), why);
        return false;
    };
    std::string text = name.GetString();
    if (text.empty())
        return fail("is empty");
    // Names written on other systems may use backslashes.
    for (char& c : text)
        if (c == '\\')
            c = '/';
    const fs::path given(text);
    std::error_code ec;
    const fs::path base =
        canonical_or_empty(fs::absolute(naming_file.GetString(), ec).parent_path());
    if (base.empty())
        return fail("cannot be resolved");
    const fs::path resolved = canonical_or_empty(given.is_absolute() ? given : base / given);
    if (resolved.empty())
        return fail("cannot be resolved");
    // An absolute name is accepted only through a listed folder, even when it points into the
    // naming file's own folder.
    bool allowed = !given.is_absolute() && lies_under(resolved, base);
    for (size_t i = 0; !allowed && i < g_outside_data_folders.size(); ++i) {
        const fs::path trusted = canonical_or_empty(g_outside_data_folders[i].GetString());
        allowed = !trusted.empty() && lies_under(resolved, trusted);
    }
    if (!allowed)
        return fail("lies outside the folder of the file that names it");
    const fs::file_status status = fs::status(resolved, ec);
    if (ec || !fs::exists(status))
        return fail("does not exist");
    if (!fs::is_regular_file(status))
        return fail("is not a regular file");
    // The path is written only here, so a refused name leaves the caller's value as it was.
    path = CString(resolved.string().c_str());
    return true;
}

bool resolve_custom_shape_file(const CString& naming_file, const CString& name, CString& path,
                               CString* error) {
    const std::string text = name.GetString();
    // The test finds ".." anywhere, so a name such as a..b is refused too.
    if (text.find_first_of("/\\") != std::string::npos ||
        text.find("..") != std::string::npos) {
        if (error)
            *error = c_format("Custom aperture name '%s' in '%s' is no plain file name",
                              name.GetString(), naming_file.GetString());
        return false;
    }
    return resolve_named_data_file(naming_file, name, path, error);
}
