#pragma once
// The program's command line: its own switches (help, ?, run, makebmp, cfg), the standard ones
// (Register, Unregister, Embedding, Automation, nosplash, version) and at most one file or folder name.
//
// A switch starts with '/', '-' or "--". An argument that names an existing file or folder is
// always that file or folder, never a switch, so "/run/x.gbr" opens the file; so is a text that
// holds '/', '\' or '.' after its switch character (no switch does). The program's
// keywords match case-insensitively as a prefix of the switch text ("helpme" counts as help);
// the standard switches match whole. The folder after "cfg" is the settings folder only: it is
// never also the file the program opens. Unknown switches are ignored (kept in `ignored`).
// Plain data, no window system; nothing throws.

#include "platform/CString.h"

#include <vector>

class CAMCommandLineInfo {
public:
    enum ShellCommand { FileNew, FileOpen, AppRegister, AppUnregister };

    // Feeds argv[1..argc-1] to ParseParam in order.
    void ParseCommandLine(int argc, const char* const* argv);
    // One argument as the shell gave it (switch character included).
    void ParseParam(const char* param, bool is_last);

    // The usage text of the help switch.
    static const char* usage_text();

    bool help = false;
    bool make_bitmap = false;
    // Set by cfg; cfg_folder is its argument (empty when none followed it).
    bool settings_folder = false;
    CString cfg_folder;
    bool version = false;
    bool run_embedded = false;
    bool run_automated = false;
    // False after "nosplash": no splash window at this start.
    bool show_splash = true;
    ShellCommand shell_command = FileNew;
    // The file or folder to open (the first name that is not a switch or the cfg argument).
    CString file_name;
    std::vector<CString> ignored;

private:
    bool awaiting_cfg_folder_ = false;
};
