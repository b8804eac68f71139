/*
 * Judges a file by plain substring searches in its first bytes, with the extension as fallback for
 * NC programs; an unreadable file gives an empty head, which matches nothing.
 */
#include "gerber_nc_import/file_kind.h"

#include "foundation/file_helpers.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

std::string file_head_bytes(const CString& path) {
    std::unique_ptr<FILE, int (*)(FILE*)> file(open_file_any_separators(path, "rb"), std::fclose);
    if (!file)
        return {};
    std::string head(64 * 1024, '\0');
    head.resize(std::fread(head.data(), 1, head.size(), file.get()));
    return head;
}

bool has_gerber_format_directive(const CString& path) {
    return file_head_bytes(path).find("%FS") != std::string::npos;
}

bool looks_like_nc_program(const CString& path) {
    const std::string head = file_head_bytes(path);
    if (head.empty() || head.find("%FS") != std::string::npos)
        return false;
    return head.find("M48") != std::string::npos || has_drill_extension(path);
}

bool has_drill_extension(const CString& path) {
    // Without a dot ReverseFind gives -1 and this takes the whole path, which the next test
    // rejects. A dot in a folder name, as in "a.nc/b", gives "nc/b" and fails on the slash.
    CString extension = path.Mid(path.ReverseFind('.') + 1);
    if (path.ReverseFind('.') < 0 || extension.FindOneOf("/\\") >= 0)
        return false;
    extension.MakeLower();
    for (const char* known : {"drl", "drd", "exc", "ncd", "tap", "xln", "nc", "cnc"})
        if (extension == known)
            return true;
    return false;
}
