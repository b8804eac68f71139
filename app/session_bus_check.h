#pragma once
// The session bus at start-up, when there is none. Qt's accessibility bridge asks for the session
// bus as the first widget is made; with no bus address in the environment and no per-user bus
// socket, the D-Bus library then tries to start a bus with `dbus-launch` (a fork of the whole
// program and a wait for it on the main thread). Where `dbus-launch` is not installed that attempt
// can only fail, and it is skipped: NO_BUS_LAUNCH_SCOPE names a bus address that does not exist
// for as long as it lives (the bridge is made inside it and finds no bus, as it would have), and
// then puts the environment back as it was, so that programs started later see it unchanged.
// Wherever a bus is named, or could be started or found, nothing changes.
//
// User-interface thread, before other threads read the environment.

#include <string>

// Whether connecting to the session bus could only fail after trying to start one: no address,
// no `<runtime folder>/bus` socket, and no `dbus-launch` in the fixed folder nor in any folder of
// `path`. Null strings count as unset.
bool session_bus_launch_would_fail(const char* bus_address, const char* runtime_folder,
                                   const char* path, const char* fixed_launcher_folder);

class NO_BUS_LAUNCH_SCOPE {
public:
    // Decides from this process's environment (the fixed folder is the D-Bus library's own).
    NO_BUS_LAUNCH_SCOPE();
    ~NO_BUS_LAUNCH_SCOPE();
    NO_BUS_LAUNCH_SCOPE(const NO_BUS_LAUNCH_SCOPE&) = delete;
    NO_BUS_LAUNCH_SCOPE& operator=(const NO_BUS_LAUNCH_SCOPE&) = delete;
    // Whether the scope named a bus address of its own.
    bool active() const { return active_; }

private:
    bool active_ = false;
};
