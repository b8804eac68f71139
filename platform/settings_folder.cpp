/*
 * Works out the folder afresh on each call, so a change of g_cfg_folder or the environment takes
 * effect at the next one.
 */
#include "platform/settings_folder.h"

#include <cstdlib>

CString g_cfg_folder;

namespace {

CString with_separator(CString folder) {
    folder.Replace('\\', '/');
    // An empty text stays empty; a added separator would make it the root folder.
    if (!folder.IsEmpty() && folder[folder.GetLength() - 1] != '/')
        folder += '/';
    return folder;
}

} // namespace

CString home_folder() {
    const char* home = std::getenv("KORVATH_HOME");
    if (home && *home)
        return with_separator(home);
    const char* config = std::getenv("XDG_CONFIG_HOME");
    CString base;
    // A relative XDG_CONFIG_HOME is ignored, as if unset.
    if (config && *config == '/') {
        base = config;
    } else {
        const char* user_home = std::getenv("HOME");
        base = CString(user_home && *user_home ? user_home : ".") + "/.config";
    }
    return with_separator(base) + "quillon/";
}

CString settings_folder() {
    if (!g_cfg_folder.IsEmpty())
        return with_separator(g_cfg_folder);
    return home_folder();
}
