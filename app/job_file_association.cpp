/*
 * Registers the program for job files on a freedesktop.org desktop by writing two files below the
 * user's data folder: a MIME package that describes the job type and a desktop entry that names
 * the executable for it. Whether the association is in place is judged from these files on disk,
 * not from the setting. At the upkeep call setting and files are compared and one is brought in
 * line with the other; the toggle changes the setting first and then the files.
 */
#include "app/job_file_association.h"

#include "app/startup_settings.h"

#include "foundation/CFolderUtils.h"
#include "foundation/log_file.h"
#include "foundation/messages.h"
#include "foundation/paths.h"
#include "foundation/programs.h"
#include "platform/AtomicOutputFile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The folder with its parents, made when missing; false when it cannot be had.
bool make_folders(const CString& folder) {
    // Turns an exception into false, so that callers have one kind of failure to handle.
    try {
        return CFolderUtils::EnsureFolder(folder);
    } catch (const std::exception&) {
        return false;
    }
}

bool write_text(const CString& path, const CString& text) {
    if (!make_folders(folder_of(path)) ||
        !write_file_atomically(path, text.GetString(), size_t(text.GetLength()))) {
        show_status("Can't write '%s': %s", path.GetString(), std::strerror(errno));
        return false;
    }
    return true;
}

// Reads in binary mode, so the text can be compared byte for byte with a generated one. When the
// file can't be opened, `out` keeps its old content.
bool read_text(const CString& path, std::string& out) {
    std::ifstream in(path.GetString(), std::ios::binary);
    if (!in)
        return false;
    std::ostringstream text;
    text << in.rdbuf();
    out = text.str();
    return true;
}

// The results of both programs are not looked at; the outcome of an install or removal rests on
// the files alone.
void refresh(const CString& data_folder) {
    run_and_wait("update-mime-database", {data_folder + "mime"}, true);
    run_and_wait("update-desktop-database", {data_folder + "applications"}, true);
}

} // namespace

CString association_data_folder() {
    const char* data = std::getenv("XDG_DATA_HOME");
    CString folder;
    // A relative or empty XDG_DATA_HOME is ignored and HOME used instead: with HOME=/home/u the
    // result is "/home/u/.local/share/". Without either the result is empty, which callers take as
    // "no place to write".
    if (data && *data == '/') {
        folder = data;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || !*home)
            return CString();
        folder = CString(home) + "/.local/share";
    }
    // Callers append names directly, so the result must end in a slash. Neither branch above
    // leaves the folder empty, which keeps this index valid.
    if (folder[folder.GetLength() - 1] != '/')
        folder += '/';
    return folder;
}

CString job_mime_package_path() {
    const CString folder = association_data_folder();
    return folder.IsEmpty() ? folder : folder + "mime/packages/quillon-job.xml";
}

CString desktop_entry_path() {
    const CString folder = association_data_folder();
    return folder.IsEmpty() ? folder : folder + "applications/quillon.desktop";
}

CString job_mime_package_text() {
    CString text;
    // The text is a format string, so a literal percent sign added to it must be doubled. The
    // glob's weight of 20 is below the standard's default of 50, so by name alone another type
    // that claims "*.bin" at default weight goes first.
    text.Format(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
        "  <mime-type type=\"%s\">\n"
        "    <comment>Korvath job file</comment>\n"
        "    <magic priority=\"80\">\n"
        "      <match type=\"string\" offset=\"0\" value=\"Brantley Technology Tarn JOB V\"/>\n"
        "    </magic>\n"
        "    <glob pattern=\"*.bin\" weight=\"20\"/>\n"
        "  </mime-type>\n"
        "</mime-info>\n",
        k_job_mime_type);
    return text;
}

// Example: the path /opt/a b/50%$x becomes "/opt/a b/50%%\$x", with the quotes being part of the
// result.
CString desktop_exec_quote(const char* path) {
    CString out("\"");
    for (const char* p = path; *p; ++p) {
        if (*p == '"' || *p == '`' || *p == '$' || *p == '\\')
            out += '\\';
        // A literal '%' in an Exec value is written "%%".
        if (*p == '%')
            out += '%';
        out += *p;
    }
    out += '"';
    return out;
}

CString desktop_entry_text(const char* executable) {
    CString text;
    // "%%f" leaves "%f" in the file, the place where the desktop puts the one file to open. The
    // quoted path comes in as an argument, so its own doubled percent signs are not halved by
    // Format.
    text.Format("[Desktop Entry]\n"
                "Type=Application\n"
                "Name=Quillon\n"
                "Comment=View, check, edit and convert circuit-board manufacturing data\n"
                "Exec=%s %%f\n"
                "MimeType=%s;\n"
                "Terminal=false\n"
                "Categories=Graphics;Engineering;\n",
                desktop_exec_quote(executable).GetString(), k_job_mime_type);
    return text;
}

bool install_job_file_association(const char* executable, bool refresh_caches) {
    const CString folder = association_data_folder();
    if (folder.IsEmpty())
        return false;
    if (!write_text(job_mime_package_path(), job_mime_package_text()) ||
        !write_text(desktop_entry_path(), desktop_entry_text(executable)))
        return false;
    // The caches are built from the two files, so they are refreshed only after both are written.
    if (refresh_caches)
        refresh(folder);
    return true;
}

bool remove_job_file_association(bool refresh_caches) {
    const CString folder = association_data_folder();
    if (folder.IsEmpty())
        return false;
    bool ok = true;
    for (const CString& path : {job_mime_package_path(), desktop_entry_path()}) {
        // A file that is already gone counts as removed. After another error the loop still tries
        // the second file, and the result stays false.
        if (::unlink(path) != 0 && errno != ENOENT)
            ok = false;
    }
    if (refresh_caches)
        refresh(folder);
    return ok;
}

bool job_file_association_is_ours(const char* executable) {
    std::string entry, package;
    if (!read_text(desktop_entry_path(), entry) || !read_text(job_mime_package_path(), package))
        return false;
    // The entry holds the executable's path, so an entry written for a copy in another place does
    // not match. The MIME package only has to be readable; its content is not compared.
    return entry == desktop_entry_text(executable).GetString();
}

void keep_job_file_association(const char* executable) {
    const bool ours = job_file_association_is_ours(executable);
    // With the setting off, files that match this executable switch it on, and nothing is written
    // to disk. With the setting on, files that are missing or name another executable are written
    // again; a failure is only logged and the setting stays on.
    if (g_app_settings.get(startup_field::register_bin_files) == 0) {
        if (ours)
            g_app_settings.set(startup_field::register_bin_files, uint8_t(1));
        return;
    }
    if (!ours && !install_job_file_association(executable, true))
        write_log("The job-file association could not be repaired in %s",
                  association_data_folder().GetString());
}

bool toggle_job_file_association(const char* executable) {
    // `on` is the state wanted after the call, the opposite of the stored one.
    const bool on = g_app_settings.get(startup_field::register_bin_files) == 0;
    g_app_settings.set(startup_field::register_bin_files, uint8_t(on ? 1 : 0));
    if (!on) {
        remove_job_file_association(true);
        return false;
    }
    // Reading the files back confirms that they are really in place before success is reported.
    if (install_job_file_association(executable, true) && job_file_association_is_ours(executable))
        return true;
    // The setting was switched on above, so it is taken back when the install did not succeed.
    g_app_settings.set(startup_field::register_bin_files, uint8_t(0));
    show_error("Cannot register, insufficient permissions.\nThe association could not be "
               "written in %s",
               association_data_folder().GetString());
    return false;
}
