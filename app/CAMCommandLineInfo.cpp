#include "app/CAMCommandLineInfo.h"

#include <cstring>
#include <strings.h>
#include <sys/stat.h>

namespace {

bool path_exists(const char* path) {
    struct stat st;
    return ::stat(path, &st) == 0;
}

// The switch text without its switch characters, or null when the argument is no switch.
const char* switch_text(const char* param) {
    if (param[0] == '/' || param[0] == '-') {
        if (path_exists(param))
            return nullptr;
        const char* text = param + 1;
        if (param[0] == '-' && param[1] == '-')
            ++text;
        // No switch holds a '/' or a '.': such a text is a path that does not exist (yet),
        // which the document then reports as not found.
        if (!*text || std::strpbrk(text, "/.\\"))
            return nullptr;
        return text;
    }
    return nullptr;
}

bool starts_with_nocase(const char* text, const char* keyword) {
    return strncasecmp(text, keyword, strlen(keyword)) == 0;
}

} // namespace

void CAMCommandLineInfo::ParseCommandLine(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i)
        ParseParam(argv[i], i == argc - 1);
    // A cfg switch left without its folder stays set with an empty folder.
    awaiting_cfg_folder_ = false;
}

void CAMCommandLineInfo::ParseParam(const char* param, bool is_last) {
    (void)is_last;
    const char* text = switch_text(param);
    if (!text) {
        if (awaiting_cfg_folder_) {
            cfg_folder = param;
            awaiting_cfg_folder_ = false;
        } else if (file_name.IsEmpty()) {
            file_name = param;
            if (shell_command == FileNew)
                shell_command = FileOpen;
        } else {
            ignored.push_back(param);
        }
        return;
    }
    awaiting_cfg_folder_ = false;
    // The program's own keywords, in their table order: the first prefix match wins.
    if (starts_with_nocase(text, "help") || starts_with_nocase(text, "?")) {
        help = true;
        return;
    }
    if (starts_with_nocase(text, "run"))
        return;
    if (starts_with_nocase(text, "makebmp")) {
        make_bitmap = true;
        return;
    }
    if (starts_with_nocase(text, "cfg")) {
        settings_folder = true;
        awaiting_cfg_folder_ = true;
        return;
    }
    if (strcasecmp(text, "Register") == 0 || strcasecmp(text, "Regserver") == 0)
        shell_command = AppRegister;
    else if (strcasecmp(text, "Unregister") == 0 || strcasecmp(text, "Unregserver") == 0)
        shell_command = AppUnregister;
    else if (strcasecmp(text, "Embedding") == 0)
        run_embedded = true;
    else if (strcasecmp(text, "Automation") == 0)
        run_automated = true;
    else if (strcasecmp(text, "nosplash") == 0)
        show_splash = false;
    else if (strcasecmp(text, "version") == 0)
        version = true;
    else
        ignored.push_back(param);
}

const char* CAMCommandLineInfo::usage_text() {
    return "\nCommand line arguments:\n/help\nfilename\nfoldername\n/Register\n/Unregister\n/cfg "
           "foldername\n\nfilename can be:\n\tKorvath .bin file: opened\n\tGerber file: "
           "imported\n\tKorvath .env file: imported together with any referenced files\n\t.zip "
           "file: contained files imported\nIf foldername is used, all files in the folder will "
           "be imported\n";
}
